// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"

#include "IoTestSupport.h"
#include "ZipBuilder.h"
#include "isdoc/io/CsISDOCResMgr.h"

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

namespace
{
using ZipBuild::Build;
using ZipBuild::Descriptor;
using ZipBuild::Item;
using ZipBuild::Package;
using ZipBuild::Put16;
using ZipBuild::Put32;

// The amounts differ, 6655 against 96655, so the content that comes out shows which of two entries
// named main.isdoc was read.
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
    // The target path is shared by all cases of a test. Without the removal, a document extracted
    // by an earlier case could be read as the result of this one.
    std::filesystem::remove(target);
    const std::shared_ptr<CsPackageFile> package = CsPackageFile::Open(CString(path), calls);
    // Taken before the extraction, so it tells only why the package failed to open. A package that
    // opens but has no main document leaves it empty and is told by the refusal alone.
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
    // Passes its argument through as the std::function type of the table. The change runs later,
    // on the built bytes, when the offsets in the Package are known.
    const auto patch = [](std::function<void(Package&)> change) { return change; };
    struct Case
    {
        const char* name;
        std::vector<Item> items;
        std::string comment;
        bool zip64End;
        // Edits the finished package in place; null leaves it as built.
        std::function<void(Package&)> change;
        Refusal refusal;
        // The text of the reason (resources/fakturon); 0 for none.
        unsigned reason;
    };
    Item deflated = MainItem;
    // The variants below are copies built on one another: the descriptor and zip64 items all start
    // from this deflated one, so a change here reaches all of them.
    deflated.deflate = true;
    Item signedDescriptor = deflated;
    signedDescriptor.descriptor = Descriptor::Signed;
    Item unsignedDescriptor = deflated;
    unsignedDescriptor.descriptor = Descriptor::Unsigned;
    Item zip64Entry = deflated;
    zip64Entry.zip64 = true;
    Item zip64Descriptor = zip64Entry;
    zip64Descriptor.descriptor = Descriptor::Signed;
    Item hidden = Attachment;
    // All bytes of a one-entry package up to its directory, that is a local header with its data.
    // Placed before the attachment, they form an entry that no directory record mentions.
    hidden.before = Build({{"main.isdoc", Other}}).bytes.substr(0, Build({{"main.isdoc", Other}}).directory);
    const Item second{"main.isdoc", Other};
    // The local header and data of the attachment inside another entry's data.
    const std::string inner = Build({Attachment}).bytes.substr(0, Build({Attachment}).directory);
    // The largest comment possible, as the end record stores its length in 16 bits.
    const std::string longest(65535, 'c');
    // Together with the 22 bytes of the end record this makes a tail of 65,536 bytes, one more
    // than 65,535. A search back from the end of the file must reach that far to find the record.
    const std::string shortestRefusedBefore(65514, 'c');
    // The patches use fixed ZIP offsets. In the end record, 8 and 10 are the entry counts, 12 the
    // directory size, 16 its offset and 20 the comment length. In a directory record, 42 is the
    // local header's offset. In a local header, 6 holds the flags, 8 the method, 22 the size and
    // 30 the name. So local[0] + 35 skips 30 header bytes and the 5 of "x.bin" and lands on the
    // header hidden in the data.
    const Case cases[] = {
        {"stored", {MainItem, Attachment}, "", false, nullptr, Refusal::prNone, 0},
        {"deflated", {Attachment, deflated}, "", false, nullptr, Refusal::prNone, 0},
        {"data descriptor with its signature", {signedDescriptor, Attachment}, "", false, nullptr, Refusal::prNone, 0},
        {"data descriptor without it", {Attachment, unsignedDescriptor}, "", false, nullptr, Refusal::prNone, 0},
        {"zip64 end records", {MainItem, Attachment}, "", true, nullptr, Refusal::prNone, 0},
        {"zip64 sizes in both headers", {zip64Entry, Attachment}, "", true, nullptr, Refusal::prNone, 0},
        {"zip64 data descriptor", {Attachment, zip64Descriptor}, "", false, nullptr, Refusal::prNone, 0},
        {"comment of 65,514 bytes", {MainItem}, shortestRefusedBefore, false, nullptr, Refusal::prNone, 0},
        {"comment of 65,535 bytes", {MainItem}, longest, false, nullptr, Refusal::prNone, 0},
        {"comment of 65,535 bytes with zip64", {MainItem}, longest, true, nullptr, Refusal::prNone, 0},
        {"no entry", {}, "", false, nullptr, Refusal::prNoMainDocument, 0},

        {"end record counts 3 of 4, the 4th repeating the main document",
         {MainItem, Attachment, {"b.txt", "b"}, second}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 3), Put16(p.bytes, p.end + 10, 3); }),
         Refusal::prDamaged, 1728},
        {"end record counts more than the directory holds", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 3), Put16(p.bytes, p.end + 10, 3); }),
         Refusal::prDamaged, 1727},
        {"directory size one short", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.end + 12, static_cast<std::uint32_t>(p.end - p.directory - 1)); }),
         Refusal::prDamaged, 1726},
        {"directory offset past the first record", {Attachment, MainItem}, "", false,
         patch(
             [](Package& p)
             {
                 // Offset, size and both counts are changed together, so the end record is
                 // consistent in itself and describes a directory holding just the main document.
                 // What gives it away is the first entry's bytes, which no record covers any more;
                 // the reason is the same as for a hidden entry.
                 Put32(p.bytes, p.end + 16, static_cast<std::uint32_t>(p.central[1]));
                 Put32(p.bytes, p.end + 12, static_cast<std::uint32_t>(p.end - p.central[1]));
                 Put16(p.bytes, p.end + 8, 1), Put16(p.bytes, p.end + 10, 1);
             }),
         Refusal::prDamaged, 1738},
        {"zip64 end record disagrees with the end record", {MainItem, Attachment}, "", true,
         patch([](Package& p) { Put16(p.bytes, p.end + 8, 1), Put16(p.bytes, p.end + 10, 1); }), Refusal::prDamaged,
         1725},
        {"end record escapes to a missing zip64 record", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.end + 16, 0xFFFFFFFFu); }), Refusal::prDamaged, 1724},
        {"local header names another entry", {Attachment, MainItem}, "", false,
         patch([](Package& p) { p.bytes[p.local[1] + 30] = 'x'; }), Refusal::prDamaged, 1733},
        {"local header with another method", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.local[0] + 8, 8); }), Refusal::prDamaged, 1733},
        {"local header with another size", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.local[0] + 22, 5); }), Refusal::prDamaged, 1733},
        {"local header without the record's data descriptor flag", {signedDescriptor, Attachment}, "", false,
         patch([](Package& p) { Put16(p.bytes, p.local[0] + 6, 1u << 11); }), Refusal::prDamaged, 1733},
        {"data descriptor with another size", {signedDescriptor, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.local[1] - 4, 1); }), Refusal::prDamaged, 1739},
        {"a record points into another entry's data", {{"x.bin", inner}, Attachment, MainItem}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.central[1] + 42, static_cast<std::uint32_t>(p.local[0] + 35)); }),
         Refusal::prDamaged, 1737},
        {"two records share one local header", {MainItem, Attachment}, "", false,
         patch([](Package& p) { Put32(p.bytes, p.central[1] + 42, static_cast<std::uint32_t>(p.local[0])); }),
         Refusal::prDamaged, 1737},
        {"a hidden entry between the entries", {MainItem, hidden}, "", false, nullptr, Refusal::prDamaged, 1738},
        {"bytes after the end record", {MainItem, Attachment}, "", false,
         patch([](Package& p) { p.bytes += "trailing"; }), Refusal::prDamaged, 1721},
        {"a second end record in the comment", {MainItem, Attachment}, "", false,
         patch(
             [](Package& p)
             {
                 // Copied before the comment length is changed, so the copy still declares an
                 // empty comment. The first record then has a comment of exactly 22 bytes, the
                 // copy, and both records end at the end of the file. Seen from the copy, the
                 // directory stops 22 bytes short, hence the same reason as for a wrong directory
                 // size.
                 const std::string end = p.bytes.substr(p.end, 22);
                 Put16(p.bytes, p.end + 20, 22);
                 p.bytes += end;
             }),
         Refusal::prDamaged, 1726},
        {"name with a NUL byte", {{std::string("main.isdoc\0x", 12), Main}, Attachment}, "", false, nullptr,
         Refusal::prDamaged, 1740},
        {"one name twice", {MainItem, Attachment, second}, "", false, nullptr, Refusal::prDuplicateName, 1735},
        {"no ZIP", {}, "", false, patch([](Package& p) { p.bytes = "<Invoice/>"; }), Refusal::prNotZip, 1766},
    };
    IoTest::ScratchFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, as the change overwrites bytes of the package.
        Package package = Build(c.items, c.comment, c.zip64End);
        // Calling an empty std::function would throw, so cases without a change skip the call.
        if (c.change)
        {
            c.change(package);
        }
        Refusal refusal = Refusal::prNone;
        CString reason;
        const std::string main = MainDocument(folder, package.bytes, refusal, reason);
        EXPECT_EQ(c.refusal, refusal);
        // Content is expected only without a refusal; each refused package must yield nothing, not
        // even a part.
        EXPECT_EQ(c.refusal == Refusal::prNone ? Main : std::string(), main);
        // A damaged package says how, in the library's own words; the sentence repeats nothing from the file.
        EXPECT_EQ(c.reason != 0 ? CsISDOCResMgr::LoadStringA(c.reason) : CString(), reason);
        // Guards the comparison above: if a resource text could not be loaded and the reason were
        // empty too, the two would be equal and the case would pass without a reason.
        EXPECT_EQ(c.reason != 0, !reason.IsEmpty());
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
    // The offsets come from the built package, so they follow its layout. The local header is that
    // of the second entry, more than 70,000 bytes into the file, because the first one lies at the
    // start and would be met by the read of the first bytes.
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
        // Made a std::string so that the comparisons in the lambdas look at the text; comparing
        // two const char pointers would compare addresses.
        const std::string call = c.call;
        CsPackageSystemCalls calls;
        // The replacements capture the case and the name by reference, so they may be used only
        // within this pass of the loop. Calls that are not chosen to fail go through to the
        // system.
        calls.open = [&](const char* path, int flags)
        {
            if (call == "open")
            {
                // Set before -1 is returned, as the system does, since the reason is taken from
                // errno.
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
        // The return type is spelled out because the branches return an int and an ssize_t, from
        // which a lambda cannot deduce one type.
        calls.read = [&](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
        {
            const std::size_t from = static_cast<std::size_t>(offset);
            // The range is half open: a read that ends exactly at the offset succeeds, and the
            // first one that includes that byte fails, however the reader divides the file.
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
        // The expected text is made from the injected error number, so the reason must carry that
        // number's message and not a general one; EACCES, EIO and ENXIO each have their own.
        EXPECT_EQ(CString(std::error_code(c.error, std::system_category()).message().c_str()), reason);
    }
    // The same package read by the system's own calls.
    Refusal refusal = Refusal::prNone;
    CString reason;
    // The counterpart to the loop: as the same bytes open without the replaced calls, the refusals
    // above come from the injected errors and not from the package.
    EXPECT_EQ(Main, MainDocument(folder, package.bytes, refusal, reason));
}
