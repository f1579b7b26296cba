// SPDX-License-Identifier: MIT
// The invoice factory's work on packages: the attachments' presence and digests, and their extraction.
#include "common/CsFileUtils.h"
#include "common/CsIncrementalHash.h"
#include "common/CsMultiHash.h"
#include "common/CsText.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsPackageReadings.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsWorkThreads.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "isdoc/model/CsSupplements.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace
{
// The library's text of a listing that common readers find as different entries (the attachment's name its argument).
constexpr unsigned TextAmbiguousName = 1768;

// One entry to read whole, shared by all its listings: every digest they state is computed in the one read, together
// with the pin (CsPackageFile::Pin) that every later read of the entry in this reading must match.
struct DigestJob
{
    int iIndex = -1;
    // The listings' verifying algorithms, the pin's, and those this reading pinned the entry in before.
    std::vector<int> lstAlgorithms;
    std::uint64_t nDeclaredSize = 0;
    bool bRead = false;
    // Why the read failed, when it did.
    CsZipReader::Failure eFailure = CsZipReader::fNone;
    int iErrno = 0;
    std::uint64_t nSize = 0;
    CsPackageFile::Digests mapDigests;
    // The hashes fed as a package's data check reads the entry (CheckData), and whether one of them failed.
    std::unique_ptr<CsCrypto::CsMultiHash> pHashes;
    bool bHashFailed = false;
};

// What the attachment's entry shows before anything is inflated, checked in the order that reads the least: an
// entry over the size limit or one that cannot be read safely is never inflated. csUnchecked when the entry's digest
// must be computed under algorithm, the one that verifies digestMethod; csMethodUnsupported when the method proves
// nothing, yet the entry is still read whole for its pin alone (algorithm -1), so that what is handed out later is
// what the check read.
CsIDSupplement::CheckState CheckEntryHeader(CsZipReader& reader, int index, const CString& digestMethod,
                                            int& algorithm)
{
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    if (entry == nullptr)
    {
        return CsIDSupplement::csMissing;
    }
    if (entry->nUncompressedSize > CsPackageLimits::GetMaxEntrySize())
    {
        return CsIDSupplement::csTooLarge;
    }
    if (!reader.IsReadable(index))
    {
        return CsIDSupplement::csUnreadable;
    }
    algorithm = CsPackageFile::VerifyingAlgorithm(digestMethod);
    CsCrypto::CsIncrementalHash probe;
    if (algorithm < 0 || !probe.Open(algorithm))
    {
        algorithm = -1;
        return CsIDSupplement::csMethodUnsupported;
    }
    return CsIDSupplement::csUnchecked;
}

// The algorithms the job's entry is digested in: its listings' and those the reading pinned it in before (so that
// the new pin is compared with them), and SHA-256 when none of them can hold a pin, so that bytes are never pinned
// by a digest whose collisions can be made.
void CompleteAlgorithms(DigestJob& job, const CsPackageFile& package, const CString& entryName)
{
    std::vector<int>& algorithms = job.lstAlgorithms;
    for (const int pinned : CsPackageFile::PinAlgorithmsOf({package.shared_from_this()}, entryName))
    {
        if (std::find(algorithms.begin(), algorithms.end(), pinned) == algorithms.end())
        {
            algorithms.push_back(pinned);
        }
    }
    if (std::none_of(algorithms.begin(), algorithms.end(), CsPackageFile::IsPinAlgorithm))
    {
        algorithms.push_back(HashAlgorithm::haSHA256);
    }
}

std::unique_ptr<CsCrypto::CsMultiHash> HashesOf(const DigestJob& job)
{
    auto hashes = std::make_unique<CsCrypto::CsMultiHash>();
    for (const int algorithm : job.lstAlgorithms)
    {
        if (!hashes->AddAlgorithm(algorithm))
        {
            return nullptr;
        }
    }
    return hashes;
}

// The job's digests once its entry was read whole through its hashes.
void FinishJob(DigestJob& job)
{
    if (job.bRead && job.pHashes && !job.bHashFailed && job.pHashes->Finish())
    {
        job.mapDigests = CsPackageFile::DigestsOf(*job.pHashes);
    }
    else
    {
        job.bRead = false;
    }
    job.pHashes.reset();
}

// The digests are computed in chunks as the entry is inflated, never past its declared size.
void RunJob(CsZipReader& reader, DigestJob& job)
{
    job.pHashes = HashesOf(job);
    if (!job.pHashes)
    {
        return;
    }
    std::uint64_t size = 0;
    job.bRead = reader.ReadEntry(job.iIndex, CsPackageLimits::GetMaxEntrySize(),
                                 [&](const BYTE* data, std::size_t count)
                                 {
                                     size += count;
                                     return job.pHashes->Update(data, count);
                                 });
    job.nSize = size;
    job.eFailure = reader.GetFailure();
    job.iErrno = reader.GetFailureErrno();
    FinishJob(job);
}

// The jobs fed by the package's data check, which reads every entry once: false when it refused the package.
bool RunJobsInDataCheck(const CsPackageFile& package, std::vector<DigestJob>& jobs)
{
    std::vector<int> jobOfEntry(static_cast<std::size_t>(package.GetReader().GetCount()), -1);
    for (std::size_t j = 0; j < jobs.size(); ++j)
    {
        jobOfEntry[static_cast<std::size_t>(jobs[j].iIndex)] = static_cast<int>(j);
        jobs[j].pHashes = HashesOf(jobs[j]);
        jobs[j].bHashFailed = !jobs[j].pHashes;
    }
    // Each entry's chunks come from one thread at a time, so each job is fed by one.
    const bool sound = package.CheckData(
        [&](int index, const BYTE* data, std::size_t count)
        {
            const int j = jobOfEntry[static_cast<std::size_t>(index)];
            if (j < 0)
            {
                return;
            }
            DigestJob& job = jobs[static_cast<std::size_t>(j)];
            job.nSize += count;
            job.bHashFailed = job.bHashFailed || !job.pHashes->Update(data, count);
        },
        [&](int index) { return jobOfEntry[static_cast<std::size_t>(index)] >= 0; });
    for (DigestJob& job : jobs)
    {
        job.bRead = sound;
        FinishJob(job);
    }
    return sound;
}

// The jobs, largest first, spread over a few threads with a reader each, all reading the one file the package was
// opened as.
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
    detail::RunOnWorkThreads(jobs.size(), work);
}

// An empty entry is not a confirmed attachment, even when its digest matches the digest of empty data. A directory
// record that no longer says what the open read is a changed file. header is what the entry showed before it was
// read (csMethodUnsupported stays so once it is read whole).
CsIDSupplement::CheckState Verdict(const DigestJob& job, CsIDSupplement::CheckState header, int algorithm,
                                   CsIDSupplement* supplement)
{
    if (!job.bRead && job.eFailure == CsZipReader::fChanged)
    {
        return CsIDSupplement::csChanged;
    }
    if (!job.bRead)
    {
        return CsIDSupplement::csUnreadable;
    }
    if (header == CsIDSupplement::csMethodUnsupported)
    {
        return header;
    }
    const CString stated = supplement->GetDigestValue();
    const auto digest = job.mapDigests.find(algorithm);
    if (job.nSize == 0 || stated.IsEmpty() || digest == job.mapDigests.end() || digest->second.IsEmpty() ||
        digest->second != stated)
    {
        return CsIDSupplement::csDigestMismatch;
    }
    return CsIDSupplement::csDigestValid;
}

// The reading a document's attachments were checked in (they share one); null when none was.
std::shared_ptr<const CsPackageFile> OwnReading(const CsSupplementsPtr& supplements)
{
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        if (std::shared_ptr<const CsPackageFile> reading = supplements->GetAt(i)->GetCheckedPackage())
        {
            return reading;
        }
    }
    return nullptr;
}

// Whether a document's route is refused by the look-up: only its own reading judges it. A document no check read
// has none, and reads the path as it is now, whatever another document's reading of an earlier file there says.
bool RefusedFor(const CsPackageReadings::Lookup& lookup, const CsPackageFile* own)
{
    return own != nullptr && lookup.eFound == CsPackageReadings::fdRefused;
}

// The readings that judge what a document's route writes from the path: its own alone when it covers the path
// (written from), else every reading covering the path, as for a route that has no document.
std::vector<std::shared_ptr<const CsPackageFile>> GuardsOf(const CsPackageReadings::Lookup& lookup,
                                                           const CsPackageFile* own)
{
    return own != nullptr && lookup.Covers(own) ? std::vector<std::shared_ptr<const CsPackageFile>>()
                                                : lookup.lstReadings;
}

// An attachment that holds no reading yet holds the one it is checked in, also when the check could not read it: its
// writes then go through that reading, which has no checked bytes of it to hand out.
void HoldIfNone(const CsSupplementPtr& supplement, const std::shared_ptr<const CsPackageFile>& reading)
{
    if (!supplement->GetCheckedPackage())
    {
        supplement->SetCheckedPackage(reading);
    }
}

// Every listed entry of the package that the check did not read whole is held unread in it, so that no later read
// of it is taken for the checked bytes.
void HoldUnread(const CsPackageFile& package, const CsSupplementsPtr& supplements)
{
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        const CString entry = package.GetEntryName(supplements->GetAt(i)->GetFileName());
        if (!entry.IsEmpty())
        {
            package.SetUnread(entry);
        }
    }
}

// What becomes of the file an attachment was extracted to when its package is found changed.
enum ExtractedFile
{
    efKept = 0,
    // A file there is not this attachment when the package changed; one the system would not look at says nothing
    // either way.
    efForgottenWhenChanged
};

// The change recorded on the attachment under the lock of the reading it was checked in.
void MarkChangedInTurn(const CsSupplementPtr& supplement, CsPackageFile::Change change, int error,
                       ExtractedFile extracted = efKept)
{
    const std::shared_ptr<const CsPackageFile> reading = supplement->GetCheckedPackage();
    std::unique_lock<std::recursive_mutex> lock;
    if (reading)
    {
        lock = reading->TakeTurn();
    }
    CsPackageFile::MarkChanged(supplement, change, error);
    if (extracted == efForgottenWhenChanged && change != CsPackageFile::chUnknown)
    {
        supplement->SetFullDiskPath(CString());
    }
}

void MarkAllChanged(const CsSupplementsPtr& supplements, CsPackageFile::Change change, int error = 0)
{
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        MarkChangedInTurn(supplements->GetAt(i), change, error);
    }
}
} // namespace

void CsIsDocInvoiceFactory::CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CString& package)
{
    if (!invoice.Ptr())
    {
        return;
    }
    // Checked again in the reading checked before, when that covers this path: a package put at the path since is
    // not the one the document was read with.
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    const std::shared_ptr<const CsPackageFile> own = OwnReading(supplements);
    const CsPackageReadings::Lookup lookup = CsPackageReadings::Shared().Find(package, own.get());
    if (RefusedFor(lookup, own.get()))
    {
        MarkAllChanged(supplements, lookup.eChange, lookup.iErrno);
        return;
    }
    CheckSupplementsInPackage(invoice, own && lookup.Covers(own.get()) ? *own : *CsPackageFile::Open(package));
}

void CsIsDocInvoiceFactory::CheckSupplementsInPackage(CsIsDocInvoicePtr invoice, const CsPackageFile& package)
{
    if (!invoice.Ptr())
    {
        return;
    }
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    // A package whose entries' data are still to be read through is checked with them, each entry read once; the
    // reading is shared with the routes only once they were found sound.
    const bool withDataCheck = package.IsDataCheckPending();
    CsZipReader reader(package.GetReader(), CsZipReader::sfShared);
    // The open read the directory whole from this file: a second reader that cannot is no reason to call the
    // attachments missing.
    const bool reopened =
        reader.GetOpenFailure() == CsZipReader::fChanged || reader.GetOpenFailure() == CsZipReader::fRead;
    if (withDataCheck && reopened && !package.CheckData())
    {
        return;
    }
    const std::shared_ptr<const CsPackageFile> reading =
        package.GetOpenRefusal() == CsPackageExtractor::prNone ? package.shared_from_this() : nullptr;
    if (!withDataCheck || reopened)
    {
        CsPackageReadings::Shared().Add(reading);
    }
    if (reopened)
    {
        // A read the system refused is chUnknown: the last access unreadable with the system's reason, the verdict
        // kept.
        const CsPackageFile::Change change = reader.GetOpenFailure() == CsZipReader::fChanged
                                                 ? CsPackageFile::chRewritten
                                                 : CsPackageFile::chUnknown;
        const std::unique_lock<std::recursive_mutex> lock = package.TakeTurn();
        HoldUnread(package, supplements);
        for (int i = 0; i < supplements->GetCount(); ++i)
        {
            HoldIfNone(supplements->GetAt(i), reading);
            CsPackageFile::MarkChanged(supplements->GetAt(i), change, reader.GetOpenErrno());
        }
        return;
    }
    const int count = supplements->GetCount();
    std::vector<CsIDSupplement::CheckState> states(static_cast<std::size_t>(count), CsIDSupplement::csUnchecked);
    std::vector<int> jobOfListing(static_cast<std::size_t>(count), -1);
    // The algorithm that verifies each listing's digest method (-1 for none).
    std::vector<int> algorithms(static_cast<std::size_t>(count), -1);
    std::vector<DigestJob> jobs;
    std::map<int, int> jobOfEntry;
    std::uint64_t left = CsPackageLimits::GetMaxPackageSize();
    std::vector<int> indices(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const int index = reader.FindEntry(supplement->GetFileName());
        indices[static_cast<std::size_t>(i)] = index;
        int algorithm = -1;
        CsIDSupplement::CheckState state = CheckEntryHeader(reader, index, supplement->GetDigestMethod(), algorithm);
        if (state == CsIDSupplement::csUnchecked || state == CsIDSupplement::csMethodUnsupported)
        {
            const std::uint64_t size = reader.GetEntry(index)->nUncompressedSize;
            const std::uint64_t charge = CsPackageLimits::ChargeOf(size);
            if (charge > left)
            {
                // Past the package's limit: over the limit like an entry over its own, and never inflated.
                state = CsIDSupplement::csTooLarge;
            }
            else
            {
                // Inflated once, but every listing is an attachment that may be saved: a small package listing
                // one large entry many times must not verify more than the limit lets out of it.
                left -= charge;
                const auto job = jobOfEntry.emplace(index, static_cast<int>(jobs.size())).first->second;
                if (job == static_cast<int>(jobs.size()))
                {
                    jobs.emplace_back();
                    jobs.back().iIndex = index;
                    jobs.back().nDeclaredSize = size;
                }
                std::vector<int>& digested = jobs[static_cast<std::size_t>(job)].lstAlgorithms;
                if (algorithm >= 0 && std::find(digested.begin(), digested.end(), algorithm) == digested.end())
                {
                    digested.push_back(algorithm);
                }
                jobOfListing[static_cast<std::size_t>(i)] = job;
                algorithms[static_cast<std::size_t>(i)] = algorithm;
            }
        }
        states[static_cast<std::size_t>(i)] = state;
    }
    for (DigestJob& job : jobs)
    {
        CompleteAlgorithms(job, package, reader.GetEntry(job.iIndex)->strName);
    }
    if (!withDataCheck)
    {
        RunJobs(reader, jobs);
    }
    else if (RunJobsInDataCheck(package, jobs))
    {
        CsPackageReadings::Shared().Add(reading);
    }
    else
    {
        // A damaged entry refuses the package as a whole: nothing was checked in it.
        return;
    }
    // Every change of the attachments' state is made in turn with the writes of this reading.
    const std::unique_lock<std::recursive_mutex> lock = package.TakeTurn();
    // Every entry read whole is pinned, whatever its listings' digest methods; bytes this reading pinned before that
    // no longer read whole, or now read otherwise, were written over in the file since.
    std::vector<bool> rewritten(jobs.size(), false);
    for (std::size_t j = 0; j < jobs.size(); ++j)
    {
        const DigestJob& job = jobs[j];
        const CString entryName = reader.GetEntry(job.iIndex)->strName;
        rewritten[j] = job.bRead ? package.Pin(entryName, job.mapDigests) == CsPackageFile::dmDiffers
                                 : job.eFailure != CsZipReader::fRead && package.IsPinned(entryName);
    }
    HoldUnread(package, supplements);
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        const int job = jobOfListing[static_cast<std::size_t>(i)];
        const DigestJob* read = job >= 0 ? &jobs[static_cast<std::size_t>(job)] : nullptr;
        const bool again = supplement->GetCheckedPackage().get() == &package;
        const int index = indices[static_cast<std::size_t>(i)];
        // A read the system refused says so with the system's reason, and leaves the verdict as it was.
        if (read != nullptr && !read->bRead && read->eFailure == CsZipReader::fRead)
        {
            HoldIfNone(supplement, reading);
            CsPackageFile::MarkUnreadable(supplement, read->iErrno);
            continue;
        }
        // A change found in this reading stays: the bytes checked are gone, and nothing read later brings them back.
        if (again && supplement->GetCheckState() == CsIDSupplement::csChanged)
        {
            CsPackageFile::MarkChanged(supplement, CsPackageFile::chBytes);
            continue;
        }
        const CsZipReader::Entry* entry = reader.GetEntry(index);
        supplement->SetExistsInArchive(index >= 0 ? TRUE : FALSE);
        supplement->SetEntrySize(entry != nullptr ? entry->nUncompressedSize : 0);
        supplement->SetCheckState(CsIDSupplement::csUnchecked);
        supplement->SetCheckReason(CString());
        supplement->SetAccessState(CsIDSupplement::csUnchecked);
        supplement->SetAccessReason(CString());
        supplement->SetCheckedPackage(reading);
        const CsIDSupplement::CheckState header = states[static_cast<std::size_t>(i)];
        const CsIDSupplement::CheckState state =
            read != nullptr ? Verdict(*read, header, algorithms[static_cast<std::size_t>(i)], supplement.Ptr())
                            : header;
        if (state == CsIDSupplement::csChanged)
        {
            CsPackageFile::MarkChanged(supplement, CsPackageFile::chRewritten);
            continue;
        }
        if (read != nullptr && rewritten[static_cast<std::size_t>(job)])
        {
            CsPackageFile::MarkChanged(supplement, CsPackageFile::chBytes);
            continue;
        }
        supplement->SetCheckState(state);
        supplement->SetIsDigestValid(state == CsIDSupplement::csDigestValid ? TRUE : FALSE);
        if (state == CsIDSupplement::csMissing && reader.ReadersDisagreeOn(supplement->GetFileName()))
        {
            // Not missing: the package holds entries that common readers write under the name, each another one.
            CString reason;
            reason.Format(CsISDOCResMgr::LoadStringA(TextAmbiguousName).GetString(),
                          supplement->GetFileName().GetString());
            supplement->SetCheckReason(reason);
        }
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
    // A package gone from the path since the check is a changed one, as it is for ExtractSupplement.
    const std::shared_ptr<const CsPackageFile> own = OwnReading(supplements);
    const CsPackageReadings::Lookup lookup = CsPackageReadings::Shared().Find(package, own.get());
    if (RefusedFor(lookup, own.get()))
    {
        MarkAllChanged(supplements, lookup.eChange, lookup.iErrno);
        return FALSE;
    }
    std::shared_ptr<const CsPackageFile> file = own && lookup.Covers(own.get()) ? own : nullptr;
    if (!file && CsFileUtils::FileExists(package))
    {
        file = CsPackageFile::Open(package);
    }
    if (!file)
    {
        return FALSE;
    }
    const std::unique_lock<std::recursive_mutex> lock = file->TakeTurn();
    // Each listing is charged as the check charged it, so that one call never writes more than the package's limit,
    // also for attachments that were never checked.
    std::uint64_t left = CsPackageLimits::GetMaxPackageSize();
    int result = TRUE;
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        CsSupplementPtr supplement = supplements->GetAt(i);
        // The file is made under the entry's own spelling, which may differ from the document's in letter case (or,
        // for an entry found as the common readers spell it, under theirs): that file is the one recorded, so that a
        // later save finds it. Its characters are composed, as the names are compared and as most systems write them
        // (a name packed on macOS comes decomposed).
        const CString entry = file->GetEntryName(supplement->GetFileName());
        const CString written = file->GetNameFoundAs(supplement->GetFileName());
        const CString target = CsZipReader::IsSafeLeafName(written)
                                   ? CsFileUtils::AppendToFolder(folder, CsText::ToNfc(written))
                                   : CString();
        if (target.IsEmpty() || supplement->GetCheckState() == CsIDSupplement::csTooLarge)
        {
            result = FALSE;
            continue;
        }
        const std::uint64_t charge = CsPackageLimits::ChargeOf(file->GetEntrySize(entry));
        if (charge > left)
        {
            supplement->SetCheckState(CsIDSupplement::csTooLarge);
            supplement->SetIsDigestValid(FALSE);
            result = FALSE;
            continue;
        }
        left -= charge;
        if (file->WriteSupplement(supplement, target, TRUE, TRUE, GuardsOf(lookup, own.get())) ==
            CsPackageFile::wrWritten)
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
    const std::shared_ptr<const CsPackageFile> own = supplement->GetCheckedPackage();
    const CsPackageReadings::Lookup lookup = CsPackageReadings::Shared().Find(package, own.get());
    if (RefusedFor(lookup, own.get()))
    {
        MarkChangedInTurn(supplement, lookup.eChange, lookup.iErrno, efForgottenWhenChanged);
        return FALSE;
    }
    std::shared_ptr<const CsPackageFile> file = own && lookup.Covers(own.get()) ? own : nullptr;
    if (!file && CsFileUtils::FileExists(package))
    {
        file = CsPackageFile::Open(package);
    }
    if (!file)
    {
        return FALSE;
    }
    const std::unique_lock<std::recursive_mutex> lock = file->TakeTurn();
    const CsPackageFile::WriteResult written =
        file->WriteSupplement(supplement, supplement->GetFullDiskPath(), TRUE, TRUE, GuardsOf(lookup, own.get()));
    if (written == CsPackageFile::wrChanged)
    {
        // The file there, if any, is not this attachment: a later save must not take it.
        supplement->SetFullDiskPath(CString());
    }
    return written == CsPackageFile::wrWritten ? TRUE : FALSE;
}
