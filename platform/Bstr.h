// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

// OLE text: UTF-16 units behind a hidden length prefix, always zero-terminated. A null BSTR is an empty text.
// Every BSTR returned by the platform is owned by the caller and freed with SysFreeString.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Null when psz is null.
PLATFORM_API BSTR SysAllocString(LPCOLESTR psz);
// Copies ui units of pch (which may hold zeros); with pch null the units are zero-filled.
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui);
PLATFORM_API void SysFreeString(BSTR bstr);
// Number of UTF-16 units, not counting the terminator; 0 for a null BSTR.
PLATFORM_API UINT SysStringLen(BSTR bstr);
