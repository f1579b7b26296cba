// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/io/CsPackageSystemCalls.h"
#include "isdoc/io/detail/CsZipDamage.h"
#include "isdoc/io/detail/CsZipSpellings.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// One ZIP archive opened for reading, with the rules for untrusted packages in one place. Opening reads the whole
// central directory, every entry's local header and every entry's data (or, deferred, the data only at CheckData), and
// takes the archive only when every common reader (Info-ZIP unzip, libarchive from a file or a pipe, 7-Zip, Python's
// zipfile) must read it alike: one end record, last in the file; a directory that ends where the end records begin and
// holds exactly the records and bytes they count (zip64 included); local headers that agree with their records; entries
// that follow one another from the first byte to the directory with nothing between them and nothing shared; names,
// flags, attributes and extra fields as CsZipEntryRules allows them; stored or deflated data, stored data whose sizes
// follow them only behind a descriptor's signature that the data do not hold; every entry's data ending exactly where
// the entry does, with the declared size and CRC-32 (an encrypted entry's are read only with its password, when it is
// extracted); no name twice (compared by KeyOf: case folded as every case-insensitive file system folds it, characters
// composed, "\" taken as "/"), nor a file where another entry's name needs a folder, neither as this reader spells the
// names (CsZipSpellings::LibraryName) nor as any other common reader does, and no reader's spelling of an entry that is
// another entry's name or no plain path. Anything else is damaged (GetOpenReason says how), so a lookup by name can
// never verify one copy and extract another, and no other reader finds an entry, a name, a link or bytes this one
// missed; a reader that spells an entry otherwise writes the same bytes under another name. Extraction refuses
// encrypted entries without their password, bounds every entry by a caller's limit before anything is inflated, never
// inflates past the declared size, and requires the real size and CRC-32 to match the declared ones.
class CsZipReader
{
public:
    struct Entry
    {
        // The name as the library reads it (CsZipSpellings::LibraryName), in UTF-8.
        CString strName;
        std::uint64_t nUncompressedSize = 0;
        std::uint32_t nCrc = 0;
        bool bFolder = false;
        bool bEncrypted = false;
        int iMethod = 0;
        std::uint32_t nDosDate = 0;
    };

    explicit CsZipReader(const CString& path);
    // With a password, encrypted entries (traditional ZIP encryption) are read with it; a wrong password shows
    // as a failed read (the stream then fails its CRC-32 or does not inflate).
    CsZipReader(const CString& path, const CString& password);
    // Reading the file through calls instead of the system's own (see CsPackageSystemCalls); the readers made from
    // this one read through them too.
    CsZipReader(const CString& path, const CsPackageSystemCalls& calls);
    // When the open reads every entry's data: before it takes the archive, or only at CheckData, for a caller that
    // reads the entries anyway and so has each of them inflated once.
    enum DataCheck
    {
        dcAtOpen,
        dcDeferred
    };
    CsZipReader(const CString& path, const CsPackageSystemCalls& calls, DataCheck check);
    // A second reader of the archive that other is reading, sharing its open file (so that it is the same file even
    // when the path now names another), for another thread.
    enum SharedFile
    {
        sfShared
    };
    CsZipReader(const CsZipReader& other, SharedFile);
    // The same with a password for encrypted entries.
    CsZipReader(const CsZipReader& other, SharedFile, const CString& password);
    ~CsZipReader();
    CsZipReader(const CsZipReader&) = delete;
    CsZipReader& operator=(const CsZipReader&) = delete;

    // Why the archive did not open.
    enum OpenError
    {
        oeNone = 0,
        // The file does not begin as a ZIP archive does (a local header or an empty archive's end record).
        oeNotZip,
        // It begins as one, but its directory is missing, cut short or read otherwise by another reader
        // (GetOpenReason).
        oeDamaged,
        // Two entries answer to one name, or a file has the name of a folder that another entry's name needs.
        oeDuplicateName,
        // The path names a folder, a FIFO, a socket or a device: it is never read.
        oeNotRegularFile,
        // The system refused to open the file, to tell its size or to read it while it was opened (GetOpenErrno).
        oeUnreadable
    };

    bool IsOpen() const { return m_bOpen; }
    OpenError GetOpenError() const { return m_eOpenError; }
    // Why a damaged archive (or one with two entries of one name) is damaged, in a sentence of ours in the user's
    // language (CsISDOCResMgr), which repeats nothing read from the file; "" when there is no damage.
    CString GetOpenReason() const { return CsZipDamage::Text(m_eDamage); }
    int GetCount() const { return static_cast<int>(m_lstEntries.size()); }
    // Null for an index outside the list.
    const Entry* GetEntry(int index) const;
    // Names are compared by KeyOf: "\" as "/", case folded as file systems fold it, characters composed. An entry no
    // name of which the library reads as name is found where every common reader that writes a file of that name writes
    // the same entry there (a Czech name that Windows reads in code page 852, say): no reader is then led to other
    // bytes by it. -1 when there is no such entry, or when readers write different entries under the name.
    int FindEntry(const CString& name) const;
    // True when the library reads no entry's name as name, and common readers write different entries under it.
    bool ReadersDisagreeOn(const CString& name) const;
    // The name the entry FindEntry finds under name is written under: its own (Entry::strName), or, when found under
    // a reader's spelling, that spelling; "" when FindEntry finds none.
    CString GetNameFoundAs(const CString& name) const;
    // The key FindEntry looks a name up by ("\" as "/", case folded as NTFS and as APFS and HFS+ fold it, composed):
    // two names that any case-insensitive file system takes for one have one key, and names with one key answer to
    // one entry; the digests kept of entries and the names written into a new archive are told apart by it too.
    static std::string KeyOf(const CString& name);
    // The entry that reader finds under name, as FindEntry but with the names as that reader spells them: -1 also for
    // an entry the library finds under name that the reader spells otherwise.
    int FindEntryAs(CsZipSpellings::Reader reader, const CString& name) const;
    // The entry's name as reader writes it (not always UTF-8); "" for an index outside the list.
    std::string GetSpelling(CsZipSpellings::Reader reader, int index) const;
    // False when every reader spells every name as the library does.
    bool HasOtherSpellings() const { return m_pSpellings != nullptr; }

    // Why the last ReadEntry, ReadEntryToMemory or ExtractToFile returned false.
    enum Failure
    {
        fNone = 0,
        // The target could not be made, written or put in place: the entry itself may be sound.
        fTarget,
        // The system refused a read of the archive (GetFailureErrno says why): a removed disk, a network share.
        fRead,
        // The entry's bytes or its directory record now differ from what the open read, or the archive was
        // written to since: the file is not the one that was opened.
        fChanged,
        // The entry cannot be read safely (see the class comment), or is over the caller's limit.
        fContent,
        // The caller's tap or accept said no.
        fRefused
    };
    Failure GetFailure() const { return m_eFailure; }
    // Why a reader sharing another's open file did not open (fChanged, or fRead with GetOpenErrno); fNone otherwise.
    Failure GetOpenFailure() const { return m_eOpenFailure; }
    // The system's errno when it refused the open (oeUnreadable) or a shared reader's first read (fRead); else 0.
    int GetOpenErrno() const { return m_iOpenErrno; }
    // The errno of a failed read (fRead); 0 otherwise.
    int GetFailureErrno() const { return m_iFailureErrno; }

    // True while an archive opened with dcDeferred has not had every entry's data read through (CheckData). Each
    // entry read meanwhile is read whole with its own checks; whether another entry is damaged is not known yet.
    bool IsDataCheckPending() const { return m_bDataPending; }
    // Called with each chunk of an entry's data as CheckData inflates it: the chunks of one entry in order and by one
    // thread, those of different entries by several threads at once.
    using DataTap = std::function<void(int index, const BYTE* data, std::size_t count)>;
    // Reads every entry's data through as a dcAtOpen open does, handing each chunk to tap when given. An entry that a
    // read of this archive (by this reader or one sharing its file) has read whole already passed the same checks
    // and is not read again, unless wants (when given) says that tap needs its chunks. True when every entry is
    // sound (or no check was pending); otherwise the archive is refused just as such an open would have refused it
    // (GetOpenError, GetOpenReason, GetOpenErrno, no entries), and what tap saw counts for nothing. Readers made from
    // this one before keep their own state.
    bool CheckData(const DataTap& tap = {}, const std::function<bool(int index)>& wants = {});

    // True when path names the very file this reader opened (the same device and inode). When the system refused
    // to look the path up for another reason than its naming nothing (EACCES, EIO), error is that errno and the
    // result false; error is 0 otherwise.
    bool IsFileAt(const CString& path, int& error) const;
    // True when info (of stat) describes the very file this reader opened.
    bool IsFile(const struct stat& info) const;

    // True when the entry is a file this reader may inflate: not a folder, not encrypted (without a password). The
    // size limit is the caller's.
    bool IsReadable(int index) const;
    // Streams the entry's bytes to sink in chunks. False (sink may have received part of the bytes) when the
    // entry cannot be read safely: see the class comment; maxSize bounds the declared size.
    bool ReadEntry(int index, std::uint64_t maxSize, const std::function<bool(const BYTE*, std::size_t)>& sink);
    // The whole entry in memory; false when ReadEntry fails.
    bool ReadEntryToMemory(int index, std::uint64_t maxSize, std::vector<BYTE>& bytes);
    // Extracts into a new file beside target and renames it over target only when every check passed, so a
    // failure leaves no partial file and an existing target untouched. Without replace an existing target
    // is kept and the result is false. tap, when given, sees every chunk as it is written (a false answer fails
    // the extraction), and accept, when given, is asked once the file is complete whether it may take the target.
    bool ExtractToFile(int index, const CString& target, BOOL replace, std::uint64_t maxSize,
                       const std::function<bool(const BYTE*, std::size_t)>& tap = {},
                       const std::function<bool()>& accept = {});

    // True when name is one plain file name: not empty, not "." or "..", without "/", "\", NUL or another
    // control character. Only such names become paths in a folder.
    static bool IsSafeLeafName(const CString& name);

private:
    // What one central directory record says, as read; equal records read the same entry.
    struct Record
    {
        std::string strRawName;
        unsigned nVersionMadeBy = 0;
        unsigned nFlags = 0;
        unsigned nMethod = 0;
        std::uint32_t nDosDate = 0;
        std::uint32_t nCrc = 0;
        std::uint64_t nCompressedSize = 0;
        std::uint64_t nUncompressedSize = 0;
        std::uint32_t nExternal = 0;
        // A Unicode Path field repeating the name, and any extra field: either may stop unzip converting the name
        // (CsZipSpellings).
        bool bUnicodePath = false;
        bool bExtraFields = false;
        std::uint64_t nLocalOffset = 0;
        // Where the record lies in the directory and its length, so that it can be read again.
        std::uint64_t nOffset = 0;
        std::uint32_t nLength = 0;
        // Where the entry's stream begins, past its local header.
        std::uint64_t nDataOffset = 0;
        bool operator==(const Record& other) const;
    };

    void Open(const CString& path, const CsPackageSystemCalls& calls = {});
    void OpenFile();
    // Reads the end records, the directory, the local headers and every entry's data; false with m_eDamage or
    // m_iOpenErrno (the system refused a read) set.
    bool ReadDirectory();
    // What reading one entry's data found: the whole data as their headers declare them, bytes that fail a check
    // (eDamage), or a read the system refused (iErrno). Neither a wrong password nor a sink's no is damage.
    struct StreamRead
    {
        bool bWhole = false;
        CsZipDamage::Reason eDamage = CsZipDamage::zdNone;
        int iErrno = 0;
    };
    // Every entry's data checked (CheckStream), each chunk handed to tap when given; the entries lie in order. An
    // entry read whole before is passed over unless wants says tap needs it.
    bool ReadEveryStream(const std::vector<std::size_t>& order, const DataTap& tap,
                         const std::function<bool(int)>& wants = {});
    // One entry's data read through as the open checks them (an encrypted entry's are not read); called from
    // several threads at once.
    StreamRead CheckStream(std::size_t index, const DataTap& tap) const;
    // The state of an archive the open refused: nothing listed, and the reason told as the open tells it.
    void Refuse();
    // The raw data searched for a data descriptor's signature (zdStoredWithDescriptor when they hold one).
    StreamRead ScanForDescriptor(const Record& record) const;
    // The rules of CsZipEntryRules and the method, descriptor and folder rules for one record: zdNone or the damage.
    static CsZipDamage::Reason CheckEntry(const Record& record);
    // The keys of the names (as the library reads them or as one reader spells them), by entry.
    using Keys = std::vector<std::string_view>;
    // True when an entry that is a file has the name of a folder another entry's name needs (a folder entry's or a
    // parent's), by their keys.
    bool HasFileAtFolder(const Keys& keys) const;
    // Every reader's spelling of every name against the others' and the library's: zdNone, or how one leads
    // elsewhere. Keeps which entries each reader spells otherwise, and the hashes of their keys (m_pSpellings).
    CsZipDamage::Reason CheckSpellings();
    struct Spellings;
    struct Spelled;
    struct LibraryKeys;
    // Every reader's spelling of one name that some reader may spell otherwise (a candidate), against the library's
    // keys: what leads elsewhere by itself, and the hashes of the keys of the others (each spelling keyed once, however
    // many readers spell the name so). Called from several threads at once.
    Spelled SpellCandidate(std::size_t index, const CsZipSpellings::Traits& traits, const LibraryKeys& library) const;
    // One reader's spellings of the candidates against each other and the folders names need: zdNone, or how one
    // leads elsewhere (the first candidate's that does, as a reader writing them in order meets it). Records in
    // spellings which entries it spells otherwise.
    CsZipDamage::Reason CheckReader(std::size_t reader, const LibraryKeys& library,
                                    const std::vector<std::size_t>& candidates, const std::vector<Spelled>& spelled,
                                    bool tilde, Spellings& spellings) const;
    // True when a name's part as a reader on Windows spells it (keys) has the form of a short alias, and another name
    // of the same folder gets one.
    static bool ReachesShortAlias(const Keys& keys);
    // The entry's name as the reader writes it, made again from its record.
    std::string SpellingOf(std::size_t reader, std::size_t index) const;
    // True when the reader spells the entry's name otherwise than the library.
    bool SpellsOtherwise(std::size_t reader, int index) const
    {
        return m_pSpellings && static_cast<std::size_t>(index) < m_pSpellings->lstOwn[reader].size() &&
               m_pSpellings->lstOwn[reader][static_cast<std::size_t>(index)];
    }
    // The hash of a key the spellings are kept by (seeded once a process, so that no package can be made of keys that
    // meet in it).
    static std::uint64_t HashOf(std::string_view key);
    // HashOf the key, and (in prefixes) of each part of it before a "/" but the first character: the key of a folder
    // the name needs.
    static std::uint64_t HashOf(std::string_view key, std::vector<std::uint64_t>& prefixes);
    // The entry the readers that spell some entry's name as key find under it: -1 with differ false when none does,
    // -1 with differ true when they find different entries; spelling is the first such reader's.
    int FindSpelled(const std::string& key, bool& differ, std::string& spelling) const;
    // The key a reader's spelling is compared by: KeyOf for UTF-8, the bytes with ASCII letters lowered otherwise.
    static std::string SpellingKeyOf(const std::string& spelling);
    bool Damaged(CsZipDamage::Reason reason);
    // One central directory record of length bytes (its fixed part within them): zdNone, or why it is damaged.
    static CsZipDamage::Reason ParseRecord(const unsigned char* bytes, std::size_t length, Record& record);
    // A local header of length bytes (its fixed part within them) against its record, its name too with compareName:
    // zdNone, or why it disagrees; zip64 says whether it holds zip64 sizes, unicodePath whether a Unicode Path field.
    static CsZipDamage::Reason CheckLocalHeader(const unsigned char* bytes, std::size_t length, const Record& record,
                                                bool& zip64, bool& unicodePath, bool compareName);
    // The end records as the open read them, read again: fNone, fChanged or fRead (m_iOpenErrno).
    Failure CheckEndRecords();
    bool Fail(Failure failure, int error = 0);
    // ReadEntry without the failure's classification.
    bool ReadEntryChecked(int index, std::uint64_t maxSize, const std::function<bool(const BYTE*, std::size_t)>& sink);
    // The entry's stream read exactly as long as its record says, decrypted and inflated, to sink: whole when it
    // ends there with the declared size and CRC-32; zdCutShort when the file ends first.
    StreamRead ReadStream(std::size_t index, const std::function<bool(const BYTE*, std::size_t)>& sink) const;

    // The archive's descriptor, opened once and shared by the readers made from it.
    struct File
    {
        File(int descriptor, const struct stat& info);
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;
        int fd;
        std::uint64_t nSize;
        // The file's identity, by which a path is told to name it still.
        std::uint64_t nDevice = 0;
        std::uint64_t nInode = 0;
        CsPackageSystemCalls calls;
        // By entry: read whole by some reader of the file with the checks the open's data check makes, so that
        // check need not inflate it again (set once the directory is read).
        std::unique_ptr<std::atomic<bool>[]> pReadWhole;
    };

    bool m_bOpen = false;
    bool m_bDeferData = false;
    bool m_bDataPending = false;
    // The entries in the order they lie, kept for a deferred data check.
    std::vector<std::size_t> m_lstOrder;
    OpenError m_eOpenError = oeNone;
    CsZipDamage::Reason m_eDamage = CsZipDamage::zdNone;
    Failure m_eFailure = fNone;
    int m_iFailureErrno = 0;
    Failure m_eOpenFailure = fNone;
    int m_iOpenErrno = 0;
    // Written when the system refuses a read of an entry.
    int m_iReadErrno = 0;
    std::string m_strPassword;
    std::shared_ptr<File> m_pFile;
    std::vector<Entry> m_lstEntries;
    std::vector<Record> m_lstRecords;
    // The bytes from the end of the directory to the end of the end record (zip64 record and locator included), as
    // the open read them, and where they begin.
    std::string m_strEndRecords;
    std::uint64_t m_nEndRecordsOffset = 0;
    // Normalised name to index: a package may list thousands of attachments against thousands of entries.
    std::unordered_map<std::string, int> m_mapIndex;
    // The names some reader spells otherwise than the library, by reader (CsZipSpellings::Reader): by entry, whether
    // it does, and by the hash of their keys (SpellingKeyOf), the entries (a look-up makes the spelling again and
    // compares its key). Neither spellings nor their keys are kept: a package of thousands of long names would keep
    // each of them once per reader. Null when every reader spells every name as the library does; shared by the
    // readers made from this one.
    struct Spellings
    {
        std::array<std::vector<bool>, CsZipSpellings::srCount> lstOwn;
        std::array<std::unordered_multimap<std::uint64_t, int>, CsZipSpellings::srCount> mapIndex;
    };
    std::shared_ptr<const Spellings> m_pSpellings;
};
