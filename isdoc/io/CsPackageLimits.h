// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"

#include <algorithm>
#include <cstdint>

// The bounds on what the library reads out of a package, one name for each, in one place for the ZIP helper, the
// package extractor, the package reading and the invoice factory.
class FAKTURON_API CsPackageLimits
{
public:
    // Entries read into memory or extracted for parsing (the main document, the manifest): 256 MB unless set.
    static std::uint64_t GetMaxDocumentSize();
    static void SetMaxDocumentSize(std::uint64_t size);
    // Every other entry (attachments) extracted to a file or digested: 256 MB unless set. An entry declaring more is
    // refused before anything is inflated.
    static std::uint64_t GetMaxEntrySize();
    static void SetMaxEntrySize(std::uint64_t size);
    // One package's entries together, for every route that reads or writes them all: 1 GiB unless set. The package's
    // entries are inflated once at its load however often they are listed, yet every listing counts its entry's size
    // (saving them all writes each listing); a listing that would take the sum past the limit is refused unread. The
    // archive itself is refused when its entries declare more than this and the document's limit together.
    static std::uint64_t GetMaxPackageSize();
    static void SetMaxPackageSize(std::uint64_t size);
    // The entries one package may hold: 1,000 unless set. A package holds its invoice, the manifest and the
    // attachments, a handful and at most hundreds; at the bound, the names that cost the open most (each reader's
    // spelling of each, in every code page) still load in less time than a long invoice does, and a package over it
    // is refused before its directory is read.
    static std::uint64_t GetMaxEntryCount();
    static void SetMaxEntryCount(std::uint64_t count);

    // What one entry of this declared size is charged against the package's limit: at least one read chunk, so
    // that thousands of tiny entries are bounded as surely as a few large ones. Every directory record is charged,
    // also when records share their data.
    static std::uint64_t ChargeOf(std::uint64_t size) { return std::max<std::uint64_t>(size, MinimumCharge); }

private:
    static constexpr std::uint64_t MinimumCharge = 64 * 1024;
};
