// SPDX-License-Identifier: MIT
#pragma once

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Packages made at test time with minizip, including forms a careful writer never makes (repeated names,
// symbolic links, encrypted entries), and byte patches for the damaged ones.
namespace ZipTest
{
struct Entry
{
    Entry(std::string entryName, std::string entryContent, bool isLink = false, std::string entryPassword = "")
        : name(std::move(entryName)), content(std::move(entryContent)), symlink(isLink),
          password(std::move(entryPassword))
    {
    }

    std::string name;
    std::string content;
    // Stored as a symbolic link (UNIX attributes) whose target is the content.
    bool symlink = false;
    // Encrypted with this password (traditional PKWARE encryption) when not empty.
    std::string password;
};

inline bool Write(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries)
    {
        zip_fileinfo info{};
        const unsigned mode = entry.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()));
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc,
                                           (3u << 8) | 20u, 1u << 11, 0) == ZIP_OK;
        ok =
            ok && zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the uncompressed size of the first entry, in its local header and in the central directory (ZIP
// application note 4.3.7 and 4.3.12), to size: the stream then holds more than the entry declares.
inline void PatchFirstUncompressedSize(const std::string& path, std::uint32_t size)
{
    std::string bytes = ReadBytes(path);
    auto patch = [&](const char* signature, std::size_t offset)
    {
        const std::size_t at = bytes.find(std::string(signature, 4));
        if (at != std::string::npos)
        {
            for (int i = 0; i < 4; ++i)
            {
                bytes[at + offset + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
            }
        }
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    WriteBytes(path, bytes);
}
} // namespace ZipTest
