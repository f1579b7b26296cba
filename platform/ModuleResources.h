// SPDX-License-Identifier: MIT
#pragma once

#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

// Module resources. A Linux module has no resource section, so a module (null: the program) registers its
// resources at start-up as (type, name) -> bytes. The table keeps its own copy of the bytes for the rest of the
// process: a pointer handed out by LockResource stays valid and is never freed by the caller.
//
// A type or name is either a text, compared ignoring ASCII case ("#123" is the number 123), or a number
// passed as a pointer value below 0x10000 (MAKEINTRESOURCE).

using HRSRC = const struct ModuleResourceEntry*;
using HGLOBAL = const void*;

inline bool IS_INTRESOURCE(LPCSTR name)
{
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

inline LPCSTR MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}

inline LPCSTR MAKEINTRESOURCE(WORD id)
{
    return MAKEINTRESOURCEA(id);
}

// Adds a copy of size bytes at data (an empty resource when size is 0). FALSE when the module already has a
// resource of that type and name (the first one stays, so pointers to it stay valid), or when type or name is
// a null pointer or an empty text.
PLATFORM_API BOOL RegisterResource(HINSTANCE module, LPCSTR type, LPCSTR name, const void* data, DWORD size);

// Null when the module has no such resource.
PLATFORM_API HRSRC FindResourceA(HINSTANCE module, LPCSTR name, LPCSTR type);
// 0 for a null resource.
PLATFORM_API DWORD SizeofResource(HINSTANCE module, HRSRC resource);
// Null for a null resource and for an empty one.
PLATFORM_API HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
PLATFORM_API void* LockResource(HGLOBAL data);
