// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsHashData.h"
#include "platform/CString.h"

#include <cstddef>
#include <memory>

struct evp_md_st;
struct evp_md_ctx_st;

namespace CsCrypto
{
// One open digest fed piece by piece. Movable, not copyable; a moved-from hash is closed.
class COMMON_API CsIncrementalHash
{
public:
    CsIncrementalHash();
    CsIncrementalHash(CsIncrementalHash&& other) noexcept;
    CsIncrementalHash& operator=(CsIncrementalHash&& other) noexcept;
    CsIncrementalHash(const CsIncrementalHash&) = delete;
    CsIncrementalHash& operator=(const CsIncrementalHash&) = delete;
    ~CsIncrementalHash();

    // False, and the object untouched, for a value that names no algorithm; a failing library call
    // resets the object and gives false.
    bool Open(int algorithm);
    bool OpenByOid(const CString& oid);
    // A failure resets the object.
    bool Update(const void* data, std::size_t count);
    bool Finish();
    // Empty before a successful Finish.
    std::shared_ptr<CsHashData> GetResult() const { return m_pResult; }
    int GetAlgorithm() const { return m_eAlgorithm; }
    void Reset();

private:
    int m_eAlgorithm;
    const evp_md_st* m_hAlgorithm;
    evp_md_ctx_st* m_hHash;
    std::shared_ptr<CsHashData> m_pResult;
};
} // namespace CsCrypto
