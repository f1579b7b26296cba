// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsHashData.h"
#include "common/HashAlgorithm.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <memory>

// Digests over OpenSSL's EVP interface. Algorithms are HashAlgorithm::HashAlgorithmEnum values; a value
// outside that table makes every computing operation fail (false or an empty text). Nothing throws.
namespace CsCrypto
{
// The algorithm's name as the Windows CNG interfaces spell it ("SHA256"), a static text; false for a
// value without one.
COMMON_API bool HashAlgorithmName(int algorithm, const WCHAR** name);
// CryptoAPI identifier for the legacy signing path; every value other than MD5, SHA-1, SHA-384 and
// SHA-512 gives CALG_SHA_256.
COMMON_API UINT HashAlgorithmToAlgId(int algorithm);
// Digest of a digest, signature or curve object identifier (compared exactly); -1 for any other text.
COMMON_API int HashAlgorithmFromOid(const char* oid);

// On success stores the digest in result; on failure leaves result as it was.
COMMON_API bool ComputeHash(int algorithm, const void* data, std::size_t count, std::shared_ptr<CsHashData>& result);
// The digest in a CsHashData::TextForm; an empty text on failure or for an unknown form.
COMMON_API CString HashData(int algorithm, const void* data, std::size_t count, int form);
// Digest of the text's bytes (UTF-8 on this platform), without a terminator.
COMMON_API CString HashText(int algorithm, const CString& text, int form);
// Reads the file in blocks; false for a missing or unreadable file, and then result is unchanged.
COMMON_API bool ComputeFileHash(int algorithm, const CString& path, std::shared_ptr<CsHashData>& result);
COMMON_API CString HashFile(int algorithm, const CString& path, int form);
} // namespace CsCrypto
