// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

// Status codes with the values the COM and OLE interfaces give them.
using SCODE = HRESULT;

constexpr HRESULT S_OK = 0;
// A success code too: SUCCEEDED accepts it, so only a direct comparison tells it from S_OK.
constexpr HRESULT S_FALSE = 1;
// From here on the top bit is set, so the cast gives a negative number: 0x80004001 becomes
// -2147467263.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_DIVBYZERO = static_cast<HRESULT>(0x80020012u);

// Tests the sign alone, so positive results such as VARCMP_GT also count as success.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}

constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
