// SPDX-License-Identifier: MIT
#include "isdoc/io/CsZipHelper.h"

#include "common/CsFileUtils.h"
#include "common/CsCryptoHash.h"
#include "common/CsMultiHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsPackageReadings.h"
#include "isdoc/io/detail/CsPrivateTempFolder.h"
#include "isdoc/io/detail/CsZipCrypto.h"
#include "isdoc/io/detail/CsZipReader.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace
{
// Reads, extracts, digests and writes ZIP archives named by a path or held in memory. Reading by
// path starts in OpenSource, which takes the bytes from a live package reading when one covers the
// path; bytes and digests are then given out only if they match what the covering readings pinned.
// Writing goes through ZipBuilder: open it, set the password, add the entries, then Commit;
// without a successful Commit its destructor removes the temporary file. Archives in memory pass
// through a private temporary folder, so the same reader and builder serve them. The helper keeps
// no open archive between calls, and what calls share is the set of package readings.
constexpr std::size_t ChunkSize = 64 * 1024;
// ZIP application note 4.4.2 and 4.4.4: made by UNIX (3), needing version 2.0 to extract; names in UTF-8 (bit 11).
constexpr uLong VersionMadeByUnix = (3u << 8) | 20u;
constexpr uLong FlagUtf8 = 1u << 11;
// zlib's usual memory level, passed both to minizip and to the deflate stream that WriteData runs
// itself.
constexpr int DefaultMemLevel = 8;

// Lets a unique_ptr close the stream on each return path of AddFile, and with it the descriptor
// the stream took over.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A new archive written into a file beside its target; only Commit puts it in place, so a failure leaves
// the target as it was and no partial file behind.
class ZipBuilder
{
public:
    explicit ZipBuilder(const CString& target)
    {
        // The new file has the mode of the file it replaces, or the usual one of a new file; the process's
        // umask is never changed for it (other threads create files meanwhile).
        CString tempPath;
        // The call creates the file as well as choosing its name. The descriptor is closed at once
        // because minizip opens the file again by that name.
        const int fd = CsFileUtils::CreateReplacementFile(target, tempPath);
        if (fd < 0)
        {
            return;
        }
        ::close(fd);
        // Stored before the archive is opened, so the destructor removes the file even when
        // zipOpen64 fails.
        m_strTemp = tempPath.Str();
        m_hZip = zipOpen64(m_strTemp.c_str(), APPEND_STATUS_CREATE);
    }

    // After a successful Commit both members are empty and nothing happens here. After a failed
    // rename the handle is already null but the name is still set, so the temporary file is
    // removed.
    ~ZipBuilder()
    {
        if (m_hZip != nullptr)
        {
            zipClose(m_hZip, nullptr);
        }
        if (!m_strTemp.empty())
        {
            ::unlink(m_strTemp.c_str());
        }
    }

    // A copy would close the same minizip handle twice and delete a file that the other builder is
    // still writing.
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // A constructor that failed is seen here, as it reports nothing itself. It is also false once
    // Commit has closed the archive, whether the rename worked or not.
    bool IsOpen() const { return m_hZip != nullptr; }
    // The file being written, beside the target.
    const std::string& GetTempPath() const { return m_strTemp; }

    // Entries added after this are encrypted with the password (traditional ZIP encryption); "" for none.
    void SetPassword(const CString& password) { m_strPassword = password.Str(); }

    // Streams the file in chunks, so its size is not bound by memory. On false the archive may
    // hold a partial entry, and the caller must drop the builder without Commit.
    bool AddFile(const CString& source, const CString& entryName)
    {
        struct stat info
        {
        };
        // A FIFO or a device named as an attachment is refused before anything is read, never waited on.
        CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
        const int fd = CsFileUtils::OpenForReading(source, refusal);
        // From here the stream owns the descriptor. When fdopen fails nothing owns it, which is
        // why it is closed by hand below.
        std::unique_ptr<std::FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
        if (fd >= 0 && !file)
        {
            ::close(fd);
        }
        if (!file || ::fstat(::fileno(file.get()), &info) != 0)
        {
            return false;
        }
        // Without a password this stays the CRC of no data and is not used, as minizip computes
        // the real one while it deflates.
        uLong crc = crc32(0L, Z_NULL, 0);
        std::vector<char> buffer(ChunkSize);
        std::size_t read = 0;
        if (!m_strPassword.empty())
        {
            // The encryption header carries the CRC-32, so it is computed in a first pass.
            while ((read = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
            {
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(read));
            }
            // fread returns 0 at the end and on an error alike, so the error flag has to be asked.
            // The rewind lets the second pass read the same data from the start.
            if (std::ferror(file.get()) || std::fseek(file.get(), 0, SEEK_SET) != 0)
            {
                return false;
            }
        }
        // The size from fstat serves to choose the ZIP64 layout; the size recorded for an
        // encrypted entry is the count of the second pass.
        if (!OpenEntry(entryName, info.st_mtime, crc, static_cast<std::uint64_t>(info.st_size)))
        {
            return false;
        }
        std::uint64_t total = 0;
        const bool ok = WriteData(
            [&](std::vector<char>& chunk)
            {
                const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get());
                total += count;
                return std::ferror(file.get()) ? static_cast<std::size_t>(-1) : count;
            });
        // Called even when the data failed, so that the entry is closed in minizip; the failure
        // still comes through in the result.
        return CloseEntry(ok, total, crc);
    }

    bool AddBytes(const BYTE* data, std::size_t size, const CString& entryName)
    {
        // A null pointer with size 0 is allowed and gives an empty entry.
        if (data == nullptr && size > 0)
        {
            return false;
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size));
        // crc32 takes a 32-bit length, so a larger size would have been cut in the line above. The
        // size is tested first, before that CRC can reach an entry.
        if (size > 0xFFFFFFFFull || !OpenEntry(entryName, std::time(nullptr), crc, size))
        {
            return false;
        }
        std::size_t offset = 0;
        const bool ok = WriteData(
            [&](std::vector<char>& chunk)
            {
                // Once all bytes are given out the count is 0, which ends WriteData: 100000 bytes
                // come as 65536, 34464 and then 0.
                const std::size_t count = std::min(chunk.size(), size - offset);
                std::memcpy(chunk.data(), data + offset, count);
                offset += count;
                return count;
            });
        return CloseEntry(ok, size, crc);
    }

    // A folder entry ("name/", no data).
    bool AddFolder(const CString& entryName)
    {
        CString name = entryName;
        // Backslashes are turned first so that a trailing one is trimmed too: "a\b\" becomes
        // "a/b/", then "a/b", and is opened as "a/b/".
        name.Replace('\\', '/');
        name.TrimRight('/');
        if (name.IsEmpty() || !OpenEntry(name + "/", std::time(nullptr), crc32(0L, Z_NULL, 0), 0, true))
        {
            return false;
        }
        // Closed the plain way even with a password set, because OpenEntry does not open folder
        // entries raw.
        return zipCloseFileInZip(m_hZip) == ZIP_OK;
    }

    // Copies every entry of an existing archive without inflating it. The archive must pass the reader's
    // checks (not damaged, no repeated names) and hold no encrypted entry.
    bool CopyEntriesFrom(const CString& archive)
    {
        {
            CsZipReader reader(archive);
            if (!reader.IsOpen())
            {
                return false;
            }
            for (int i = 0; i < reader.GetCount(); ++i)
            {
                // The keys go into the same set that OpenEntry checks, so a file added later under
                // a name the old archive already has is refused rather than stored twice.
                if (reader.GetEntry(i)->bEncrypted ||
                    !m_setKeys.insert(CsZipReader::KeyOf(reader.GetEntry(i)->strName)).second)
                {
                    return false;
                }
            }
        }
        unzFile source = unzOpen64(archive.GetString());
        if (source == nullptr)
        {
            return false;
        }
        bool ok = true;
        std::vector<char> buffer(ChunkSize);
        for (int status = unzGoToFirstFile(source); ok && status == UNZ_OK; status = unzGoToNextFile(source))
        {
            unz_file_info64 info{};
            char name[4096];
            // A name that fills the buffer would be cut and lack its end, so 4096 bytes or more
            // fail the copy.
            if (unzGetCurrentFileInfo64(source, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                info.size_filename >= sizeof name)
            {
                ok = false;
                break;
            }
            int method = 0;
            int level = 0;
            // The last argument asks for raw reading: the loop below gets the compressed bytes as
            // they stand, and method and level are filled in for the new entry's header.
            if (unzOpenCurrentFile2(source, &method, &level, 1) != UNZ_OK)
            {
                ok = false;
                break;
            }
            zip_fileinfo fileInfo{};
            // minizip takes a non-zero dosDate as it is, so the entry keeps its time without
            // conversion.
            fileInfo.dosDate = info.dosDate;
            fileInfo.internal_fa = info.internal_fa;
            fileInfo.external_fa = info.external_fa;
            // Either size reaching 4 GB - 1 needs the 64-bit fields, which must be chosen before
            // the data is written.
            const int zip64 = info.uncompressed_size >= 0xFFFFFFFFull || info.compressed_size >= 0xFFFFFFFFull;
            // Opened raw, so that the compressed bytes are not deflated again. Of the source's
            // flags only the UTF-8 one is kept; extra fields and entry comments are not copied.
            ok = zipOpenNewFileInZip4_64(m_hZip, name, &fileInfo, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                         -MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY, nullptr, 0, info.version,
                                         info.flag & FlagUtf8, zip64) == ZIP_OK;
            int read = 0;
            while (ok && (read = unzReadCurrentFile(source, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            {
                ok = zipWriteInFileInZip(m_hZip, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
            }
            ok = ok && read == 0;
            // minizip saw only compressed bytes, so the uncompressed size and the CRC must come
            // from the source's directory. Testing ok last makes the close run after a failed
            // write as well.
            ok = zipCloseFileInZipRaw64(m_hZip, info.uncompressed_size, info.crc) == ZIP_OK && ok;
            unzCloseCurrentFile(source);
        }
        unzClose(source);
        return ok;
    }

    // Finishes the archive and renames it over the target. It should be the target given to the
    // constructor: the temporary file lies beside that one, and a rename works only within one
    // file system.
    bool Commit(const CString& target)
    {
        if (m_hZip == nullptr)
        {
            return false;
        }
        // Closing writes the central directory, so it must come before the rename or the target
        // would be an unreadable archive.
        const int closed = zipClose(m_hZip, nullptr);
        // Cleared before the result is looked at, so the destructor does not close the handle a
        // second time.
        m_hZip = nullptr;
        if (closed != ZIP_OK || ::rename(m_strTemp.c_str(), target.GetString()) != 0)
        {
            return false;
        }
        // Forgotten only after the rename; until then the destructor must still delete the file.
        m_strTemp.clear();
        return true;
    }

private:
    bool Encrypting() const { return !m_strPassword.empty(); }

    // Writes the entry's data, chunk by chunk from next (which returns the count, 0 at the end, (size_t)-1 on
    // an error). With a password the data is deflated here and encrypted after a 12-byte header whose last
    // byte is the CRC-32's high byte.
    bool WriteData(const std::function<std::size_t(std::vector<char>&)>& next)
    {
        std::vector<char> chunk(ChunkSize);
        if (!Encrypting())
        {
            for (;;)
            {
                const std::size_t count = next(chunk);
                if (count == static_cast<std::size_t>(-1))
                {
                    return false;
                }
                if (count == 0)
                {
                    return true;
                }
                // Here the entry was opened for deflating, so minizip compresses the plain bytes
                // and counts their CRC and size.
                if (zipWriteInFileInZip(m_hZip, chunk.data(), static_cast<unsigned>(count)) != ZIP_OK)
                {
                    return false;
                }
            }
        }
        // A new cipher for each entry, started from the password. Its state moves on with each
        // byte, so the header and then the data must pass through it once and in file order.
        CsZipCrypto crypto(m_strPassword);
        std::vector<unsigned char> out(ChunkSize + 64);
        unsigned char header[12];
        // The first eleven header bytes are random, so that equal data under one password does not
        // encrypt alike. If they cannot be read, the entry fails rather than going out with a
        // predictable header.
        std::FILE* random = std::fopen("/dev/urandom", "rb");
        const bool seeded = random != nullptr && std::fread(header, 1, 11, random) == 11;
        if (random != nullptr)
        {
            std::fclose(random);
        }
        if (!seeded)
        {
            return false;
        }
        // A reader decrypts this byte and compares it to notice a wrong password: for the CRC
        // 0x12345678 it is 0x12. One wrong password in about 256 passes this test, and the CRC of
        // the whole data then decides.
        header[11] = static_cast<unsigned char>(m_nEntryCrc >> 24);
        for (unsigned char& c : header)
        {
            c = crypto.Encrypt(c);
        }
        // The header is written as entry data, so the recorded compressed size includes its 12
        // bytes.
        if (zipWriteInFileInZip(m_hZip, header, sizeof header) != ZIP_OK)
        {
            return false;
        }
        z_stream stream{};
        // The negative window size gives a bare deflate stream without zlib's header and trailer,
        // which is what a ZIP entry holds.
        if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY) !=
            Z_OK)
        {
            return false;
        }
        bool ok = true;
        for (bool last = false; ok && !last;)
        {
            const std::size_t count = next(chunk);
            if (count == static_cast<std::size_t>(-1))
            {
                ok = false;
                break;
            }
            // The end of the input is one more round with no bytes, in which Z_FINISH makes
            // deflate give out what it still holds. An empty source goes straight to that round
            // and still gives a valid stream.
            last = count == 0;
            stream.next_in = reinterpret_cast<Bytef*>(chunk.data());
            stream.avail_in = static_cast<uInt>(count);
            int status = Z_OK;
            // Repeats while the output buffer comes back full and, in the last round, until the
            // stream has ended. Z_BUF_ERROR is not a failure here: it appears when the previous
            // call filled the buffer exactly and nothing was left to give out.
            do
            {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
                const std::size_t produced = out.size() - stream.avail_out;
                for (std::size_t i = 0; i < produced; ++i)
                {
                    out[i] = crypto.Encrypt(out[i]);
                }
                if (status == Z_STREAM_ERROR ||
                    (produced > 0 && zipWriteInFileInZip(m_hZip, out.data(), static_cast<unsigned>(produced)) != ZIP_OK))
                {
                    ok = false;
                    break;
                }
            } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
        }
        // Reached after a failure too, since the loops are left by break, so zlib's memory is
        // released either way.
        deflateEnd(&stream);
        return ok;
    }

    // For a raw entry minizip cannot know the plain size and CRC and must be given them; otherwise
    // it uses its own counts and both arguments are ignored. The close comes first so that it also
    // runs when the data failed.
    bool CloseEntry(bool ok, std::uint64_t size, uLong crc)
    {
        const int closed = Encrypting() ? zipCloseFileInZipRaw64(m_hZip, size, crc) : zipCloseFileInZip(m_hZip);
        return closed == ZIP_OK && ok;
    }

    // Expects the CRC up front because the header of an encrypted entry carries its high byte; for
    // the others minizip works it out and the value has no effect.
    bool OpenEntry(const CString& entryName, std::time_t modified, uLong crc, std::uint64_t size, bool folder = false)
    {
        CString name = entryName;
        name.Replace('\\', '/');
        // insert reports a key already present, so a second entry under the same name is refused.
        // The key stays in the set even if opening the entry then fails.
        if (m_hZip == nullptr || name.IsEmpty() || !m_setKeys.insert(CsZipReader::KeyOf(name)).second)
        {
            return false;
        }
        zip_fileinfo fileInfo{};
        // ZIP stores local time without a zone. If the conversion fails, the date fields stay zero
        // and the entry is still written.
        std::tm local{};
        if (::localtime_r(&modified, &local) != nullptr)
        {
            fileInfo.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
            fileInfo.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
            fileInfo.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
            fileInfo.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
            fileInfo.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
            // tm counts years from 1900, so 124 becomes 2024; the month needs no change, as both
            // structures count it from 0.
            fileInfo.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
        }
        // The UNIX mode belongs in the upper 16 bits: a file's 0100644 is 0x81A4 and gives
        // 0x81A40000. The source file's own permissions are not carried over.
        fileInfo.external_fa = static_cast<uLong>(folder ? (S_IFDIR | 0755) : (S_IFREG | 0644)) << 16;
        const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
        // An encrypted entry is written raw: WriteData deflates and encrypts it (bit 0 marks it encrypted).
        m_nEntryCrc = crc;
        // A folder has no data to encrypt, so it stays a plain stored entry even when a password
        // is set.
        const bool raw = Encrypting() && !folder;
        return zipOpenNewFileInZip4_64(m_hZip, name.GetString(), &fileInfo, nullptr, 0, nullptr, 0, nullptr,
                                       folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, raw ? 1 : 0,
                                       -MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY, nullptr, 0, VersionMadeByUnix,
                                       FlagUtf8 | (raw ? 1u : 0u), zip64) == ZIP_OK;
    }

    // Null when the archive could not be opened and again once Commit has closed it.
    zipFile m_hZip = nullptr;
    // While it is not empty the destructor deletes this file, so it must be cleared once the file
    // has become the target.
    std::string m_strTemp;
    std::string m_strPassword;
    // Set by OpenEntry and read by WriteData for the encryption header of the same entry.
    uLong m_nEntryCrc = 0;
    // Keys of the entries opened or copied so far, by which repeated names are refused.
    std::set<std::string> m_setKeys;
};

// The archive at path as its entries are listed and their bytes handed out: through the live reading checked last of
// those that cover the path (CsPackageReadings), so that an index found by one call is read by the next in the same
// file, with every covering reading as a guard whose digests the bytes handed out must have. A path no reading covers
// is opened as it is now, unguarded.
struct PackageSource
{
    // Set only when OpenSource returned true, so it must not be used after a refusal.
    std::unique_ptr<CsZipReader> pReader;
    // Empty when no reading covers the path, and then the bytes are not compared with anything.
    std::vector<std::shared_ptr<const CsPackageFile>> lstGuards;
};

// False when the path no longer holds the package some document read from it.
bool OpenSource(const CString& path, PackageSource& source, const CString& password = CString())
{
    const CsPackageReadings::Lookup lookup = CsPackageReadings::Shared().Find(path);
    if (lookup.eFound == CsPackageReadings::fdRefused)
    {
        return false;
    }
    if (lookup.eFound == CsPackageReadings::fdNone)
    {
        // The result is true even if the file is missing or is no archive; callers learn that from
        // IsOpen or from an entry that is not found.
        source.pReader = std::make_unique<CsZipReader>(path, password);
        return true;
    }
    source.pReader = std::make_unique<CsZipReader>(lookup.pReading->GetReader(), CsZipReader::sfShared, password);
    // Every covering reading becomes a guard, not just the one the bytes are read through, so all
    // of them must accept the bytes.
    source.lstGuards = lookup.lstReadings;
    return true;
}

// Drops the guards, so it suits calls that give out names, indexes, counts and sizes. A route that
// hands out an entry's bytes or digest must keep the whole PackageSource instead. Null means the
// path was refused.
std::unique_ptr<CsZipReader> OpenForBytes(const CString& path, const CString& password = CString())
{
    PackageSource source;
    return OpenSource(path, source, password) ? std::move(source.pReader) : nullptr;
}

// Adds to hashes the algorithms the guards' pins of the entry are kept in, by which its bytes are judged.
bool AddPinAlgorithms(const PackageSource& source, int index, CsCrypto::CsMultiHash& hashes)
{
    const CsZipReader::Entry* entry = source.pReader->GetEntry(index);
    if (entry == nullptr)
    {
        return false;
    }
    // This must run before the first Update, since a digest started later would miss the bytes
    // already read.
    for (const int algorithm : CsPackageFile::PinAlgorithmsOf(source.lstGuards, entry->strName))
    {
        if (!hashes.AddAlgorithm(algorithm))
        {
            return false;
        }
    }
    return true;
}

// The guards' verdict on an entry's bytes read whole, digested as AddPinAlgorithms asks: the bytes each guard's load
// pinned of it, or none pinned nor held unread by any.
bool Admitted(const PackageSource& source, int index, const CsCrypto::CsMultiHash& hashes)
{
    const CsZipReader::Entry* entry = source.pReader->GetEntry(index);
    return entry != nullptr &&
           CsPackageFile::MatchDigests(source.lstGuards, entry->strName, CsPackageFile::DigestsOf(hashes));
}

// The entry written beside target and renamed into place only when the guards admit its bytes.
bool ExtractGuarded(PackageSource& source, int index, const CString& target, BOOL replace, std::uint64_t limit)
{
    return CsPackageFile::ExtractGuarded(*source.pReader, index, target, replace, limit, source.lstGuards);
}

// Reads the whole entry into memory, lets the guards judge it, and then copies it into a buffer
// the caller owns. The length stays 0 unless a buffer is returned.
std::unique_ptr<BYTE[]> ReadToBuffer(PackageSource& source, int index, LONG& length)
{
    length = 0;
    std::vector<BYTE> bytes;
    // An empty entry gives null just as a failed read does, so the caller cannot tell them apart
    // here. The smaller risk to memory is kept by the document limit, which bounds how much is
    // read.
    if (index < 0 || !source.pReader->ReadEntryToMemory(index, CsPackageLimits::GetMaxDocumentSize(), bytes) ||
        bytes.empty())
    {
        return nullptr;
    }
    // The digests are taken over the bytes already in memory, so what is judged is exactly what is
    // copied out below.
    if (!source.lstGuards.empty())
    {
        CsCrypto::CsMultiHash hashes;
        if (!AddPinAlgorithms(source, index, hashes) || !hashes.Update(bytes.data(), bytes.size()) ||
            !hashes.Finish() || !Admitted(source, index, hashes))
        {
            return nullptr;
        }
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[bytes.size()]);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    length = static_cast<LONG>(bytes.size());
    return buffer;
}

int ExtractToFolder(PackageSource& source, int index, const CString& folder, BOOL replace)
{
    const CsZipReader::Entry* entry = source.pReader->GetEntry(index);
    // The entry's name becomes part of the target path, so it is tested first: "../x" joined to
    // the folder would land outside it. A name that was not found arrives as a negative index,
    // which GetEntry must answer with null.
    if (entry == nullptr || folder.IsEmpty() || !CsZipReader::IsSafeLeafName(entry->strName))
    {
        return FALSE;
    }
    return ExtractGuarded(source, index, CsFileUtils::AppendToFolder(folder, entry->strName), replace,
                          CsPackageLimits::GetMaxEntrySize())
               ? TRUE
               : FALSE;
}

// Whether every file entry together stays within the package's limit, each directory record charged its declared
// size: records may share one stream, and each of them is written out in full.
bool WithinPackageLimit(const CsZipReader& reader)
{
    std::uint64_t total = 0;
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        const CsZipReader::Entry* entry = reader.GetEntry(i);
        if (!entry->bFolder)
        {
            total += CsPackageLimits::ChargeOf(entry->nUncompressedSize);
            // Tested after each addition, so the walk stops at the first entry that takes the
            // total over the limit; a total equal to the limit still passes.
            if (total > CsPackageLimits::GetMaxPackageSize())
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

CsList<CString> CsZipHelper::ListZipEntries(const CString& path)
{
    CsList<CString> names;
    // A refused path leaves the reader null and gives an empty list, the same as an archive
    // without entries.
    const std::unique_ptr<CsZipReader> reader = OpenForBytes(path);
    for (int i = 0; reader && i < reader->GetCount(); ++i)
    {
        names.Add(reader->GetEntry(i)->strName);
    }
    return names;
}

void CsZipHelper::ListZipEntriesInto(const CString& path, CArray<CString>& names)
{
    // Cleared first, so a path that cannot be read does not leave the caller with names from an
    // earlier call.
    names.RemoveAll();
    for (const CString& name : ListZipEntries(path))
    {
        names.Add(name);
    }
}

int CsZipHelper::ZipHasEntry(const CString& path, const CString& name)
{
    // Index 0 is a valid hit, so the test is against 0 and not for a non-zero value.
    return FindZipEntryIndex(path, name) >= 0 ? TRUE : FALSE;
}

int CsZipHelper::FindZipEntryIndex(const CString& path, const CString& name)
{
    const std::unique_ptr<CsZipReader> reader = OpenForBytes(path);
    return reader ? reader->FindEntry(name) : -1;
}

int CsZipHelper::UnzipEntryByNameToFile(const CString& path, const CString& name, const CString& target, BOOL replace)
{
    PackageSource source;
    // A refused path and a missing name both become -1, so neither reaches the extraction.
    const int index = OpenSource(path, source) ? source.pReader->FindEntry(name) : -1;
    return index >= 0 && ExtractGuarded(source, index, target, replace, CsPackageLimits::GetMaxEntrySize()) ? TRUE
                                                                                                            : FALSE;
}

int CsZipHelper::UnzipEntryByIndexToFile(const CString& path, int index, const CString& target, BOOL replace)
{
    PackageSource source;
    return OpenSource(path, source) &&
                   ExtractGuarded(source, index, target, replace, CsPackageLimits::GetMaxEntrySize())
               ? TRUE
               : FALSE;
}

// Unlike the routes to a file, the caller gives no file name: the entry's own is used, so it must
// pass the leaf name test in ExtractToFolder.
int CsZipHelper::UnzipEntryByNameToFolder(const CString& path, const CString& name, const CString& folder, BOOL replace)
{
    PackageSource source;
    return OpenSource(path, source) ? ExtractToFolder(source, source.pReader->FindEntry(name), folder, replace) : FALSE;
}

int CsZipHelper::UnzipEntryByIndexToFolder(const CString& path, int index, const CString& folder, BOOL replace)
{
    PackageSource source;
    return OpenSource(path, source) ? ExtractToFolder(source, index, folder, replace) : FALSE;
}

int CsZipHelper::UnzipAllToFolder(const CString& path, const CString& folder)
{
    PackageSource source;
    // The limit is checked for the whole archive before the first file is written, so an archive
    // over it leaves nothing in the folder.
    if (!OpenSource(path, source) || !source.pReader->IsOpen() || !WithinPackageLimit(*source.pReader))
    {
        return FALSE;
    }
    int result = TRUE;
    for (int i = 0; i < source.pReader->GetCount(); ++i)
    {
        // Existing files are replaced. A failed entry does not end the loop: the others are still
        // written and the result is FALSE, so FALSE does not mean an untouched folder.
        if (!source.pReader->GetEntry(i)->bFolder && !ExtractToFolder(source, i, folder, TRUE))
        {
            result = FALSE;
        }
    }
    return result;
}

std::unique_ptr<BYTE[]> CsZipHelper::UnzipEntryByNameToMemory(const CString& path, const CString& name, LONG& length)
{
    length = 0;
    PackageSource source;
    return OpenSource(path, source) ? ReadToBuffer(source, source.pReader->FindEntry(name), length) : nullptr;
}

std::unique_ptr<BYTE[]> CsZipHelper::UnzipEntryByIndexToMemory(const CString& path, int index, LONG& length)
{
    length = 0;
    PackageSource source;
    return OpenSource(path, source) ? ReadToBuffer(source, index, length) : nullptr;
}

int CsZipHelper::DigestZipEntry(const CString& path, const CString& name, int algorithm, CString& digest,
                                std::uint64_t& size)
{
    digest.Empty();
    size = 0;
    // The digest asked for, and those the guards judge the bytes by.
    CsCrypto::CsMultiHash hashes;
    PackageSource source;
    const int index = OpenSource(path, source) ? source.pReader->FindEntry(name) : -1;
    // All algorithms are registered before reading, so one pass over the entry gives both the
    // digest asked for and those the guards compare.
    if (index < 0 || !hashes.AddAlgorithm(algorithm) || !AddPinAlgorithms(source, index, hashes))
    {
        return FALSE;
    }
    const bool read = source.pReader->ReadEntry(index, CsPackageLimits::GetMaxEntrySize(),
                                                [&](const BYTE* data, std::size_t count)
                                                {
                                                    size += count;
                                                    return hashes.Update(data, count);
                                                });
    // Finish has to come before any result is taken, both here and by Admitted below. A read that
    // failed midway gives no result, as its digest would cover only part of the entry.
    const std::shared_ptr<CsHashData> result = read && hashes.Finish() ? hashes.GetResult(algorithm) : nullptr;
    // A digest is handed out as bytes are: only of those the readings covering the path read.
    if (!result || (!source.lstGuards.empty() && !Admitted(source, index, hashes)))
    {
        // The size was counted while reading, so it is taken back when the bytes are not admitted.
        size = 0;
        return FALSE;
    }
    digest = result->ToText(CsHashData::tfBase64);
    return TRUE;
}

// An archive that cannot be opened gives -1, which keeps it apart from an empty one, which gives
// 0.
int CsZipHelper::CountZipEntries(const CString& path, BOOL includeFolders)
{
    const std::unique_ptr<CsZipReader> reader = OpenForBytes(path);
    if (!reader || !reader->IsOpen())
    {
        return -1;
    }
    int count = 0;
    for (int i = 0; i < reader->GetCount(); ++i)
    {
        if (includeFolders || !reader->GetEntry(i)->bFolder)
        {
            ++count;
        }
    }
    return count;
}

CString CsZipHelper::GetZipEntryNameByIndex(const CString& path, int index)
{
    const std::unique_ptr<CsZipReader> reader = OpenForBytes(path);
    const CsZipReader::Entry* entry = reader ? reader->GetEntry(index) : nullptr;
    // The entry belongs to the reader, which ends with this call, so the name is returned by
    // value.
    return entry != nullptr ? entry->strName : CString();
}

std::int64_t CsZipHelper::GetZipTotalSize(const CString& path)
{
    const std::unique_ptr<CsZipReader> reader = OpenForBytes(path);
    if (!reader || !reader->IsOpen())
    {
        return -1;
    }
    std::uint64_t total = 0;
    for (int i = 0; i < reader->GetCount(); ++i)
    {
        // Adds up the sizes the directory declares, without inflating anything or applying the
        // package limit.
        total += reader->GetEntry(i)->nUncompressedSize;
    }
    return static_cast<std::int64_t>(total);
}

int CsZipHelper::GetZipMaxFolderDepth(const CString& path)
{
    int depth = 0;
    for (CString name : ListZipEntries(path))
    {
        // The closing slash of a folder entry does not count: "a/b/" has depth 1 and "a/b/c.xml"
        // depth 2. An archive with no entries, or a refused path, gives 0.
        name.TrimRight('/');
        int slashes = 0;
        for (int i = 0; i < name.GetLength(); ++i)
        {
            slashes += name[i] == '/' ? 1 : 0;
        }
        depth = slashes > depth ? slashes : depth;
    }
    return depth;
}

// Builds the complete new archive beside the old one and swaps it in at the end. Each early return
// leaves the old archive as it was, because the builder's destructor discards the unfinished file.
int CsZipHelper::CreateZipFromFileList(const CArray<ts_ZipFileDef>& files, const CString& archive, BOOL replace)
{
    if (archive.IsEmpty())
    {
        return FALSE;
    }
    ZipBuilder builder(archive);
    if (!builder.IsOpen())
    {
        return FALSE;
    }
    // Without replace, an existing archive is copied first and the files are added behind its
    // entries. A file whose entry name is already there fails the whole call; if there is no
    // archive yet, a new one starts.
    if (!replace && CsFileUtils::FileExists(archive) && !builder.CopyEntriesFrom(archive))
    {
        return FALSE;
    }
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
    {
        if (!builder.AddFile(files[i].m_strFilePath, files[i].m_strZipName))
        {
            return FALSE;
        }
    }
    return builder.Commit(archive) ? TRUE : FALSE;
}

int CsZipHelper::ZipFilesUnderOwnNames(const CArray<CString>& files, const CString& archive, BOOL replace)
{
    CArray<ts_ZipFileDef> list;
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
    {
        // The folder part is dropped, so "a/x.pdf" and "b/x.pdf" both become "x.pdf", and the
        // second one makes the whole call fail.
        list.Add(ts_ZipFileDef{files[i], CsFileUtils::GetFileName(files[i])});
    }
    return CreateZipFromFileList(list, archive, replace);
}

int CsZipHelper::ZipFile(const CString& source, const CString& entryName, const CString& archive, BOOL replace)
{
    CArray<ts_ZipFileDef> list;
    list.Add(ts_ZipFileDef{source, entryName.IsEmpty() ? CsFileUtils::GetFileName(source) : entryName});
    return CreateZipFromFileList(list, archive, replace);
}

int CsZipHelper::AppendFileToExistingZip(const CString& archive, const CString& source, const CString& entryName)
{
    // Asked here because ZipFile would otherwise create a new archive when there is none to append
    // to.
    if (!CsFileUtils::FileExists(archive))
    {
        return FALSE;
    }
    return ZipFile(source, entryName, archive, FALSE);
}

unsigned CsZipHelper::Crc32OfText(const CString& text, BOOL hostOrder)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.GetString()),
                            static_cast<uInt>(text.GetLength()));
    const unsigned value = static_cast<unsigned>(crc);
    // The swapped form reverses the four bytes: for "123456789" the CRC is 0xCBF43926 and the
    // swapped value is 0x2639F4CB.
    return hostOrder ? value : __builtin_bswap32(value);
}

namespace
{
// Used by the single-entry routes that build from or into memory when the caller gives no entry
// name, as an entry must have one.
constexpr const char* DefaultEntryName = "file.dat";

// The bytes into a new file of the private temporary folder; "" on failure.
CString WriteToTemp(CsPrivateTempFolder& temp, const BYTE* data, LONG size, const CString& extension)
{
    const CString path = temp.NewFile(extension);
    if (path.IsEmpty() || (data == nullptr && size > 0) || size < 0)
    {
        return CString();
    }
    std::ofstream out(path.GetString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), size);
    out.close();
    // Tested after the close, because data still buffered is written there and a full disk may
    // show only then.
    return out ? path : CString();
}

bool ReadWholeFile(const CString& path, std::unique_ptr<BYTE[]>& bytes, LONG& length)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is handed out as a LONG, so content beyond 0x7FFFFFFF bytes is refused rather
    // than given a wrong length.
    if (in.bad() || content.size() > 0x7FFFFFFFu)
    {
        return false;
    }
    // At least one byte is allocated, so empty content still gives a pointer that is not null,
    // with length 0.
    bytes.reset(new BYTE[content.size() > 0 ? content.size() : 1]);
    std::memcpy(bytes.get(), content.data(), content.size());
    length = static_cast<LONG>(content.size());
    return true;
}

// A one-entry archive built by add into a file of the private temporary folder, then read into memory.
int BuildInMemory(const CString& password, std::unique_ptr<BYTE[]>& archive, LONG& length,
                  const std::function<bool(ZipBuilder&)>& add)
{
    // Both results are cleared before anything can fail, so a caller does not find an earlier
    // archive in them after FALSE.
    archive.reset();
    length = 0;
    CsPrivateTempFolder temp;
    const CString path = temp.NewFile("zip");
    if (path.IsEmpty())
    {
        return FALSE;
    }
    // The builder writes its own file beside path, which is inside the private folder too, and
    // Commit renames it onto path.
    ZipBuilder builder(path);
    // Set before add runs, since the password applies only to entries opened after it.
    builder.SetPassword(password);
    if (!builder.IsOpen() || !add(builder) || !builder.Commit(path))
    {
        return FALSE;
    }
    return ReadWholeFile(path, archive, length) ? TRUE : FALSE;
}

using FileIds = std::vector<std::pair<dev_t, ino_t>>;

// Adds what lies in folder under names that begin with prefix, and calls itself for each
// subfolder. The count is passed by reference, so the numbers given to progress run on across the
// whole tree. False ends the walk at every level.
bool AddFolderTree(ZipBuilder& builder, const std::string& folder, const std::string& prefix, const FileIds& skipped,
                   const CsZipHelper::ZipProgress& progress, int& count)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
    {
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* item = ::readdir(dir.get()))
    {
        const std::string name = item->d_name;
        // Taking "." or ".." as a subfolder would make the walk run without end or leave the
        // folder.
        if (name != "." && name != "..")
        {
            names.push_back(name);
        }
    }
    // readdir promises no order; sorting gives the same order of entries for the same tree.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        struct stat info
        {
        };
        // lstat looks at a link itself, which is neither a folder nor a regular file below, so
        // links are left out and a link to a parent folder cannot cause a loop.
        if (::lstat(path.c_str(), &info) != 0)
        {
            return false;
        }
        if (std::find(skipped.begin(), skipped.end(), std::make_pair(info.st_dev, info.st_ino)) != skipped.end())
        {
            continue;
        }
        const std::string entry = prefix + name;
        if (S_ISDIR(info.st_mode))
        {
            // The folder gets an entry of its own before its contents, so an empty folder is kept
            // in the archive.
            if (!builder.AddFolder(CString(entry)) ||
                !AddFolderTree(builder, path, entry + "/", skipped, progress, count))
            {
                return false;
            }
        }
        else if (S_ISREG(info.st_mode))
        {
            // Called before the file is added, with numbers starting at 1. A true answer from the
            // callback cancels the walk, and the caller then drops the unfinished archive.
            if (progress && progress(CString(path), ++count))
            {
                return false;
            }
            if (!builder.AddFile(CString(path), CString(entry)))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

// Returns 0 when all files are written, 2 when the path is refused or does not open as an archive,
// 3 when the package limit is exceeded, and 1 or 3 for an entry that fails. Unlike
// UnzipAllToFolder it stops at the first failure; files written before it stay.
int CsZipHelper::UnzipAllWithPassword(const CString& path, const CString& folder, const CString& password)
{
    PackageSource source;
    if (!OpenSource(path, source, password) || !source.pReader->IsOpen())
    {
        return 2;
    }
    const std::unique_ptr<CsZipReader>& reader = source.pReader;
    if (!WithinPackageLimit(*reader))
    {
        return 3;
    }
    for (int i = 0; i < reader->GetCount(); ++i)
    {
        const CsZipReader::Entry* entry = reader->GetEntry(i);
        if (entry->bFolder)
        {
            continue;
        }
        if (!ExtractToFolder(source, i, folder, TRUE))
        {
            // 1 points to the password, but it covers any failure of an encrypted entry with an
            // accepted name, a failed write included. An encrypted entry refused for its name
            // gives 3, as no password would help.
            return entry->bEncrypted && CsZipReader::IsSafeLeafName(entry->strName) ? 1 : 3;
        }
    }
    return 0;
}

int CsZipHelper::CreateZipFromFileListWithPassword(const CArray<ts_ZipFileDef>& files, const CString& archive,
                                                   const CString& password)
{
    if (archive.IsEmpty())
    {
        return FALSE;
    }
    // Starts empty and does not copy an existing archive, so Commit replaces whatever is at that
    // path.
    ZipBuilder builder(archive);
    // Must come before the first AddFile, which reads the password to decide on its extra CRC pass
    // and on a raw entry.
    builder.SetPassword(password);
    if (!builder.IsOpen())
    {
        return FALSE;
    }
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
    {
        if (!builder.AddFile(files[i].m_strFilePath, files[i].m_strZipName))
        {
            return FALSE;
        }
    }
    return builder.Commit(archive) ? TRUE : FALSE;
}

int CsZipHelper::ZipFileToMemory(const CString& source, const CString& entryName, const CString& password,
                                 std::unique_ptr<BYTE[]>& archive, LONG& length)
{
    return BuildInMemory(password, archive, length,
                         [&](ZipBuilder& builder)
                         { return builder.AddFile(source, entryName.IsEmpty() ? CString(DefaultEntryName) : entryName); });
}

int CsZipHelper::ZipMemoryToMemory(const BYTE* data, LONG size, const CString& password,
                                   std::unique_ptr<BYTE[]>& archive, LONG& length, const CString& entryName)
{
    return BuildInMemory(password, archive, length,
                         [&](ZipBuilder& builder)
                         {
                             // The sign is tested before the cast, which would turn -1 into a huge
                             // size. Testing it inside the callback means the outputs are already
                             // cleared when it fails.
                             return size >= 0 && builder.AddBytes(data, static_cast<std::size_t>(size),
                                                                  entryName.IsEmpty() ? CString(DefaultEntryName)
                                                                                      : entryName);
                         });
}

int CsZipHelper::ZipMemoryToFile(const BYTE* data, LONG size, const CString& entryName, const CString& archive,
                                 BOOL replace)
{
    // Here replace FALSE refuses an existing archive, while CreateZipFromFileList would append to
    // it.
    if (archive.IsEmpty() || size < 0 || (!replace && CsFileUtils::FileExists(archive)))
    {
        return FALSE;
    }
    ZipBuilder builder(archive);
    if (!builder.IsOpen() ||
        !builder.AddBytes(data, static_cast<std::size_t>(size), entryName.IsEmpty() ? CString(DefaultEntryName) : entryName))
    {
        return FALSE;
    }
    return builder.Commit(archive) ? TRUE : FALSE;
}

CString CsZipHelper::GetZipEntryNameInMemory(const BYTE* archive, LONG size, const CString& password, int index)
{
    CsPrivateTempFolder temp;
    const CString path = WriteToTemp(temp, archive, size, "zip");
    if (path.IsEmpty())
    {
        return CString();
    }
    // Declared after temp and so destroyed before it, which keeps the folder in place while the
    // reader uses the file. An index without an entry gives an empty name.
    CsZipReader reader(path, password);
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    return entry != nullptr ? entry->strName : CString();
}

CString CsZipHelper::UnzipFirstEntryFromMemory(const BYTE* archive, LONG size, const CString& password,
                                               std::unique_ptr<BYTE[]>& bytes, LONG& length)
{
    bytes.reset();
    length = 0;
    CsPrivateTempFolder temp;
    const CString path = WriteToTemp(temp, archive, size, "zip");
    if (path.IsEmpty())
    {
        return CString();
    }
    CsZipReader reader(path, password);
    const CsZipReader::Entry* entry = reader.GetEntry(0);
    std::vector<BYTE> content;
    // A folder in first place is a failure; later entries are not tried. The outputs were cleared
    // above, so an empty name comes with no bytes and length 0.
    if (entry == nullptr || entry->bFolder ||
        !reader.ReadEntryToMemory(0, CsPackageLimits::GetMaxDocumentSize(), content))
    {
        return CString();
    }
    // As in ReadWholeFile, an empty entry still gets a buffer that is not null, so it differs from
    // a failure.
    bytes.reset(new BYTE[content.size() > 0 ? content.size() : 1]);
    std::memcpy(bytes.get(), content.data(), content.size());
    length = static_cast<LONG>(content.size());
    return entry->strName;
}

CString CsZipHelper::UnzipFirstEntryFromMemory(const BYTE* archive, LONG size, const CString& password,
                                               CByteArray& bytes)
{
    std::unique_ptr<BYTE[]> buffer;
    LONG length = 0;
    const CString name = UnzipFirstEntryFromMemory(archive, size, password, buffer, length);
    // The length is 0 after a failure, so the array is emptied and the loop does not touch the
    // null buffer.
    bytes.SetSize(length);
    for (LONG i = 0; i < length; ++i)
    {
        bytes[i] = buffer[static_cast<std::size_t>(i)];
    }
    return name;
}

int CsZipHelper::UnzipEntryFromMemoryToFile(const BYTE* archive, LONG size, const CString& password, int index,
                                            const CString& target, BOOL replace)
{
    CsPrivateTempFolder temp;
    const CString path = WriteToTemp(temp, archive, size, "zip");
    if (path.IsEmpty())
    {
        return FALSE;
    }
    CsZipReader reader(path, password);
    // Extracts straight from the reader without guards, since the archive comes from the caller's
    // memory and not from a path that a package reading could cover.
    return reader.ExtractToFile(index, target, replace, CsPackageLimits::GetMaxEntrySize()) ? TRUE : FALSE;
}

int CsZipHelper::ZipFolder(const CString& folder, const CString& archive, BOOL replace, const ZipProgress& progress)
{
    struct stat top
    {
    };
    // stat follows a link, so the top folder may itself be a link to a folder, while links below
    // it are left out by AddFolderTree. Without replace an existing archive is refused, not
    // appended to.
    if (archive.IsEmpty() || ::stat(folder.GetString(), &top) != 0 || !S_ISDIR(top.st_mode) ||
        (!replace && CsFileUtils::FileExists(archive)))
    {
        return FALSE;
    }
    ZipBuilder builder(archive);
    if (!builder.IsOpen())
    {
        return FALSE;
    }
    // The builder's own file beside the archive and an existing archive inside the folder are left out.
    FileIds skipped;
    for (const std::string& path : {builder.GetTempPath(), archive.Str()})
    {
        struct stat info
        {
        };
        // An archive that does not exist yet has no identity and is passed over. Device and inode
        // are compared instead of names, so the files are recognised however their paths are
        // written.
        if (::stat(path.c_str(), &info) == 0)
        {
            skipped.emplace_back(info.st_dev, info.st_ino);
        }
    }
    int count = 0;
    std::string root = folder.Str();
    // "/data/in//" becomes "/data/in", so the joined paths have single slashes; the length test
    // keeps a lone "/" whole.
    while (root.size() > 1 && root.back() == '/')
    {
        root.pop_back();
    }
    // The empty prefix makes entry names relative to the folder, whose own name does not appear in
    // the archive.
    if (!AddFolderTree(builder, root, "", skipped, progress, count))
    {
        return FALSE;
    }
    return builder.Commit(archive) ? TRUE : FALSE;
}
