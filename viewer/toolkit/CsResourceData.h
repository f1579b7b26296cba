// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ModuleResources.h"
#include "platform/WinTypes.h"

// The bytes of a module resource (null module: the program). On TRUE, data points at size bytes that belong
// to the module for the rest of the process: the caller reads them and never frees them. FALSE, with data
// untouched, when there is no such resource or it is empty.
BOOL LoadResourceData(HINSTANCE module, LPCSTR name, LPCSTR type, const void*& data, DWORD& size);
BOOL LoadResourceData(HINSTANCE module, WORD id, LPCSTR type, const void*& data, DWORD& size);
