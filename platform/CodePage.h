// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

// Conversions between narrow code pages and UTF-16 with the contracts of Windows' MultiByteToWideChar and
// WideCharToMultiByte. The ANSI code page (CP_ACP, 0) is UTF-8 here. The single-byte code pages 437, 850, 852,
// 1250, 28591 and 28592 are converted through tables taken from iconv; any other code page is refused
// (ERROR_INVALID_PARAMETER).

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

constexpr UINT MAX_DEFAULTCHAR = 2;
constexpr UINT MAX_LEADBYTES = 12;

struct CPINFO
{
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
};

// The error of the last failed call of this header on the calling thread.
PLATFORM_API DWORD GetLastError();

// FALSE for a code page that is not converted here (or whose iconv table is missing on this machine).
PLATFORM_API BOOL IsValidCodePage(UINT CodePage);
PLATFORM_API BOOL GetCPInfo(UINT CodePage, CPINFO* lpCPInfo);

// Converts cbMultiByte bytes (-1: up to and including the terminating zero) to UTF-16. With cchWideChar 0 only the
// number of units needed is returned. Returns the units written, or 0 on failure (GetLastError tells why: a buffer
// too small, an invalid parameter, or with MB_ERR_INVALID_CHARS malformed input). Without that flag, malformed UTF-8
// becomes U+FFFD; bytes that a single-byte code page leaves undefined become U+FFFD too, except 0x80-0x9F, which
// become the C1 controls of the same value (as on Windows).
PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                     WCHAR* lpWideCharStr, int cchWideChar);

// Converts cchWideChar units (-1: up to and including the terminating zero) to the code page. With cbMultiByte 0
// only the number of bytes needed is returned. A character that the code page lacks becomes lpDefaultChar's first
// byte ("?" when null) and sets *lpUsedDefaultChar; an unpaired surrogate becomes U+FFFD in UTF-8. Returns the
// bytes written, or 0 on failure (GetLastError).
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const WCHAR* lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                     BOOL* lpUsedDefaultChar);
