// SPDX-License-Identifier: MIT
#pragma once

#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The documents, packages and limits the tests of the routes to an attachment's bytes build alike.
namespace PackageTest
{
inline CString Sha256(const std::string& bytes)
{
    return CsCrypto::HashData(HashAlgorithm::haSHA256, bytes.data(), bytes.size(), CsHashData::tfBase64);
}

// A document listing the attachment "a.txt" count times under the digest of bytes.
inline CsIsDocDocumentPtr Listing(const std::string& bytes, int count = 1, const char* name = "a.txt")
{
    CsIsDocDocumentPtr document(new CsIsDocInvoice());
    CsIsDocInvoicePtr invoice(document);
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement;
        supplement->SetFileName(name);
        supplement->SetDigestMethod(HashAlgorithm::UriSHA256);
        supplement->SetDigestValue(Sha256(bytes));
        invoice->GetSupplementList()->Add(supplement);
    }
    return document;
}

inline CsSupplementPtr First(const CsIsDocDocumentPtr& document)
{
    return CsIsDocInvoicePtr(document)->GetSupplementList()->GetAt(0);
}

// What UnzipEntryByNameToMemory hands out for name at path ("" for nothing).
inline std::string InMemory(const CString& path, const CString& name)
{
    LONG length = 0;
    const std::unique_ptr<BYTE[]> bytes = CsZipHelper::UnzipEntryByNameToMemory(path, name, length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                 : std::string();
}

// A package whose attachment lies in the file as it is (stored), so that a test can rewrite it in place.
inline bool WritePackage(const std::string& path, const std::string& attachment)
{
    return ZipTest::Write(path, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", attachment}}, true);
}

// The package's limits, put back at the end of a test.
class Limits
{
public:
    Limits(std::uint64_t entry, std::uint64_t package)
        : m_nEntry(CsPackageLimits::GetMaxEntrySize()), m_nPackage(CsPackageLimits::GetMaxPackageSize())
    {
        CsPackageLimits::SetMaxEntrySize(entry);
        CsPackageLimits::SetMaxPackageSize(package);
    }
    ~Limits()
    {
        CsPackageLimits::SetMaxEntrySize(m_nEntry);
        CsPackageLimits::SetMaxPackageSize(m_nPackage);
    }
    Limits(const Limits&) = delete;
    Limits& operator=(const Limits&) = delete;

private:
    std::uint64_t m_nEntry;
    std::uint64_t m_nPackage;
};
} // namespace PackageTest
