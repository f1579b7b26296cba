// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>
#include <mutex>

class CsZipReader;

// An .isdocx package as one open read it: the file's descriptor and its checked directory, held for as long as
// the document read from it lives. The main document, the attachment checks and every later extraction read
// this one open file, so a package put at the path afterwards is never what is shown, opened or saved. Bytes
// written into the file itself are caught by digesting a confirmed attachment while it is written. Shared by the
// readers that show the document; its members may be called from any thread.
class FAKTURON_API CsPackageFile
{
public:
    // Opens the file at path once; never null (GetOpenRefusal tells whether it opened).
    static std::shared_ptr<CsPackageFile> Open(const CString& path);
    ~CsPackageFile();
    CsPackageFile(const CsPackageFile&) = delete;
    CsPackageFile& operator=(const CsPackageFile&) = delete;

    const CString& GetPath() const { return m_strPath; }
    // prNone when the archive opened; else why not (not a ZIP, damaged, two entries of one name, not a regular
    // file, unreadable).
    CsPackageExtractor::Refusal GetOpenRefusal() const;
    // The name of the entry that answers to name (case ignored, "\" as "/") as the package spells it; "" when
    // none does.
    CString GetEntryName(const CString& name) const;

    enum WriteResult
    {
        wrWritten = 0,
        // The bytes read now do not have the digest the document states: nothing was written.
        wrChanged,
        // The entry is missing, cannot be read safely, is over the attachment limit, or the target cannot be
        // made.
        wrFailed
    };
    // The attachment's entry (by its FileName) written to target, which is made only once the entry was read
    // whole (replace: whether an existing target may be replaced). With verify the bytes are digested as they
    // are written, by the attachment's DigestMethod, and the target is made only when that digest equals its
    // DigestValue.
    WriteResult WriteSupplement(const CsSupplementPtr& supplement, const CString& target, BOOL replace,
                                BOOL verify) const;

    // The digest algorithm (HashAlgorithm) that can confirm an attachment stated with this DigestMethod, or -1:
    // an unknown method cannot be verified, and MD5 no longer proves that a file is unchanged.
    static int VerifyingAlgorithm(const CString& digestMethod);

    // The open archive, for the library's own readers: a reader made from it (CsZipReader's shared form) reads
    // the same file on another thread.
    const CsZipReader& GetReader() const { return *m_pReader; }

private:
    explicit CsPackageFile(const CString& path);

    CString m_strPath;
    // One minizip handle keeps one position: writes from several threads take turns.
    mutable std::mutex m_mutex;
    std::unique_ptr<CsZipReader> m_pReader;
};
