// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsZipReader.h"

#include "isdoc/io/detail/CsZipCrypto.h"

#include "common/CsCPConverter.h"
#include "common/CsFileUtils.h"
#include "common/CsText.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace
{
// ZIP application note (APPNOTE 6.3.x) 4.4.4: general purpose bit 0 encryption, bit 11 UTF-8 names;
// 4.4.2: the upper byte of "version made by" 3 is UNIX, whose external attributes carry st_mode above
// bit 16; 4.4.5: compression methods 0 stored and 8 deflated.
constexpr unsigned FlagEncrypted = 1u << 0;
constexpr unsigned FlagUtf8 = 1u << 11;
constexpr unsigned HostUnix = 3;
constexpr int MethodStored = 0;
constexpr int MethodDeflated = Z_DEFLATED;

constexpr std::size_t ChunkSize = 64 * 1024;

bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
        }
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
        }
        else if (c >= 0xC2 && c <= 0xDF)
        {
            extra = 1;
        }
        else if (c >= 0x80)
        {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

// Names are UTF-8 when flagged or when they read as UTF-8; otherwise they are in the original ZIP code page
// (IBM 437).
CString DecodeName(const std::string& raw, unsigned flags)
{
    if ((flags & FlagUtf8) != 0 || IsValidUtf8(raw))
    {
        return CString(raw);
    }
    return CsCPConverter::Convert(CsCPConverter::cpUtf8, CString(raw), CsCPConverter::cpOem437);
}

CString NormalisedKey(const CString& name)
{
    CString key = name;
    key.Replace('\\', '/');
    return CsText::ToLower(key);
}

// ZIP application note 4.3.7 and 4.3.16: an archive starts with a local file header, or, when it holds no
// entry, with the end of central directory record.
bool StartsAsZip(int fd)
{
    unsigned char magic[4] = {};
    return ::pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) && magic[0] == 'P' &&
           magic[1] == 'K' && ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

// minizip reads the archive through these functions from a descriptor opened by CsFileUtils::OpenForReading, never
// by opening the path itself (which waits forever on a FIFO). Reads are positioned (pread), so readers of one
// archive in several threads share the descriptor, each with its own offset. minizip reads the directory's records
// a few bytes at a time, so small reads are served from a window of the file read ahead.
struct FdStream
{
    int fd = -1;
    std::uint64_t nSize = 0;
    std::uint64_t nOffset = 0;
    bool bError = false;
    std::uint64_t nWindowStart = 0;
    std::vector<char> window;
    // The reader's record of the system's reason when a read fails.
    int* pErrno = nullptr;
    // Where the stream minizip opens is made known to the reader.
    void** pOpened = nullptr;
    // The file's read call; the system's pread when empty.
    const std::function<ssize_t(int, void*, std::size_t, off_t)>* pRead = nullptr;
};

constexpr std::size_t WindowSize = 64 * 1024;

// Reads size bytes at offset, as far as the file goes; -1 on an error.
ssize_t ReadAt(const FdStream& file, char* buffer, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size)
    {
        const off_t at = static_cast<off_t>(offset + done);
        const ssize_t got = file.pRead != nullptr && *file.pRead ? (*file.pRead)(file.fd, buffer + done, size - done, at)
                                                                  : ::pread(file.fd, buffer + done, size - done, at);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0)
        {
            return -1;
        }
        if (got == 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

voidpf ZCALLBACK FdOpen(voidpf opaque, const void* /*filename*/, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    {
        return nullptr;
    }
    const FdStream* source = static_cast<const FdStream*>(opaque);
    FdStream* stream = new (std::nothrow) FdStream;
    if (stream != nullptr)
    {
        stream->fd = source->fd;
        stream->nSize = source->nSize;
        stream->pErrno = source->pErrno;
        stream->pRead = source->pRead;
        *source->pOpened = stream;
    }
    return stream;
}

uLong ZCALLBACK FdRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    FdStream* file = static_cast<FdStream*>(stream);
    char* out = static_cast<char*>(buffer);
    if (size >= WindowSize)
    {
        const ssize_t got = ReadAt(*file, out, size, file->nOffset);
        if (got < 0)
        {
            file->bError = true;
            *file->pErrno = errno;
        }
        const std::size_t done = got > 0 ? static_cast<std::size_t>(got) : 0;
        file->nOffset += done;
        return static_cast<uLong>(done);
    }
    const bool inside =
        file->nOffset >= file->nWindowStart && file->nOffset + size <= file->nWindowStart + file->window.size();
    if (!inside)
    {
        file->window.resize(WindowSize);
        const ssize_t got = ReadAt(*file, file->window.data(), WindowSize, file->nOffset);
        if (got < 0)
        {
            *file->pErrno = errno;
            file->window.clear();
            file->bError = true;
            return 0;
        }
        file->window.resize(static_cast<std::size_t>(got));
        file->nWindowStart = file->nOffset;
    }
    const std::size_t at = static_cast<std::size_t>(file->nOffset - file->nWindowStart);
    const std::size_t done = std::min<std::size_t>(size, file->window.size() - at);
    std::memcpy(out, file->window.data() + at, done);
    file->nOffset += done;
    return static_cast<uLong>(done);
}

uLong ZCALLBACK FdWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK FdTell(voidpf, voidpf stream)
{
    return static_cast<FdStream*>(stream)->nOffset;
}

long ZCALLBACK FdSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    FdStream* file = static_cast<FdStream*>(stream);
    std::uint64_t base = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = file->nOffset;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = file->nSize;
        break;
    default:
        return -1;
    }
    file->nOffset = base + offset;
    return 0;
}

int ZCALLBACK FdClose(voidpf, voidpf stream)
{
    delete static_cast<FdStream*>(stream);
    return 0;
}

int ZCALLBACK FdError(voidpf, voidpf stream)
{
    return static_cast<FdStream*>(stream)->bError ? 1 : 0;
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

CsZipReader::File::File(int descriptor, std::uint64_t size) : fd(descriptor), nSize(size)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0)
    {
        nDevice = static_cast<std::uint64_t>(info.st_dev);
        nInode = static_cast<std::uint64_t>(info.st_ino);
    }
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
    const int result = m_pFile->calls.stat ? m_pFile->calls.stat(path.GetString(), &info)
                                           : ::stat(path.GetString(), &info);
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

CsZipReader::CsZipReader(const CsZipReader& other, SharedFile) : CsZipReader(other, sfShared, CString(other.m_strPassword))
{
}

CsZipReader::CsZipReader(const CsZipReader& other, SharedFile, const CString& password)
    : m_strPassword(password.Str()), m_pFile(other.m_pFile)
{
    m_eOpenError = other.m_eOpenError;
    if (other.IsOpen())
    {
        // The directory was read and checked by other: only a handle of its own is needed.
        m_hZip = OpenHandle();
        if (m_hZip != nullptr)
        {
            m_lstEntries = other.m_lstEntries;
            m_lstPositions = other.m_lstPositions;
            m_mapIndex = other.m_mapIndex;
        }
        else
        {
            // other read this file's directory whole: a handle that cannot find it now finds another file, unless the
            // system refused the read.
            m_pStream = nullptr;
            m_eOpenError = oeDamaged;
            m_eOpenFailure = m_iReadErrno != 0 ? fRead : fChanged;
            m_iOpenErrno = m_iReadErrno;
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

void CsZipReader::Open(const CString& path, const CsPackageSystemCalls& calls)
{
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    std::uint64_t size = 0;
    const int fd = CsFileUtils::OpenForReading(path, refusal, &size);
    if (fd < 0)
    {
        m_eOpenError = refusal == CsFileUtils::rrNotRegularFile ? oeNotRegularFile : oeUnreadable;
        return;
    }
    m_pFile = std::make_shared<File>(fd, size);
    m_pFile->calls = calls;
    OpenFile();
}

void* CsZipReader::OpenHandle()
{
    FdStream source;
    source.fd = m_pFile->fd;
    source.nSize = m_pFile->nSize;
    source.pErrno = &m_iReadErrno;
    source.pOpened = &m_pStream;
    source.pRead = &m_pFile->calls.read;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = FdOpen;
    functions.zread_file = FdRead;
    functions.zwrite_file = FdWrite;
    functions.ztell64_file = FdTell;
    functions.zseek64_file = FdSeek;
    functions.zclose_file = FdClose;
    functions.zerror_file = FdError;
    functions.opaque = &source;
    // The name is not used: every handle reads the one descriptor.
    return unzOpen2_64("", &functions);
}

void CsZipReader::OpenFile()
{
    unzFile zip = static_cast<unzFile>(OpenHandle());
    if (zip == nullptr)
    {
        m_pStream = nullptr;
        m_eOpenError = StartsAsZip(m_pFile->fd) ? oeDamaged : oeNotZip;
        return;
    }
    m_eOpenError = oeDamaged;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK)
    {
        unz_file_info64 info{};
        char name[4096];
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name || unzGetFilePos64(zip, &position) != UNZ_OK)
        {
            break;
        }
        Entry entry;
        entry.strName = DecodeName(std::string(name, info.size_filename), static_cast<unsigned>(info.flag));
        entry.nUncompressedSize = info.uncompressed_size;
        entry.nCrc = static_cast<std::uint32_t>(info.crc);
        entry.bFolder = entry.strName.GetLength() > 0 && entry.strName[entry.strName.GetLength() - 1] == '/';
        entry.bEncrypted = (info.flag & FlagEncrypted) != 0;
        entry.bSymlink = ((info.version >> 8) & 0xFF) == HostUnix && (((info.external_fa >> 16) & S_IFMT) == S_IFLNK);
        entry.iMethod = static_cast<int>(info.compression_method);
        entry.nDosDate = static_cast<std::uint32_t>(info.dosDate);
        if (!m_mapIndex.emplace(NormalisedKey(entry.strName).Str(), static_cast<int>(m_lstEntries.size())).second)
        {
            // Two entries answering to one name: the package is ambiguous and refused as a whole.
            m_eOpenError = oeDuplicateName;
            break;
        }
        m_lstEntries.push_back(entry);
        m_lstPositions.push_back(Position{position.pos_in_zip_directory, position.num_of_file});
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
    {
        m_lstEntries.clear();
        m_lstPositions.clear();
        m_mapIndex.clear();
        unzClose(zip);
        m_pStream = nullptr;
        return;
    }
    m_eOpenError = oeNone;
    m_hZip = zip;
}

CsZipReader::~CsZipReader()
{
    if (m_hZip != nullptr)
    {
        unzClose(static_cast<unzFile>(m_hZip));
    }
}

const CsZipReader::Entry* CsZipReader::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
    {
        return nullptr;
    }
    return &m_lstEntries[static_cast<std::size_t>(index)];
}

int CsZipReader::FindEntry(const CString& name) const
{
    const auto found = m_mapIndex.find(NormalisedKey(name).Str());
    return found != m_mapIndex.end() ? found->second : -1;
}

bool CsZipReader::IsReadable(int index) const
{
    const Entry* entry = GetEntry(index);
    return entry != nullptr && IsOpen() && !entry->bFolder && !(entry->bEncrypted && m_strPassword.empty()) &&
           !entry->bSymlink && (entry->iMethod == MethodStored || entry->iMethod == MethodDeflated);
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
    unzFile zip = static_cast<unzFile>(m_hZip);
    // What was read ahead before is not trusted for this read: the record and the bytes come from the file as it is.
    if (m_pStream != nullptr)
    {
        static_cast<FdStream*>(m_pStream)->window.clear();
    }
    // minizip reads the entry's directory record again from the file, and checks the bytes against that. The open
    // read every record whole from this very file: one that no longer reads, or no longer says what it said then,
    // means that the file was written to since.
    const Position& where = m_lstPositions[static_cast<std::size_t>(index)];
    const unz64_file_pos position{where.nPosInDir, where.nFileNumber};
    unz_file_info64 info{};
    if (unzGoToFilePos64(zip, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    {
        return m_iReadErrno != 0 ? false : Fail(fChanged);
    }
    if (info.uncompressed_size != entry->nUncompressedSize || static_cast<std::uint32_t>(info.crc) != entry->nCrc ||
        static_cast<int>(info.compression_method) != entry->iMethod)
    {
        return Fail(fChanged);
    }
    if (entry->bEncrypted)
    {
        return ReadEncryptedEntry(*entry, sink);
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK)
    {
        return false;
    }
    // minizip hands out at most the declared size; a stream that holds more fails the CRC check on close,
    // one that holds less is caught by the count.
    std::vector<BYTE> buffer(ChunkSize);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;)
    {
        const int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0)
        {
            ok = false;
            break;
        }
        if (read == 0)
        {
            break;
        }
        total += static_cast<std::uint64_t>(read);
        if (total > entry->nUncompressedSize || !sink(buffer.data(), static_cast<std::size_t>(read)))
        {
            ok = false;
            break;
        }
    }
    const int closed = unzCloseCurrentFile(zip);
    return ok && closed == UNZ_OK && total == entry->nUncompressedSize;
}


bool CsZipReader::ReadEncryptedEntry(const Entry& entry, const std::function<bool(const BYTE*, std::size_t)>& sink)
{
    unzFile zip = static_cast<unzFile>(m_hZip);
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
    {
        return false;
    }
    CsZipCrypto keys(m_strPassword);
    z_stream stream{};
    const bool deflated = entry.iMethod == MethodDeflated;
    if (deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    {
        unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<BYTE> raw(ChunkSize);
    std::vector<BYTE> plain(ChunkSize);
    std::size_t header = 0;
    BYTE check = 0;
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    bool ok = true;
    bool ended = !deflated;
    auto deliver = [&](const BYTE* data, std::size_t count)
    {
        total += count;
        crc = crc32(crc, data, static_cast<uInt>(count));
        return total <= entry.nUncompressedSize && sink(data, count);
    };
    for (;;)
    {
        const int read = unzReadCurrentFile(zip, raw.data(), static_cast<unsigned>(raw.size()));
        if (read < 0)
        {
            ok = false;
            break;
        }
        if (read == 0)
        {
            break;
        }
        std::size_t start = 0;
        for (int i = 0; i < read; ++i)
        {
            raw[static_cast<std::size_t>(i)] = keys.Decrypt(raw[static_cast<std::size_t>(i)]);
        }
        // The 12-byte encryption header ends with the CRC's high byte (or the time's, with a data descriptor):
        // anything else means a wrong password.
        while (header < 12 && start < static_cast<std::size_t>(read))
        {
            check = raw[start++];
            ++header;
        }
        if (header < 12)
        {
            continue;
        }
        if (start > 0 && check != static_cast<BYTE>(entry.nCrc >> 24) && check != static_cast<BYTE>(entry.nDosDate >> 8))
        {
            ok = false;
            break;
        }
        const BYTE* data = raw.data() + start;
        const std::size_t count = static_cast<std::size_t>(read) - start;
        if (!deflated)
        {
            if (!deliver(data, count))
            {
                ok = false;
                break;
            }
            continue;
        }
        stream.next_in = const_cast<BYTE*>(data);
        stream.avail_in = static_cast<uInt>(count);
        while (ok && stream.avail_in > 0 && !ended)
        {
            stream.next_out = plain.data();
            stream.avail_out = static_cast<uInt>(plain.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
            {
                ok = false;
                break;
            }
            ok = deliver(plain.data(), plain.size() - stream.avail_out);
            ended = status == Z_STREAM_END;
        }
        if (!ok)
        {
            break;
        }
    }
    if (deflated)
    {
        inflateEnd(&stream);
    }
    unzCloseCurrentFile(zip);
    return ok && header == 12 && ended && total == entry.nUncompressedSize && crc == entry.nCrc;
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
