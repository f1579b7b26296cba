// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsHashData.h"
#include "common/CsIncrementalHash.h"
#include "common/CsList.h"
#include "platform/CString.h"

#include <cstddef>
#include <map>
#include <memory>

namespace CsCrypto
{
// Several digests over one stream, at most one per algorithm, always walked in ascending algorithm
// order (the order of GetResults). A signed message's digest algorithms are added by object
// identifier, the content is streamed through Update, and the results go to the signature check.
class COMMON_API CsMultiHash
{
public:
    CsMultiHash();
    CsMultiHash(const CsMultiHash&) = delete;
    CsMultiHash& operator=(const CsMultiHash&) = delete;
    ~CsMultiHash();

    // True also when the algorithm is already in the set (nothing changes then); false for -1 and
    // for an algorithm that cannot be opened.
    bool AddAlgorithm(int algorithm);
    bool AddAlgorithm(const CString& oid);
    // Stop at the first entry that fails; an empty set gives true.
    bool Update(const void* data, std::size_t count);
    bool Finish();
    // Empty when the algorithm is not in the set or not finished.
    std::shared_ptr<CsHashData> GetResult(int algorithm) const;
    CsList<std::shared_ptr<CsHashData>> GetResults() const;

private:
    std::map<int, std::unique_ptr<CsIncrementalHash>> m_Hashes;
};
} // namespace CsCrypto
