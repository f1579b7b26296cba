// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

// The files compiled into the library at build time (generated from CsEmbeddedResources.cpp.in): the
// published ISDOC schemas and the built-in Czech text table. Each one is found by a numeric type and id.
struct CsEmbeddedResource
{
    UINT nType;
    UINT nID;
    const unsigned char* pBegin;
    const unsigned char* pEnd;
};

extern const CsEmbeddedResource g_EmbeddedResources[];
extern const std::size_t g_nEmbeddedResources;
