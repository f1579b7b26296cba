// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageFile.h"

#include "common/CsIncrementalHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace
{
std::string NormalisedPath(const CString& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.Str(), error);
    return error ? path.Str() : absolute.lexically_normal().string();
}

// The readings checked, by path: held weakly, so a reading lives only as long as the documents checked in it.
std::mutex& CheckedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<const CsPackageFile>>& CheckedReadings()
{
    static std::map<std::string, std::weak_ptr<const CsPackageFile>> readings;
    return readings;
}

} // namespace

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path)
{
    return std::shared_ptr<CsPackageFile>(new CsPackageFile(path));
}

CsPackageFile::CsPackageFile(const CString& path)
    : m_strPath(path), m_strKey(NormalisedPath(path)), m_pReader(std::make_unique<CsZipReader>(path))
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
    // A path that was never opened was never read: nothing of it can have changed.
    const CsPackageExtractor::Refusal refusal = GetOpenRefusal();
    if (refusal == CsPackageExtractor::prFileUnreadable || refusal == CsPackageExtractor::prNotRegularFile)
    {
        return chNone;
    }
    return m_pReader->IsFileAt(m_strPath) ? chNone : chReplaced;
}

void CsPackageFile::MarkChanged(const CsSupplementPtr& supplement, Change change)
{
    if (!supplement.Ptr() || change == chNone)
    {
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

std::shared_ptr<const CsPackageFile> CsPackageFile::FindChecked(const CString& path)
{
    std::lock_guard<std::mutex> lock(CheckedMutex());
    const auto found = CheckedReadings().find(NormalisedPath(path));
    return found != CheckedReadings().end() ? found->second.lock() : nullptr;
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
    for (auto it = readings.begin(); it != readings.end();)
    {
        it = it->second.expired() ? readings.erase(it) : std::next(it);
    }
    readings[m_strKey] = weak_from_this();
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
    std::lock_guard<std::mutex> lock(m_mutex);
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
