// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageSystemCalls.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CsZipReader;
struct stat;
namespace CsCrypto
{
class CsMultiHash;
}

// An .isdocx package as one open read it: the file's descriptor and its checked directory, held for as long as
// the document read from it lives (each checked attachment holds the reading it was checked in). The main
// document, the attachment checks and every later extraction read this one open file, so a package put at the
// path afterwards is never what is shown, opened or saved. Bytes written into the file itself are caught by the
// digest the load pins of every entry it reads whole (Pin), in an algorithm that cannot be forged (the document's
// own when it is one, else SHA-256): every later read of the entry must have it, or nothing is handed out, and bytes
// no pin was compared with are never handed out as the checked ones. Shared by
// the readers that show the document; its members may be called from any thread (the attachment's state is
// changed only under the reading's lock, see TakeTurn).
class FAKTURON_API CsPackageFile : public std::enable_shared_from_this<CsPackageFile>
{
public:
    // Opens the file at path once; never null (GetOpenRefusal tells whether it opened).
    static std::shared_ptr<CsPackageFile> Open(const CString& path);
    // The same, reading the file and looking up its path through calls (see CsPackageSystemCalls).
    static std::shared_ptr<CsPackageFile> Open(const CString& path, const CsPackageSystemCalls& calls);
    // When the open reads every entry's data (CsZipReader): before it takes the package, or with the load's
    // attachment check (CheckData), so that each entry is inflated once. A load that opens with dcWithCheck
    // reports no document before CheckData has passed; until then the reading hands nothing out (WriteSupplement
    // fails) and is found by no route.
    enum DataCheck
    {
        dcAtOpen = 0,
        dcWithCheck
    };
    static std::shared_ptr<CsPackageFile> Open(const CString& path, DataCheck check);
    static std::shared_ptr<CsPackageFile> Open(const CString& path, const CsPackageSystemCalls& calls, DataCheck check);
    ~CsPackageFile();
    CsPackageFile(const CsPackageFile&) = delete;
    CsPackageFile& operator=(const CsPackageFile&) = delete;

    const CString& GetPath() const { return m_strPath; }
    // prNone when the archive opened; else why not (not a ZIP, damaged, two entries of one name, not a regular
    // file, unreadable).
    CsPackageExtractor::Refusal GetOpenRefusal() const;
    // The refusal's reason in a sentence: how the archive is damaged or that it is none (in the program's words,
    // repeating nothing read from the file), that the path names no regular file, or the system's reason when it
    // refused to open or read the file; "" when there is none.
    CString GetOpenReason() const;
    // True while an open with dcWithCheck has not had every entry's data read through.
    bool IsDataCheckPending() const;
    // Reads every entry's data through as an open with dcAtOpen does, each chunk handed to tap (see
    // CsZipReader::CheckData): an entry the load has read whole already (its main document) is not read again unless
    // wants says tap needs its chunks. False when an entry is damaged or the system refused a read: the package is
    // then refused as such an open would have refused it (GetOpenRefusal, GetOpenReason). Called by the load alone,
    // before anyone else holds the reading.
    bool CheckData(const std::function<void(int index, const BYTE* data, std::size_t count)>& tap = {},
                   const std::function<bool(int index)>& wants = {}) const;

    // The name of the entry that answers to name (case ignored, "\" as "/") as the package spells it; "" when
    // none does.
    CString GetEntryName(const CString& name) const;
    // The name a file of that entry is made under: the package's spelling, or, for an entry that answers to name
    // only as the common ZIP readers spell it (CsZipReader::FindEntry), their spelling; "" when none answers.
    CString GetNameFoundAs(const CString& name) const;
    // The declared uncompressed size of that entry; 0 when none answers.
    std::uint64_t GetEntrySize(const CString& name) const;

    enum WriteResult
    {
        wrWritten = 0,
        // The package is no longer what was read (its file was written to), or the bytes read now are not those
        // checked: nothing was written, and the attachment is csChanged from then on.
        wrChanged,
        // The entry is missing, cannot be read safely, is over the attachment limit, or the target cannot be
        // made.
        wrFailed,
        // The listing was refused by the check as over the limit (csTooLarge): it is never read.
        wrTooLarge,
        // The system refused to read the package: nothing was written; the attachment's last access is
        // csUnreadable with the system's reason, and its verdict is kept.
        wrUnreadable,
        // The attachment was checked in this reading, yet the check never read its entry whole (the system refused
        // the read): there are no checked bytes to hand out, so nothing was written until a check reads them.
        wrUnchecked
    };
    // The attachment's entry (by its FileName) written to target, which is made only once the entry was read
    // whole (replace: whether an existing target may be replaced). In the reading the attachment was checked in,
    // the bytes must have the digest its check pinned of the entry, and only then is the last access csDigestValid;
    // in another reading (an attachment never checked, or checked in another package) they are the entry as it is,
    // and the last access says no checked bytes were handed out (csUnchecked). The bytes must also have the digest
    // of every reading in guards that pinned one, and none of them may hold the entry unread (SetUnread). With
    // verify, an attachment whose verdict (read under the lock) is csDigestValid must also have its DigestValue by
    // its DigestMethod. wrChanged is recorded as the verdict, wrUnreadable as the last access only. Calls on one
    // reading take turns, so that one of them never writes an attachment another has just found changed.
    WriteResult WriteSupplement(const CsSupplementPtr& supplement, const CString& target, BOOL replace,
                                BOOL verify) const;
    WriteResult WriteSupplement(const CsSupplementPtr& supplement, const CString& target, BOOL replace, BOOL verify,
                                const std::vector<std::shared_ptr<const CsPackageFile>>& guards) const;
    // Holds this reading's lock, under which every change of an attachment checked or written in it is made (the
    // calls of one thread may nest). A call that finds it held by another thread says so first (the seam's busy).
    std::unique_lock<std::recursive_mutex> TakeTurn() const;

    // How the package differs from the one that was read.
    enum Change
    {
        chNone = 0,
        // The path names another file now, or none (a package renamed over it, say).
        chReplaced,
        // The open file itself was written to since it was read (copied into, the way cp does): an entry's
        // directory record no longer reads as it did.
        chRewritten,
        // The attachment's bytes read again are not those that were checked.
        chBytes,
        // The system refused to look the path up (EACCES, EIO, a disk gone): whether it still names the file that
        // was read is not known, so nothing is handed out by it meanwhile.
        chUnknown
    };
    // chReplaced when path no longer names the file that was read, chUnknown (error: the system's errno) when
    // the system refused to look it up, else chNone. What was written into the file itself is found entry by entry,
    // as each is read: an entry whose bytes are unchanged is still the one checked.
    Change GetChangeAt(const CString& path, int& error) const;
    // Records on the attachment that it cannot be handed out because the package changed: the verdict csChanged,
    // with the change as its reason (the library's text, CsISDOCResMgr), and no confirmed digest. chUnknown is recorded
    // as MarkUnreadable records error.
    static void MarkChanged(const CsSupplementPtr& supplement, Change change, int error = 0);
    // Records on the attachment that the system refused a look-up or a read: its last access csUnreadable, with
    // the system's reason for the error number. The verdict stays: the next read is compared with what was checked.
    static void MarkUnreadable(const CsSupplementPtr& supplement, int error);
    // Records a last access that handed out the checked bytes.
    static void MarkHandedOut(const CsSupplementPtr& supplement);

    // How the bytes of an entry read whole compare with those this reading pinned of it.
    enum DigestMatch
    {
        // Nothing was pinned of the entry, nor was it held unread: this reading has nothing to say of it.
        dmNone = 0,
        dmSame,
        dmDiffers,
        // The check was to read the entry and did not read it whole, or the bytes were not digested in any algorithm
        // the pin is kept in: no bytes of it are the checked ones.
        dmUnread
    };
    // The Base64 digests of one read whole of an entry, by algorithm (HashAlgorithm).
    using Digests = std::map<int, CString>;
    // Whether a pin may be kept in the algorithm: SHA-256, SHA-384 and SHA-512, never one whose collisions can be
    // made (SHA-1, MD5).
    static bool IsPinAlgorithm(int algorithm);
    // Every digest hashes holds once finished, by algorithm.
    static Digests DigestsOf(const CsCrypto::CsMultiHash& hashes);
    // Only the load pins: the attachment check, of every listed entry it reads whole, and the main document's
    // extraction, each in the algorithms of digests that IsPinAlgorithm admits (the others are left out). The first
    // pin of an entry in an algorithm fixes what every later read must hand out; a later one is compared in the
    // algorithms both hold (dmNone when there was none) and adds those it brings only when they agree.
    DigestMatch Pin(const CString& entryName, const Digests& digests) const;
    // Records that the check was to read the entry and did not read it whole (the system refused the read, the
    // listing was over the limit): until a check pins it, no route hands out its bytes as those of this reading.
    // Nothing for an entry pinned already.
    void SetUnread(const CString& entryName) const;
    // The bytes against the pin in every algorithm both hold, never pinning them.
    DigestMatch MatchDigest(const CString& entryName, const Digests& digests) const;
    bool IsPinned(const CString& entryName) const;
    // The entry the load extracted as the main document, recorded with its pin ("" before): every later extraction of
    // the main document takes this entry, never the one a manifest read again names.
    void SetMainEntry(const CString& entryName) const;
    CString GetMainEntry() const;
    // The algorithms the readings' pins of the entry are kept in: a read of it is digested in each of them to be
    // compared with the pins. Empty when none of them pinned it.
    static std::vector<int> PinAlgorithmsOf(const std::vector<std::shared_ptr<const CsPackageFile>>& readings,
                                            const CString& entryName);
    // MatchDigest over several readings: false when any of them pinned other bytes or holds the entry unread.
    static bool MatchDigests(const std::vector<std::shared_ptr<const CsPackageFile>>& readings,
                             const CString& entryName, const Digests& digests);
    // The entry written to target as reader.ExtractToFile writes it (limit bounds it), the target taken only when
    // every reading in guards admits the bytes (MatchDigests); with pin, each of them pins their SHA-256 as well
    // (the main document's extraction at the load). Without guards nothing is compared.
    static bool ExtractGuarded(CsZipReader& reader, int index, const CString& target, BOOL replace, std::uint64_t limit,
                               const std::vector<std::shared_ptr<const CsPackageFile>>& guards, bool pin = false);

    // The digest algorithm (HashAlgorithm) that can confirm an attachment stated with this DigestMethod, or -1:
    // an unknown method cannot be verified, and MD5 no longer proves that a file is unchanged.
    static int VerifyingAlgorithm(const CString& digestMethod);

    // The open archive, for the library's own readers: a reader made from it (CsZipReader's shared form) reads
    // the same file on another thread.
    const CsZipReader& GetReader() const { return *m_pReader; }

    // Where the path lay at the open (LocationOf, ResolvedPathOf), by which a route given a path finds the reading.
    const std::string& GetLocation() const { return m_strLocation; }
    const std::string& GetResolvedPath() const { return m_strResolved; }
    // True when info (of stat) describes the very file this reading opened.
    bool IsFile(const struct stat& info) const;
    // Where path lies: its folder's real path and its own name ("" when the folder cannot be resolved), and the
    // real path of what it names ("" when that cannot be resolved). A path is compared by what it names, never as
    // text: "dir/../p.isdocx" with "dir" a linked folder is the file beside the folder the link leads to.
    static std::string LocationOf(const CString& path);
    static std::string ResolvedPathOf(const CString& path);

private:
    CsPackageFile(const CString& path, const CsPackageSystemCalls& calls, DataCheck check);

    CString m_strPath;
    std::string m_strLocation;
    std::string m_strResolved;
    // An attachment's state is read and recorded by one call at a time:
    // writes from several threads take turns.
    mutable std::recursive_mutex m_mutex;
    // The Base64 digests pinned of each entry by algorithm, and the entries held unread, by their names' keys
    // (CsZipReader::KeyOf).
    mutable std::mutex m_digestMutex;
    mutable std::unordered_map<std::string, std::map<int, std::string>> m_mapDigests;
    mutable std::unordered_set<std::string> m_setUnread;
    mutable CString m_strMainEntry;
    std::function<void()> m_busy;
    std::unique_ptr<CsZipReader> m_pReader;
};
