// SPDX-License-Identifier: MIT
// The invoice factory's work on packages: the attachments' presence and digests, and their extraction.
#include "common/CsFileUtils.h"
#include "common/CsIncrementalHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "isdoc/model/CsSupplements.h"

namespace
{
// The digest algorithm that can confirm an attachment, or -1. An unknown DigestMethod cannot be verified
// (guessing SHA-1 would only compare unrelated values), and MD5 no longer proves that a file is unchanged.
int VerifyingAlgorithm(const CString& digestMethod)
{
    const int algorithm = HashAlgorithm::FromUri(digestMethod);
    return algorithm == HashAlgorithm::haMD5 ? -1 : algorithm;
}

// What the attachment's entry shows, checked in the order that reads the least: an entry over the size limit or
// one that cannot be read safely is never inflated, a digest method that proves nothing is not computed, and the
// digest of the rest is computed in chunks as it is inflated, never past the declared size. An empty entry is not
// a confirmed attachment, even when its digest matches the digest of empty data.
CsIDSupplement::CheckState CheckEntry(CsZipReader& reader, int index, CsIDSupplement* supplement)
{
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    if (entry == nullptr)
    {
        return CsIDSupplement::csMissing;
    }
    supplement->SetEntrySize(entry->nUncompressedSize);
    if (entry->nUncompressedSize > CsZipHelper::GetMaxEntrySize())
    {
        return CsIDSupplement::csTooLarge;
    }
    if (!reader.IsReadable(index))
    {
        return CsIDSupplement::csUnreadable;
    }
    const int algorithm = VerifyingAlgorithm(supplement->GetDigestMethod());
    CsCrypto::CsIncrementalHash hash;
    if (algorithm < 0 || !hash.Open(algorithm))
    {
        return CsIDSupplement::csMethodUnsupported;
    }
    std::uint64_t size = 0;
    const bool read = reader.ReadEntry(index, CsZipHelper::GetMaxEntrySize(),
                                       [&](const BYTE* data, std::size_t count)
                                       {
                                           size += count;
                                           return hash.Update(data, count);
                                       });
    if (!read)
    {
        return CsIDSupplement::csUnreadable;
    }
    const CString stated = supplement->GetDigestValue();
    if (size == 0 || stated.IsEmpty() || !hash.Finish() || !hash.GetResult() ||
        hash.GetResult()->ToText(CsHashData::tfBase64) != stated)
    {
        return CsIDSupplement::csDigestMismatch;
    }
    return CsIDSupplement::csDigestValid;
}
} // namespace

void CsIsDocInvoiceFactory::CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CString& package)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    CsZipReader reader(package);
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const int index = reader.FindEntry(supplement->GetFileName());
        supplement->SetExistsInArchive(index >= 0 ? TRUE : FALSE);
        supplement->SetEntrySize(0);
        const CsIDSupplement::CheckState state = CheckEntry(reader, index, supplement.Ptr());
        supplement->SetCheckState(state);
        supplement->SetIsDigestValid(state == CsIDSupplement::csDigestValid ? TRUE : FALSE);
    }
}

int CsIsDocInvoiceFactory::ExtractSupplementsTo(const CString& package, const CString& folder,
                                                CsIsDocDocumentPtr document)
{
    CsIsDocInvoicePtr invoice(document);
    // The extension test is exact here: a package path spelt in capitals is refused.
    if (!invoice.Ptr() || !CsFileUtils::FileExists(package) ||
        CsFileUtils::GetExtension(package) != CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION)
    {
        return FALSE;
    }
    int result = TRUE;
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        if (CsZipHelper::UnzipEntryByNameToFolder(package, supplement->GetFileName(), folder, TRUE))
        {
            supplement->SetFullDiskPath(CsFileUtils::CombinePath(folder, supplement->GetFileName()));
        }
        else
        {
            result = FALSE;
        }
    }
    return result;
}

int CsIsDocInvoiceFactory::ExtractSupplement(const CString& package, CsSupplementPtr supplement)
{
    if (!supplement.Ptr() || !CsFileUtils::FileExists(package) || supplement->GetFullDiskPath().IsEmpty())
    {
        return FALSE;
    }
    return CsZipHelper::UnzipEntryByNameToFile(package, supplement->GetFileName(), supplement->GetFullDiskPath(), TRUE);
}
