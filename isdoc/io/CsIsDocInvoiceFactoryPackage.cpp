// SPDX-License-Identifier: MIT
// The invoice factory's work on packages: the attachments' presence and digests, and their extraction.
#include "common/CsFileUtils.h"
#include "common/CsIncrementalHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "isdoc/model/CsSupplements.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Every inflation is charged at least one read chunk against the package's limit, so that thousands of tiny
// entries are bounded as surely as a few large ones.
constexpr std::uint64_t MinimumCharge = 64 * 1024;

// One digest to compute: an entry under one algorithm, shared by every listing of that entry with that method.
struct DigestJob
{
    int iIndex = -1;
    int iAlgorithm = -1;
    std::uint64_t nDeclaredSize = 0;
    bool bRead = false;
    // Why the read failed, when it did.
    CsZipReader::Failure eFailure = CsZipReader::fNone;
    int iErrno = 0;
    std::uint64_t nSize = 0;
    CString strDigest;
};

// What the attachment's entry shows before anything is inflated, checked in the order that reads the least: an
// entry over the size limit or one that cannot be read safely is never inflated, and a digest method that proves
// nothing is not computed. csUnchecked when the entry's digest must be computed under algorithm.
CsIDSupplement::CheckState CheckEntryHeader(CsZipReader& reader, int index, CsIDSupplement* supplement, int& algorithm)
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
    algorithm = CsPackageFile::VerifyingAlgorithm(supplement->GetDigestMethod());
    CsCrypto::CsIncrementalHash probe;
    if (algorithm < 0 || !probe.Open(algorithm))
    {
        return CsIDSupplement::csMethodUnsupported;
    }
    return CsIDSupplement::csUnchecked;
}

// The digest is computed in chunks as the entry is inflated, never past its declared size.
void RunJob(CsZipReader& reader, DigestJob& job)
{
    CsCrypto::CsIncrementalHash hash;
    if (!hash.Open(job.iAlgorithm))
    {
        return;
    }
    std::uint64_t size = 0;
    job.bRead = reader.ReadEntry(job.iIndex, CsZipHelper::GetMaxEntrySize(),
                                 [&](const BYTE* data, std::size_t count)
                                 {
                                     size += count;
                                     return hash.Update(data, count);
                                 });
    job.nSize = size;
    job.eFailure = reader.GetFailure();
    job.iErrno = reader.GetFailureErrno();
    if (job.bRead && hash.Finish() && hash.GetResult())
    {
        job.strDigest = hash.GetResult()->ToText(CsHashData::tfBase64);
    }
}

// The jobs, largest first, spread over a few threads with a reader each (a minizip handle keeps one position), all
// reading the one file the package was opened as.
// The limit has been applied already, so this only decides how long the checks take, never what they find.
void RunJobs(const CsZipReader& reader, std::vector<DigestJob>& jobs)
{
    if (jobs.empty())
    {
        return;
    }
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return jobs[a].nDeclaredSize > jobs[b].nDeclaredSize; });
    std::atomic<std::size_t> next{0};
    auto work = [&]()
    {
        CsZipReader own(reader, CsZipReader::sfShared);
        for (std::size_t i = next++; i < order.size(); i = next++)
        {
            RunJob(own, jobs[order[i]]);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({jobs.size(), cores, 4});
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < wanted; ++i)
    {
        try
        {
            threads.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            // Fewer threads only take longer.
            break;
        }
    }
    work();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}

// An empty entry is not a confirmed attachment, even when its digest matches the digest of empty data. A directory
// record that no longer says what the open read is a changed file.
CsIDSupplement::CheckState Verdict(const DigestJob& job, CsIDSupplement* supplement)
{
    if (!job.bRead && job.eFailure == CsZipReader::fChanged)
    {
        return CsIDSupplement::csChanged;
    }
    if (!job.bRead)
    {
        return CsIDSupplement::csUnreadable;
    }
    const CString stated = supplement->GetDigestValue();
    if (job.nSize == 0 || stated.IsEmpty() || job.strDigest.IsEmpty() || job.strDigest != stated)
    {
        return CsIDSupplement::csDigestMismatch;
    }
    return CsIDSupplement::csDigestValid;
}
// The reading the attachments were checked in, when it was a reading of path; null otherwise.
std::shared_ptr<const CsPackageFile> CheckedReadingAt(const CsSupplementsPtr& supplements, const CString& path)
{
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        const std::shared_ptr<const CsPackageFile> reading = supplements->GetAt(i)->GetCheckedPackage();
        if (reading && reading->HasPath(path))
        {
            return reading;
        }
    }
    return nullptr;
}

void MarkAllChanged(const CsSupplementsPtr& supplements, CsPackageFile::Change change, int error = 0)
{
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsPackageFile::MarkChanged(supplements->GetAt(i), change, error);
    }
}

// Whether the attachment's entry was read whole in this very reading when it was last checked: bytes that no longer
// read whole, or no longer have the digest confirmed then, are other bytes.
bool WasReadWholeIn(const CsPackageFile& package, const CsSupplementPtr& supplement)
{
    const CsIDSupplement::CheckState state = supplement->GetCheckState();
    return supplement->GetCheckedPackage().get() == &package &&
           (state == CsIDSupplement::csDigestValid || state == CsIDSupplement::csDigestMismatch);
}

// A confirmed attachment is digested again as it is written, so that bytes written into the package since the check
// never leave it under the old verdict.
CsPackageFile::WriteResult WriteChecked(const CsPackageFile& file, const CsSupplementPtr& supplement,
                                        const CString& target)
{
    const BOOL verify = supplement->GetCheckState() == CsIDSupplement::csDigestValid ? TRUE : FALSE;
    return file.WriteSupplement(supplement, target, TRUE, verify);
}
} // namespace

void CsIsDocInvoiceFactory::CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CString& package)
{
    if (!invoice.Ptr())
    {
        return;
    }
    // Checked again in the reading checked before, when that was of this path: a package put at the path since
    // is not the one the document was read with.
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    const std::shared_ptr<const CsPackageFile> reading = CheckedReadingAt(supplements, package);
    if (!reading)
    {
        CheckSupplementsInPackage(invoice, *CsPackageFile::Open(package));
        return;
    }
    int error = 0;
    const CsPackageFile::Change change = reading->GetChange(error);
    if (change != CsPackageFile::chNone)
    {
        MarkAllChanged(supplements, change, error);
        return;
    }
    CheckSupplementsInPackage(invoice, *reading);
}

void CsIsDocInvoiceFactory::CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CsPackageFile& package)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    const std::shared_ptr<const CsPackageFile> reading =
        package.GetOpenRefusal() == CsPackageExtractor::prNone ? package.shared_from_this() : nullptr;
    package.SetChecked();
    CsZipReader reader(package.GetReader(), CsZipReader::sfShared);
    // The open read the directory whole from this file: a second reader that cannot is no reason to call the
    // attachments missing.
    if (reader.GetOpenFailure() == CsZipReader::fChanged)
    {
        MarkAllChanged(supplements, CsPackageFile::chRewritten);
        return;
    }
    if (reader.GetOpenFailure() == CsZipReader::fRead)
    {
        for (int i = 0; i < supplements->GetCount(); ++i)
        {
            CsPackageFile::MarkUnreadable(supplements->GetAt(i), reader.GetOpenErrno());
        }
        return;
    }
    const int count = supplements->GetCount();
    std::vector<CsIDSupplement::CheckState> states(static_cast<std::size_t>(count), CsIDSupplement::csUnchecked);
    std::vector<CsIDSupplement::CheckState> before(static_cast<std::size_t>(count), CsIDSupplement::csUnchecked);
    for (int i = 0; i < count; ++i)
    {
        const CsSupplementPtr supplement = supplements->GetAt(i);
        before[static_cast<std::size_t>(i)] =
            WasReadWholeIn(package, supplement) ? supplement->GetCheckState() : CsIDSupplement::csUnchecked;
    }
    std::vector<int> jobOfListing(static_cast<std::size_t>(count), -1);
    std::vector<DigestJob> jobs;
    std::map<std::pair<int, int>, int> jobOfEntry;
    std::uint64_t left = CsZipHelper::GetMaxPackageCheckSize();
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const int index = reader.FindEntry(supplement->GetFileName());
        supplement->SetExistsInArchive(index >= 0 ? TRUE : FALSE);
        supplement->SetEntrySize(0);
        int algorithm = -1;
        CsIDSupplement::CheckState state = CheckEntryHeader(reader, index, supplement.Ptr(), algorithm);
        if (state == CsIDSupplement::csUnchecked)
        {
            const auto known = jobOfEntry.find({index, algorithm});
            const std::uint64_t size = reader.GetEntry(index)->nUncompressedSize;
            const std::uint64_t charge = std::max(size, MinimumCharge);
            if (charge > left)
            {
                // Past the package's limit: over the limit like an entry over its own, and never inflated.
                state = CsIDSupplement::csTooLarge;
            }
            else if (known != jobOfEntry.end())
            {
                // Inflated once, but every listing is an attachment that may be saved: a small package listing
                // one large entry many times must not verify more than the limit lets out of it.
                left -= charge;
                jobOfListing[static_cast<std::size_t>(i)] = known->second;
            }
            else
            {
                left -= charge;
                jobOfListing[static_cast<std::size_t>(i)] = static_cast<int>(jobs.size());
                jobOfEntry.emplace(std::make_pair(index, algorithm), static_cast<int>(jobs.size()));
                DigestJob job;
                job.iIndex = index;
                job.iAlgorithm = algorithm;
                job.nDeclaredSize = size;
                jobs.push_back(job);
            }
        }
        states[static_cast<std::size_t>(i)] = state;
    }
    RunJobs(reader, jobs);
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const int job = jobOfListing[static_cast<std::size_t>(i)];
        supplement->SetCheckReason(CString());
        supplement->SetCheckedPackage(reading);
        const CsIDSupplement::CheckState state = job >= 0
                                                     ? Verdict(jobs[static_cast<std::size_t>(job)], supplement.Ptr())
                                                     : states[static_cast<std::size_t>(i)];
        if (state == CsIDSupplement::csChanged)
        {
            CsPackageFile::MarkChanged(supplement, CsPackageFile::chRewritten);
            continue;
        }
        // A read the system refused keeps the system's reason.
        if (job >= 0 && jobs[static_cast<std::size_t>(job)].eFailure == CsZipReader::fRead)
        {
            CsPackageFile::MarkUnreadable(supplement, jobs[static_cast<std::size_t>(job)].iErrno);
            continue;
        }
        // An entry read whole in this reading before that no longer reads whole, or a confirmed one that no longer
        // has its digest, was written over in the file since, as the extraction finds it.
        const CsIDSupplement::CheckState earlier = before[static_cast<std::size_t>(i)];
        if (job >= 0 && ((earlier != CsIDSupplement::csUnchecked && state == CsIDSupplement::csUnreadable) ||
                         (earlier == CsIDSupplement::csDigestValid && state == CsIDSupplement::csDigestMismatch)))
        {
            CsPackageFile::MarkChanged(supplement, CsPackageFile::chBytes);
            continue;
        }
        supplement->SetCheckState(state);
        supplement->SetIsDigestValid(state == CsIDSupplement::csDigestValid ? TRUE : FALSE);
    }
}

int CsIsDocInvoiceFactory::ExtractSupplementsTo(const CString& package, const CString& folder,
                                                CsIsDocDocumentPtr document)
{
    CsIsDocInvoicePtr invoice(document);
    // The extension test is exact here: a package path spelt in capitals is refused.
    if (!invoice.Ptr() || CsFileUtils::GetExtension(package) != CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION ||
        folder.IsEmpty())
    {
        return FALSE;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    std::shared_ptr<const CsPackageFile> file = CheckedReadingAt(supplements, package);
    if (file)
    {
        // A package gone from the path since the check is a changed one, as it is for ExtractSupplement.
        int error = 0;
        const CsPackageFile::Change change = file->GetChange(error);
        if (change != CsPackageFile::chNone)
        {
            MarkAllChanged(supplements, change, error);
            return FALSE;
        }
    }
    else if (CsFileUtils::FileExists(package))
    {
        file = CsPackageFile::Open(package);
    }
    else
    {
        return FALSE;
    }
    // Each listing is charged as the check charged it, so that one call never writes more than the package's limit,
    // also for attachments that were never checked.
    std::uint64_t left = CsZipHelper::GetMaxPackageCheckSize();
    int result = TRUE;
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        // The file is made under the entry's own spelling, which may differ from the document's in letter case:
        // that file is the one recorded, so that a later save finds it.
        const CString entry = file->GetEntryName(supplement->GetFileName());
        const CString target =
            CsZipReader::IsSafeLeafName(entry) ? CsFileUtils::AppendToFolder(folder, entry) : CString();
        if (target.IsEmpty() || supplement->GetCheckState() == CsIDSupplement::csTooLarge)
        {
            result = FALSE;
            continue;
        }
        const std::uint64_t charge = std::max(file->GetEntrySize(entry), MinimumCharge);
        if (charge > left)
        {
            supplement->SetCheckState(CsIDSupplement::csTooLarge);
            supplement->SetIsDigestValid(FALSE);
            result = FALSE;
            continue;
        }
        left -= charge;
        if (WriteChecked(*file, supplement, target) == CsPackageFile::wrWritten)
        {
            supplement->SetFullDiskPath(target);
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
    if (!supplement.Ptr() || supplement->GetFullDiskPath().IsEmpty())
    {
        return FALSE;
    }
    std::shared_ptr<const CsPackageFile> file = supplement->GetCheckedPackage();
    if (file && file->HasPath(package))
    {
        int error = 0;
        const CsPackageFile::Change change = file->GetChange(error);
        if (change != CsPackageFile::chNone)
        {
            CsPackageFile::MarkChanged(supplement, change, error);
            // A file there is not this attachment when the package changed; one the system would not look at
            // says nothing either way.
            if (change != CsPackageFile::chUnknown)
            {
                supplement->SetFullDiskPath(CString());
            }
            return FALSE;
        }
    }
    else if (CsFileUtils::FileExists(package))
    {
        file = CsPackageFile::Open(package);
    }
    else
    {
        return FALSE;
    }
    const CsPackageFile::WriteResult written = WriteChecked(*file, supplement, supplement->GetFullDiskPath());
    if (written == CsPackageFile::wrChanged)
    {
        // The file there, if any, is not this attachment: a later save must not take it.
        supplement->SetFullDiskPath(CString());
    }
    return written == CsPackageFile::wrWritten ? TRUE : FALSE;
}
