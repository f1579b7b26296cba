// SPDX-License-Identifier: MIT
#include "isdoc/io/CsLibraryResources.h"

#include "isdoc/io/detail/CsEmbeddedResources.h"

namespace
{
// Looks a resource up by scanning the embedded table for an entry whose id and type both match;
// the first match wins. Both loaders go through Find and build their result from the bytes between
// pBegin and pEnd.
const CsEmbeddedResource* Find(UINT id, UINT type)
{
    for (std::size_t i = 0; i < g_nEmbeddedResources; ++i)
    {
        if (g_EmbeddedResources[i].nID == id && g_EmbeddedResources[i].nType == type)
        {
            return &g_EmbeddedResources[i];
        }
    }
    return nullptr;
}
} // namespace

std::vector<BYTE> CsLibraryResources::LoadResourceBytes(UINT id, UINT type, BOOL* found)
{
    const CsEmbeddedResource* resource = Find(id, type);
    // Set before the early return, so the caller gets an answer for a missing resource too.
    if (found != nullptr)
    {
        *found = resource != nullptr ? TRUE : FALSE;
    }
    if (resource == nullptr)
    {
        return {};
    }
    return std::vector<BYTE>(resource->pBegin, resource->pEnd);
}

CString CsLibraryResources::LoadResourceText(UINT id, UINT type)
{
    const CsEmbeddedResource* resource = Find(id, type);
    if (resource == nullptr)
    {
        return CString();
    }
    // pEnd is one past the last byte, so the difference is the length.
    return CString(reinterpret_cast<const char*>(resource->pBegin),
                   static_cast<int>(resource->pEnd - resource->pBegin));
}
