// SPDX-License-Identifier: MIT
#pragma once

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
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
    // Encrypted with the empty password, which some writers allow.
    bool emptyPassword = false;
};

// With stored, the entries are written as they are (method 0), so that their bytes lie in the file as given.
inline bool Write(const std::string& path, const std::vector<Entry>& entries, bool stored = false)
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
        const char* password = entry.password.empty() && !entry.emptyPassword ? nullptr : entry.password.c_str();
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()));
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc,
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

// Other bytes of the same length with the same CRC-32. Two messages of one length share their CRC-32 when they
// differ by a multiple of its generator polynomial, so the polynomial with its x^32 term, in the CRC's reflected bit
// order (0x1DB710641, least significant byte first), is XOR-ed into the first five bytes (bytes must be at least 5
// long).
inline std::string SameCrc(std::string bytes)
{
    static const unsigned char polynomial[] = {0x41, 0x06, 0x71, 0xDB, 0x01};
    if (bytes.size() < sizeof polynomial)
    {
        throw std::length_error("SameCrc needs at least five bytes");
    }
    for (std::size_t i = 0; i < sizeof polynomial; ++i)
    {
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ polynomial[i]);
    }
    return bytes;
}

// Writes to into the file at path where from lies (the first place), in place: the same file, the same length.
inline bool ReplaceInPlace(const std::string& path, const std::string& from, const std::string& to)
{
    const std::size_t at = ReadBytes(path).find(from);
    if (at == std::string::npos)
    {
        return false;
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(to.data(), static_cast<std::streamsize>(to.size()));
    return static_cast<bool>(file);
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
