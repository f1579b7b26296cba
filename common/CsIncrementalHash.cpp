// SPDX-License-Identifier: MIT
#include "common/CsIncrementalHash.h"

#include "common/CsCryptoHash.h"

#include <openssl/evp.h>

#include <utility>
#include <vector>

namespace CsCrypto
{
namespace
{
// Computes a digest over data that arrives in pieces, using an OpenSSL context. Open turns the
// algorithm number into an EVP_MD and starts the context, Update feeds it, and Finish stores the
// digest as the shared object that GetResult hands out. Reset brings back the closed state, with
// null pointers, algorithm -1 and no result, in which Update and Finish give false.
const EVP_MD* DigestOf(int algorithm)
{
    switch (algorithm)
    {
    case HashAlgorithm::haMD5:
        return EVP_md5();
    case HashAlgorithm::haSHA1:
        return EVP_sha1();
    case HashAlgorithm::haSHA256:
        return EVP_sha256();
    case HashAlgorithm::haSHA384:
        return EVP_sha384();
    case HashAlgorithm::haSHA512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}
} // namespace

CsIncrementalHash::CsIncrementalHash() : m_eAlgorithm(-1), m_hAlgorithm(nullptr), m_hHash(nullptr) {}

CsIncrementalHash::CsIncrementalHash(CsIncrementalHash&& other) noexcept
    : m_eAlgorithm(std::exchange(other.m_eAlgorithm, -1)), m_hAlgorithm(std::exchange(other.m_hAlgorithm, nullptr)),
      m_hHash(std::exchange(other.m_hHash, nullptr)), m_pResult(std::move(other.m_pResult))
{
}

CsIncrementalHash& CsIncrementalHash::operator=(CsIncrementalHash&& other) noexcept
{
    if (this != &other)
    {
        // The context owned so far has to be freed before its pointer is overwritten, or it would
        // leak.
        Reset();
        m_eAlgorithm = std::exchange(other.m_eAlgorithm, -1);
        m_hAlgorithm = std::exchange(other.m_hAlgorithm, nullptr);
        m_hHash = std::exchange(other.m_hHash, nullptr);
        m_pResult = std::move(other.m_pResult);
    }
    return *this;
}

CsIncrementalHash::~CsIncrementalHash()
{
    Reset();
}

bool CsIncrementalHash::Open(int algorithm)
{
    const WCHAR* name = nullptr;
    const EVP_MD* digest = DigestOf(algorithm);
    // Both lookups come before Reset, so a refused number leaves a running digest and its result
    // in place.
    if (!HashAlgorithmName(algorithm, &name) || digest == nullptr)
    {
        return false;
    }
    Reset();
    m_hAlgorithm = digest;
    m_hHash = EVP_MD_CTX_new();
    if (m_hHash == nullptr || EVP_DigestInit_ex(m_hHash, m_hAlgorithm, nullptr) != 1)
    {
        Reset();
        return false;
    }
    m_eAlgorithm = algorithm;
    return true;
}

bool CsIncrementalHash::OpenByOid(const CString& oid)
{
    return Open(HashAlgorithmFromOid(static_cast<const char*>(oid)));
}

bool CsIncrementalHash::Update(const void* data, std::size_t count)
{
    // The null context is tested first, so OpenSSL is not called on a closed object. A null
    // pointer passes only with a count of 0.
    if (m_hHash == nullptr || (data == nullptr && count > 0) || EVP_DigestUpdate(m_hHash, data, count) != 1)
    {
        Reset();
        return false;
    }
    return true;
}

bool CsIncrementalHash::Finish()
{
    if (m_hHash == nullptr)
    {
        return false;
    }
    // EVP_DigestFinal_ex is not told the buffer's size, so the buffer must hold the full digest
    // beforehand, 32 bytes for SHA-256.
    std::vector<unsigned char> digest(static_cast<std::size_t>(EVP_MD_get_size(m_hAlgorithm)));
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_hHash, digest.data(), &length) != 1)
    {
        Reset();
        return false;
    }
    digest.resize(length);
    m_pResult = std::make_shared<CsHashData>(m_eAlgorithm, std::move(digest));
    return true;
}

void CsIncrementalHash::Reset()
{
    // Freeing a null context does nothing, so Reset may run on a closed object and more than once.
    EVP_MD_CTX_free(m_hHash);
    m_hHash = nullptr;
    m_hAlgorithm = nullptr;
    m_pResult.reset();
    m_eAlgorithm = -1;
}
} // namespace CsCrypto
