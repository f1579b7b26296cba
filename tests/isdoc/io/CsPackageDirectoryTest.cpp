// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"

#include "IoTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Packages built byte by byte, so that a case can say exactly how its directory, its local headers and its end
// records disagree; the ZIP application note's layouts (4.3.7 to 4.3.16).
namespace
{
void Put16(std::string& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void Put64(std::string& bytes, std::size_t at, std::uint64_t value)
{
    Put32(bytes, at, static_cast<std::uint32_t>(value));
    Put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

std::string Le16(unsigned value)
{
    std::string bytes(2, '\0');
    Put16(bytes, 0, value);
    return bytes;
}

std::string Le32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    Put32(bytes, 0, value);
    return bytes;
}

std::string Le64(std::uint64_t value)
{
    std::string bytes(8, '\0');
    Put64(bytes, 0, value);
    return bytes;
}

std::string RawDeflate(const std::string& text)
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

enum class Descriptor
{
    None,
    Signed,
    Unsigned
};

struct Item
{
    Item(std::string itemName, std::string itemContent) : name(std::move(itemName)), content(std::move(itemContent))
    {
    }

    std::string name;
    std::string content;
    bool deflate = false;
    // General purpose bit 3: the local header's CRC-32 and sizes are 0, a data descriptor after the data holds them.
    Descriptor descriptor = Descriptor::None;
    // Both headers escape their sizes (and the record its offset) to a zip64 extra field.
    bool zip64 = false;
    // Bytes put before the entry's local header that no record accounts for.
    std::string before;
};

struct Package
{
    std::string bytes;
    std::vector<std::size_t> local;
    std::vector<std::size_t> central;
    std::size_t directory = 0;
    std::size_t end = 0;
};

// A well-formed package of the items; zip64End adds a zip64 end record and locator and escapes the end record's
// values to them.
Package Build(const std::vector<Item>& items, const std::string& comment = "", bool zip64End = false)
{
    Package package;
    std::string directory;
    for (const Item& item : items)
    {
        package.bytes += item.before;
        const std::string data = item.deflate ? RawDeflate(item.content) : item.content;
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.content.data()), static_cast<uInt>(item.content.size())));
        const unsigned flags = (1u << 11) | (item.descriptor != Descriptor::None ? 1u << 3 : 0u);
        const unsigned method = item.deflate ? 8 : 0;
        const bool zeros = item.descriptor != Descriptor::None;
        const std::size_t offset = package.bytes.size();
        package.local.push_back(offset);
        std::string localExtra;
        std::string centralExtra;
        if (item.zip64)
        {
            localExtra = Le16(1) + Le16(16) + Le64(zeros ? 0 : item.content.size()) + Le64(zeros ? 0 : data.size());
            centralExtra = Le16(1) + Le16(24) + Le64(item.content.size()) + Le64(data.size()) + Le64(offset);
        }
        const std::uint32_t localCompressed = item.zip64 ? 0xFFFFFFFFu : zeros ? 0 : static_cast<std::uint32_t>(data.size());
        const std::uint32_t localSize =
            item.zip64 ? 0xFFFFFFFFu : zeros ? 0 : static_cast<std::uint32_t>(item.content.size());
        package.bytes += Le32(0x04034b50) + Le16(item.zip64 ? 45 : 20) + Le16(flags) + Le16(method) + Le32(0) +
                         Le32(zeros ? 0 : crc) + Le32(localCompressed) + Le32(localSize) +
                         Le16(static_cast<unsigned>(item.name.size())) +
                         Le16(static_cast<unsigned>(localExtra.size())) + item.name + localExtra + data;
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
        directory += Le32(0x02014b50) + Le16((3u << 8) | 45u) + Le16(item.zip64 ? 45 : 20) + Le16(flags) +
                     Le16(method) + Le32(0) + Le32(crc) +
                     Le32(item.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size())) +
                     Le32(item.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(item.content.size())) +
                     Le16(static_cast<unsigned>(item.name.size())) +
                     Le16(static_cast<unsigned>(centralExtra.size())) + Le16(0) + Le16(0) + Le16(0) +
                     Le32((S_IFREG | 0644u) << 16) +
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

const std::string Main = "<Invoice><PayableAmount>6655</PayableAmount></Invoice>";
const std::string Other = "<Invoice><PayableAmount>96655</PayableAmount></Invoice>";
const Item MainItem{"main.isdoc", Main};
const Item Attachment{"a.txt", std::string(3000, 'a')};

using Refusal = CsPackageExtractor::Refusal;

// The main document the package yields, or "" with the refusal.
std::string MainDocument(const IoTest::ScratchFolder& folder, const std::string& bytes, Refusal& refusal,
                         CString& reason, const CsPackageSystemCalls& calls = {})
{
    const std::string path = folder.Write("p.isdocx", bytes);
    const std::string target = folder.PathOf("main.isdoc");
    std::filesystem::remove(target);
    const std::shared_ptr<CsPackageFile> package = CsPackageFile::Open(CString(path), calls);
    reason = package->GetOpenReason();
    refusal = CsPackageExtractor::prNone;
    if (!CsPackageExtractor::ExtractIsDocDocumentTo(*package, CString(target), refusal))
    {
        return "";
    }
    return IoTest::ReadFile(target);
}
} // namespace

// A package is read only when every conforming reader must read it alike: the walk of the directory, the end records,
// the local headers and the entries' extents agree, or the package is damaged with its reason.
TEST(CsPackageDirectoryTest, ReadsAPackageOnlyWhenEveryReaderReadsItAlike)
{
    const auto patch = [](std::function<void(Package&)> change) { return change; };
    struct Case
    {
        const char* name;
        std::vector<Item> items;
        std::string comment;
        bool zip64End;
        std::function<void(Package&)> change;
        Refusal refusal;
    };
    Item deflated = MainItem;
    deflated.deflate = true;
    Item signedDescriptor = deflated;
    signedDescriptor.descriptor = Descriptor::Signed;
    Item unsignedDescriptor = MainItem;
    unsignedDescriptor.descriptor = Descriptor::Unsigned;
    Item zip64Entry = deflated;
    zip64Entry.zip64 = true;
    Item zip64Descriptor = zip64Entry;
    zip64Descriptor.descriptor = Descriptor::Signed;
    Item hidden = Attachment;
    hidden.before = Build({{"main.isdoc", Other}}).bytes.substr(0, Build({{"main.isdoc", Other}}).directory);
    const Item second{"main.isdoc", Other};
    // The local header and data of the attachment inside another entry's data.
    const std::string inner = Build({Attachment}).bytes.substr(0, Build({Attachment}).directory);
    const std::string longest(65535, 'c');
    const std::string shortestRefusedBefore(65514, 'c');
    const Case cases[] = {
        {"stored", {MainItem, Attachment}, "", false, nullptr, Refusal::prNone},
        {"deflated", {Attachment, deflated}, "", false, nullptr, Refusal::prNone},
        {"data descriptor with its signature", {signedDescriptor, Attachment}, "", false, nullptr, Refusal::prNone},
        {"data descriptor without it", {Attachment, unsignedDescriptor}, "", false, nullptr, Refusal::prNone},
        {"zip64 end records", {MainItem, Attachment}, "", true, nullptr, Refusal::prNone},
        {"zip64 sizes in both headers", {zip64Entry, Attachment}, "", true, nullptr, Refusal::prNone},
        {"zip64 data descriptor", {Attachment, zip64Descriptor}, "", false, nullptr, Refusal::prNone},
        {"comment of 65,514 bytes", {MainItem}, shortestRefusedBefore, false, nullptr, Refusal::prNone},
        {"comment of 65,535 bytes", {MainItem}, longest, false, nullptr, Refusal::prNone},
        {"comment of 65,535 bytes with zip64", {MainItem}, longest, true, nullptr, Refusal::prNone},
        {"no entry", {}, "", false, nullptr, Refusal::prNoMainDocument},

        {"end record counts 3 of 4, the 4th repeating the main document",
         {MainItem, Attachment, {"b.txt", "b"}, second}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 3), Put16(p.bytes, p.end + 10, 3); }),
         Refusal::prDamaged},
        {"end record counts more than the directory holds", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 3), Put16(p.bytes, p.end + 10, 3); }),
         Refusal::prDamaged},
        {"directory size one short", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.end + 12, static_cast<std::uint32_t>(p.end - p.directory - 1)); }),
         Refusal::prDamaged},
        {"directory offset past the first record", {Attachment, MainItem}, "", false,
         patch(
             [](Package& p)
             {
                 Put32(p.bytes, p.end + 16, static_cast<std::uint32_t>(p.central[1]));
                 Put32(p.bytes, p.end + 12, static_cast<std::uint32_t>(p.end - p.central[1]));
                 Put16(p.bytes, p.end + 8, 1), Put16(p.bytes, p.end + 10, 1);
             }),
         Refusal::prDamaged},
        {"zip64 end record disagrees with the end record", {MainItem, Attachment}, "", true,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 1), Put16(p.bytes, p.end + 10, 1); }), Refusal::prDamaged},
        {"end record escapes to a missing zip64 record", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.end + 16, 0xFFFFFFFFu); }), Refusal::prDamaged},
        {"local header names another entry", {Attachment, MainItem}, "", false,
         patch([](Package& p) { p.bytes[p.local[1] + 30] = 'x'; }), Refusal::prDamaged},
        {"local header with another method", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.local[0] + 8, 8); }), Refusal::prDamaged},
        {"local header with another size", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.local[0] + 22, 5); }), Refusal::prDamaged},
        {"local header without the record's data descriptor flag", {signedDescriptor, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.local[0] + 6, 1u << 11); }), Refusal::prDamaged},
        {"data descriptor with another size", {signedDescriptor, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.local[1] - 4, 1); }), Refusal::prDamaged},
        {"a record points into another entry's data", {{"x.bin", inner}, Attachment, MainItem}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.central[1] + 42, static_cast<std::uint32_t>(p.local[0] + 35)); }),
         Refusal::prDamaged},
        {"two records share one local header", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.central[1] + 42, static_cast<std::uint32_t>(p.local[0])); }),
         Refusal::prDamaged},
        {"a hidden entry between the entries", {MainItem, hidden}, "", false, nullptr, Refusal::prDamaged},
        {"bytes after the end record", {MainItem, Attachment}, "", false,
         patch([](Package& p) { p.bytes += "trailing"; }), Refusal::prDamaged},
        {"a second end record in the comment", {MainItem, Attachment}, "", false,
         patch(
             [](Package& p)
             {
                 const std::string end = p.bytes.substr(p.end, 22);
                 Put16(p.bytes, p.end + 20, 22);
                 p.bytes += end;
             }),
         Refusal::prDamaged},
        {"name with a NUL byte", {{std::string("main.isdoc\0x", 12), Main}, Attachment}, "", false, nullptr,
         Refusal::prDamaged},
        {"one name twice", {MainItem, Attachment, second}, "", false, nullptr, Refusal::prDuplicateName},
        {"no ZIP", {}, "", false, patch([](Package& p) { p.bytes = "<Invoice/>"; }), Refusal::prNotZip},
    };
    IoTest::ScratchFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Package package = Build(c.items, c.comment, c.zip64End);
        if (c.change)
        {
            c.change(package);
        }
        Refusal refusal = Refusal::prNone;
        CString reason;
        const std::string main = MainDocument(folder, package.bytes, refusal, reason);
        EXPECT_EQ(c.refusal, refusal);
        EXPECT_EQ(c.refusal == Refusal::prNone ? Main : std::string(), main);
        // A damaged package says how; the sentence repeats nothing from the file.
        EXPECT_EQ(c.refusal == Refusal::prDamaged || c.refusal == Refusal::prDuplicateName, !reason.IsEmpty());
        EXPECT_EQ(std::string::npos, std::string(reason.GetString()).find("main"));
    }
}

// A refusal of the system while the package is opened (the open, the size query, the first bytes, the end
// records, the directory, a local header) is the package's unreadable file with the system's reason, never damage.
TEST(CsPackageDirectoryTest, ASystemRefusalWhileOpeningIsUnreadableWithItsReason)
{
    // A long first entry and the longest comment keep each part apart, so that each is read by its own call.
    const Package package = Build({{"a.txt", std::string(70000, 'a')}, MainItem}, std::string(65535, 'c'));
    struct Case
    {
        const char* name;
        int error;
        // Which call fails: "open", "fstat", or a read whose range holds this offset.
        const char* call;
        std::size_t offset;
    };
    const Case cases[] = {
        {"the open", EACCES, "open", 0},
        {"the size query", EIO, "fstat", 0},
        {"the first bytes", EIO, "read", 0},
        {"the end record", EIO, "read", package.end},
        {"the directory", ENXIO, "read", package.directory},
        {"a local header", EIO, "read", package.local[1]},
    };
    IoTest::ScratchFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string call = c.call;
        CsPackageSystemCalls calls;
        calls.open = [&](const char* path, int flags)
        {
            if (call == "open")
            {
                errno = c.error;
                return -1;
            }
            return ::open(path, flags);
        };
        calls.fstat = [&](int fd, struct stat* info)
        {
            if (call == "fstat")
            {
                errno = c.error;
                return -1;
            }
            return ::fstat(fd, info);
        };
        calls.read = [&](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
        {
            const std::size_t from = static_cast<std::size_t>(offset);
            if (call == "read" && c.offset >= from && c.offset < from + size)
            {
                errno = c.error;
                return -1;
            }
            return ::pread(fd, buffer, size, offset);
        };
        Refusal refusal = Refusal::prNone;
        CString reason;
        EXPECT_EQ("", MainDocument(folder, package.bytes, refusal, reason, calls));
        EXPECT_EQ(Refusal::prFileUnreadable, refusal);
        EXPECT_EQ(CString(std::error_code(c.error, std::system_category()).message().c_str()), reason);
    }
    // The same package read by the system's own calls.
    Refusal refusal = Refusal::prNone;
    CString reason;
    EXPECT_EQ(Main, MainDocument(folder, package.bytes, refusal, reason));
}
