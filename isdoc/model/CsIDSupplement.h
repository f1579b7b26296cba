// SPDX-License-Identifier: MIT
#pragma once

#include "common/HashAlgorithm.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>

class CsPackageFile;

// One attachment of an invoice (ISDOC Supplement): the file name, digest method and digest value that
// the document states, and what the reader and the viewer learn about the file: where its bytes lie
// on disk, whether the package holds it and whether its digest matched. It computes and checks the
// digest of those bytes.
class FAKTURON_API CsIDSupplement : public CsIsDocBase
{
public:
    // What checking the attachment in its package found, so that a refusal keeps its reason.
    enum CheckState
    {
        csUnchecked = 0,
        csDigestValid = 1,
        // The package has no entry of the name.
        csMissing = 2,
        // The bytes were read in full and their digest differs from DigestValue (or the entry is empty).
        csDigestMismatch = 3,
        // DigestMethod names MD5 or an algorithm this library does not compute: nothing can be confirmed.
        csMethodUnsupported = 4,
        // The entry declares more than the attachment size limit, or more than is left of the limit for the
        // package's attachments together: refused before anything was inflated.
        csTooLarge = 5,
        // The entry cannot be read safely (encrypted, damaged, a link, an unknown compression method), or the
        // system refused to read the package (CheckReason gives the system's reason).
        csUnreadable = 6,
        // The package is no longer the one the attachment was checked in (another file at its path, or its file
        // written to), or the bytes read again differ from those checked: it is not handed out (CheckReason says
        // which).
        csChanged = 7
    };

    CsIDSupplement();
    CsIDSupplement(const CsIDSupplement& other);
    ~CsIDSupplement() override;
    // Takes the values and the bookkeeping only: the parent link and the flags stay, and the object is not marked
    // dirty.
    void operator=(const CsIDSupplement& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetFileName();
    void SetFileName(CString value);
    CString GetDigestMethod();
    void SetDigestMethod(CString value);
    // Base64 of the digest.
    CString GetDigestValue();
    void SetDigestValue(CString value);
    int IsPreview();
    void SetIsPreview(int value);

    // Bookkeeping, not document data: these setters leave the supplement filled and valid.
    CString GetFullDiskPath();
    void SetFullDiskPath(CString value);
    int IsDigestValid();
    void SetIsDigestValid(int value);
    int ExistsInArchive();
    void SetExistsInArchive(int value);
    CheckState GetCheckState();
    void SetCheckState(CheckState value);
    // Why the check state was set, where there is more to say than the state: the change found, or the system's
    // reason for a read error. Empty otherwise.
    CString GetCheckReason();
    void SetCheckReason(CString value);
    // What the last access to the attachment's bytes found, kept apart from the check's verdict (CheckState), which
    // a passing fault never changes: csUnchecked before any, csDigestValid when the checked bytes were handed out,
    // csUnreadable when the system refused a look-up or a read (AccessReason gives the system's reason), csChanged
    // when the bytes were no longer those checked.
    CheckState GetAccessState();
    void SetAccessState(CheckState value);
    CString GetAccessReason();
    void SetAccessReason(CString value);
    // The package reading the attachment was checked in (the reading subsystem's; the model never looks inside).
    // It keeps that reading open, so that the attachment is taken from the bytes that were checked.
    std::shared_ptr<const CsPackageFile> GetCheckedPackage();
    void SetCheckedPackage(std::shared_ptr<const CsPackageFile> package);
    // The entry's declared uncompressed size in bytes; 0 when not known.
    std::uint64_t GetEntrySize();
    void SetEntrySize(std::uint64_t value);

    // Digests the file at FullDiskPath and stores the digest; DigestMethod then names the algorithm
    // used (SHA-1 when it named none). A missing, unreadable or empty file stores an empty digest.
    void CalculateDigestValue();
    // 1 only when the stated DigestValue is not empty, DigestMethod names an algorithm this library
    // computes, and the digest of the file (or of the given bytes) equals the stated value exactly.
    // A missing or empty file never checks. No field changes.
    int CheckDigestValue();
    int CheckDigestValue(BYTE* data, LONG length);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    // Clears IsDigestValid as well: changed data has an unconfirmed digest.
    void SetDirty() override;
    // The algorithm of DigestMethod; SHA-1 when it names none, which is what a digest is written with.
    virtual HashAlgorithm::HashAlgorithmEnum GetDigestAlgorithmOrDefault();
    // With write set, DigestMethod is rewritten to the identifier of the algorithm used (which marks
    // the supplement dirty). An empty text when there is nothing to digest or hashing fails.
    CString ComputeDigestValue(int write);
    CString ComputeDigestValue(BYTE* data, LONG length, int write);

private:
    int CheckComputedDigest(const CString& computed);

    CString m_strFileName;
    CString m_strDigestMethod;
    CString m_strDigestValue;
    int m_bIsPreview = 0;
    CString m_strFullDiskPath;
    int m_bIsDigestValid = 0;
    int m_bExistsInArchive = 0;
    CheckState m_eCheckState = csUnchecked;
    std::uint64_t m_nEntrySize = 0;
    CString m_strCheckReason;
    CheckState m_eAccessState = csUnchecked;
    CString m_strAccessReason;
    std::shared_ptr<const CsPackageFile> m_pCheckedPackage;
};
