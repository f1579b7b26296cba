// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageFile.h"

#include "common/CsIncrementalHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/io/detail/CsZipReader.h"
#include "isdoc/model/CsIDSupplement.h"

std::shared_ptr<CsPackageFile> CsPackageFile::Open(const CString& path)
{
    return std::shared_ptr<CsPackageFile>(new CsPackageFile(path));
}

CsPackageFile::CsPackageFile(const CString& path) : m_strPath(path), m_pReader(std::make_unique<CsZipReader>(path)) {}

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

int CsPackageFile::VerifyingAlgorithm(const CString& digestMethod)
{
    const int algorithm = HashAlgorithm::FromUri(digestMethod);
    return algorithm == HashAlgorithm::haMD5 ? -1 : algorithm;
}

CsPackageFile::WriteResult CsPackageFile::WriteSupplement(const CsSupplementPtr& supplement, const CString& target,
                                                          BOOL replace, BOOL verify) const
{
    if (!supplement.Ptr())
    {
        return wrFailed;
    }
    CsIDSupplement& item = *supplement.Ptr();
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
    bool judged = false;
    bool changed = false;
    const auto tap = [&](const BYTE* data, std::size_t count)
    {
        size += count;
        return hash.Update(data, count);
    };
    // As the check judged it: an empty entry is no confirmed attachment, even with the digest of empty data.
    const auto judge = [&]()
    {
        judged = true;
        changed = !hash.Finish() || !hash.GetResult() || size == 0 || stated.IsEmpty() ||
                  hash.GetResult()->ToText(CsHashData::tfBase64) != stated;
        return !changed;
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::uint64_t limit = CsZipHelper::GetMaxEntrySize();
    const bool written = verify ? m_pReader->ExtractToFile(index, target, replace, limit, tap, judge)
                                : m_pReader->ExtractToFile(index, target, replace, limit);
    if (!written && verify && !judged)
    {
        // The package or the target failed. Bytes written into the file since the open mostly no longer agree with
        // the directory read then (its sizes and CRC-32), so the entry is read once more, to nowhere: when that
        // fails too, or gives other bytes, the attachment is not what was checked.
        size = 0;
        hash = CsCrypto::CsIncrementalHash();
        changed = !hash.Open(algorithm) || !m_pReader->ReadEntry(index, limit, tap) || !judge();
    }
    return written ? wrWritten : changed ? wrChanged : wrFailed;
}
