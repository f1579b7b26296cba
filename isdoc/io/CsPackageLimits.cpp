// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageLimits.h"

#include <atomic>

namespace
{
std::atomic<std::uint64_t> g_nMaxDocumentSize{256ull * 1024 * 1024};
// Attachments: large enough for real scans and documents, small enough that a deflate bomb cannot fill a disk.
std::atomic<std::uint64_t> g_nMaxEntrySize{256ull * 1024 * 1024};
// A package's entries together: every entry may be at the entry limit, and a package may name many.
std::atomic<std::uint64_t> g_nMaxPackageSize{1024ull * 1024 * 1024};
std::atomic<std::uint64_t> g_nMaxEntryCount{1000};
} // namespace

std::uint64_t CsPackageLimits::GetMaxDocumentSize()
{
    return g_nMaxDocumentSize.load();
}

void CsPackageLimits::SetMaxDocumentSize(std::uint64_t size)
{
    g_nMaxDocumentSize.store(size);
}

std::uint64_t CsPackageLimits::GetMaxEntrySize()
{
    return g_nMaxEntrySize.load();
}

void CsPackageLimits::SetMaxEntrySize(std::uint64_t size)
{
    g_nMaxEntrySize.store(size);
}

std::uint64_t CsPackageLimits::GetMaxPackageSize()
{
    return g_nMaxPackageSize.load();
}

void CsPackageLimits::SetMaxPackageSize(std::uint64_t size)
{
    g_nMaxPackageSize.store(size);
}

std::uint64_t CsPackageLimits::GetMaxEntryCount()
{
    return g_nMaxEntryCount.load();
}

void CsPackageLimits::SetMaxEntryCount(std::uint64_t count)
{
    g_nMaxEntryCount.store(count);
}
