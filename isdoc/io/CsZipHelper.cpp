// SPDX-License-Identifier: MIT
#include "isdoc/io/CsZipHelper.h"

#include "common/CsFileUtils.h"
#include "common/CsIncrementalHash.h"
#include "common/CsText.h"
#include "isdoc/io/detail/CsZipReader.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace
{
std::atomic<std::uint64_t> g_nMaxDocumentSize{256ull * 1024 * 1024};
std::atomic<std::uint64_t> g_nMaxEntrySize{4ull * 1024 * 1024 * 1024};

constexpr std::size_t ChunkSize = 64 * 1024;
// ZIP application note 4.4.2 and 4.4.4: made by UNIX (3), needing version 2.0 to extract; names in UTF-8 (bit 11).
constexpr uLong VersionMadeByUnix = (3u << 8) | 20u;
constexpr uLong FlagUtf8 = 1u << 11;
constexpr int DefaultMemLevel = 8;

CString EntryKey(const CString& name)
{
    CString key = name;
    key.Replace('\\', '/');
    return CsText::ToLower(key);
}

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
        CString folder = CsFileUtils::GetFolderPart(target);
        if (folder.IsEmpty())
        {
            folder = ".";
        }
        std::string pattern = folder.Str() + "/.velmora-XXXXXX.part";
        const int fd = ::mkstemps(pattern.data(), 5);
        if (fd < 0)
        {
            return;
        }
        // mkstemps makes the file for its owner only: the archive keeps the mode of the file it replaces, or
        // takes the usual one of a new file.
        struct stat existing
        {
        };
        mode_t mode = 0;
        if (::stat(target.GetString(), &existing) == 0)
        {
            mode = existing.st_mode & 07777;
        }
        else
        {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
        ::close(fd);
        m_strTemp = pattern;
        m_hZip = zipOpen64(m_strTemp.c_str(), APPEND_STATUS_CREATE);
    }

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

    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    bool IsOpen() const { return m_hZip != nullptr; }

    bool AddFile(const CString& source, const CString& entryName)
    {
        CString name = entryName;
        name.Replace('\\', '/');
        if (m_hZip == nullptr || name.IsEmpty() || !m_setKeys.insert(EntryKey(name).Str()).second)
        {
            return false;
        }
        struct stat info
        {
        };
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(source.GetString(), "rb"));
        if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        {
            return false;
        }
        zip_fileinfo fileInfo{};
        std::tm local{};
        const std::time_t modified = info.st_mtime;
        if (::localtime_r(&modified, &local) != nullptr)
        {
            fileInfo.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
            fileInfo.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
            fileInfo.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
            fileInfo.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
            fileInfo.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
            fileInfo.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
        }
        fileInfo.external_fa = static_cast<uLong>(S_IFREG | 0644) << 16;
        const int zip64 = static_cast<std::uint64_t>(info.st_size) >= 0xFFFFFFFFull ? 1 : 0;
        if (zipOpenNewFileInZip4_64(m_hZip, name.GetString(), &fileInfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY, nullptr,
                                    0, VersionMadeByUnix, FlagUtf8, zip64) != ZIP_OK)
        {
            return false;
        }
        std::vector<char> buffer(ChunkSize);
        bool ok = true;
        std::size_t read = 0;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        {
            if (zipWriteInFileInZip(m_hZip, buffer.data(), static_cast<unsigned>(read)) != ZIP_OK)
            {
                ok = false;
                break;
            }
        }
        ok = !std::ferror(file.get()) && ok;
        return zipCloseFileInZip(m_hZip) == ZIP_OK && ok;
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
                if (reader.GetEntry(i)->bEncrypted ||
                    !m_setKeys.insert(EntryKey(reader.GetEntry(i)->strName).Str()).second)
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
            if (unzGetCurrentFileInfo64(source, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                info.size_filename >= sizeof name)
            {
                ok = false;
                break;
            }
            int method = 0;
            int level = 0;
            if (unzOpenCurrentFile2(source, &method, &level, 1) != UNZ_OK)
            {
                ok = false;
                break;
            }
            zip_fileinfo fileInfo{};
            fileInfo.dosDate = info.dosDate;
            fileInfo.internal_fa = info.internal_fa;
            fileInfo.external_fa = info.external_fa;
            const int zip64 = info.uncompressed_size >= 0xFFFFFFFFull || info.compressed_size >= 0xFFFFFFFFull;
            ok = zipOpenNewFileInZip4_64(m_hZip, name, &fileInfo, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                         -MAX_WBITS, DefaultMemLevel, Z_DEFAULT_STRATEGY, nullptr, 0, info.version,
                                         info.flag & FlagUtf8, zip64) == ZIP_OK;
            int read = 0;
            while (ok && (read = unzReadCurrentFile(source, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            {
                ok = zipWriteInFileInZip(m_hZip, buffer.data(), static_cast<unsigned>(read)) == ZIP_OK;
            }
            ok = ok && read == 0;
            ok = zipCloseFileInZipRaw64(m_hZip, info.uncompressed_size, info.crc) == ZIP_OK && ok;
            unzCloseCurrentFile(source);
        }
        unzClose(source);
        return ok;
    }

    bool Commit(const CString& target)
    {
        if (m_hZip == nullptr)
        {
            return false;
        }
        const int closed = zipClose(m_hZip, nullptr);
        m_hZip = nullptr;
        if (closed != ZIP_OK || ::rename(m_strTemp.c_str(), target.GetString()) != 0)
        {
            return false;
        }
        m_strTemp.clear();
        return true;
    }

private:
    zipFile m_hZip = nullptr;
    std::string m_strTemp;
    std::set<std::string> m_setKeys;
};

std::unique_ptr<BYTE[]> ReadToBuffer(CsZipReader& reader, int index, LONG& length)
{
    length = 0;
    std::vector<BYTE> bytes;
    if (index < 0 || !reader.ReadEntryToMemory(index, CsZipHelper::GetMaxDocumentSize(), bytes) || bytes.empty())
    {
        return nullptr;
    }
    std::unique_ptr<BYTE[]> buffer(new BYTE[bytes.size()]);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    length = static_cast<LONG>(bytes.size());
    return buffer;
}

int ExtractToFolder(CsZipReader& reader, int index, const CString& folder, BOOL replace)
{
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    if (entry == nullptr || folder.IsEmpty() || !CsZipReader::IsSafeLeafName(entry->strName))
    {
        return FALSE;
    }
    return reader.ExtractToFile(index, CsFileUtils::AppendToFolder(folder, entry->strName), replace,
                                CsZipHelper::GetMaxEntrySize())
               ? TRUE
               : FALSE;
}
} // namespace

std::uint64_t CsZipHelper::GetMaxDocumentSize()
{
    return g_nMaxDocumentSize.load();
}

void CsZipHelper::SetMaxDocumentSize(std::uint64_t size)
{
    g_nMaxDocumentSize.store(size);
}

std::uint64_t CsZipHelper::GetMaxEntrySize()
{
    return g_nMaxEntrySize.load();
}

void CsZipHelper::SetMaxEntrySize(std::uint64_t size)
{
    g_nMaxEntrySize.store(size);
}

CsList<CString> CsZipHelper::ListZipEntries(const CString& path)
{
    CsList<CString> names;
    CsZipReader reader(path);
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        names.Add(reader.GetEntry(i)->strName);
    }
    return names;
}

void CsZipHelper::ListZipEntriesInto(const CString& path, CArray<CString>& names)
{
    names.RemoveAll();
    for (const CString& name : ListZipEntries(path))
    {
        names.Add(name);
    }
}

int CsZipHelper::ZipHasEntry(const CString& path, const CString& name)
{
    return FindZipEntryIndex(path, name) >= 0 ? TRUE : FALSE;
}

int CsZipHelper::FindZipEntryIndex(const CString& path, const CString& name)
{
    CsZipReader reader(path);
    return reader.FindEntry(name);
}

int CsZipHelper::UnzipEntryByNameToFile(const CString& path, const CString& name, const CString& target, BOOL replace)
{
    CsZipReader reader(path);
    const int index = reader.FindEntry(name);
    return index >= 0 && reader.ExtractToFile(index, target, replace, GetMaxEntrySize()) ? TRUE : FALSE;
}

int CsZipHelper::UnzipEntryByIndexToFile(const CString& path, int index, const CString& target, BOOL replace)
{
    CsZipReader reader(path);
    return reader.ExtractToFile(index, target, replace, GetMaxEntrySize()) ? TRUE : FALSE;
}

int CsZipHelper::UnzipEntryByNameToFolder(const CString& path, const CString& name, const CString& folder, BOOL replace)
{
    CsZipReader reader(path);
    return ExtractToFolder(reader, reader.FindEntry(name), folder, replace);
}

int CsZipHelper::UnzipEntryByIndexToFolder(const CString& path, int index, const CString& folder, BOOL replace)
{
    CsZipReader reader(path);
    return ExtractToFolder(reader, index, folder, replace);
}

int CsZipHelper::UnzipAllToFolder(const CString& path, const CString& folder)
{
    CsZipReader reader(path);
    if (!reader.IsOpen())
    {
        return FALSE;
    }
    int result = TRUE;
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        if (!reader.GetEntry(i)->bFolder && !ExtractToFolder(reader, i, folder, TRUE))
        {
            result = FALSE;
        }
    }
    return result;
}

std::unique_ptr<BYTE[]> CsZipHelper::UnzipEntryByNameToMemory(const CString& path, const CString& name, LONG& length)
{
    CsZipReader reader(path);
    return ReadToBuffer(reader, reader.FindEntry(name), length);
}

std::unique_ptr<BYTE[]> CsZipHelper::UnzipEntryByIndexToMemory(const CString& path, int index, LONG& length)
{
    CsZipReader reader(path);
    return ReadToBuffer(reader, index, length);
}

int CsZipHelper::DigestZipEntry(const CString& path, const CString& name, int algorithm, CString& digest,
                                std::uint64_t& size)
{
    digest.Empty();
    size = 0;
    CsCrypto::CsIncrementalHash hash;
    CsZipReader reader(path);
    const int index = reader.FindEntry(name);
    if (index < 0 || !hash.Open(algorithm))
    {
        return FALSE;
    }
    const bool read = reader.ReadEntry(index, GetMaxEntrySize(),
                                       [&](const BYTE* data, std::size_t count)
                                       {
                                           size += count;
                                           return hash.Update(data, count);
                                       });
    if (!read || !hash.Finish() || !hash.GetResult())
    {
        size = 0;
        return FALSE;
    }
    digest = hash.GetResult()->ToText(CsHashData::tfBase64);
    return TRUE;
}

int CsZipHelper::CountZipEntries(const CString& path, BOOL includeFolders)
{
    CsZipReader reader(path);
    if (!reader.IsOpen())
    {
        return -1;
    }
    int count = 0;
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        if (includeFolders || !reader.GetEntry(i)->bFolder)
        {
            ++count;
        }
    }
    return count;
}

CString CsZipHelper::GetZipEntryNameByIndex(const CString& path, int index)
{
    CsZipReader reader(path);
    const CsZipReader::Entry* entry = reader.GetEntry(index);
    return entry != nullptr ? entry->strName : CString();
}

std::int64_t CsZipHelper::GetZipTotalSize(const CString& path)
{
    CsZipReader reader(path);
    if (!reader.IsOpen())
    {
        return -1;
    }
    std::uint64_t total = 0;
    for (int i = 0; i < reader.GetCount(); ++i)
    {
        total += reader.GetEntry(i)->nUncompressedSize;
    }
    return static_cast<std::int64_t>(total);
}

int CsZipHelper::GetZipMaxFolderDepth(const CString& path)
{
    int depth = 0;
    for (CString name : ListZipEntries(path))
    {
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
    return hostOrder ? value : __builtin_bswap32(value);
}
