// SPDX-License-Identifier: MIT
#include "platform/Bstr.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The length prefix sits in front of the units, as in OLE: a byte count, so that the text stays at an aligned
// address right after it.
struct BstrHeader
{
    std::uint64_t byteCount;
};

BstrHeader* HeaderOf(BSTR bstr)
{
    return reinterpret_cast<BstrHeader*>(reinterpret_cast<unsigned char*>(bstr) - sizeof(BstrHeader));
}
} // namespace

BSTR SysAllocString(LPCOLESTR psz)
{
    if (psz == nullptr)
    {
        return nullptr;
    }
    UINT n = 0;
    while (psz[n] != 0)
    {
        ++n;
    }
    return SysAllocStringLen(psz, n);
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui)
{
    const std::size_t bytes = static_cast<std::size_t>(ui) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(BstrHeader) + bytes + sizeof(OLECHAR)));
    if (block == nullptr)
    {
        return nullptr;
    }
    reinterpret_cast<BstrHeader*>(block)->byteCount = bytes;
    auto* text = reinterpret_cast<BSTR>(block + sizeof(BstrHeader));
    if (pch != nullptr)
    {
        std::memcpy(text, pch, bytes);
    }
    else
    {
        std::memset(text, 0, bytes);
    }
    text[ui] = 0;
    return text;
}

void SysFreeString(BSTR bstr)
{
    if (bstr != nullptr)
    {
        std::free(HeaderOf(bstr));
    }
}

UINT SysStringLen(BSTR bstr)
{
    return bstr != nullptr ? static_cast<UINT>(HeaderOf(bstr)->byteCount / sizeof(OLECHAR)) : 0;
}
