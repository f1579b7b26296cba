// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipReader.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/detail/CsHfsPlusFold.h"
#include "isdoc/io/detail/CsWorkThreads.h"
#include "isdoc/io/detail/CsZipCodePages.h"
#include "isdoc/io/detail/CsZipCrypto.h"
#include "isdoc/io/detail/CsZipEntryRules.h"
#include "isdoc/io/detail/CsZipFormat.h"
#include "isdoc/io/detail/CsZipSpellings.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using CsZipFormat::U16;
using CsZipFormat::U32;
using CsZipFormat::U64;

namespace
{
std::string Owned(gchar* text)
{
    std::string result = text != nullptr ? std::string(text) : std::string();
    g_free(text);
    return result;
}

// NTFS compares names by upcasing each UTF-16 unit through its table (no full folding, no normalisation: "ß" stays),
// APFS by Unicode's full case folding of the decomposed name ("ß" is "ss"). This is the full folding of the upper case
// each unit of the BMP has (composed again): full folding is unchanged by a simple upper case, so two names either
// file system takes for one meet here. The upper case of Unicode is a superset of any NTFS volume's table (which
// leaves "ς", "ǅ", "ı" and "ſ" as they are), and one it holds more only joins more names: dotless "ı", whose upper
// case is "I", meets "i" here, which no file system joins.
std::string FoldedAsNtfsAndApfs(const std::string& name)
{
    const std::string decomposed =
        Owned(g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_NFD));
    std::string upper;
    upper.reserve(decomposed.size());
    for (const gchar* at = decomposed.c_str(); *at != '\0'; at = g_utf8_next_char(at))
    {
        gunichar c = g_utf8_get_char(at);
        // NTFS's table holds one UTF-16 unit for one: a character past the BMP, or one whose upper case is, stays.
        const gunichar up = c < 0x10000 ? g_unichar_toupper(c) : c;
        c = up < 0x10000 ? up : c;
        gchar bytes[8];
        upper.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
    }
    const std::string folded = Owned(g_utf8_casefold(upper.data(), static_cast<gssize>(upper.size())));
    return Owned(g_utf8_normalize(folded.data(), static_cast<gssize>(folded.size()), G_NORMALIZE_NFC));
}

// What HFS+ joins beyond NTFS and APFS (CsHfsPlusFold): the units it ignores, and the characters of those keys that
// its table maps where Unicode's folding does not (the Georgian capitals to Mkhedruli, where Unicode folds them to
// Nuskhuri), each to the key of the character HFS+ maps it to. Made once from HFS+'s own table.
struct HfsPlusJoins
{
    std::vector<bool> lstIgnored = std::vector<bool>(0x10000, false);
    std::unordered_map<gunichar, gunichar> mapKeyCharacters;

    HfsPlusJoins()
    {
        std::size_t count = 0;
        const CsHfsPlusFold::Change* changes = CsHfsPlusFold::Changes(count);
        const auto text = [](gunichar c)
        {
            gchar bytes[8];
            return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
        };
        for (std::size_t i = 0; i < count; ++i)
        {
            const gunichar unit = changes[i].nUnit;
            if (changes[i].nFolded == 0)
            {
                lstIgnored[unit] = true;
                continue;
            }
            if (unit >= 0xD800 && unit < 0xE000)
            {
                continue;
            }
            const std::string from = FoldedAsNtfsAndApfs(text(unit));
            const std::string to = FoldedAsNtfsAndApfs(text(changes[i].nFolded));
            // Each such key is one character in HFS+'s table; the test of the keys against HFS+ holds them to it.
            if (from != to && g_utf8_strlen(from.c_str(), -1) == 1 && g_utf8_strlen(to.c_str(), -1) == 1)
            {
                mapKeyCharacters[g_utf8_get_char(from.c_str())] = g_utf8_get_char(to.c_str());
            }
        }
    }
};

const HfsPlusJoins& HfsPlus()
{
    static const HfsPlusJoins joins;
    return joins;
}

// The key under which every case-insensitive file system a package may be extracted onto finds one file: NTFS's and
// APFS's (FoldedAsNtfsAndApfs) of the name without the units HFS+ ignores, with the characters HFS+ folds otherwise
// taken to the key of what it folds them to. Two names any of the three takes for one get one key, and a pair that
// meets on any is refused. Each name's key is made once, at the open.
std::string FoldedAsFileSystems(const std::string& name)
{
    const HfsPlusJoins& hfs = HfsPlus();
    std::string kept;
    kept.reserve(name.size());
    for (const gchar* at = name.c_str(); *at != '\0'; at = g_utf8_next_char(at))
    {
        const gunichar c = g_utf8_get_char(at);
        if (c >= 0x10000 || !hfs.lstIgnored[c])
        {
            kept.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
        }
    }
    const std::string folded = FoldedAsNtfsAndApfs(kept);
    std::string key;
    key.reserve(folded.size());
    for (const gchar* at = folded.c_str(); *at != '\0'; at = g_utf8_next_char(at))
    {
        const auto mapped = hfs.mapKeyCharacters.find(g_utf8_get_char(at));
        if (mapped == hfs.mapKeyCharacters.end())
        {
            key.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
            continue;
        }
        gchar bytes[8];
        key.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(mapped->second, bytes)));
    }
    return key;
}

// Where a name's key may be made in pieces. A character c of the BMP begins a segment when nothing before it can change
// its key or be changed by it, nor anything after it reach back past it: HFS+ keeps it, it and the first character of
// its decomposition are starters (combining class 0) that are the second of no canonical composition, and so is the
// first character of the folding of that one's upper case, decomposed. Canonical ordering then moves no mark across
// it, the composition joins nothing across it, and the case mappings, HFS+'s too, are each character's alone: the key
// of a name is the keys of its segments (a character that begins one and the characters after it that begin none) one
// after another. Most names are of such characters alone, each a segment, whose keys are made once a process; only a
// segment of more characters (a letter and its marks) goes through the normalisation's tables, which take most of the
// time an open of thousands of long names spends on its keys.
class SegmentKeys
{
public:
    // A character's key (nLength 0: none here).
    struct Key
    {
        unsigned char nLength = 0;
        char lstBytes[15] = {};
    };

    SegmentKeys()
        : m_lstSeconds(0x10000, false), m_pStates(new std::atomic<unsigned char>[0x10000]), m_pKeys(new Key[0x10000])
    {
        // The second characters of the canonical compositions (the pairs the decompositions make), those of the BMP.
        for (gunichar c = 0; c < 0x30000; ++c)
        {
            gunichar first = 0;
            gunichar second = 0;
            if (g_unichar_decompose(c, &first, &second) && second != 0 && second < 0x10000)
            {
                m_lstSeconds[second] = true;
            }
        }
        for (std::size_t c = 0; c < 0x10000; ++c)
        {
            m_pStates[c].store(Unknown, std::memory_order_relaxed);
        }
    }

    // The key of c where it begins a segment, which is its key alone; null where it does not.
    const Key* Of(gunichar c)
    {
        if (c >= 0x10000)
        {
            return nullptr;
        }
        unsigned char state = m_pStates[c].load(std::memory_order_acquire);
        if (state == Unknown)
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            state = m_pStates[c].load(std::memory_order_acquire);
            if (state == Unknown)
            {
                state = Make(c) ? Begins : Within;
                m_pStates[c].store(state, std::memory_order_release);
            }
        }
        return state == Begins ? &m_pKeys[c] : nullptr;
    }

private:
    static constexpr unsigned char Unknown = 0;
    static constexpr unsigned char Begins = 1;
    static constexpr unsigned char Within = 2;

    static std::string Text(gunichar c)
    {
        gchar bytes[8];
        return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
    }

    bool Starts(gunichar c) const { return c < 0x10000 && g_unichar_combining_class(c) == 0 && !m_lstSeconds[c]; }

    // The first character of text decomposed, where it begins a segment.
    bool StartsDecomposed(const std::string& text) const
    {
        const std::string decomposed =
            Owned(g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFD));
        return !decomposed.empty() && Starts(g_utf8_get_char(decomposed.c_str()));
    }

    bool Make(gunichar c)
    {
        if ((c >= 0xD800 && c < 0xE000) || HfsPlus().lstIgnored[c] || !Starts(c) || !StartsDecomposed(Text(c)))
        {
            return false;
        }
        gunichar decomposed[8] = {};
        g_unichar_fully_decompose(c, FALSE, decomposed, std::size(decomposed));
        const gunichar up = g_unichar_toupper(decomposed[0]);
        const std::string upper = Text(up < 0x10000 ? up : decomposed[0]);
        if (!StartsDecomposed(Owned(g_utf8_casefold(upper.data(), static_cast<gssize>(upper.size())))))
        {
            return false;
        }
        const std::string key = FoldedAsFileSystems(Text(c));
        if (key.empty() || key.size() > sizeof(Key::lstBytes))
        {
            return false;
        }
        m_pKeys[c].nLength = static_cast<unsigned char>(key.size());
        std::copy(key.begin(), key.end(), m_pKeys[c].lstBytes);
        return true;
    }

    std::mutex m_mutex;
    std::vector<bool> m_lstSeconds;
    std::unique_ptr<std::atomic<unsigned char>[]> m_pStates;
    std::unique_ptr<Key[]> m_pKeys;
};

SegmentKeys& AllSegmentKeys()
{
    static SegmentKeys keys;
    return keys;
}

// The key of a name ("\\" as "/") made segment by segment (SegmentKeys), or false when it is no UTF-8 (as
// CsZipEntryRules::IsValidUtf8 holds it). One pass, its characters read here: a package of thousands of long names has
// each read in a dozen spellings.
bool KeyedBySegments(const std::string& name, std::string& key)
{
    SegmentKeys& keys = AllSegmentKeys();
    // ASCII folds alike everywhere, and each of its characters begins a segment.
    static const std::array<char, 0x80> ascii = []
    {
        std::array<char, 0x80> made{};
        for (unsigned c = 0; c < 0x80; ++c)
        {
            made[c] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c == '\\' ? '/' : static_cast<char>(c);
        }
        return made;
    }();
    // Written through a pointer, grown as keys longer than their characters need.
    key.resize(name.size() + name.size() / 2 + 2 * sizeof(SegmentKeys::Key::lstBytes));
    char* out = key.data();
    char* end = out + key.size();
    const auto* at = reinterpret_cast<const unsigned char*>(name.data());
    const auto* last = at + name.size();
    const auto trailing = [](unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
    { return byte >= low && byte <= high; };
    // The last character that began a segment, and where its key was written: a character after it that begins none
    // takes the key back, and the segment is keyed whole.
    const unsigned char* segment = at;
    std::size_t written = 0;
    bool alone = true;
    const auto room = [&](std::size_t bytes)
    {
        if (static_cast<std::size_t>(end - out) < bytes)
        {
            const std::size_t used = static_cast<std::size_t>(out - key.data());
            key.resize(2 * key.size() + bytes);
            out = key.data() + used;
            end = key.data() + key.size();
        }
    };
    // The segment of more than one character that ends here, keyed whole.
    const auto close = [&](const unsigned char* next)
    {
        if (!alone)
        {
            const std::string whole = FoldedAsFileSystems(
                std::string(reinterpret_cast<const char*>(segment), static_cast<std::size_t>(next - segment)));
            room(whole.size());
            std::memcpy(out, whole.data(), whole.size());
            out += whole.size();
            alone = true;
        }
    };
    while (at < last)
    {
        const unsigned char lead = *at;
        if (lead < 0x80)
        {
            close(at);
            room(1);
            segment = at;
            written = static_cast<std::size_t>(out - key.data());
            *out++ = ascii[lead];
            ++at;
            continue;
        }
        gunichar c = 0;
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF && last - at >= 2 && trailing(at[1]))
        {
            c = static_cast<gunichar>((lead & 0x1F) << 6 | (at[1] & 0x3F));
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF && last - at >= 3 &&
                 trailing(at[1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && trailing(at[2]))
        {
            c = static_cast<gunichar>((lead & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
            length = 3;
        }
        else if (lead >= 0xF0 && lead <= 0xF4 && last - at >= 4 &&
                 trailing(at[1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && trailing(at[2]) &&
                 trailing(at[3]))
        {
            length = 4;
        }
        else
        {
            return false;
        }
        const SegmentKeys::Key* begins = length < 4 ? keys.Of(c) : nullptr;
        if (begins != nullptr)
        {
            close(at);
            room(sizeof begins->lstBytes);
            segment = at;
            written = static_cast<std::size_t>(out - key.data());
            std::memcpy(out, begins->lstBytes, sizeof begins->lstBytes);
            out += begins->nLength;
        }
        else if (alone)
        {
            // The character joins the segment of the one before it (or begins the name's first): its key is taken
            // back, to be made with the segment's.
            out = key.data() + (segment == at ? static_cast<std::size_t>(out - key.data()) : written);
            alone = false;
        }
        at += length;
    }
    close(at);
    key.resize(static_cast<std::size_t>(out - key.data()));
    return true;
}

constexpr unsigned FlagEncrypted = CsZipFormat::FlagEncrypted;
constexpr unsigned FlagDescriptor = CsZipFormat::FlagDescriptor;
constexpr unsigned MethodStored = CsZipFormat::MethodStored;
constexpr unsigned MethodDeflated = CsZipFormat::MethodDeflated;

constexpr std::size_t ChunkSize = 64 * 1024;

// ZIP application note (APPNOTE 6.3.x) 4.3.6: the records, their signatures and fixed sizes.
constexpr std::uint32_t SignatureLocal = 0x04034b50;
constexpr std::uint32_t SignatureCentral = 0x02014b50;
constexpr std::uint32_t SignatureEnd = 0x06054b50;
constexpr std::uint32_t SignatureEnd64 = 0x06064b50;
constexpr std::uint32_t SignatureLocator64 = 0x07064b50;
constexpr std::uint32_t SignatureDescriptor = 0x08074b50;
constexpr std::size_t LocalSize = 30;
constexpr std::size_t CentralSize = 46;
constexpr std::size_t EndSize = 22;
constexpr std::size_t Locator64Size = 20;
// A zip64 end record of version 1: no extensible data, which only the strong encryption uses.
constexpr std::size_t End64Size = 56;
constexpr std::size_t MaxComment = 0xFFFF;
constexpr std::uint32_t Escape32 = 0xFFFFFFFFu;
constexpr unsigned Escape16 = 0xFFFFu;
// The flags a local header repeats from its record: whether the entry is encrypted, where its sizes are (4.4.4 bit 3:
// the CRC-32 and sizes follow the data in a data descriptor, 4.3.9, and the local header may hold 0), how its name is
// written.
constexpr unsigned FlagsRepeated = FlagEncrypted | FlagDescriptor | CsZipFormat::FlagUtf8;

enum class Got
{
    Whole,
    // The file ended first.
    Short,
    // The system refused the read (error is its errno).
    Error
};

// Reads size bytes at offset through the reading's read call (the system's pread when it has none).
Got ReadExactly(const CsPackageSystemCalls& calls, int fd, std::uint64_t offset, void* buffer, std::size_t size,
                int& error)
{
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size)
    {
        const off_t at = static_cast<off_t>(offset + done);
        const ssize_t got =
            calls.read ? calls.read(fd, out + done, size - done, at) : ::pread(fd, out + done, size - done, at);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            error = errno;
            return Got::Error;
        }
        if (got == 0)
        {
            return Got::Short;
        }
        done += static_cast<std::size_t>(got);
    }
    return Got::Whole;
}

// The directory's records and the local headers are read a few dozen bytes at a time, in the order they lie in
// the file: they are served from a span of the file read ahead, not one system call each.
class ReadAhead
{
public:
    ReadAhead(const CsPackageSystemCalls& calls, int fd, std::uint64_t fileSize, std::size_t span)
        : m_calls(calls), m_fd(fd), m_nFileSize(fileSize), m_nSpan(span)
    {
    }

    // size bytes at offset; null when the file ends first or the system refused the read (GetError).
    const unsigned char* At(std::uint64_t offset, std::size_t size)
    {
        if (offset >= m_nStart && size <= m_bytes.size() && offset - m_nStart <= m_bytes.size() - size)
        {
            return m_bytes.data() + (offset - m_nStart);
        }
        if (offset > m_nFileSize || size > m_nFileSize - offset)
        {
            return nullptr;
        }
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(std::max(size, m_nSpan), m_nFileSize - offset));
        m_bytes.resize(length);
        if (ReadExactly(m_calls, m_fd, offset, m_bytes.data(), length, m_iError) != Got::Whole)
        {
            m_bytes.clear();
            return nullptr;
        }
        m_nStart = offset;
        return m_bytes.data();
    }

    int GetError() const { return m_iError; }

private:
    const CsPackageSystemCalls& m_calls;
    int m_fd;
    std::uint64_t m_nFileSize;
    std::size_t m_nSpan;
    std::uint64_t m_nStart = 0;
    std::vector<unsigned char> m_bytes;
    int m_iError = 0;
};

// Takes the 64-bit value of a field whose 32-bit value is the escape, in the order 4.5.3 gives them.
struct Zip64Values
{
    const unsigned char* field = nullptr;
    std::size_t length = 0;
    std::size_t at = 0;

    bool Take(std::uint32_t value32, std::uint64_t& value)
    {
        value = value32;
        if (value32 != Escape32)
        {
            return true;
        }
        if (field == nullptr || length - at < 8)
        {
            return false;
        }
        value = U64(field + at);
        at += 8;
        return true;
    }
};

bool StartsWithSignature(const unsigned char* magic)
{
    const std::uint32_t signature = U32(magic);
    return signature == SignatureLocal || signature == SignatureEnd;
}

struct TempFileGuard
{
    std::string path;
    ~TempFileGuard()
    {
        if (!path.empty())
        {
            ::unlink(path.c_str());
        }
    }
};
} // namespace

CsZipReader::File::File(int descriptor, const struct stat& info)
    : fd(descriptor), nSize(static_cast<std::uint64_t>(info.st_size)), nDevice(static_cast<std::uint64_t>(info.st_dev)),
      nInode(static_cast<std::uint64_t>(info.st_ino))
{
}

CsZipReader::File::~File()
{
    ::close(fd);
}

bool CsZipReader::IsFileAt(const CString& path, int& error) const
{
    error = 0;
    if (!m_pFile)
    {
        return false;
    }
    struct stat info
    {
    };
    const int result =
        m_pFile->calls.stat ? m_pFile->calls.stat(path.GetString(), &info) : ::stat(path.GetString(), &info);
    if (result != 0)
    {
        // A path that names nothing (or runs through a file) names another file than this one; any other refusal
        // says nothing about what the path names.
        error = errno == ENOENT || errno == ENOTDIR ? 0 : errno;
        return false;
    }
    return IsFile(info);
}

bool CsZipReader::IsFile(const struct stat& info) const
{
    return m_pFile && static_cast<std::uint64_t>(info.st_dev) == m_pFile->nDevice &&
           static_cast<std::uint64_t>(info.st_ino) == m_pFile->nInode;
}

bool CsZipReader::Fail(Failure failure, int error)
{
    m_eFailure = failure;
    m_iFailureErrno = error;
    return false;
}

CsZipReader::CsZipReader(const CString& path)
{
    Open(path);
}

CsZipReader::CsZipReader(const CsZipReader& other, SharedFile)
    : CsZipReader(other, sfShared, CString(other.m_strPassword))
{
}

CsZipReader::CsZipReader(const CsZipReader& other, SharedFile, const CString& password)
    : m_strPassword(password.Str()), m_pFile(other.m_pFile)
{
    m_eOpenError = other.m_eOpenError;
    m_eDamage = other.m_eDamage;
    m_iOpenErrno = other.m_iOpenErrno;
    if (other.IsOpen())
    {
        // The directory was read and checked by other. End records that no longer read as they did mean that the
        // file was written to since, unless the system refused the read.
        m_strEndRecords = other.m_strEndRecords;
        m_nEndRecordsOffset = other.m_nEndRecordsOffset;
        m_eOpenFailure = CheckEndRecords();
        if (m_eOpenFailure == fNone)
        {
            m_lstEntries = other.m_lstEntries;
            m_lstRecords = other.m_lstRecords;
            m_mapIndex = other.m_mapIndex;
            m_pSpellings = other.m_pSpellings;
            m_bDataPending = other.m_bDataPending;
            m_lstOrder = other.m_lstOrder;
            m_bOpen = true;
        }
        else
        {
            m_eOpenError = oeDamaged;
        }
    }
}

CsZipReader::CsZipReader(const CString& path, const CString& password) : m_strPassword(password.Str())
{
    Open(path);
}

CsZipReader::CsZipReader(const CString& path, const CsPackageSystemCalls& calls)
{
    Open(path, calls);
}

CsZipReader::CsZipReader(const CString& path, const CsPackageSystemCalls& calls, DataCheck check)
    : m_bDeferData(check == dcDeferred)
{
    Open(path, calls);
}

void CsZipReader::Open(const CString& path, const CsPackageSystemCalls& calls)
{
    // Opened as CsFileUtils::OpenForReading opens a user's path (without blocking, so that a FIFO cannot hang the
    // open, and only when it is a regular file), but through calls, so that a refused open or size query is told
    // with the system's reason.
    if (path.IsEmpty())
    {
        m_eOpenError = oeUnreadable;
        m_iOpenErrno = ENOENT;
        return;
    }
    int fd = -1;
    do
    {
        fd = calls.open ? calls.open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                        : ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        m_eOpenError = oeUnreadable;
        m_iOpenErrno = errno;
        return;
    }
    struct stat info
    {
    };
    if ((calls.fstat ? calls.fstat(fd, &info) : ::fstat(fd, &info)) != 0)
    {
        m_iOpenErrno = errno;
        m_eOpenError = oeUnreadable;
        ::close(fd);
        return;
    }
    if (!S_ISREG(info.st_mode))
    {
        m_eOpenError = oeNotRegularFile;
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        m_iOpenErrno = errno;
        m_eOpenError = oeUnreadable;
        ::close(fd);
        return;
    }
    m_pFile = std::make_shared<File>(fd, info);
    m_pFile->calls = calls;
    OpenFile();
}

void CsZipReader::OpenFile()
{
    // 4.3.7 and 4.3.16: an archive starts with a local file header, or, when it holds no entry, with the end of
    // central directory record.
    unsigned char magic[4] = {};
    int error = 0;
    const Got got = ReadExactly(m_pFile->calls, m_pFile->fd, 0, magic, sizeof magic, error);
    if (got == Got::Error)
    {
        m_eOpenError = oeUnreadable;
        m_iOpenErrno = error;
        return;
    }
    if (got == Got::Short || !StartsWithSignature(magic))
    {
        m_eOpenError = oeNotZip;
        m_eDamage = CsZipDamage::zdNotZip;
        return;
    }
    if (ReadDirectory())
    {
        m_eOpenError = oeNone;
        m_bOpen = true;
        return;
    }
    Refuse();
}

void CsZipReader::Refuse()
{
    m_bOpen = false;
    m_bDataPending = false;
    m_lstOrder.clear();
    m_lstEntries.clear();
    m_lstRecords.clear();
    m_mapIndex.clear();
    m_pSpellings.reset();
    if (m_iOpenErrno != 0)
    {
        m_eOpenError = oeUnreadable;
        m_eDamage = CsZipDamage::zdNone;
    }
    else if (m_eOpenError != oeDuplicateName)
    {
        m_eOpenError = oeDamaged;
    }
}

bool CsZipReader::Damaged(CsZipDamage::Reason reason)
{
    m_eDamage = reason;
    return false;
}

bool CsZipReader::Record::operator==(const Record& other) const
{
    return strRawName == other.strRawName && nVersionMadeBy == other.nVersionMadeBy && nFlags == other.nFlags &&
           nMethod == other.nMethod && nDosDate == other.nDosDate && nCrc == other.nCrc &&
           nCompressedSize == other.nCompressedSize && nUncompressedSize == other.nUncompressedSize &&
           nExternal == other.nExternal && nLocalOffset == other.nLocalOffset && nOffset == other.nOffset &&
           nLength == other.nLength && nDataOffset == other.nDataOffset;
}

CsZipDamage::Reason CsZipReader::ParseRecord(const unsigned char* p, std::size_t length, Record& record)
{
    // 4.3.12: the central directory file header.
    const std::size_t nameLength = U16(p + 28);
    const std::size_t extraLength = U16(p + 30);
    if (U32(p) != SignatureCentral || length != CentralSize + nameLength + extraLength + U16(p + 32))
    {
        return CsZipDamage::zdRecordMalformed;
    }
    record.nVersionMadeBy = U16(p + 4);
    record.nFlags = U16(p + 8);
    record.nMethod = U16(p + 10);
    record.nDosDate = U32(p + 12);
    record.nCrc = U32(p + 16);
    record.nExternal = U32(p + 38);
    record.strRawName.assign(reinterpret_cast<const char*>(p + CentralSize), nameLength);
    record.bExtraFields = extraLength > 0;
    if ((U16(p + 6) & 0xFF) > CsZipFormat::NewestVersionNeeded)
    {
        // Info-ZIP unzip skips such an entry; the others read it.
        return CsZipDamage::zdNewerVersion;
    }
    Zip64Values zip64;
    if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckExtraFields(
            p + CentralSize + nameLength, extraLength, record.strRawName, CsZipDamage::zdCentralExtraFields,
            zip64.field, zip64.length, record.bUnicodePath))
    {
        return reason;
    }
    if (!zip64.Take(U32(p + 24), record.nUncompressedSize) || !zip64.Take(U32(p + 20), record.nCompressedSize) ||
        !zip64.Take(U32(p + 42), record.nLocalOffset))
    {
        return CsZipDamage::zdZip64SizesMissing;
    }
    std::uint32_t disk = U16(p + 34);
    if (disk == Escape16)
    {
        if (zip64.field == nullptr || zip64.length - zip64.at < 4)
        {
            return CsZipDamage::zdZip64SizesMissing;
        }
        disk = U32(zip64.field + zip64.at);
    }
    if (disk != 0)
    {
        return CsZipDamage::zdSeveralDisks;
    }
    return CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipReader::CheckLocalHeader(const unsigned char* p, std::size_t length, const Record& record,
                                                  bool& zip64, bool& unicodePath, bool compareName)
{
    // 4.3.7: the local file header; with bit 3 its CRC-32 and sizes may be 0, the data descriptor holding them.
    // A reader that streams the archive knows an entry by its local header alone: its flags and extra fields are
    // held to the same rules as the record's.
    const CsZipDamage::Reason mismatch = CsZipDamage::zdLocalHeaderMismatch;
    const std::size_t nameLength = U16(p + 26);
    const std::size_t extraLength = U16(p + 28);
    if (U32(p) != SignatureLocal || length != LocalSize + nameLength + extraLength ||
        (compareName && std::string(reinterpret_cast<const char*>(p + LocalSize), nameLength) != record.strRawName) ||
        U16(p + 8) != record.nMethod || (U16(p + 6) & FlagsRepeated) != (record.nFlags & FlagsRepeated))
    {
        return mismatch;
    }
    if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckFlags(U16(p + 6)))
    {
        return reason;
    }
    Zip64Values values;
    if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckExtraFields(
            p + LocalSize + nameLength, extraLength, record.strRawName, CsZipDamage::zdLocalExtraFields, values.field,
            values.length, unicodePath))
    {
        return reason;
    }
    zip64 = values.field != nullptr;
    std::uint64_t uncompressed = 0;
    std::uint64_t compressed = 0;
    if (!values.Take(U32(p + 22), uncompressed) || !values.Take(U32(p + 18), compressed))
    {
        return mismatch;
    }
    const bool descriptor = (record.nFlags & FlagDescriptor) != 0;
    const auto agrees = [descriptor](std::uint64_t local, std::uint64_t central)
    { return local == central || (descriptor && local == 0); };
    if (!agrees(U32(p + 14), record.nCrc) || !agrees(compressed, record.nCompressedSize) ||
        !agrees(uncompressed, record.nUncompressedSize))
    {
        return mismatch;
    }
    return CsZipDamage::zdNone;
}

bool CsZipReader::ReadDirectory()
{
    const CsPackageSystemCalls& calls = m_pFile->calls;
    const int fd = m_pFile->fd;
    const std::uint64_t size = m_pFile->nSize;
    int error = 0;
    const auto read = [&](std::uint64_t offset, void* buffer, std::size_t length)
    {
        const Got got = ReadExactly(calls, fd, offset, buffer, length, error);
        if (got == Got::Error)
        {
            m_iOpenErrno = error;
        }
        return got == Got::Whole;
    };
    const auto failed = [&](CsZipDamage::Reason reason) { return m_iOpenErrno != 0 ? false : Damaged(reason); };

    // 4.3.16: the end record, found in the last bytes that can hold it and the longest comment. The last signature
    // there, wherever it lies (Python takes the last one even where no whole record fits), must be it, ending the
    // file exactly: every reader that searches from the end then finds this one.
    const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndSize + MaxComment));
    std::vector<unsigned char> tail(tailLength);
    if (tailLength < EndSize || !read(size - tailLength, tail.data(), tailLength))
    {
        return failed(CsZipDamage::zdNoEndRecord);
    }
    std::size_t at = tailLength - 4 + 1;
    do
    {
        --at;
    } while (at > 0 && U32(tail.data() + at) != SignatureEnd);
    if (U32(tail.data() + at) != SignatureEnd)
    {
        return Damaged(CsZipDamage::zdNoEndRecord);
    }
    const unsigned char* end = tail.data() + at;
    const std::uint64_t endOffset = size - tailLength + at;
    if (tailLength - at < EndSize || U16(end + 20) != size - endOffset - EndSize)
    {
        return Damaged(CsZipDamage::zdEndNotLast);
    }
    if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != U16(end + 10))
    {
        return Damaged(CsZipDamage::zdSeveralDisks);
    }
    std::uint64_t count = U16(end + 10);
    std::uint64_t directorySize = U32(end + 12);
    std::uint64_t directoryOffset = U32(end + 16);

    // 4.3.14 and 4.3.15: a zip64 end record and its locator just before the end record. Readers take either set of
    // values: they must agree wherever the end record does not say "see zip64".
    std::uint64_t directoryEnd = endOffset;
    unsigned char locator[Locator64Size] = {};
    if (endOffset >= Locator64Size && !read(endOffset - Locator64Size, locator, sizeof locator))
    {
        return failed(CsZipDamage::zdCutShort);
    }
    if (endOffset >= Locator64Size && U32(locator) == SignatureLocator64)
    {
        const std::uint64_t end64Offset = U64(locator + 8);
        if (U32(locator + 4) != 0 || U32(locator + 16) > 1)
        {
            return Damaged(CsZipDamage::zdSeveralDisks);
        }
        unsigned char end64[End64Size] = {};
        if (end64Offset > endOffset - Locator64Size || endOffset - Locator64Size - end64Offset != End64Size ||
            !read(end64Offset, end64, sizeof end64) || U32(end64) != SignatureEnd64 || U64(end64 + 4) != End64Size - 12)
        {
            return failed(CsZipDamage::zdZip64EndMissing);
        }
        if (U32(end64 + 16) != 0 || U32(end64 + 20) != 0 || U64(end64 + 24) != U64(end64 + 32))
        {
            return Damaged(CsZipDamage::zdSeveralDisks);
        }
        const std::uint64_t count64 = U64(end64 + 32);
        const std::uint64_t size64 = U64(end64 + 40);
        const std::uint64_t offset64 = U64(end64 + 48);
        if ((count != Escape16 && count != count64) || (directorySize != Escape32 && directorySize != size64) ||
            (directoryOffset != Escape32 && directoryOffset != offset64))
        {
            return Damaged(CsZipDamage::zdZip64EndDisagrees);
        }
        count = count64;
        directorySize = size64;
        directoryOffset = offset64;
        directoryEnd = end64Offset;
    }
    else if (count == Escape16 || directorySize == Escape32 || directoryOffset == Escape32)
    {
        return Damaged(CsZipDamage::zdZip64EndMissing);
    }
    m_nEndRecordsOffset = directoryEnd;
    m_strEndRecords.resize(static_cast<std::size_t>(endOffset + EndSize - directoryEnd));
    if (!read(directoryEnd, m_strEndRecords.data(), m_strEndRecords.size()))
    {
        return failed(CsZipDamage::zdCutShort);
    }
    if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize)
    {
        return Damaged(CsZipDamage::zdDirectoryEnd);
    }
    if (count > directorySize / CentralSize)
    {
        return Damaged(CsZipDamage::zdFewerRecords);
    }
    // Every name is kept, in each reader's spelling too: a directory of more entries than a package holds is refused
    // before any of it is read.
    if (count > CsPackageLimits::GetMaxEntryCount())
    {
        return Damaged(CsZipDamage::zdTooManyEntries);
    }

    // The entries' keys, made on work threads once the records are read (a name's key may take a pass through the
    // normalisation's tables) and indexed in the directory's order: two entries answering to one name refuse the
    // package as a whole, before a record after them that is damaged, as a walk that keyed each in turn would.
    const auto indexed = [this]()
    {
        std::vector<std::string> keys(m_lstEntries.size());
        std::atomic<std::size_t> next{0};
        detail::RunOnWorkThreads(keys.size() / 64 + 1,
                                 [&]()
                                 {
                                     for (std::size_t i = next++; i < keys.size(); i = next++)
                                     {
                                         keys[i] = KeyOf(m_lstEntries[i].strName);
                                     }
                                 });
        for (std::size_t i = 0; i < keys.size(); ++i)
        {
            if (!m_mapIndex.emplace(std::move(keys[i]), static_cast<int>(i)).second)
            {
                // Two entries answering to one name: the package is ambiguous and refused as a whole.
                m_eOpenError = oeDuplicateName;
                return Damaged(CsZipDamage::zdDuplicateName);
            }
        }
        return true;
    };
    // A damaged record or a refused read, after the entries before it are keyed.
    const auto stop = [&](CsZipDamage::Reason reason, int error = 0)
    {
        if (!indexed())
        {
            return false;
        }
        m_iOpenErrno = error;
        return failed(reason);
    };

    // The walk takes exactly the records counted and ends exactly where the end records begin.
    ReadAhead directory(calls, fd, size, 64 * 1024);
    std::uint64_t position = directoryOffset;
    m_lstEntries.reserve(static_cast<std::size_t>(count));
    m_lstRecords.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const unsigned char* fixed =
            directoryEnd - position >= CentralSize ? directory.At(position, CentralSize) : nullptr;
        if (fixed == nullptr || U32(fixed) != SignatureCentral)
        {
            return stop(CsZipDamage::zdFewerRecords, directory.GetError());
        }
        const std::size_t length = CentralSize + U16(fixed + 28) + U16(fixed + 30) + U16(fixed + 32);
        const unsigned char* bytes = directoryEnd - position >= length ? directory.At(position, length) : nullptr;
        if (bytes == nullptr)
        {
            return stop(CsZipDamage::zdRecordPastDirectory, directory.GetError());
        }
        Record record;
        if (const CsZipDamage::Reason reason = ParseRecord(bytes, length, record))
        {
            return stop(reason);
        }
        record.nOffset = position;
        record.nLength = static_cast<std::uint32_t>(length);
        if (const CsZipDamage::Reason reason = CheckEntry(record))
        {
            return stop(reason);
        }
        Entry entry;
        entry.strName = CString(CsZipSpellings::LibraryName(record.strRawName, record.nFlags));
        if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckPath(entry.strName.Str()))
        {
            return stop(reason);
        }
        entry.nUncompressedSize = record.nUncompressedSize;
        entry.nCrc = record.nCrc;
        entry.bFolder = record.strRawName.back() == '/';
        entry.bEncrypted = (record.nFlags & FlagEncrypted) != 0;
        entry.iMethod = static_cast<int>(record.nMethod);
        entry.nDosDate = record.nDosDate;
        m_lstEntries.push_back(entry);
        m_lstRecords.push_back(record);
        position += length;
    }
    if (position != directoryEnd)
    {
        return stop(CsZipDamage::zdMoreRecords);
    }
    if (!indexed())
    {
        return false;
    }
    Keys keys(m_lstEntries.size());
    for (const auto& [key, index] : m_mapIndex)
    {
        keys[static_cast<std::size_t>(index)] = key;
    }
    if (HasFileAtFolder(keys))
    {
        // Every reader fails to write one of the two, or writes the file in place of the folder.
        m_eOpenError = oeDuplicateName;
        return Damaged(CsZipDamage::zdFolderAndFile);
    }
    if (const CsZipDamage::Reason reason = CheckSpellings())
    {
        return Damaged(reason);
    }
    std::vector<CsZipCodePages::Name> names(m_lstRecords.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::string& raw = m_lstRecords[i].strRawName;
        names[i].strRaw = raw;
        names[i].bCodePages = (m_lstRecords[i].nFlags & CsZipFormat::FlagUtf8) == 0 &&
                              std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; });
        names[i].strKey = keys[i];
    }
    if (const CsZipDamage::Reason reason = CsZipCodePages::Check(names))
    {
        return Damaged(reason);
    }

    // The entries, in the order they lie, follow one another from the first byte to the directory: no two share
    // bytes, and no bytes between them hold what a reader walking the local headers would take for another entry.
    std::vector<std::size_t> order(m_lstRecords.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    // Records that share an offset keep the directory's order: the same archive is refused for the same reason.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b)
                     { return m_lstRecords[a].nLocalOffset < m_lstRecords[b].nLocalOffset; });
    // A small span: the headers of large entries lie far apart, and the data between them is not read here.
    ReadAhead local(calls, fd, size, 4 * 1024);
    std::uint64_t expected = 0;
    bool unicodeUnflagged = false;
    bool descriptors = false;
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        Record& record = m_lstRecords[order[k]];
        if (record.nLocalOffset >= directoryOffset)
        {
            return Damaged(CsZipDamage::zdIntoDirectory);
        }
        if (record.nLocalOffset != expected)
        {
            return Damaged(record.nLocalOffset < expected ? CsZipDamage::zdOverlap : CsZipDamage::zdBytesBetween);
        }
        const unsigned char* fixed = directoryOffset - expected >= LocalSize ? local.At(expected, LocalSize) : nullptr;
        const std::size_t length = fixed != nullptr ? LocalSize + U16(fixed + 26) + U16(fixed + 28) : 0;
        const unsigned char* header =
            fixed != nullptr && directoryOffset - expected >= length ? local.At(expected, length) : nullptr;
        if (header == nullptr)
        {
            m_iOpenErrno = local.GetError();
            return failed(CsZipDamage::zdIntoDirectory);
        }
        bool zip64 = false;
        bool unicodePath = false;
        if (const CsZipDamage::Reason reason = CheckLocalHeader(header, length, record, zip64, unicodePath, true))
        {
            return Damaged(reason);
        }
        // Info-ZIP unzip (Debian's 6.0, whose check for overlapping entries stops a zip bomb) reads an archive in
        // which an entry without the UTF-8 flag has a Unicode Path field, and an entry (that one or another) has a
        // data descriptor, as overlapping itself, and stops extracting there.
        unicodeUnflagged =
            unicodeUnflagged || ((unicodePath || record.bUnicodePath) && (record.nFlags & CsZipFormat::FlagUtf8) == 0);
        descriptors = descriptors || (record.nFlags & FlagDescriptor) != 0;
        if (unicodeUnflagged && descriptors)
        {
            return Damaged(CsZipDamage::zdUnzipStops);
        }
        record.nDataOffset = expected + length;
        if (directoryOffset - record.nDataOffset < record.nCompressedSize)
        {
            return Damaged(CsZipDamage::zdIntoDirectory);
        }
        const std::uint64_t dataEnd = record.nDataOffset + record.nCompressedSize;
        expected = dataEnd;
        if ((record.nFlags & FlagDescriptor) == 0)
        {
            continue;
        }
        // 4.3.9: the data descriptor, with or without its signature, with 8-byte sizes for a zip64 entry. Its length
        // is what lies between the data and the next entry, and it must repeat the record's values.
        const std::uint64_t next = k + 1 < order.size() ? m_lstRecords[order[k + 1]].nLocalOffset : directoryOffset;
        const std::size_t sizes = zip64 ? 8 : 4;
        const std::uint64_t gap = next >= dataEnd ? next - dataEnd : 0;
        const bool signature = gap == 4 + 4 + 2 * sizes;
        const unsigned char* descriptor =
            (signature || gap == 4 + 2 * sizes) ? local.At(dataEnd, static_cast<std::size_t>(gap)) : nullptr;
        if (descriptor == nullptr)
        {
            m_iOpenErrno = local.GetError();
            return failed(next < dataEnd ? CsZipDamage::zdOverlap : CsZipDamage::zdDescriptorMismatch);
        }
        if (!signature && record.nMethod == MethodStored)
        {
            // A reader that streams the archive finds the end of stored data only by the descriptor's signature.
            return Damaged(CsZipDamage::zdStoredWithDescriptor);
        }
        const unsigned char* values = descriptor + (signature ? 4 : 0);
        const std::uint64_t compressed = zip64 ? U64(values + 4) : U32(values + 4);
        const std::uint64_t uncompressed = zip64 ? U64(values + 12) : U32(values + 8);
        // Without its signature, a CRC-32 equal to the signature would be read as one by some readers.
        if ((signature && U32(descriptor) != SignatureDescriptor) ||
            (!signature && U32(descriptor) == SignatureDescriptor) || U32(values) != record.nCrc ||
            compressed != record.nCompressedSize || uncompressed != record.nUncompressedSize)
        {
            return Damaged(CsZipDamage::zdDescriptorMismatch);
        }
        expected = next;
    }
    if (expected != directoryOffset)
    {
        return Damaged(CsZipDamage::zdBytesBetween);
    }
    m_pFile->pReadWhole = std::make_unique<std::atomic<bool>[]>(m_lstRecords.size());
    // Every entry's data is read before the archive is taken (below, or in CheckData), each up to its declared size:
    // their sum is bounded by what a package's checks may read at all (its attachments and its main document), so a
    // small file that declares gigabytes of data is refused at once instead of holding the reading for minutes.
    // A limit set as high as it goes stands for no limit: the sum stops there rather than wrapping round.
    const std::uint64_t packageLimit = CsPackageLimits::GetMaxPackageSize();
    const std::uint64_t readable = packageLimit + std::min(CsPackageLimits::GetMaxDocumentSize(), ~packageLimit);
    std::uint64_t declared = 0;
    for (const std::size_t index : order)
    {
        const Record& record = m_lstRecords[index];
        if ((record.nFlags & FlagEncrypted) != 0)
        {
            continue;
        }
        if (record.nUncompressedSize > readable - declared)
        {
            return Damaged(CsZipDamage::zdTooMuchData);
        }
        declared += record.nUncompressedSize;
    }
    if (m_bDeferData)
    {
        m_lstOrder = std::move(order);
        m_bDataPending = true;
        return true;
    }
    return ReadEveryStream(order, {});
}

bool CsZipReader::CheckData(const DataTap& tap, const std::function<bool(int)>& wants)
{
    if (!m_bDataPending)
    {
        return m_bOpen;
    }
    const std::vector<std::size_t> order = std::move(m_lstOrder);
    m_lstOrder.clear();
    m_bDataPending = false;
    if (ReadEveryStream(order, tap, wants))
    {
        return true;
    }
    Refuse();
    return false;
}

CsZipDamage::Reason CsZipReader::CheckEntry(const Record& record)
{
    const bool folder = !record.strRawName.empty() && record.strRawName.back() == '/';
    if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckName(record.strRawName, record.nFlags))
    {
        return reason;
    }
    if (const CsZipDamage::Reason reason = CsZipEntryRules::CheckFlags(record.nFlags))
    {
        return reason;
    }
    if (record.nMethod != MethodStored && record.nMethod != MethodDeflated)
    {
        return CsZipDamage::zdUnknownMethod;
    }
    if (folder && record.nUncompressedSize != 0)
    {
        return CsZipDamage::zdFolderWithData;
    }
    return CsZipEntryRules::CheckAttributes(record.nExternal, record.nVersionMadeBy, folder);
}

namespace
{
// FNV-1a (64 bits) from a seed drawn once a process. Its state after a key's first bytes is the hash of that prefix,
// which the folder checks take at each "/".
std::uint64_t HashSeed()
{
    static const std::uint64_t seed = []
    {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 14695981039346656037ull;
    }();
    return seed;
}

constexpr std::uint64_t HashPrime = 1099511628211ull;
} // namespace

std::uint64_t CsZipReader::HashOf(std::string_view key)
{
    std::uint64_t hash = HashSeed();
    for (const char c : key)
    {
        hash = (hash ^ static_cast<unsigned char>(c)) * HashPrime;
    }
    return hash;
}

std::uint64_t CsZipReader::HashOf(std::string_view key, std::vector<std::uint64_t>& prefixes)
{
    std::uint64_t hash = HashSeed();
    for (std::size_t at = 0; at < key.size(); ++at)
    {
        if (key[at] == '/' && at > 0)
        {
            prefixes.push_back(hash);
        }
        hash = (hash ^ static_cast<unsigned char>(key[at])) * HashPrime;
    }
    return hash;
}

bool CsZipReader::HasFileAtFolder(const Keys& keys) const
{
    // The key of everything inside a folder begins with the folder's key and a "/" (the keys keep every "/" of the
    // names where it stands): each key's prefix before a "/" is looked up among the files' keys, by the hash of the
    // prefix, which grows with one pass over the key. No key of a part of a name is made: a name of hundreds of
    // parts would make hundreds of long ones.
    std::unordered_multimap<std::uint64_t, std::size_t> files;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        if (!m_lstEntries[i].bFolder)
        {
            files.emplace(HashOf(keys[i]), i);
        }
    }
    if (files.empty())
    {
        return false;
    }
    const std::uint64_t empty = HashOf(std::string_view());
    for (const std::string_view key : keys)
    {
        std::uint64_t hash = empty;
        for (std::size_t at = 0; at < key.size(); ++at)
        {
            if (key[at] == '/' && at > 0)
            {
                const auto [first, last] = files.equal_range(hash);
                for (auto file = first; file != last; ++file)
                {
                    if (keys[file->second] == key.substr(0, at))
                    {
                        return true;
                    }
                }
            }
            hash = (hash ^ static_cast<unsigned char>(key[at])) * HashPrime;
        }
    }
    return false;
}

std::string CsZipReader::SpellingKeyOf(const std::string& spelling)
{
    std::string key;
    if (KeyedBySegments(spelling, key))
    {
        return key;
    }
    if (CsZipEntryRules::IsValidUtf8(spelling))
    {
        return KeyOf(CString(spelling));
    }
    // Bytes no reader takes for UTF-8 (unzip's ISO 8859-1) meet only the same bytes, whatever the case of a letter.
    key = spelling;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key;
}

std::string CsZipReader::SpellingOf(std::size_t reader, std::size_t index) const
{
    const Record& record = m_lstRecords[index];
    const CsZipSpellings::Header header{record.strRawName,
                                        record.nFlags,
                                        record.nVersionMadeBy,
                                        record.nExternal,
                                        record.bUnicodePath,
                                        record.bExtraFields,
                                        CsZipSpellings::TraitsOf(record.strRawName)};
    const auto as = static_cast<CsZipSpellings::Reader>(reader);
    return CsZipSpellings::Changes(as, header) ? CsZipSpellings::Spelling(as, header) : record.strRawName;
}

// The library's keys, and the hashes by which the readers' spellings are held to them: of every key, of the files'
// keys, and of the folders the names need (each key's part before a "/").
struct CsZipReader::LibraryKeys
{
    // Entries by hashes of their keys, made in one pass and sorted once: a package of thousands of names of a hundred
    // parts makes hundreds of thousands of folder hashes, each one looked up only where a filter holds it.
    class HashIndex
    {
    public:
        void Add(std::uint64_t hash, std::size_t entry) { m_lstEntries.emplace_back(hash, entry); }
        void Sort() { std::sort(m_lstEntries.begin(), m_lstEntries.end()); }
        // Calls visit(entry) for each entry of the hash, until it returns true; true when one did.
        template <typename Visit> bool Any(std::uint64_t hash, const Visit& visit) const
        {
            auto at = std::lower_bound(m_lstEntries.begin(), m_lstEntries.end(),
                                       std::pair<std::uint64_t, std::size_t>(hash, 0));
            for (; at != m_lstEntries.end() && at->first == hash; ++at)
            {
                if (visit(at->second))
                {
                    return true;
                }
            }
            return false;
        }
        std::size_t Size() const { return m_lstEntries.size(); }
        std::uint64_t HashAt(std::size_t at) const { return m_lstEntries[at].first; }

    private:
        std::vector<std::pair<std::uint64_t, std::size_t>> m_lstEntries;
    };

    // Hashes in one array (open addressing) for a test that may answer yes for a hash it does not hold but never no for
    // one it does: the folder checks ask it about every part of every name, and it holds almost none of them.
    class HashFilter
    {
    public:
        explicit HashFilter(std::size_t count)
        {
            std::size_t size = 16;
            while (size < 2 * count)
            {
                size *= 2;
            }
            m_lstSlots.assign(size, 0);
        }
        void Add(std::uint64_t hash)
        {
            const std::uint64_t held = hash | 1;
            for (std::size_t at = Start(hash);; at = (at + 1) & (m_lstSlots.size() - 1))
            {
                if (m_lstSlots[at] == 0 || m_lstSlots[at] == held)
                {
                    m_lstSlots[at] = held;
                    return;
                }
            }
        }
        bool MayHold(std::uint64_t hash) const
        {
            const std::uint64_t held = hash | 1;
            for (std::size_t at = Start(hash);; at = (at + 1) & (m_lstSlots.size() - 1))
            {
                if (m_lstSlots[at] == held)
                {
                    return true;
                }
                if (m_lstSlots[at] == 0)
                {
                    return false;
                }
            }
        }

    private:
        std::size_t Start(std::uint64_t hash) const
        {
            return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 20) & (m_lstSlots.size() - 1);
        }

        std::vector<std::uint64_t> m_lstSlots;
    };

    Keys lstKeys;
    HashIndex mapKeys;
    HashIndex mapFiles;
    HashIndex mapFolders;
    // Every file's hash, the library's and each reader's, and every folder's the library's names need.
    std::unique_ptr<HashFilter> pFiles;
    std::unique_ptr<HashFilter> pFolders;
};

// What the readers make of one candidate: by reader, the form it spells the name in (an index into the hashes, or
// LibraryForm where it reads the name as the library does or leads elsewhere by it alone) and what it leads to by it
// alone; by form, the hash of its key and of the folders its key needs (from lstFolderStart[form] to that of the next).
struct CsZipReader::Spelled
{
    static constexpr std::uint8_t LibraryForm = 0xFF;
    std::array<std::uint8_t, CsZipSpellings::srCount> lstForm{};
    std::array<CsZipDamage::Reason, CsZipSpellings::srCount> lstDamage{};
    std::vector<std::uint64_t> lstHashes;
    std::vector<std::uint32_t> lstFolderStart;
    std::vector<std::uint64_t> lstFolders;
};

CsZipReader::Spelled CsZipReader::SpellCandidate(std::size_t index, const CsZipSpellings::Traits& traits,
                                                 const LibraryKeys& library) const
{
    const Record& record = m_lstRecords[index];
    const Entry& entry = m_lstEntries[index];
    const std::string& name = entry.strName.Str();
    const CsZipSpellings::Header header{
        record.strRawName,   record.nFlags, record.nVersionMadeBy, record.nExternal, record.bUnicodePath,
        record.bExtraFields, traits};
    Spelled spelled;
    std::vector<std::string> forms;
    std::vector<CsZipDamage::Reason> formDamage;
    for (std::size_t r = 0; r < CsZipSpellings::srCount; ++r)
    {
        const auto as = static_cast<CsZipSpellings::Reader>(r);
        spelled.lstForm[r] = Spelled::LibraryForm;
        const bool changes = CsZipSpellings::Changes(as, header);
        if (!changes && name == record.strRawName)
        {
            continue;
        }
        std::string spelling = changes ? CsZipSpellings::Spelling(as, header) : record.strRawName;
        // A spelling that is no plain file or folder in the target folder, or on Windows a device or a stream.
        if (CsZipSpellings::ReachesNoPlainFile(as, spelling, entry.bFolder))
        {
            spelled.lstDamage[r] = CsZipDamage::zdNameElsewhere;
            continue;
        }
        if (spelling == name)
        {
            continue;
        }
        const auto same = std::find(forms.begin(), forms.end(), spelling);
        if (same != forms.end())
        {
            const std::size_t form = static_cast<std::size_t>(same - forms.begin());
            spelled.lstDamage[r] = formDamage[form];
            spelled.lstForm[r] =
                formDamage[form] == CsZipDamage::zdNone ? static_cast<std::uint8_t>(form) : Spelled::LibraryForm;
            continue;
        }
        CsZipDamage::Reason damage = CsZipDamage::zdNone;
        spelled.lstFolderStart.push_back(static_cast<std::uint32_t>(spelled.lstFolders.size()));
        if (CsZipEntryRules::CheckPath(spelling) == CsZipDamage::zdNotPlainPath)
        {
            damage = CsZipDamage::zdNameElsewhere;
            spelled.lstHashes.push_back(0);
        }
        else
        {
            const std::string key = SpellingKeyOf(spelling);
            const std::uint64_t hash = HashOf(key, spelled.lstFolders);
            spelled.lstHashes.push_back(hash);
            // Another entry's name as the library reads it.
            if (key != library.lstKeys[index] &&
                library.mapKeys.Any(hash, [&](std::size_t other) { return library.lstKeys[other] == key; }))
            {
                damage = CsZipDamage::zdNameOfAnother;
            }
        }
        forms.push_back(std::move(spelling));
        formDamage.push_back(damage);
        spelled.lstDamage[r] = damage;
        spelled.lstForm[r] =
            damage == CsZipDamage::zdNone ? static_cast<std::uint8_t>(forms.size() - 1) : Spelled::LibraryForm;
    }
    spelled.lstFolderStart.push_back(static_cast<std::uint32_t>(spelled.lstFolders.size()));
    return spelled;
}

CsZipDamage::Reason CsZipReader::CheckSpellings()
{
    // A spelling leads a reader elsewhere when it is no plain path (or on Windows reaches a device or a stream), when
    // it is the name of another entry as the library reads it, or when it is the name the reader gives another entry.
    // One the reader cannot write (a part too long for it) leads it nowhere: it writes no file there. Each candidate's
    // spellings by every reader are made and keyed on work threads (a spelling that several readers make, keyed once),
    // and only the hashes of the keys kept; then each reader's are held to each other and to the library's. The damage
    // told is the first reader's that finds one.
    const std::size_t count = m_lstRecords.size();
    LibraryKeys library;
    library.lstKeys.resize(count);
    for (const auto& [key, index] : m_mapIndex)
    {
        library.lstKeys[static_cast<std::size_t>(index)] = key;
    }
    std::vector<CsZipSpellings::Traits> traits(count);
    std::vector<std::size_t> candidates;
    bool tilde = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Record& record = m_lstRecords[i];
        traits[i] = CsZipSpellings::TraitsOf(record.strRawName);
        tilde = tilde || record.strRawName.find('~') != std::string::npos;
        const bool readAsItIs = m_lstEntries[i].strName.Str() == record.strRawName;
        if (!readAsItIs || traits[i].bPastAscii || traits[i].bSemicolon || traits[i].bWindows)
        {
            candidates.push_back(i);
        }
    }
    auto spellings = std::make_shared<Spellings>();
    std::array<CsZipDamage::Reason, CsZipSpellings::srCount> found{};
    if (!candidates.empty())
    {
        std::vector<std::uint64_t> folders;
        for (std::size_t i = 0; i < count; ++i)
        {
            folders.clear();
            const std::uint64_t hash = HashOf(library.lstKeys[i], folders);
            library.mapKeys.Add(hash, i);
            if (!m_lstEntries[i].bFolder)
            {
                library.mapFiles.Add(hash, i);
            }
            for (const std::uint64_t folder : folders)
            {
                library.mapFolders.Add(folder, i);
            }
        }
        library.mapKeys.Sort();
        library.mapFiles.Sort();
        library.mapFolders.Sort();
        library.pFolders = std::make_unique<LibraryKeys::HashFilter>(library.mapFolders.Size());
        for (std::size_t at = 0; at < library.mapFolders.Size(); ++at)
        {
            library.pFolders->Add(library.mapFolders.HashAt(at));
        }
        std::vector<Spelled> spelled(candidates.size());
        std::atomic<std::size_t> next{0};
        detail::RunOnWorkThreads(candidates.size(),
                                 [&]()
                                 {
                                     for (std::size_t c = next++; c < candidates.size(); c = next++)
                                     {
                                         spelled[c] = SpellCandidate(candidates[c], traits[candidates[c]], library);
                                     }
                                 });
        std::size_t files = library.mapFiles.Size();
        for (std::size_t c = 0; c < candidates.size(); ++c)
        {
            files += m_lstEntries[candidates[c]].bFolder ? 0 : spelled[c].lstHashes.size();
        }
        library.pFiles = std::make_unique<LibraryKeys::HashFilter>(files);
        for (std::size_t at = 0; at < library.mapFiles.Size(); ++at)
        {
            library.pFiles->Add(library.mapFiles.HashAt(at));
        }
        for (std::size_t c = 0; c < candidates.size(); ++c)
        {
            for (const std::uint64_t hash :
                 m_lstEntries[candidates[c]].bFolder ? std::vector<std::uint64_t>() : spelled[c].lstHashes)
            {
                library.pFiles->Add(hash);
            }
        }
        next = 0;
        detail::RunOnWorkThreads(CsZipSpellings::srCount,
                                 [&]()
                                 {
                                     for (std::size_t r = next++; r < CsZipSpellings::srCount; r = next++)
                                     {
                                         found[r] = CheckReader(r, library, candidates, spelled, tilde, *spellings);
                                     }
                                 });
    }
    bool any = false;
    bool libraryAliases = false;
    for (std::size_t r = 0; r < CsZipSpellings::srCount; ++r)
    {
        if (found[r] != CsZipDamage::zdNone)
        {
            return found[r];
        }
        const bool own = !spellings->lstOwn[r].empty();
        any = any || own;
        libraryAliases = libraryAliases || (!own && CsZipSpellings::OnWindows(static_cast<CsZipSpellings::Reader>(r)));
    }
    // The readers on Windows that spell no name otherwise than the library have its keys, looked through once.
    if (tilde && libraryAliases && ReachesShortAlias(library.lstKeys))
    {
        return CsZipDamage::zdNameOfAnother;
    }
    if (any)
    {
        m_pSpellings = std::move(spellings);
    }
    return CsZipDamage::zdNone;
}

CsZipDamage::Reason CsZipReader::CheckReader(std::size_t r, const LibraryKeys& library,
                                             const std::vector<std::size_t>& candidates,
                                             const std::vector<Spelled>& spelled, bool tilde,
                                             Spellings& spellings) const
{
    const std::size_t count = m_lstRecords.size();
    // The first candidate that leads elsewhere by itself, or whose key is that of a candidate before it.
    std::size_t first = candidates.size();
    CsZipDamage::Reason damage = CsZipDamage::zdNone;
    std::vector<std::pair<std::uint64_t, std::size_t>> own;
    for (std::size_t c = 0; c < candidates.size(); ++c)
    {
        if (spelled[c].lstDamage[r] != CsZipDamage::zdNone && first == candidates.size())
        {
            first = c;
            damage = spelled[c].lstDamage[r];
        }
        const std::uint8_t form = spelled[c].lstForm[r];
        if (form != Spelled::LibraryForm)
        {
            own.emplace_back(spelled[c].lstHashes[form], c);
        }
    }
    // The key of an entry as this reader has it (made again: only hashes were kept).
    const auto keyOf = [&](std::size_t index, bool spelledOtherwise)
    { return spelledOtherwise ? SpellingKeyOf(SpellingOf(r, index)) : std::string(library.lstKeys[index]); };
    std::sort(own.begin(), own.end());
    for (std::size_t at = 0; at < own.size();)
    {
        std::size_t end = at + 1;
        while (end < own.size() && own[end].first == own[at].first)
        {
            ++end;
        }
        if (end - at > 1)
        {
            std::vector<std::string> keys;
            for (std::size_t k = at; k < end; ++k)
            {
                keys.push_back(keyOf(candidates[own[k].second], true));
                for (std::size_t earlier = 0; earlier + at < k; ++earlier)
                {
                    if (keys[earlier] == keys.back() && own[k].second < first)
                    {
                        first = own[k].second;
                        damage = CsZipDamage::zdNamesMeet;
                    }
                }
            }
        }
        at = end;
    }
    if (damage != CsZipDamage::zdNone || own.empty())
    {
        return damage;
    }
    std::vector<bool>& owned = spellings.lstOwn[r];
    std::unordered_multimap<std::uint64_t, int>& index = spellings.mapIndex[r];
    owned.resize(count, false);
    std::unordered_multimap<std::uint64_t, std::size_t> ownFiles;
    for (const auto& [hash, c] : own)
    {
        const std::size_t entry = candidates[c];
        owned[entry] = true;
        index.emplace(hash, static_cast<int>(entry));
        if (!m_lstEntries[entry].bFolder)
        {
            ownFiles.emplace(hash, entry);
        }
    }
    // A file where a folder another entry needs is, as this reader has the names: the pairs of names the library's own
    // check did not see, those of a name this reader spells otherwise.
    const auto fileAtFolder = [&](std::size_t file, std::size_t name)
    {
        const std::string fileKey = keyOf(file, owned[file]);
        const std::string nameKey = keyOf(name, owned[name]);
        return nameKey.size() > fileKey.size() && nameKey[fileKey.size()] == '/' &&
               nameKey.compare(0, fileKey.size(), fileKey) == 0;
    };
    for (const auto& [hash, c] : own)
    {
        const std::size_t name = candidates[c];
        const std::uint8_t form = spelled[c].lstForm[r];
        for (std::uint32_t f = spelled[c].lstFolderStart[form]; f < spelled[c].lstFolderStart[form + 1u]; ++f)
        {
            const std::uint64_t folder = spelled[c].lstFolders[f];
            if (!library.pFiles->MayHold(folder))
            {
                continue;
            }
            const auto [ownFirst, ownLast] = ownFiles.equal_range(folder);
            if (std::any_of(ownFirst, ownLast, [&](const auto& file) { return fileAtFolder(file.second, name); }) ||
                library.mapFiles.Any(folder,
                                     [&](std::size_t file) { return !owned[file] && fileAtFolder(file, name); }))
            {
                return CsZipDamage::zdNamesMeet;
            }
        }
    }
    for (const auto& ownFile : ownFiles)
    {
        const std::uint64_t hash = ownFile.first;
        const std::size_t file = ownFile.second;
        if (library.pFolders->MayHold(hash) &&
            library.mapFolders.Any(hash, [&](std::size_t name) { return !owned[name] && fileAtFolder(file, name); }))
        {
            return CsZipDamage::zdNamesMeet;
        }
    }
    // Only a name with a "~" can have the form of a short alias.
    if (!tilde || !CsZipSpellings::OnWindows(static_cast<CsZipSpellings::Reader>(r)))
    {
        return CsZipDamage::zdNone;
    }
    std::deque<std::string> made;
    Keys keys = library.lstKeys;
    for (const auto& [hash, c] : own)
    {
        made.push_back(keyOf(candidates[c], true));
        keys[candidates[c]] = made.back();
    }
    return ReachesShortAlias(keys) ? CsZipDamage::zdNameOfAnother : CsZipDamage::zdNone;
}

bool CsZipReader::ReachesShortAlias(const Keys& keys)
{
    // Windows gives every name of a folder that is no 8.3 name a short alias, the first six characters or fewer, "~"
    // and a number: a part of that form beside another name of the same folder that gets one may be its alias, and
    // opens its file (or folder) on a volume that keeps short names. The parts are those of the keys the reader's
    // names are compared by (their parts stand where the names' do, and both tests ignore case). First the folders
    // that hold a part of that form, then every part that gets an alias, in one pass over each key: its folder, the
    // key's prefix before it, is told by a hash that grows with the pass and by its length, so that a name of
    // hundreds of parts never makes a key of each.
    constexpr std::uint64_t Offset = 14695981039346656037ull;
    constexpr std::uint64_t Prime = 1099511628211ull;
    const auto folderKey = [](std::uint64_t hash, std::size_t length)
    { return hash ^ (length * 0x9E3779B97F4A7C15ull); };
    // Of the short forms of a folder's parts, the first and whether there is another one: a part that gets an alias
    // reaches a short form other than itself.
    struct Folder
    {
        std::string_view strPath;
        std::string_view strShortForm;
        bool bOtherShortForms = false;
    };
    std::vector<Folder> folders;
    std::unordered_multimap<std::uint64_t, std::size_t> folderAt;
    std::vector<bool> folderLengths;
    const auto find = [&](std::string_view path, std::uint64_t hash) -> Folder*
    {
        if (path.size() >= folderLengths.size() || !folderLengths[path.size()])
        {
            return nullptr;
        }
        const auto [first, last] = folderAt.equal_range(folderKey(hash, path.size()));
        for (auto at = first; at != last; ++at)
        {
            if (folders[at->second].strPath == path)
            {
                return &folders[at->second];
            }
        }
        return nullptr;
    };
    // Calls visit(folder, its hash, part) for every part of the key.
    const auto walk = [&](std::string_view key, const auto& visit)
    {
        std::uint64_t hash = Offset;
        std::uint64_t folderHash = Offset;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= key.size(); ++i)
        {
            if (i == key.size() || key[i] == '/')
            {
                if (i > start &&
                    visit(key.substr(0, start > 0 ? start - 1 : 0), folderHash, key.substr(start, i - start)))
                {
                    return true;
                }
                folderHash = hash;
                start = i + 1;
            }
            if (i < key.size())
            {
                hash = (hash ^ static_cast<unsigned char>(key[i])) * Prime;
            }
        }
        return false;
    };
    for (const std::string_view key : keys)
    {
        if (key.find('~') == std::string_view::npos)
        {
            continue;
        }
        walk(key,
             [&](std::string_view path, std::uint64_t hash, std::string_view part)
             {
                 if (!CsZipSpellings::IsShortNameForm(part))
                 {
                     return false;
                 }
                 Folder* folder = find(path, hash);
                 if (folder == nullptr)
                 {
                     folderLengths.resize(std::max(folderLengths.size(), path.size() + 1), false);
                     folderLengths[path.size()] = true;
                     folderAt.emplace(folderKey(hash, path.size()), folders.size());
                     folders.push_back({path, part, false});
                     folder = &folders.back();
                 }
                 folder->bOtherShortForms = folder->bOtherShortForms || folder->strShortForm != part;
                 return false;
             });
    }
    if (folders.empty())
    {
        return false;
    }
    for (const std::string_view key : keys)
    {
        const bool reached =
            walk(key,
                 [&](std::string_view path, std::uint64_t hash, std::string_view part)
                 {
                     const Folder* folder = CsZipSpellings::GetsShortAlias(part) ? find(path, hash) : nullptr;
                     return folder != nullptr && (folder->bOtherShortForms || folder->strShortForm != part);
                 });
        if (reached)
        {
            return true;
        }
    }
    return false;
}

CsZipReader::StreamRead CsZipReader::ScanForDescriptor(const Record& record) const
{
    StreamRead found;
    const unsigned char signature[4] = {0x50, 0x4B, 0x07, 0x08};
    std::vector<unsigned char> bytes(ChunkSize + 3);
    std::size_t kept = 0;
    std::uint64_t offset = record.nDataOffset;
    std::uint64_t remaining = record.nCompressedSize;
    while (remaining > 0)
    {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, ChunkSize));
        const Got got = ReadExactly(m_pFile->calls, m_pFile->fd, offset, bytes.data() + kept, length, found.iErrno);
        if (got != Got::Whole)
        {
            found.eDamage = got == Got::Short ? CsZipDamage::zdCutShort : CsZipDamage::zdNone;
            return found;
        }
        const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(kept + length);
        if (std::search(bytes.begin(), end, std::begin(signature), std::end(signature)) != end)
        {
            found.eDamage = CsZipDamage::zdStoredWithDescriptor;
            return found;
        }
        // The last three bytes may begin a signature that the next chunk ends.
        kept = std::min<std::size_t>(3, kept + length);
        std::copy(end - static_cast<std::ptrdiff_t>(kept), end, bytes.begin());
        offset += length;
        remaining -= length;
    }
    found.bWhole = true;
    return found;
}

CsZipReader::StreamRead CsZipReader::CheckStream(std::size_t index, const DataTap& tap) const
{
    const Record& record = m_lstRecords[index];
    if (record.nMethod == MethodStored && (record.nFlags & FlagDescriptor) != 0)
    {
        // 4.4.4 bit 3: stored data whose sizes follow them end, for a reader that streams the archive, at the first
        // bytes that read as the descriptor's signature, encrypted or not.
        const StreamRead scanned = ScanForDescriptor(record);
        if (!scanned.bWhole)
        {
            return scanned;
        }
    }
    if (m_lstEntries[index].bEncrypted)
    {
        StreamRead unread;
        unread.bWhole = true;
        return unread;
    }
    if (!tap)
    {
        return ReadStream(index, [](const BYTE*, std::size_t) { return true; });
    }
    const int entry = static_cast<int>(index);
    return ReadStream(index,
                      [&tap, entry](const BYTE* data, std::size_t count)
                      {
                          tap(entry, data, count);
                          return true;
                      });
}

bool CsZipReader::ReadEveryStream(const std::vector<std::size_t>& order, const DataTap& tap,
                                  const std::function<bool(int)>& wants)
{
    // A reader that streams the archive finds the next entry where the deflated stream ends, and every reader checks
    // the size and CRC-32: each entry's data must read through here, also those this reader is never asked for. An
    // encrypted entry cannot be read without its password, by any reader. The entries are read largest first by a
    // few threads, each with its own buffers on the one descriptor; the damage told is that of the first damaged
    // entry in the file, whichever thread finds it, so an archive is always refused for the same reason.
    if (order.empty())
    {
        return true;
    }
    std::vector<std::size_t> jobs(order.size());
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        jobs[i] = i;
    }
    std::stable_sort(jobs.begin(), jobs.end(),
                     [&](std::size_t a, std::size_t b)
                     { return m_lstRecords[order[a]].nCompressedSize > m_lstRecords[order[b]].nCompressedSize; });
    std::vector<StreamRead> results(order.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> firstFailed{order.size()};
    const auto work = [&]()
    {
        for (std::size_t job = next++; job < jobs.size(); job = next++)
        {
            const std::size_t position = jobs[job];
            // Entries after a damaged one need not be read: its damage is told whatever they hold.
            if (position > firstFailed.load())
            {
                continue;
            }
            const std::size_t index = order[position];
            if (m_pFile->pReadWhole[index].load() && !(tap && (!wants || wants(static_cast<int>(index)))))
            {
                results[position].bWhole = true;
                continue;
            }
            results[position] = CheckStream(index, tap);
            std::size_t failed = firstFailed.load();
            while (!results[position].bWhole && position < failed &&
                   !firstFailed.compare_exchange_weak(failed, position))
            {
            }
        }
    };
    detail::RunOnWorkThreads(order.size(), work);
    if (firstFailed.load() == order.size())
    {
        return true;
    }
    const StreamRead& failure = results[firstFailed.load()];
    m_iOpenErrno = failure.iErrno;
    return m_iOpenErrno != 0
               ? false
               : Damaged(failure.eDamage != CsZipDamage::zdNone ? failure.eDamage : CsZipDamage::zdStreamDamaged);
}

CsZipReader::Failure CsZipReader::CheckEndRecords()
{
    std::string bytes(m_strEndRecords.size(), '\0');
    int error = 0;
    const Got got = ReadExactly(m_pFile->calls, m_pFile->fd, m_nEndRecordsOffset, bytes.data(), bytes.size(), error);
    if (got == Got::Error)
    {
        m_iOpenErrno = error;
        return fRead;
    }
    return got == Got::Whole && bytes == m_strEndRecords ? fNone : fChanged;
}

CsZipReader::~CsZipReader() = default;

const CsZipReader::Entry* CsZipReader::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return nullptr;
    }
    return &m_lstEntries[static_cast<std::size_t>(index)];
}

std::string CsZipReader::KeyOf(const CString& name)
{
    std::string bySegments;
    if (KeyedBySegments(name.Str(), bySegments))
    {
        return bySegments;
    }
    std::string key = name.Str();
    std::replace(key.begin(), key.end(), '\\', '/');
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr))
    {
        return FoldedAsFileSystems(key);
    }
    // ASCII folds alike everywhere; bytes that are no UTF-8 (a caller's, never a listed name) meet only the same
    // bytes, whatever the case of an ASCII letter.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key;
}

int CsZipReader::FindEntry(const CString& name) const
{
    const std::string key = KeyOf(name);
    const auto found = m_mapIndex.find(key);
    if (found != m_mapIndex.end())
    {
        return found->second;
    }
    bool differ = false;
    std::string spelling;
    return FindSpelled(key, differ, spelling);
}

bool CsZipReader::ReadersDisagreeOn(const CString& name) const
{
    const std::string key = KeyOf(name);
    bool differ = false;
    std::string spelling;
    return m_mapIndex.count(key) == 0 && FindSpelled(key, differ, spelling) < 0 && differ;
}

CString CsZipReader::GetNameFoundAs(const CString& name) const
{
    const std::string key = KeyOf(name);
    const auto found = m_mapIndex.find(key);
    if (found != m_mapIndex.end())
    {
        return m_lstEntries[static_cast<std::size_t>(found->second)].strName;
    }
    bool differ = false;
    std::string spelling;
    const int index = FindSpelled(key, differ, spelling);
    // A spelling found by a key of UTF-8 is UTF-8 itself.
    return index >= 0 ? CString(spelling) : CString();
}

int CsZipReader::FindSpelled(const std::string& key, bool& differ, std::string& spelling) const
{
    differ = false;
    if (!m_pSpellings)
    {
        return -1;
    }
    int index = -1;
    const std::uint64_t hash = HashOf(key);
    for (std::size_t r = 0; r < CsZipSpellings::srCount; ++r)
    {
        const auto [first, last] = m_pSpellings->mapIndex[r].equal_range(hash);
        for (auto spelled = first; spelled != last; ++spelled)
        {
            std::string made = SpellingOf(r, static_cast<std::size_t>(spelled->second));
            if (SpellingKeyOf(made) != key)
            {
                continue;
            }
            if (index >= 0 && spelled->second != index)
            {
                differ = true;
                spelling.clear();
                return -1;
            }
            if (index < 0)
            {
                index = spelled->second;
                spelling = std::move(made);
            }
        }
    }
    return index;
}

int CsZipReader::FindEntryAs(CsZipSpellings::Reader reader, const CString& name) const
{
    const std::size_t r = static_cast<std::size_t>(reader);
    const std::string key = KeyOf(name);
    if (m_pSpellings)
    {
        const auto [first, last] = m_pSpellings->mapIndex[r].equal_range(HashOf(key));
        for (auto spelled = first; spelled != last; ++spelled)
        {
            if (SpellingKeyOf(SpellingOf(r, static_cast<std::size_t>(spelled->second))) == key)
            {
                return spelled->second;
            }
        }
    }
    const auto found = m_mapIndex.find(key);
    if (found == m_mapIndex.end() || SpellsOtherwise(r, found->second))
    {
        return -1;
    }
    return found->second;
}

std::string CsZipReader::GetSpelling(CsZipSpellings::Reader reader, int index) const
{
    const Entry* entry = GetEntry(index);
    if (entry == nullptr)
    {
        return std::string();
    }
    const std::size_t r = static_cast<std::size_t>(reader);
    return SpellsOtherwise(r, index) ? SpellingOf(r, static_cast<std::size_t>(index)) : entry->strName.Str();
}

bool CsZipReader::IsReadable(int index) const
{
    const Entry* entry = GetEntry(index);
    return entry != nullptr && IsOpen() && !entry->bFolder && !(entry->bEncrypted && m_strPassword.empty());
}

bool CsZipReader::ReadEntry(int index, std::uint64_t maxSize, const std::function<bool(const BYTE*, std::size_t)>& sink)
{
    m_eFailure = fNone;
    m_iFailureErrno = 0;
    m_iReadErrno = 0;
    bool refused = false;
    const auto tell = [&](const BYTE* data, std::size_t count)
    {
        refused = !sink(data, count);
        return !refused;
    };
    if (m_eOpenFailure != fNone)
    {
        return Fail(m_eOpenFailure, m_iOpenErrno);
    }
    const bool read = ReadEntryChecked(index, maxSize, tell);
    if (read)
    {
        return true;
    }
    if (m_eFailure != fNone)
    {
        return false;
    }
    // A read the system refused is told apart from bytes that fail their checks: only the latter say something
    // about the file.
    return Fail(refused ? fRefused : m_iReadErrno != 0 ? fRead : fContent, m_iReadErrno);
}

bool CsZipReader::ReadEntryChecked(int index, std::uint64_t maxSize,
                                   const std::function<bool(const BYTE*, std::size_t)>& sink)
{
    const Entry* entry = GetEntry(index);
    if (!IsReadable(index) || entry->nUncompressedSize > maxSize)
    {
        return false;
    }
    const Record& record = m_lstRecords[static_cast<std::size_t>(index)];
    const CsPackageSystemCalls& calls = m_pFile->calls;
    const int fd = m_pFile->fd;
    int error = 0;
    // The open read every record and local header whole from this very file: one that no longer reads, or no longer
    // says what it said then, means that the file was written to since.
    std::vector<unsigned char> bytes(record.nLength);
    Got got = ReadExactly(calls, fd, record.nOffset, bytes.data(), bytes.size(), error);
    Record now;
    if (got == Got::Whole)
    {
        now.nOffset = record.nOffset;
        now.nLength = record.nLength;
        now.nDataOffset = record.nDataOffset;
        // Only what places and shapes the stream counts: the same bytes under another name are still the ones read.
        const bool parsed = ParseRecord(bytes.data(), bytes.size(), now) == CsZipDamage::zdNone;
        now.strRawName = record.strRawName;
        if (!parsed || !(now == record))
        {
            return Fail(fChanged);
        }
        bytes.resize(static_cast<std::size_t>(record.nDataOffset - record.nLocalOffset));
        got = ReadExactly(calls, fd, record.nLocalOffset, bytes.data(), bytes.size(), error);
    }
    if (got == Got::Error)
    {
        m_iReadErrno = error;
        return false;
    }
    bool zip64 = false;
    bool unicodePath = false;
    if (got == Got::Short ||
        CheckLocalHeader(bytes.data(), bytes.size(), record, zip64, unicodePath, false) != CsZipDamage::zdNone)
    {
        return Fail(fChanged);
    }
    const StreamRead read = ReadStream(static_cast<std::size_t>(index), sink);
    m_iReadErrno = read.iErrno;
    // The data check reads the entry exactly so, but for stored data behind a descriptor, which it also searches for
    // the descriptor's signature.
    if (read.bWhole && !(record.nMethod == MethodStored && (record.nFlags & FlagDescriptor) != 0))
    {
        m_pFile->pReadWhole[static_cast<std::size_t>(index)].store(true);
    }
    // The open found the whole stream in the file: one that ends first has been cut since.
    return read.eDamage == CsZipDamage::zdCutShort ? Fail(fChanged) : read.bWhole;
}

CsZipReader::StreamRead CsZipReader::ReadStream(std::size_t index,
                                                const std::function<bool(const BYTE*, std::size_t)>& sink) const
{
    StreamRead read;
    CsZipDamage::Reason& damage = read.eDamage;
    // The stream is read exactly as long as the record says, decrypted when encrypted (4.4.4 bit 0; the system's
    // minizip is built without it), inflated when deflated, and must end exactly there with the declared size and
    // CRC-32: no byte more is inflated than the entry declares.
    const Entry* entry = &m_lstEntries[index];
    const Record& record = m_lstRecords[index];
    const CsPackageSystemCalls& calls = m_pFile->calls;
    const int fd = m_pFile->fd;
    int error = 0;
    const bool encrypted = entry->bEncrypted;
    const bool deflated = record.nMethod == MethodDeflated;
    CsZipCrypto keys(m_strPassword);
    z_stream stream{};
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    {
        return read;
    }
    struct InflateGuard
    {
        z_stream* stream;
        ~InflateGuard()
        {
            if (stream != nullptr)
            {
                inflateEnd(stream);
            }
        }
    } guard{deflated ? &stream : nullptr};
    std::vector<BYTE> raw(ChunkSize);
    std::vector<BYTE> plain(deflated ? ChunkSize : 0);
    std::size_t header = encrypted ? 0 : 12;
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    bool ended = !deflated;
    const auto deliver = [&](const BYTE* data, std::size_t count)
    {
        total += count;
        crc = crc32(crc, data, static_cast<uInt>(count));
        if (total > entry->nUncompressedSize)
        {
            damage = CsZipDamage::zdSizeOrCrc;
            return false;
        }
        return sink(data, count);
    };
    std::uint64_t offset = record.nDataOffset;
    std::uint64_t remaining = record.nCompressedSize;
    while (remaining > 0)
    {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, raw.size()));
        const Got got = ReadExactly(calls, fd, offset, raw.data(), length, error);
        if (got == Got::Error)
        {
            read.iErrno = error;
            return read;
        }
        if (got == Got::Short)
        {
            damage = CsZipDamage::zdCutShort;
            return read;
        }
        offset += length;
        remaining -= length;
        std::size_t start = 0;
        if (encrypted)
        {
            for (std::size_t i = 0; i < length; ++i)
            {
                raw[i] = keys.Decrypt(raw[i]);
            }
            // The 12-byte encryption header ends with the CRC's high byte (or the time's, with a data descriptor):
            // anything else means a wrong password.
            BYTE check = 0;
            while (header < 12 && start < length)
            {
                check = raw[start++];
                ++header;
            }
            if (start > 0 && header == 12 && check != static_cast<BYTE>(entry->nCrc >> 24) &&
                check != static_cast<BYTE>(entry->nDosDate >> 8))
            {
                return read;
            }
        }
        const BYTE* data = raw.data() + start;
        const std::size_t count = length - start;
        if (!deflated)
        {
            if (count > 0 && !deliver(data, count))
            {
                return read;
            }
            continue;
        }
        if (count > 0 && ended)
        {
            // Bytes after the end of the deflated stream: a reader that finds the end by the stream reads another
            // entry there.
            damage = CsZipDamage::zdStreamEndsEarly;
            return read;
        }
        stream.next_in = const_cast<BYTE*>(data);
        stream.avail_in = static_cast<uInt>(count);
        while (!ended && (stream.avail_in > 0 || stream.avail_out == 0))
        {
            stream.next_out = plain.data();
            stream.avail_out = static_cast<uInt>(plain.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_BUF_ERROR)
            {
                break;
            }
            if (status != Z_OK && status != Z_STREAM_END)
            {
                damage = CsZipDamage::zdStreamDamaged;
                return read;
            }
            const std::size_t produced = plain.size() - stream.avail_out;
            if (produced > 0 && !deliver(plain.data(), produced))
            {
                return read;
            }
            ended = status == Z_STREAM_END;
        }
        if (ended && stream.avail_in > 0)
        {
            damage = CsZipDamage::zdStreamEndsEarly;
            return read;
        }
    }
    if (header != 12 || !ended)
    {
        damage = CsZipDamage::zdStreamDamaged;
        return read;
    }
    if (total != entry->nUncompressedSize || crc != entry->nCrc)
    {
        damage = CsZipDamage::zdSizeOrCrc;
        return read;
    }
    read.bWhole = true;
    return read;
}

bool CsZipReader::ReadEntryToMemory(int index, std::uint64_t maxSize, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const Entry* entry = GetEntry(index);
    if (entry == nullptr || entry->nUncompressedSize > maxSize)
    {
        return Fail(fContent);
    }
    bytes.reserve(static_cast<std::size_t>(entry->nUncompressedSize));
    const bool ok = ReadEntry(index, maxSize,
                              [&](const BYTE* data, std::size_t count)
                              {
                                  bytes.insert(bytes.end(), data, data + count);
                                  return true;
                              });
    if (!ok)
    {
        bytes.clear();
    }
    return ok;
}

bool CsZipReader::ExtractToFile(int index, const CString& target, BOOL replace, std::uint64_t maxSize,
                                const std::function<bool(const BYTE*, std::size_t)>& tap,
                                const std::function<bool()>& accept)
{
    const Entry* entry = GetEntry(index);
    if (entry == nullptr || entry->nUncompressedSize > maxSize)
    {
        return Fail(fContent);
    }
    struct stat existing
    {
    };
    const bool exists = !target.IsEmpty() && ::lstat(target.GetString(), &existing) == 0;
    if (target.IsEmpty() || (exists && (!replace || S_ISDIR(existing.st_mode))))
    {
        return Fail(fTarget);
    }
    // The file is made beside the target with the permissions of the file it replaces (a private copy keeps its
    // 0600), or those of any new file under the user's umask: a file saved into the user's folder is theirs to share.
    TempFileGuard temp;
    CString tempPath;
    const int fd = CsFileUtils::CreateReplacementFile(target, tempPath);
    if (fd < 0)
    {
        return Fail(fTarget);
    }
    temp.path = tempPath.Str();
    bool writeFailed = false;
    bool written = ReadEntry(index, maxSize,
                             [fd, &tap, &writeFailed](const BYTE* data, std::size_t count)
                             {
                                 if (tap && !tap(data, count))
                                 {
                                     return false;
                                 }
                                 while (count > 0)
                                 {
                                     const ssize_t done = ::write(fd, data, count);
                                     if (done < 0 && errno == EINTR)
                                     {
                                         continue;
                                     }
                                     if (done <= 0)
                                     {
                                         writeFailed = true;
                                         return false;
                                     }
                                     data += done;
                                     count -= static_cast<std::size_t>(done);
                                 }
                                 return true;
                             });
    if (!written)
    {
        ::close(fd);
        return writeFailed ? Fail(fTarget) : false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced)
    {
        return Fail(fTarget);
    }
    if (accept && !accept())
    {
        return Fail(fRefused);
    }
    if (!replace)
    {
        // link() refuses an existing name, so a file that appeared meanwhile is not overwritten either.
        if (::link(temp.path.c_str(), target.GetString()) != 0)
        {
            return Fail(fTarget);
        }
        return true;
    }
    // rename() replaces a symbolic link at the target itself, never the file it points to.
    if (::rename(temp.path.c_str(), target.GetString()) != 0)
    {
        return Fail(fTarget);
    }
    temp.path.clear();
    return true;
}

bool CsZipReader::IsSafeLeafName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..")
    {
        return false;
    }
    for (int i = 0; i < name.GetLength(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
        {
            return false;
        }
    }
    return true;
}
