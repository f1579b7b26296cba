// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsResourceData.h"

// Takes a resource through find, size, load and lock, and gives up at the first step that fails.
// The data pointer is assigned only after the lock, while size is written as soon as the resource
// is found, so a caller must check the result before using size. The overload for a number packs
// it into the name pointer and takes the same path.
BOOL LoadResourceData(HINSTANCE module, LPCSTR name, LPCSTR type, const void*& data, DWORD& size)
{
    const HRSRC resource = FindResourceA(module, name, type);
    if (resource == nullptr)
    {
        return FALSE;
    }
    size = SizeofResource(module, resource);
    if (size == 0)
    {
        return FALSE;
    }
    const HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr)
    {
        return FALSE;
    }
    const void* locked = LockResource(loaded);
    if (locked == nullptr)
    {
        return FALSE;
    }
    data = locked;
    return TRUE;
}

BOOL LoadResourceData(HINSTANCE module, WORD id, LPCSTR type, const void*& data, DWORD& size)
{
    return LoadResourceData(module, MAKEINTRESOURCEA(id), type, data, size);
}
