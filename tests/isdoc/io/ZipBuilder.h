// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Packages built byte by byte, so that a case can say exactly what each header holds and how the directory, the
// local headers and the end records disagree: the ZIP application note's layouts (4.3.7 to 4.3.16, 4.4, 4.5).
namespace ZipBuild
{
inline void Put16(std::string& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

inline void Put64(std::string& bytes, std::size_t at, std::uint64_t value)
{
    Put32(bytes, at, static_cast<std::uint32_t>(value));
    Put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

inline std::string Le16(unsigned value)
{
    std::string bytes(2, '\0');
    Put16(bytes, 0, value);
    return bytes;
}

inline std::string Le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

inline std::string Le64(std::uint64_t value)
{
    std::string bytes(8, '\0');
    Put64(bytes, 0, value);
    return bytes;
}

inline std::uint32_t Crc(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

inline std::string RawDeflate(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One extra field (4.5.1): its header ID, its size and its data.
inline std::string ExtraField(unsigned id, const std::string& data)
{
    return Le16(id) + Le16(static_cast<unsigned>(data.size())) + data;
}

// Info-ZIP's Unicode Path field (0x7075): a version, the CRC-32 of the header's name it stands for, the UTF-8 name.
inline std::string UnicodePath(const std::string& name, const std::string& headerName, unsigned version = 1)
{
    return ExtraField(0x7075, std::string(1, static_cast<char>(version)) + Le32(Crc(headerName)) + name);
}

// The local header of a stored entry with its sizes, as a hidden entry inside other bytes.
inline std::string LocalEntry(const std::string& name, const std::string& content)
{
    const std::uint32_t size = static_cast<std::uint32_t>(content.size());
    return Le32(0x04034b50) + Le16(20) + Le16(1u << 11) + Le16(0) + Le32(0) + Le32(Crc(content)) + Le32(size) +
           Le32(size) + Le16(static_cast<unsigned>(name.size())) + Le16(0) + name + content;
}

enum class Descriptor
{
    None,
    Signed,
    Unsigned
};

constexpr unsigned FlagUtf8 = 1u << 11;
constexpr unsigned HostUnix = 3u << 8;
constexpr std::uint32_t RegularFile = (S_IFREG | 0644u) << 16;
constexpr std::uint32_t Folder = ((S_IFDIR | 0755u) << 16) | 0x10;

struct Item
{
    Item(std::string itemName, std::string itemContent) : name(std::move(itemName)), content(std::move(itemContent)) {}

    std::string name;
    std::string content;
    bool deflate = false;
    // General purpose bit 3: the local header's CRC-32 and sizes are 0, a data descriptor after the data holds them.
    Descriptor descriptor = Descriptor::None;
    // Both headers escape their sizes (and the record its offset) to a zip64 extra field.
    bool zip64 = false;
    // Bytes put before the entry's local header that no record accounts for.
    std::string before;
    // The general purpose flags (bit 3 is added for a descriptor), and the local header's when they differ.
    unsigned flags = FlagUtf8;
    std::optional<unsigned> localFlags;
    // The method written in both headers; stored or deflated by default.
    std::optional<unsigned> method;
    unsigned versionMadeBy = HostUnix | 45;
    unsigned versionNeeded = 20;
    std::uint32_t external = RegularFile;
    std::string centralExtra;
    std::string localExtra;
    // The name in the local header when it differs.
    std::optional<std::string> localName;
    // The entry's bytes as written, instead of the content stored or deflated; the CRC-32 and size stay the
    // content's.
    std::optional<std::string> data;
    // Bytes after the data, inside its compressed size.
    std::string trailing;
};

struct Package
{
    std::string bytes;
    std::vector<std::size_t> local;
    std::vector<std::size_t> central;
    std::size_t directory = 0;
    std::size_t end = 0;
};

// A package of the items; zip64End adds a zip64 end record and locator and escapes the end record's values to them.
inline Package Build(const std::vector<Item>& items, const std::string& comment = "", bool zip64End = false)
{
    Package package;
    std::string directory;
    for (const Item& item : items)
    {
        package.bytes += item.before;
        const std::string data = (item.data      ? *item.data
                                  : item.deflate ? RawDeflate(item.content)
                                                 : item.content) +
                                 item.trailing;
        const std::uint32_t crc = Crc(item.content);
        const unsigned descriptorFlag = item.descriptor != Descriptor::None ? 1u << 3 : 0u;
        const unsigned flags = item.flags | descriptorFlag;
        const unsigned localFlags = item.localFlags ? *item.localFlags | descriptorFlag : flags;
        const unsigned method = item.method ? *item.method : item.deflate ? 8 : 0;
        const bool zeros = item.descriptor != Descriptor::None;
        const std::size_t offset = package.bytes.size();
        const std::string localName = item.localName ? *item.localName : item.name;
        package.local.push_back(offset);
        std::string localExtra = item.localExtra;
        std::string centralExtra = item.centralExtra;
        if (item.zip64)
        {
            localExtra += ExtraField(1, Le64(zeros ? 0 : item.content.size()) + Le64(zeros ? 0 : data.size()));
            centralExtra += ExtraField(1, Le64(item.content.size()) + Le64(data.size()) + Le64(offset));
        }
        const std::uint32_t localCompressed = item.zip64 ? 0xFFFFFFFFu
                                              : zeros    ? 0
                                                         : static_cast<std::uint32_t>(data.size());
        const std::uint32_t localSize = item.zip64 ? 0xFFFFFFFFu
                                        : zeros    ? 0
                                                   : static_cast<std::uint32_t>(item.content.size());
        const unsigned needed = item.zip64 ? 45 : item.versionNeeded;
        package.bytes += Le32(0x04034b50) + Le16(needed) + Le16(localFlags) + Le16(method) + Le32(0) +
                         Le32(zeros ? 0 : crc) + Le32(localCompressed) + Le32(localSize) +
                         Le16(static_cast<unsigned>(localName.size())) +
                         Le16(static_cast<unsigned>(localExtra.size())) + localName + localExtra + data;
        if (item.descriptor == Descriptor::Signed)
        {
            package.bytes += Le32(0x08074b50);
        }
        if (item.descriptor != Descriptor::None)
        {
            package.bytes += Le32(crc) + (item.zip64 ? Le64(data.size()) + Le64(item.content.size())
                                                     : Le32(static_cast<std::uint32_t>(data.size())) +
                                                           Le32(static_cast<std::uint32_t>(item.content.size())));
        }
        package.central.push_back(directory.size());
        directory += Le32(0x02014b50) + Le16(item.versionMadeBy) + Le16(needed) + Le16(flags) + Le16(method) + Le32(0) +
                     Le32(crc) + Le32(item.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size())) +
                     Le32(item.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(item.content.size())) +
                     Le16(static_cast<unsigned>(item.name.size())) + Le16(static_cast<unsigned>(centralExtra.size())) +
                     Le16(0) + Le16(0) + Le16(0) + Le32(item.external) +
                     Le32(item.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset)) + item.name + centralExtra;
    }
    package.directory = package.bytes.size();
    for (std::size_t& at : package.central)
    {
        at += package.directory;
    }
    package.bytes += directory;
    const std::uint64_t count = items.size();
    if (zip64End)
    {
        const std::size_t end64 = package.bytes.size();
        package.bytes += Le32(0x06064b50) + Le64(44) + Le16(45) + Le16(45) + Le32(0) + Le32(0) + Le64(count) +
                         Le64(count) + Le64(directory.size()) + Le64(package.directory);
        package.bytes += Le32(0x07064b50) + Le32(0) + Le64(end64) + Le32(1);
    }
    package.end = package.bytes.size();
    const unsigned count16 = zip64End ? 0xFFFF : static_cast<unsigned>(count);
    package.bytes += Le32(0x06054b50) + Le16(0) + Le16(0) + Le16(count16) + Le16(count16) +
                     Le32(zip64End ? 0xFFFFFFFFu : static_cast<std::uint32_t>(directory.size())) +
                     Le32(zip64End ? 0xFFFFFFFFu : static_cast<std::uint32_t>(package.directory)) +
                     Le16(static_cast<unsigned>(comment.size())) + comment;
    return package;
}
} // namespace ZipBuild
