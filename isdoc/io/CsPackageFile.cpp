// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageFile.h"

#include "common/CsIncrementalHash.h"
#include "common/CsMultiHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
// The library's texts of the changes recorded as an attachment's reason (CsISDOCResMgr).
constexpr unsigned TextReplaced = 1770;
constexpr unsigned TextRewritten = 1771;
constexpr unsigned TextBytes = 1772;
// The library's text of a path that names no regular file.
constexpr unsigned TextNotRegularFile = 1585;

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}
} // namespace

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path)
{
    return Open(path, CsPackageSystemCalls());
}

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path, const CsPackageSystemCalls& calls)
{
    return Open(path, calls, dcAtOpen);
}

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path, DataCheck check)
{
    return Open(path, CsPackageSystemCalls(), check);
}

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path, const CsPackageSystemCalls& calls,
                                                   DataCheck check)
{
    return std::shared_ptr<CsPackageFile>(new CsPackageFile(path, calls, check));
}

CsPackageFile::CsPackageFile(const CString& path, const CsPackageSystemCalls& calls, DataCheck check)
    : m_strPath(path), m_strLocation(LocationOf(path)), m_strResolved(ResolvedPathOf(path)), m_busy(calls.busy),
      m_pReader(std::make_unique<CsZipReader>(path, calls,
                                              check == dcWithCheck ? CsZipReader::dcDeferred : CsZipReader::dcAtOpen))
{
}

bool CsPackageFile::IsDataCheckPending() const
{
    return m_pReader->IsDataCheckPending();
}

bool CsPackageFile::CheckData(const std::function<void(int index, const BYTE* data, std::size_t count)>& tap,
                              const std::function<bool(int index)>& wants) const
{
    return m_pReader->CheckData(tap, wants);
}

CsPackageFile::~CsPackageFile() = default;

CsPackageExtractor::Refusal CsPackageFile::GetOpenRefusal() const
{
    switch (m_pReader->GetOpenError())
    {
    case CsZipReader::oeNone:
        return CsPackageExtractor::prNone;
    case CsZipReader::oeNotZip:
        return CsPackageExtractor::prNotZip;
    case CsZipReader::oeDuplicateName:
        return CsPackageExtractor::prDuplicateName;
    case CsZipReader::oeNotRegularFile:
        return CsPackageExtractor::prNotRegularFile;
    case CsZipReader::oeUnreadable:
        return CsPackageExtractor::prFileUnreadable;
    case CsZipReader::oeDamaged:
        break;
    }
    return CsPackageExtractor::prDamaged;
}

CString CsPackageFile::GetOpenReason() const
{
    if (m_pReader->GetOpenError() == CsZipReader::oeUnreadable && m_pReader->GetOpenErrno() != 0)
    {
        return CString(std::error_code(m_pReader->GetOpenErrno(), std::system_category()).message().c_str());
    }
    if (m_pReader->GetOpenError() == CsZipReader::oeNotRegularFile)
    {
        return CsISDOCResMgr::LoadStringA(TextNotRegularFile);
    }
    return m_pReader->GetOpenReason();
}

CString CsPackageFile::GetEntryName(const CString& name) const
{
    const CsZipReader::Entry* entry = m_pReader->GetEntry(m_pReader->FindEntry(name));
    return entry != nullptr ? entry->strName : CString();
}

CString CsPackageFile::GetNameFoundAs(const CString& name) const
{
    return m_pReader->GetNameFoundAs(name);
}

std::uint64_t CsPackageFile::GetEntrySize(const CString& name) const
{
    const CsZipReader::Entry* entry = m_pReader->GetEntry(m_pReader->FindEntry(name));
    return entry != nullptr ? entry->nUncompressedSize : 0;
}

int CsPackageFile::VerifyingAlgorithm(const CString& digestMethod)
{
    const int algorithm = HashAlgorithm::FromUri(digestMethod);
    return algorithm == HashAlgorithm::haMD5 ? -1 : algorithm;
}

CsPackageFile::Change CsPackageFile::GetChangeAt(const CString& path, int& error) const
{
    error = 0;
    // A path that was never opened was never read: nothing of it can have changed.
    const CsPackageExtractor::Refusal refusal = GetOpenRefusal();
    if (refusal == CsPackageExtractor::prFileUnreadable || refusal == CsPackageExtractor::prNotRegularFile)
    {
        return chNone;
    }
    if (m_pReader->IsFileAt(path, error))
    {
        return chNone;
    }
    return error != 0 ? chUnknown : chReplaced;
}

void CsPackageFile::MarkChanged(const CsSupplementPtr& supplement, Change change, int error)
{
    if (!supplement.Ptr() || change == chNone)
    {
        return;
    }
    if (change == chUnknown)
    {
        MarkUnreadable(supplement, error);
        return;
    }
    CsIDSupplement& item = *supplement.Ptr();
    const CString reason = CsISDOCResMgr::LoadStringA(change == chReplaced    ? TextReplaced
                                                      : change == chRewritten ? TextRewritten
                                                                              : TextBytes);
    // The first change found is the reason: what is found later only follows from it.
    if (item.GetCheckState() != CsIDSupplement::csChanged)
    {
        item.SetCheckState(CsIDSupplement::csChanged);
        item.SetCheckReason(reason);
    }
    item.SetIsDigestValid(FALSE);
    item.SetAccessState(CsIDSupplement::csChanged);
    item.SetAccessReason(item.GetCheckReason());
}

void CsPackageFile::MarkUnreadable(const CsSupplementPtr& supplement, int error)
{
    if (!supplement.Ptr())
    {
        return;
    }
    CsIDSupplement& item = *supplement.Ptr();
    item.SetAccessState(CsIDSupplement::csUnreadable);
    item.SetAccessReason(CString(std::error_code(error, std::system_category()).message().c_str()));
}

void CsPackageFile::MarkHandedOut(const CsSupplementPtr& supplement)
{
    if (!supplement.Ptr())
    {
        return;
    }
    supplement->SetAccessState(CsIDSupplement::csDigestValid);
    supplement->SetAccessReason(CString());
}

bool CsPackageFile::IsFile(const struct stat& info) const
{
    return m_pReader->IsFile(info);
}

std::string CsPackageFile::LocationOf(const CString& path)
{
    if (path.IsEmpty())
    {
        return std::string();
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.Str(), error);
    if (error)
    {
        return std::string();
    }
    // The folder is resolved by the system, links and ".." in the order it meets them; the name itself is kept, so
    // that a link named as the package is told apart from the file it leads to.
    const std::string name = absolute.filename().string();
    if (name.empty() || name == "." || name == "..")
    {
        return RealPath(absolute.string());
    }
    const std::string folder = RealPath(absolute.parent_path().string());
    return folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/") + name;
}

std::string CsPackageFile::ResolvedPathOf(const CString& path)
{
    return path.IsEmpty() ? std::string() : RealPath(path.Str());
}

std::unique_lock<std::recursive_mutex> CsPackageFile::TakeTurn() const
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
    {
        if (m_busy)
        {
            m_busy();
        }
        lock.lock();
    }
    return lock;
}

bool CsPackageFile::IsPinAlgorithm(int algorithm)
{
    return algorithm == HashAlgorithm::haSHA256 || algorithm == HashAlgorithm::haSHA384 ||
           algorithm == HashAlgorithm::haSHA512;
}

CsPackageFile::Digests CsPackageFile::DigestsOf(const CsCrypto::CsMultiHash& hashes)
{
    Digests digests;
    for (const std::shared_ptr<CsHashData>& result : hashes.GetResults())
    {
        if (result)
        {
            digests[result->GetAlgorithm()] = result->ToText(CsHashData::tfBase64);
        }
    }
    return digests;
}

CsPackageFile::DigestMatch CsPackageFile::Pin(const CString& entryName, const Digests& digests) const
{
    std::map<int, std::string> pin;
    for (const auto& [algorithm, digest] : digests)
    {
        if (IsPinAlgorithm(algorithm) && !digest.IsEmpty())
        {
            pin.emplace(algorithm, digest.Str());
        }
    }
    if (pin.empty())
    {
        return dmNone;
    }
    const std::string key = CsZipReader::KeyOf(entryName);
    std::lock_guard<std::mutex> lock(m_digestMutex);
    std::map<int, std::string>& pinned = m_mapDigests[key];
    bool compared = false;
    for (const auto& [algorithm, digest] : pin)
    {
        const auto found = pinned.find(algorithm);
        if (found != pinned.end() && found->second != digest)
        {
            return dmDiffers;
        }
        compared = compared || found != pinned.end();
    }
    // Bytes that agree in every algorithm both hold are pinned in the others too, so that a later read may be
    // compared in whichever of them it digests.
    pinned.insert(pin.begin(), pin.end());
    m_setUnread.erase(key);
    return compared ? dmSame : dmNone;
}

void CsPackageFile::SetUnread(const CString& entryName) const
{
    const std::string key = CsZipReader::KeyOf(entryName);
    std::lock_guard<std::mutex> lock(m_digestMutex);
    if (m_mapDigests.count(key) == 0)
    {
        m_setUnread.insert(key);
    }
}

CsPackageFile::DigestMatch CsPackageFile::MatchDigest(const CString& entryName, const Digests& digests) const
{
    const std::string key = CsZipReader::KeyOf(entryName);
    std::lock_guard<std::mutex> lock(m_digestMutex);
    const auto found = m_mapDigests.find(key);
    if (found == m_mapDigests.end())
    {
        return m_setUnread.count(key) > 0 ? dmUnread : dmNone;
    }
    bool compared = false;
    for (const auto& [algorithm, digest] : found->second)
    {
        const auto read = digests.find(algorithm);
        if (read != digests.end() && read->second.Str() != digest)
        {
            return dmDiffers;
        }
        compared = compared || read != digests.end();
    }
    // Bytes digested in none of the pin's algorithms were compared with nothing: they are not the checked ones.
    return compared ? dmSame : dmUnread;
}

bool CsPackageFile::IsPinned(const CString& entryName) const
{
    std::lock_guard<std::mutex> lock(m_digestMutex);
    return m_mapDigests.count(CsZipReader::KeyOf(entryName)) > 0;
}

void CsPackageFile::SetMainEntry(const CString& entryName) const
{
    std::lock_guard<std::mutex> lock(m_digestMutex);
    m_strMainEntry = entryName;
}

CString CsPackageFile::GetMainEntry() const
{
    std::lock_guard<std::mutex> lock(m_digestMutex);
    return m_strMainEntry;
}

std::vector<int> CsPackageFile::PinAlgorithmsOf(const std::vector<std::shared_ptr<const CsPackageFile>>& readings,
                                                const CString& entryName)
{
    const std::string key = CsZipReader::KeyOf(entryName);
    std::vector<int> algorithms;
    for (const std::shared_ptr<const CsPackageFile>& reading : readings)
    {
        if (!reading)
        {
            continue;
        }
        std::lock_guard<std::mutex> lock(reading->m_digestMutex);
        const auto found = reading->m_mapDigests.find(key);
        if (found == reading->m_mapDigests.end())
        {
            continue;
        }
        for (const auto& pinned : found->second)
        {
            if (std::find(algorithms.begin(), algorithms.end(), pinned.first) == algorithms.end())
            {
                algorithms.push_back(pinned.first);
            }
        }
    }
    return algorithms;
}

bool CsPackageFile::MatchDigests(const std::vector<std::shared_ptr<const CsPackageFile>>& readings,
                                 const CString& entryName, const Digests& digests)
{
    return std::none_of(readings.begin(), readings.end(),
                        [&](const std::shared_ptr<const CsPackageFile>& reading)
                        {
                            const DigestMatch match = reading ? reading->MatchDigest(entryName, digests) : dmNone;
                            return match == dmDiffers || match == dmUnread;
                        });
}

bool CsPackageFile::ExtractGuarded(CsZipReader& reader, int index, const CString& target, BOOL replace,
                                   std::uint64_t limit, const std::vector<std::shared_ptr<const CsPackageFile>>& guards,
                                   bool pin)
{
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    if (guards.empty() || entry == nullptr)
    {
        return reader.ExtractToFile(index, target, replace, limit);
    }
    const CString entryName = entry->strName;
    // Digested in every algorithm a guard pinned the entry in, and in SHA-256 for a pin of its own.
    CsCrypto::CsMultiHash hashes;
    for (const int algorithm : PinAlgorithmsOf(guards, entryName))
    {
        if (!hashes.AddAlgorithm(algorithm))
        {
            return false;
        }
    }
    if (pin && !hashes.AddAlgorithm(HashAlgorithm::haSHA256))
    {
        return false;
    }
    return reader.ExtractToFile(
        index, target, replace, limit, [&](const BYTE* data, std::size_t count) { return hashes.Update(data, count); },
        [&]()
        {
            if (!hashes.Finish())
            {
                return false;
            }
            const Digests digests = DigestsOf(hashes);
            // Every reading is compared before any pins, so that bytes one of them refuses are pinned by none.
            if (!MatchDigests(guards, entryName, digests))
            {
                return false;
            }
            for (const std::shared_ptr<const CsPackageFile>& reading : guards)
            {
                if (pin && reading && reading->Pin(entryName, digests) == dmDiffers)
                {
                    return false;
                }
            }
            return true;
        });
}

CsPackageFile::WriteResult CsPackageFile::WriteSupplement(const CsSupplementPtr& supplement, const CString& target,
                                                          BOOL replace, BOOL verify) const
{
    return WriteSupplement(supplement, target, replace, verify, {});
}

CsPackageFile::WriteResult CsPackageFile::WriteSupplement(
    const CsSupplementPtr& supplement, const CString& target, BOOL replace, BOOL verify,
    const std::vector<std::shared_ptr<const CsPackageFile>>& guards) const
{
    // Nothing is handed out of a package before every entry's data was found sound.
    if (!supplement.Ptr() || IsDataCheckPending())
    {
        return wrFailed;
    }
    CsIDSupplement& item = *supplement.Ptr();
    // The attachment's state is read and recorded under the lock as well: a call that waited for another must see
    // what that one found, and decides by it whether the digest stated is to be confirmed.
    const std::unique_lock<std::recursive_mutex> lock = TakeTurn();
    // A listing the check refused is never read, and one found changed stays so: the checked bytes are gone.
    if (item.GetCheckState() == CsIDSupplement::csTooLarge)
    {
        return wrTooLarge;
    }
    if (item.GetCheckState() == CsIDSupplement::csChanged)
    {
        MarkChanged(supplement, chBytes);
        return wrChanged;
    }
    const int index = m_pReader->FindEntry(item.GetFileName());
    if (index < 0)
    {
        return wrFailed;
    }
    const CString entryName = m_pReader->GetEntry(index)->strName;
    // In the reading it was checked in, only bytes compared with the check's pin are the attachment's checked ones:
    // an entry the check never read whole has none, and its bytes are not taken for them at a later read.
    const bool checkedHere = item.GetCheckedPackage().get() == this;
    if (checkedHere && !IsPinned(entryName))
    {
        return wrUnchecked;
    }
    const bool confirm = verify && item.GetCheckState() == CsIDSupplement::csDigestValid;
    const int algorithm = confirm ? VerifyingAlgorithm(item.GetDigestMethod()) : -1;
    std::vector<std::shared_ptr<const CsPackageFile>> readings(guards);
    readings.push_back(shared_from_this());
    // The digests the pins of every reading are kept in, and the stated method's when it is to be confirmed.
    CsCrypto::CsMultiHash hashes;
    if (confirm && !hashes.AddAlgorithm(algorithm))
    {
        return wrFailed;
    }
    for (const int pinned : PinAlgorithmsOf(readings, entryName))
    {
        if (!hashes.AddAlgorithm(pinned))
        {
            return wrFailed;
        }
    }
    const CString stated = item.GetDigestValue();
    std::uint64_t size = 0;
    bool changed = false;
    // A guard holds the entry unread: no bytes of it are checked ones there, which says nothing of a change.
    bool unread = false;
    const auto tap = [&](const BYTE* data, std::size_t count)
    {
        size += count;
        return hashes.Update(data, count);
    };
    // What is handed out must be what this reading (and every guard) pinned of the entry; a confirmed attachment
    // must also have its stated digest, as the check judged it (an empty entry is never confirmed).
    const auto judge = [&]()
    {
        if (!hashes.Finish())
        {
            return false;
        }
        const Digests digests = DigestsOf(hashes);
        const std::shared_ptr<CsHashData> confirmed = confirm ? hashes.GetResult(algorithm) : nullptr;
        for (const std::shared_ptr<const CsPackageFile>& reading : readings)
        {
            const DigestMatch match = reading ? reading->MatchDigest(entryName, digests) : dmNone;
            changed = changed || match == dmDiffers;
            unread = unread || match == dmUnread;
        }
        changed = changed || (confirm && (!confirmed || size == 0 || stated.IsEmpty() ||
                                          confirmed->ToText(CsHashData::tfBase64) != stated));
        return !changed && !unread;
    };
    if (m_pReader->ExtractToFile(index, target, replace, CsPackageLimits::GetMaxEntrySize(), tap, judge))
    {
        if (checkedHere)
        {
            MarkHandedOut(supplement);
        }
        else
        {
            // The entry as it is: bytes no check of the attachment read, so not the checked ones.
            item.SetAccessState(CsIDSupplement::csUnchecked);
            item.SetAccessReason(CString());
        }
        return wrWritten;
    }
    // Why it failed is known from the one read: a target that cannot be made says nothing about the package, so
    // the entry is not inflated again to find out.
    switch (m_pReader->GetFailure())
    {
    case CsZipReader::fRead:
        MarkUnreadable(supplement, m_pReader->GetFailureErrno());
        return wrUnreadable;
    case CsZipReader::fChanged:
        MarkChanged(supplement, chRewritten);
        return wrChanged;
    case CsZipReader::fRefused:
        if (changed)
        {
            MarkChanged(supplement, chBytes);
            return wrChanged;
        }
        return unread ? wrUnchecked : wrFailed;
    case CsZipReader::fContent:
    {
        // An entry this reading pinned was within its limits then: bytes that no longer inflate or match their
        // CRC-32 are other bytes.
        if (IsPinned(entryName))
        {
            MarkChanged(supplement, chBytes);
            return wrChanged;
        }
        return wrFailed;
    }
    default:
        return wrFailed;
    }
}
