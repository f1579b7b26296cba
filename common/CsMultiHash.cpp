// SPDX-License-Identifier: MIT
#include "common/CsMultiHash.h"

#include "common/CsCryptoHash.h"

namespace CsCrypto
{
// Feeds one stream to several CsIncrementalHash objects, kept in a map under their algorithm
// number. Algorithms have to be added before the first Update, since one added later covers only
// the data that follows. Finish must succeed before the results can be read.
CsMultiHash::CsMultiHash() = default;

CsMultiHash::~CsMultiHash() = default;

bool CsMultiHash::AddAlgorithm(int algorithm)
{
    if (algorithm == -1)
    {
        return false;
    }
    if (m_Hashes.count(algorithm) != 0)
    {
        return true;
    }
    // The hash is opened before it enters the map, so a failed Open leaves the set unchanged.
    auto hash = std::make_unique<CsIncrementalHash>();
    if (!hash->Open(algorithm))
    {
        return false;
    }
    m_Hashes.emplace(algorithm, std::move(hash));
    return true;
}

bool CsMultiHash::AddAlgorithm(const CString& oid)
{
    return AddAlgorithm(HashAlgorithmFromOid(static_cast<const char*>(oid)));
}

bool CsMultiHash::Update(const void* data, std::size_t count)
{
    for (auto& [algorithm, hash] : m_Hashes)
    {
        if (!hash->Update(data, count))
        {
            // Entries earlier in the order have taken this block and later ones have not, so after
            // false the digests no longer cover the same bytes.
            return false;
        }
    }
    return true;
}

bool CsMultiHash::Finish()
{
    for (auto& [algorithm, hash] : m_Hashes)
    {
        if (!hash->Finish())
        {
            return false;
        }
    }
    return true;
}

std::shared_ptr<CsHashData> CsMultiHash::GetResult(int algorithm) const
{
    const auto it = m_Hashes.find(algorithm);
    return it == m_Hashes.end() ? std::shared_ptr<CsHashData>() : it->second->GetResult();
}

CsList<std::shared_ptr<CsHashData>> CsMultiHash::GetResults() const
{
    CsList<std::shared_ptr<CsHashData>> results;
    for (const auto& [algorithm, hash] : m_Hashes)
    {
        // An unfinished entry adds an empty pointer, so the list is as long as the set.
        results.Add(hash->GetResult());
    }
    return results;
}
} // namespace CsCrypto
