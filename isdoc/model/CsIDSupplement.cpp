// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDSupplement.h"

#include "common/CsCryptoHash.h"
#include "common/CsFileUtils.h"
#include "isdoc/model/detail/CsModelHelpers.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace
{
// The digest text form of CsCrypto::HashData: standard Base64.
constexpr int kBase64Form = 0;
} // namespace

// Holds one attachment's stated data next to what checking its bytes found, and computes or
// compares digests of those bytes. The setters for document data call SetDirty, which wipes the
// verdict, the access result and the package handle, so results must be recorded after the last of
// those calls. The bookkeeping setters only store their value. Digesting a file runs from the file
// form of ComputeDigestValue, which loads the bytes, to the buffer form, which picks the algorithm
// and hashes. CalculateDigestValue stores the resulting text, while the CheckDigestValue pair only
// compares it with the stated one.
CsIDSupplement::CsIDSupplement() = default;

// The members are listed by hand, so a field added to the class must be added here and in
// operator= or copies lose it. The package handle is shared: both supplements then keep the same
// reading alive.
CsIDSupplement::CsIDSupplement(const CsIDSupplement& other)
    : CsIsDocBase(other), m_strFileName(other.m_strFileName), m_strDigestMethod(other.m_strDigestMethod),
      m_strDigestValue(other.m_strDigestValue), m_bIsPreview(other.m_bIsPreview),
      m_strFullDiskPath(other.m_strFullDiskPath), m_bIsDigestValid(other.m_bIsDigestValid),
      m_bExistsInArchive(other.m_bExistsInArchive), m_eCheckState(other.m_eCheckState),
      m_nEntrySize(other.m_nEntrySize), m_strCheckReason(other.m_strCheckReason),
      m_eAccessState(other.m_eAccessState), m_strAccessReason(other.m_strAccessReason),
      m_pCheckedPackage(other.m_pCheckedPackage)
{
}

CsIDSupplement::~CsIDSupplement() = default;

void CsIDSupplement::operator=(const CsIDSupplement& other)
{
    if (this == &other)
    {
        return;
    }
    // The fields are assigned directly, since going through the setters for document data would
    // call SetDirty and clear check results.
    m_strFileName = other.m_strFileName;
    m_strDigestMethod = other.m_strDigestMethod;
    m_strDigestValue = other.m_strDigestValue;
    m_bIsPreview = other.m_bIsPreview;
    m_strFullDiskPath = other.m_strFullDiskPath;
    m_bIsDigestValid = other.m_bIsDigestValid;
    m_bExistsInArchive = other.m_bExistsInArchive;
    m_eCheckState = other.m_eCheckState;
    m_nEntrySize = other.m_nEntrySize;
    m_strCheckReason = other.m_strCheckReason;
    m_eAccessState = other.m_eAccessState;
    m_strAccessReason = other.m_strAccessReason;
    m_pCheckedPackage = other.m_pCheckedPackage;
}

CsIsDocFillerPtr CsIDSupplement::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetSupplementFiller);
}

int CsIDSupplement::GetFragmentType()
{
    return IsDocTypes::Supplement;
}

int CsIDSupplement::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

// Drops only what was concluded from the old data. The disk path, ExistsInArchive and the entry
// size survive, as they describe the file and not the verdict on it.
void CsIDSupplement::SetDirty()
{
    m_bIsDigestValid = 0;
    m_eCheckState = csUnchecked;
    m_strCheckReason.Empty();
    m_eAccessState = csUnchecked;
    m_strAccessReason.Empty();
    m_pCheckedPackage.reset();
    CsIsDocBase::SetDirty();
}

CString CsIDSupplement::GetFileName()
{
    return m_strFileName;
}

void CsIDSupplement::SetFileName(CString value)
{
    // The new name is not compared with the old one, so setting the same name again also discards
    // a finished check.
    SetDirty();
    m_strFileName = value;
}

CString CsIDSupplement::GetDigestMethod()
{
    return m_strDigestMethod;
}

void CsIDSupplement::SetDigestMethod(CString value)
{
    SetDirty();
    m_strDigestMethod = value;
}

CString CsIDSupplement::GetDigestValue()
{
    return m_strDigestValue;
}

void CsIDSupplement::SetDigestValue(CString value)
{
    SetDirty();
    m_strDigestValue = value;
}

int CsIDSupplement::IsPreview()
{
    return m_bIsPreview;
}

void CsIDSupplement::SetIsPreview(int value)
{
    SetDirty();
    m_bIsPreview = value;
}

CString CsIDSupplement::GetFullDiskPath()
{
    return m_strFullDiskPath;
}

void CsIDSupplement::SetFullDiskPath(CString value)
{
    m_strFullDiskPath = value;
}

int CsIDSupplement::IsDigestValid()
{
    return m_bIsDigestValid;
}

void CsIDSupplement::SetIsDigestValid(int value)
{
    // Sets this flag alone. The check state is a separate field, so a caller recording a verdict
    // has to set both.
    m_bIsDigestValid = value;
}

int CsIDSupplement::ExistsInArchive()
{
    return m_bExistsInArchive;
}

void CsIDSupplement::SetExistsInArchive(int value)
{
    m_bExistsInArchive = value;
}

CsIDSupplement::CheckState CsIDSupplement::GetCheckState()
{
    return m_eCheckState;
}

void CsIDSupplement::SetCheckState(CheckState value)
{
    m_eCheckState = value;
}

CString CsIDSupplement::GetCheckReason()
{
    return m_strCheckReason;
}

void CsIDSupplement::SetCheckReason(CString value)
{
    m_strCheckReason = value;
}

CsIDSupplement::CheckState CsIDSupplement::GetAccessState()
{
    return m_eAccessState;
}

void CsIDSupplement::SetAccessState(CheckState value)
{
    m_eAccessState = value;
}

CString CsIDSupplement::GetAccessReason()
{
    return m_strAccessReason;
}

void CsIDSupplement::SetAccessReason(CString value)
{
    m_strAccessReason = value;
}

std::shared_ptr<const CsPackageFile> CsIDSupplement::GetCheckedPackage()
{
    return m_pCheckedPackage;
}

void CsIDSupplement::SetCheckedPackage(std::shared_ptr<const CsPackageFile> package)
{
    m_pCheckedPackage = std::move(package);
}

std::uint64_t CsIDSupplement::GetEntrySize()
{
    return m_nEntrySize;
}

void CsIDSupplement::SetEntrySize(std::uint64_t value)
{
    m_nEntrySize = value;
}

HashAlgorithm::HashAlgorithmEnum CsIDSupplement::GetDigestAlgorithmOrDefault()
{
    // FromUri gives a negative number for a method it does not recognise, so an unknown identifier
    // ends in SHA-1 just as a missing one does. The checks test for that number themselves
    // beforehand, which leaves this fallback to the writing path.
    const int algorithm = HashAlgorithm::FromUri(m_strDigestMethod);
    if (algorithm < 0)
    {
        return HashAlgorithm::haSHA1;
    }
    return static_cast<HashAlgorithm::HashAlgorithmEnum>(algorithm);
}

CString CsIDSupplement::ComputeDigestValue(BYTE* data, LONG length, int write)
{
    // This test stands before the write branch, so empty input leaves DigestMethod as it was. It
    // also keeps a negative length out of the cast to std::size_t, where -1 would become the
    // largest possible size.
    if (data == nullptr || length <= 0)
    {
        return CString();
    }
    const HashAlgorithm::HashAlgorithmEnum algorithm = GetDigestAlgorithmOrDefault();
    if (write != 0)
    {
        // With no method stated, the algorithm is SHA-1 and its identifier is stored here before
        // hashing, so that the method and the digest agree.
        SetDigestMethod(HashAlgorithm::ToUri(algorithm));
    }
    return CsCrypto::HashData(algorithm, data, static_cast<std::size_t>(length), kBase64Form);
}

CString CsIDSupplement::ComputeDigestValue(int write)
{
    if (m_strFullDiskPath.IsEmpty() || !CsFileUtils::FileExists(m_strFullDiskPath))
    {
        return CString();
    }
    // Read as every file of a user's path is: a folder, a FIFO or a device has no digest and is never waited on.
    // The buffer form takes a 32-bit length; a larger attachment cannot be digested here.
    std::string bytes;
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    // The limit is the largest LONG, so the cast of the size below cannot overflow. With a 32-bit
    // LONG a file of 2147483647 bytes still fits, and one of 2147483648 gives an empty text.
    if (!CsFileUtils::ReadWholeFile(m_strFullDiskPath, bytes, refusal,
                                    static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())))
    {
        return CString();
    }
    // An empty file arrives here with length 0, and the buffer form answers it with an empty text.
    return ComputeDigestValue(reinterpret_cast<BYTE*>(bytes.data()), static_cast<LONG>(bytes.size()), write);
}

void CsIDSupplement::CalculateDigestValue()
{
    // The digest is computed first, which may rewrite DigestMethod. SetDigestValue then stores it
    // and clears any earlier verdict, so a fresh digest counts as unchecked.
    SetDigestValue(ComputeDigestValue(1));
}

int CsIDSupplement::CheckComputedDigest(const CString& computed)
{
    // An empty digest proves nothing: two empty texts (a missing file and no stated value) must not
    // count as a match.
    if (computed.IsEmpty() || m_strDigestValue.IsEmpty())
    {
        return 0;
    }
    // The Base64 texts are compared, not the decoded bytes, so a difference in letter case or a
    // stray space is a mismatch.
    return computed == m_strDigestValue ? 1 : 0;
}

int CsIDSupplement::CheckDigestValue()
{
    // A digest method this library does not know cannot be verified; digesting with another
    // algorithm instead would only compare unrelated values.
    if (HashAlgorithm::FromUri(m_strDigestMethod) < 0)
    {
        return 0;
    }
    // Passing 0 for write keeps a check from rewriting the method and so from marking the
    // supplement dirty.
    return CheckComputedDigest(ComputeDigestValue(0));
}

int CsIDSupplement::CheckDigestValue(BYTE* data, LONG length)
{
    // The guard is needed here too, because this form is called directly and not through the file
    // form.
    if (HashAlgorithm::FromUri(m_strDigestMethod) < 0)
    {
        return 0;
    }
    return CheckComputedDigest(ComputeDigestValue(data, length, 0));
}
