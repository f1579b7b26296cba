// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// Integer types with the widths the Windows interfaces give them. Linux `long` is 64 bits and
// `wchar_t` 32 bits, so neither is used for these.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using BOOL = int;
using HRESULT = std::int32_t;
using LCID = std::uint32_t;
using WCHAR = char16_t;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCTSTR = const char*;
using LPTSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A rectangle in pixels: right and bottom lie just outside it.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT
{
    LONG x;
    LONG y;
};

struct SIZE
{
    LONG cx;
    LONG cy;
};

// A colour written 0x00BBGGRR, as the drawing interfaces take it.
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

constexpr BYTE GetRValue(COLORREF rgb)
{
    return static_cast<BYTE>(rgb & 0xFF);
}

constexpr BYTE GetGValue(COLORREF rgb)
{
    return static_cast<BYTE>((rgb >> 8) & 0xFF);
}

constexpr BYTE GetBValue(COLORREF rgb)
{
    return static_cast<BYTE>((rgb >> 16) & 0xFF);
}

// A module handle names where resources are looked up; null is the program's own (current) module.
using HINSTANCE = const void*;

// A 128-bit identifier in the Windows layout: Data1 to Data3 are numbers in host order, Data4 is bytes.
struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
