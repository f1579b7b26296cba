// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageSystemCalls.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CsZipReader;

// An .isdocx package as one open read it: the file's descriptor and its checked directory, held for as long as
// the document read from it lives (each checked attachment holds the reading it was checked in). The main
// document, the attachment checks and every later extraction read this one open file, so a package put at the
// path afterwards is never what is shown, opened or saved. Bytes written into the file itself are caught by
// directory records that no longer read as the open found them, by each entry's CRC-32, and by digesting a confirmed
// attachment while it is written. Shared by the readers that show the document; its members may be
// called from any thread (WriteSupplement changes the attachment it is given under the reading's lock).
class FAKTURON_API CsPackageFile : public std::enable_shared_from_this<CsPackageFile>
{
public:
    // Opens the file at path once; never null (GetOpenRefusal tells whether it opened).
    static std::shared_ptr<CsPackageFile> Open(const CString& path);
    // The same, reading the file and looking up its path through calls (see CsPackageSystemCalls).
    static std::shared_ptr<CsPackageFile> Open(const CString& path, const CsPackageSystemCalls& calls);
    ~CsPackageFile();
    CsPackageFile(const CsPackageFile&) = delete;
    CsPackageFile& operator=(const CsPackageFile&) = delete;

    const CString& GetPath() const { return m_strPath; }
    // prNone when the archive opened; else why not (not a ZIP, damaged, two entries of one name, not a regular
    // file, unreadable).
    CsPackageExtractor::Refusal GetOpenRefusal() const;
    // The refusal's reason in a sentence: how the archive is damaged (in the program's words, repeating nothing read
    // from the file), or the system's reason when it refused to open or read the file; "" when there is none.
    CString GetOpenReason() const;
    // The name of the entry that answers to name (case ignored, "\" as "/") as the package spells it; "" when
    // none does.
    CString GetEntryName(const CString& name) const;
    // The declared uncompressed size of that entry; 0 when none answers.
    std::uint64_t GetEntrySize(const CString& name) const;

    enum WriteResult
    {
        wrWritten = 0,
        // The package is no longer what was read (its file was written to), or the bytes read now do not have the
        // digest the document states: nothing was written, and the attachment is csChanged from then on.
        wrChanged,
        // The entry is missing, cannot be read safely, is over the attachment limit, or the target cannot be
        // made.
        wrFailed,
        // The listing was refused by the check as over the limit (csTooLarge): it is never read.
        wrTooLarge,
        // The system refused to read the package: nothing was written, and the attachment is csUnreadable with
        // the system's reason.
        wrUnreadable
    };
    // The attachment's entry (by its FileName) written to target, which is made only once the entry was read
    // whole (replace: whether an existing target may be replaced). With verify the bytes are digested as they
    // are written, by the attachment's DigestMethod, and the target is made only when that digest equals its
    // DigestValue. wrChanged and wrUnreadable are recorded on the attachment (state and reason). Calls on one
    // reading take turns, so that one of them never writes an attachment another has just found changed.
    WriteResult WriteSupplement(const CsSupplementPtr& supplement, const CString& target, BOOL replace,
                                BOOL verify) const;

    // How the package differs from the one that was read.
    enum Change
    {
        chNone = 0,
        // The path names another file now, or none (a package renamed over it, say).
        chReplaced,
        // The open file itself was written to since it was read (copied into, the way cp does): an entry's
        // directory record no longer reads as it did.
        chRewritten,
        // The attachment's bytes read again do not have the digest they had when checked.
        chBytes,
        // The system refused to look the path up (EACCES, EIO, a disk gone): whether it still names the file that
        // was read is not known, so nothing is handed out by it; the attachments are csUnreadable meanwhile.
        chUnknown
    };
    // chReplaced when the path no longer names the file that was read, chUnknown (error: the system's errno) when
    // the system refused to look it up, else chNone. What was written into the file itself is found entry by entry,
    // as each is read: an entry whose bytes are unchanged is still the one checked.
    Change GetChange() const;
    Change GetChange(int& error) const;
    // Records on the attachment that it cannot be handed out because the package changed: csChanged, with the
    // change as its reason, and no confirmed digest. chUnknown is recorded as MarkUnreadable records error.
    static void MarkChanged(const CsSupplementPtr& supplement, Change change, int error = 0);
    // Records on the attachment that the system refused to read the package: csUnreadable, with the system's reason
    // for the error number, and no confirmed digest.
    static void MarkUnreadable(const CsSupplementPtr& supplement, int error);

    // The reading that the library's routes given only a path read through: of the readings whose attachments were
    // checked and that a document still holds, those checked at path (compared as absolute, normalised paths) and
    // those of the very file path names now (a link to it, another name of it), the one checked last. Null when
    // there is none. Null with refused TRUE when a reading checked at path no longer matches what the path names
    // (another file, none, or one the system refuses to look up): such a route then hands out nothing.
    static std::shared_ptr<const CsPackageFile> FindChecked(const CString& path, BOOL& refused);
    // Records this reading among those checked, as the one checked last (the attachment check calls it); nothing
    // for a file that did not open as an archive. It is kept for as long as a document holds it.
    void SetChecked() const;
    // TRUE when path names the same file as this reading's path, compared as absolute, normalised paths.
    BOOL HasPath(const CString& path) const;

    // The digest algorithm (HashAlgorithm) that can confirm an attachment stated with this DigestMethod, or -1:
    // an unknown method cannot be verified, and MD5 no longer proves that a file is unchanged.
    static int VerifyingAlgorithm(const CString& digestMethod);

    // The open archive, for the library's own readers: a reader made from it (CsZipReader's shared form) reads
    // the same file on another thread.
    const CsZipReader& GetReader() const { return *m_pReader; }

private:
    CsPackageFile(const CString& path, const CsPackageSystemCalls& calls);

    CString m_strPath;
    // The path made absolute and normalised at the open, as the readings checked are found by it.
    std::string m_strKey;
    // One minizip handle keeps one position, and an attachment's state is read and recorded by one write at a time:
    // writes from several threads take turns.
    mutable std::mutex m_mutex;
    std::unique_ptr<CsZipReader> m_pReader;
};
