// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageFile.h"

#include "common/CsIncrementalHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
std::string NormalisedPath(const CString& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.Str(), error);
    return error ? path.Str() : absolute.lexically_normal().string();
}

// The readings checked, the one checked last at the end: held weakly, so a reading lives only as long as the
// documents checked in it. Every live one is kept, since each guards the path it was read from.
std::mutex& CheckedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::weak_ptr<const CsPackageFile>>& CheckedReadings()
{
    static std::vector<std::weak_ptr<const CsPackageFile>> readings;
    return readings;
}

} // namespace

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path)
{
    return Open(path, CsPackageSystemCalls());
}

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path, const CsPackageSystemCalls& calls)
{
    return std::shared_ptr<CsPackageFile>(new CsPackageFile(path, calls));
}

CsPackageFile::CsPackageFile(const CString& path, const CsPackageSystemCalls& calls)
    : m_strPath(path), m_strKey(NormalisedPath(path)), m_pReader(std::make_unique<CsZipReader>(path, calls))
{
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
    return m_pReader->GetOpenReason();
}

CString CsPackageFile::GetEntryName(const CString& name) const
{
    const CsZipReader::Entry* entry = m_pReader->GetEntry(m_pReader->FindEntry(name));
    return entry != nullptr ? entry->strName : CString();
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

CsPackageFile::Change CsPackageFile::GetChange() const
{
    int error = 0;
    return GetChange(error);
}

CsPackageFile::Change CsPackageFile::GetChange(int& error) const
{
    error = 0;
    // A path that was never opened was never read: nothing of it can have changed.
    const CsPackageExtractor::Refusal refusal = GetOpenRefusal();
    if (refusal == CsPackageExtractor::prFileUnreadable || refusal == CsPackageExtractor::prNotRegularFile)
    {
        return chNone;
    }
    if (m_pReader->IsFileAt(m_strPath, error))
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
    item.SetCheckState(CsIDSupplement::csChanged);
    item.SetCheckReason(change == chReplaced    ? "The path names another file than the package that was read."
                        : change == chRewritten ? "The package file was written to after it was read."
                                                : "The attachment's bytes read again do not have the digest that was "
                                                  "checked.");
    item.SetIsDigestValid(FALSE);
}

void CsPackageFile::MarkUnreadable(const CsSupplementPtr& supplement, int error)
{
    if (!supplement.Ptr())
    {
        return;
    }
    CsIDSupplement& item = *supplement.Ptr();
    item.SetCheckState(CsIDSupplement::csUnreadable);
    item.SetCheckReason(CString(std::error_code(error, std::system_category()).message().c_str()));
    item.SetIsDigestValid(FALSE);
}

std::shared_ptr<const CsPackageFile> CsPackageFile::FindChecked(const CString& path, BOOL& refused)
{
    refused = FALSE;
    std::vector<std::shared_ptr<const CsPackageFile>> live;
    {
        std::lock_guard<std::mutex> lock(CheckedMutex());
        for (const std::weak_ptr<const CsPackageFile>& item : CheckedReadings())
        {
            if (std::shared_ptr<const CsPackageFile> reading = item.lock())
            {
                live.push_back(std::move(reading));
            }
        }
    }
    // The paths are looked up outside the lock: a look-up may wait on a slow disk.
    const std::string key = NormalisedPath(path);
    struct stat info
    {
    };
    const bool named = ::stat(path.GetString(), &info) == 0;
    std::shared_ptr<const CsPackageFile> found;
    for (const std::shared_ptr<const CsPackageFile>& reading : live)
    {
        if (reading->m_strKey == key)
        {
            // Any document's reading of the path guards it, not only the one checked last: the path must still
            // name the file every one of them read.
            if (reading->GetChange() != chNone)
            {
                refused = TRUE;
                return nullptr;
            }
            found = reading;
        }
        else if (named && reading->m_pReader->IsFile(info))
        {
            found = reading;
        }
    }
    return found;
}

void CsPackageFile::SetChecked() const
{
    // A file that did not open as an archive had nothing checked in it.
    if (GetOpenRefusal() != CsPackageExtractor::prNone)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(CheckedMutex());
    auto& readings = CheckedReadings();
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [this](const std::weak_ptr<const CsPackageFile>& item)
                                  {
                                      const std::shared_ptr<const CsPackageFile> reading = item.lock();
                                      return !reading || reading.get() == this;
                                  }),
                   readings.end());
    readings.push_back(weak_from_this());
}

BOOL CsPackageFile::HasPath(const CString& path) const
{
    return NormalisedPath(path) == m_strKey ? TRUE : FALSE;
}

CsPackageFile::WriteResult CsPackageFile::WriteSupplement(const CsSupplementPtr& supplement, const CString& target,
                                                          BOOL replace, BOOL verify) const
{
    if (!supplement.Ptr())
    {
        return wrFailed;
    }
    CsIDSupplement& item = *supplement.Ptr();
    // The attachment's state is read and recorded under the lock as well: a call that waited for another must see
    // what that one found.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A listing the check refused is never read, and one found changed stays so: the checked bytes are gone.
    if (item.GetCheckState() == CsIDSupplement::csTooLarge)
    {
        return wrTooLarge;
    }
    if (item.GetCheckState() == CsIDSupplement::csChanged)
    {
        return wrChanged;
    }
    const int index = m_pReader->FindEntry(item.GetFileName());
    if (index < 0)
    {
        return wrFailed;
    }
    const int algorithm = VerifyingAlgorithm(item.GetDigestMethod());
    CsCrypto::CsIncrementalHash hash;
    if (verify && !hash.Open(algorithm))
    {
        return wrFailed;
    }
    const CString stated = item.GetDigestValue();
    std::uint64_t size = 0;
    bool changed = false;
    const auto tap = [&](const BYTE* data, std::size_t count)
    {
        size += count;
        return hash.Update(data, count);
    };
    // As the check judged it: an empty entry is no confirmed attachment, even with the digest of empty data.
    const auto judge = [&]()
    {
        changed = !hash.Finish() || !hash.GetResult() || size == 0 || stated.IsEmpty() ||
                  hash.GetResult()->ToText(CsHashData::tfBase64) != stated;
        return !changed;
    };
    const std::uint64_t limit = CsZipHelper::GetMaxEntrySize();
    const bool written = verify ? m_pReader->ExtractToFile(index, target, replace, limit, tap, judge)
                                : m_pReader->ExtractToFile(index, target, replace, limit);
    if (written)
    {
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
        return wrFailed;
    case CsZipReader::fContent:
        // A confirmed attachment was read whole, within its limits, when it was checked: bytes that no longer
        // inflate or match their CRC-32 are other bytes.
        if (verify)
        {
            MarkChanged(supplement, chBytes);
            return wrChanged;
        }
        return wrFailed;
    default:
        return wrFailed;
    }
}
