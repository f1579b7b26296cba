// SPDX-License-Identifier: MIT
#include "common/CsCryptoHash.h"

#include "common/CsFileUtils.h"
#include "common/CsIncrementalHash.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace CsCrypto
{
namespace
{
// Translates digest algorithm numbers to names and CryptoAPI identifiers, finds the number for an
// object identifier, and hashes buffers, texts and files. ComputeHash and ComputeFileHash drive a
// CsIncrementalHash through Open, Update and Finish in that order and set the result only when all
// steps succeed. HashData, HashText and HashFile turn that digest into text and return an empty
// string on failure. The only shared data are constant tables.
struct OidGroup
{
    int algorithm;
    const char* const* oids;
};

// Digest algorithms, the signature algorithms built on them, and curves and key-agreement schemes of
// the same strength, each mapped to one digest. Groups are searched in this order.
constexpr const char* kSha512Oids[] = {"2.16.840.1.101.3.4.2.3", "1.2.840.113549.1.1.13", "1.2.840.10045.4.3.4",
                                       nullptr};
// The two entries under 2.16.840.1.101.3.4.1 are AES-256 in CBC mode and AES-256 key wrap. The
// closing null ends the search loop, so each list must keep it.
constexpr const char* kSha256Oids[] = {
    "2.16.840.1.101.3.4.2.1",  "1.2.840.113549.1.1.11",   "1.2.840.10045.4.3.2", "1.2.840.10045.3.1.7",
    "2.16.840.1.101.3.4.1.42", "2.16.840.1.101.3.4.1.45", "1.3.132.1.11.1",      nullptr};
constexpr const char* kSha384Oids[] = {"2.16.840.1.101.3.4.2.2", "1.2.840.113549.1.1.12", "1.2.840.10045.4.3.3",
                                       "1.3.132.0.34",           "1.3.132.1.11.2",        nullptr};
constexpr const char* kSha1Oids[] = {"1.3.14.3.2.26",     "1.2.840.113549.1.1.5",  "1.2.840.10045.4.1",
                                     "1.2.840.10040.4.3", "1.3.14.3.2.27",         "1.3.14.3.2.28",
                                     "1.3.14.3.2.29",     "1.3.133.16.840.63.0.2", nullptr};
constexpr const char* kMd5Oids[] = {"1.2.840.113549.2.5", "1.2.840.113549.1.1.4", "1.3.14.3.2.3",
                                    "1.3.14.3.2.4",       "1.3.14.3.2.25",        nullptr};

// No identifier stands in two groups, so the order does not affect the result; adding one to a
// second group would make it matter.
constexpr OidGroup kOidGroups[] = {
    {HashAlgorithm::haSHA512, kSha512Oids}, {HashAlgorithm::haSHA256, kSha256Oids},
    {HashAlgorithm::haSHA384, kSha384Oids}, {HashAlgorithm::haSHA1, kSha1Oids},
    {HashAlgorithm::haMD5, kMd5Oids},
};

constexpr std::size_t kFileBlock = 4096;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

// Pass a null name to test only whether the number is known. On false the caller's pointer is left
// unchanged.
bool HashAlgorithmName(int algorithm, const WCHAR** name)
{
    const WCHAR* found = nullptr;
    switch (algorithm)
    {
    case HashAlgorithm::haMD5:
        found = u"MD5";
        break;
    case HashAlgorithm::haSHA1:
        found = u"SHA1";
        break;
    case HashAlgorithm::haSHA256:
        found = u"SHA256";
        break;
    case HashAlgorithm::haSHA384:
        found = u"SHA384";
        break;
    case HashAlgorithm::haSHA512:
        found = u"SHA512";
        break;
    default:
        return false;
    }
    if (name != nullptr)
    {
        *name = found;
    }
    return true;
}

UINT HashAlgorithmToAlgId(int algorithm)
{
    switch (algorithm)
    {
    case HashAlgorithm::haMD5:
        return 0x8003;
    case HashAlgorithm::haSHA1:
        return 0x8004;
    case HashAlgorithm::haSHA384:
        return 0x800D;
    case HashAlgorithm::haSHA512:
        return 0x800E;
    // SHA-256 has no case of its own and shares this value with every unknown number.
    default:
        return 0x800C;
    }
}

// Compares whole strings, so the identifier must be in dotted form. 1.2.840.113549.1.1.11 is not
// among the SHA-512 entries, is found second in the SHA-256 list and gives haSHA256; an unlisted
// one gives -1.
int HashAlgorithmFromOid(const char* oid)
{
    if (oid == nullptr)
    {
        return -1;
    }
    for (const OidGroup& group : kOidGroups)
    {
        for (const char* const* p = group.oids; *p != nullptr; ++p)
        {
            if (std::strcmp(*p, oid) == 0)
            {
                return group.algorithm;
            }
        }
    }
    return -1;
}

// Hashes one buffer in a single Update. On failure result keeps its earlier value, so callers must
// check the return value.
bool ComputeHash(int algorithm, const void* data, std::size_t count, std::shared_ptr<CsHashData>& result)
{
    CsIncrementalHash hash;
    if (!hash.Open(algorithm) || !hash.Update(data, count) || !hash.Finish())
    {
        return false;
    }
    result = hash.GetResult();
    return true;
}

CString HashData(int algorithm, const void* data, std::size_t count, int form)
{
    std::shared_ptr<CsHashData> digest;
    if (!ComputeHash(algorithm, data, count, digest))
    {
        return CString();
    }
    return digest->ToText(form);
}

CString HashText(int algorithm, const CString& text, int form)
{
    return HashData(algorithm, static_cast<const char*>(text), static_cast<std::size_t>(text.GetLength()), form);
}

// Hashes a file block by block, so memory use does not grow with its size. The reason for a
// refused open is not passed on; the caller just gets false.
bool ComputeFileHash(int algorithm, const CString& path, std::shared_ptr<CsHashData>& result)
{
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    const int fd = CsFileUtils::OpenForReading(path, refusal);
    // On success the stream takes over the descriptor and fclose closes both. If fdopen fails, the
    // descriptor still belongs to this function and is closed separately below.
    std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (fd >= 0 && !file)
    {
        ::close(fd);
    }
    CsIncrementalHash hash;
    if (!file || !hash.Open(algorithm))
    {
        return false;
    }
    unsigned char block[kFileBlock];
    for (;;)
    {
        // A file of 10000 bytes is read as 4096, 4096 and 1808. One of exactly 4096 bytes needs a
        // second read that returns 0, which skips Update and ends the loop.
        const std::size_t read = std::fread(block, 1, sizeof block, file.get());
        if (read > 0 && !hash.Update(block, read))
        {
            return false;
        }
        // A short read means either the end of the file or an error, and fread's count alone
        // cannot tell which.
        if (read < sizeof block)
        {
            // Only a clean end of file finishes the digest, not a read error.
            if (std::ferror(file.get()) != 0)
            {
                return false;
            }
            break;
        }
    }
    if (!hash.Finish())
    {
        return false;
    }
    result = hash.GetResult();
    return true;
}

CString HashFile(int algorithm, const CString& path, int form)
{
    std::shared_ptr<CsHashData> digest;
    if (!ComputeFileHash(algorithm, path, digest))
    {
        return CString();
    }
    return digest->ToText(form);
}
} // namespace CsCrypto
