// SPDX-License-Identifier: MIT
// The readings a document holds and what the routes given a path hand out through them: a path is found by what it
// names, never by its text; bytes are handed out only when every covering reading read them so; and the routes that
// write every entry keep the package's limit.
#include "IoTestSupport.h"
#include "PackageTestSupport.h"
#include "ZipTestSupport.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageReadings.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace
{
using State = CsIDSupplement::CheckState;

using PackageTest::First;
using PackageTest::InMemory;
using PackageTest::Limits;
using PackageTest::Listing;
using PackageTest::WritePackage;

void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A package of one deflated stream of size zero bytes, its local header named names[0], and one directory record
// for each name, every one of them pointing at that stream (ZIP application note 4.3.7, 4.3.12, 4.3.16).
std::string SharedStreamPackage(const std::vector<std::string>& names, std::size_t size)
{
    const std::string zeros(size, '\0');
    std::string stream(compressBound(static_cast<uLong>(size)), '\0');
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(&stream[0]);
    z.avail_out = static_cast<uInt>(stream.size());
    deflate(&z, Z_FINISH);
    stream.resize(z.total_out);
    deflateEnd(&z);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(size)));
    std::string out;
    const auto common = [&](std::string& to, const std::string& name)
    {
        Put16(to, 20);
        Put16(to, 0);
        Put16(to, 8);
        Put16(to, 0);
        Put16(to, 0x21);
        Put32(to, crc);
        Put32(to, static_cast<std::uint32_t>(stream.size()));
        Put32(to, static_cast<std::uint32_t>(size));
        Put16(to, static_cast<unsigned>(name.size()));
        Put16(to, 0);
    };
    out += "PK\x03\x04";
    common(out, names[0]);
    out += names[0] + stream;
    const std::size_t directory = out.size();
    for (const std::string& name : names)
    {
        out += "PK\x01\x02";
        Put16(out, 20);
        common(out, name);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        out += name;
    }
    const std::size_t end = out.size();
    out += std::string("PK\x05\x06", 4);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(names.size()));
    Put16(out, static_cast<unsigned>(names.size()));
    Put32(out, static_cast<std::uint32_t>(end - directory));
    Put32(out, static_cast<std::uint32_t>(directory));
    Put16(out, 0);
    return out;
}
} // namespace

// Each situation a path can be in after document A was checked at p.isdocx × each route given that path: what the
// route hands out for "a.txt" (the bytes checked, the other package's, or nothing). The ZIP helper hands out what
// the path names when no reading covers it; the factory's routes extract A's attachment, so anything but the bytes
// checked is refused as changed.
TEST(CsPackageReadingsTest, EveryRouteHandsOutOnlyWhatEveryCoveringReadingChecked)
{
    const std::string checked = "the attachment's bytes as checked";
    const std::string other = "another package's attachment";
    const std::string forged = ZipTest::SameCrc(checked);
    ASSERT_NE(checked, forged);
    ASSERT_EQ(crc32(0, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())),
              crc32(0, reinterpret_cast<const Bytef*>(forged.data()), static_cast<uInt>(forged.size())));
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    enum Out
    {
        Nothing,
        Checked,
        Other
    };
    struct Context
    {
        const IoTest::ScratchFolder& folder;
        // The document checked at p.isdocx, or at the path its situation gives.
        CsIsDocDocumentPtr document;
        // Documents a situation loads and keeps.
        std::vector<CsIsDocDocumentPtr> kept;
    };
    struct Situation
    {
        const char* name;
        // Where document A is checked (relative to the folder).
        const char* checkedAt;
        // Changes what is there; returns the path the routes are given.
        std::function<std::string(Context&)> apply;
        Out zip;
        Out factory;
    };
    const Situation situations[] = {
        {"as read", "p.isdocx", [](Context& c) { return c.folder.PathOf("p.isdocx"); }, Checked, Checked},
        {"as read, through a hard link", "p.isdocx",
         [](Context& c)
         {
             std::filesystem::create_hard_link(c.folder.PathOf("p.isdocx"), c.folder.PathOf("hard.isdocx"));
             return c.folder.PathOf("hard.isdocx");
         },
         Checked, Checked},
        // As cp does, and the other package loaded from the path and kept: two documents' readings of one file.
        {"another package's bytes copied in place, and it loaded", "p.isdocx",
         [&](Context& c)
         {
             ZipTest::WriteBytes(c.folder.PathOf("p.isdocx"), ZipTest::ReadBytes(c.folder.PathOf("q.isdocx")));
             c.kept.push_back(Listing(other));
             factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(c.kept.back()), c.folder.TextOf("p.isdocx"));
             EXPECT_EQ(State::csDigestValid, First(c.kept.back())->GetCheckState());
             return c.folder.PathOf("p.isdocx");
         },
         Nothing, Nothing},
        {"the entry rewritten in place under the same CRC-32", "p.isdocx",
         [&](Context& c)
         {
             EXPECT_TRUE(ZipTest::ReplaceInPlace(c.folder.PathOf("p.isdocx"), checked, forged));
             return c.folder.PathOf("p.isdocx");
         },
         Nothing, Nothing},
        {"the entry rewritten in place under the same CRC-32 through a hard link", "p.isdocx",
         [&](Context& c)
         {
             std::filesystem::create_hard_link(c.folder.PathOf("p.isdocx"), c.folder.PathOf("hard.isdocx"));
             EXPECT_TRUE(ZipTest::ReplaceInPlace(c.folder.PathOf("hard.isdocx"), checked, forged));
             return c.folder.PathOf("hard.isdocx");
         },
         Nothing, Nothing},
        // The document was read through the link: the link is where its package lies.
        {"read through a symbolic link retargeted between two calls", "link.isdocx",
         [&](Context& c)
         {
             EXPECT_EQ(checked, InMemory(c.folder.TextOf("link.isdocx"), "a.txt"));
             std::filesystem::remove(c.folder.PathOf("link.isdocx"));
             std::filesystem::create_symlink(c.folder.PathOf("q.isdocx"), c.folder.PathOf("link.isdocx"));
             return c.folder.PathOf("link.isdocx");
         },
         Nothing, Nothing},
        // A link to the package, read at its own path, then leading elsewhere: it names a package nobody read.
        {"a symbolic link to it retargeted between two calls", "p.isdocx",
         [&](Context& c)
         {
             EXPECT_EQ(checked, InMemory(c.folder.TextOf("link.isdocx"), "a.txt"));
             std::filesystem::remove(c.folder.PathOf("link.isdocx"));
             std::filesystem::create_symlink(c.folder.PathOf("q.isdocx"), c.folder.PathOf("link.isdocx"));
             return c.folder.PathOf("link.isdocx");
         },
         Other, Nothing},
        // "dir/../p.isdocx" reads as p.isdocx, yet names the package beside the folder the link leads to.
        {"a linked folder with ..", "p.isdocx",
         [](Context& c)
         {
             std::filesystem::create_directories(c.folder.PathOf("x/sub"));
             std::filesystem::rename(c.folder.PathOf("q.isdocx"), c.folder.PathOf("x/p.isdocx"));
             std::filesystem::create_directory_symlink(c.folder.PathOf("x/sub"), c.folder.PathOf("dir"));
             return c.folder.PathOf("dir") + "/../p.isdocx";
         },
         Other, Nothing},
    };
    struct Route
    {
        const char* name;
        bool zip;
        // Runs the route; returns what it handed out for "a.txt" ("" for nothing).
        std::function<std::string(const CString& path, Context&)> run;
    };
    const Route routes[] = {
        {"UnzipEntryByNameToFile", true,
         [](const CString& path, Context& c)
         {
             CsZipHelper::UnzipEntryByNameToFile(path, "a.txt", c.folder.TextOf("out/a.txt"), TRUE);
             return IoTest::ReadFile(c.folder.PathOf("out/a.txt"));
         }},
        {"UnzipEntryByIndexToFile", true,
         [](const CString& path, Context& c)
         {
             CsZipHelper::UnzipEntryByIndexToFile(path, CsZipHelper::FindZipEntryIndex(path, "a.txt"),
                                                  c.folder.TextOf("out/a.txt"), TRUE);
             return IoTest::ReadFile(c.folder.PathOf("out/a.txt"));
         }},
        {"UnzipEntryByNameToMemory", true,
         [](const CString& path, Context&) { return InMemory(path, "a.txt"); }},
        {"UnzipAllToFolder", true,
         [](const CString& path, Context& c)
         {
             CsZipHelper::UnzipAllToFolder(path, c.folder.TextOf("out"));
             return IoTest::ReadFile(c.folder.PathOf("out/a.txt"));
         }},
        {"ExtractSupplement", false,
         [&](const CString& path, Context& c)
         {
             First(c.document)->SetFullDiskPath(c.folder.TextOf("out/a.txt"));
             factory.ExtractSupplement(path, First(c.document));
             return IoTest::ReadFile(c.folder.PathOf("out/a.txt"));
         }},
        {"ExtractSupplementsTo", false,
         [&](const CString& path, Context& c)
         {
             factory.ExtractSupplementsTo(path, c.folder.TextOf("out"), c.document);
             return IoTest::ReadFile(c.folder.PathOf("out/a.txt"));
         }},
    };
    for (const Situation& situation : situations)
    {
        for (const Route& route : routes)
        {
            SCOPED_TRACE(std::string(situation.name) + ", " + route.name);
            IoTest::ScratchFolder folder;
            std::filesystem::create_directories(folder.PathOf("out"));
            ASSERT_TRUE(WritePackage(folder.PathOf("p.isdocx"), checked));
            ASSERT_TRUE(WritePackage(folder.PathOf("q.isdocx"), other));
            std::filesystem::create_symlink(folder.PathOf("p.isdocx"), folder.PathOf("link.isdocx"));
            Context context{folder, Listing(checked), {}};
            factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(context.document),
                                              folder.TextOf(situation.checkedAt));
            ASSERT_EQ(State::csDigestValid, First(context.document)->GetCheckState());

            const std::string path = situation.apply(context);
            const std::string out = route.run(CString(path), context);
            const Out expected = route.zip ? situation.zip : situation.factory;
            EXPECT_EQ(expected == Checked ? checked : expected == Other ? other : std::string(), out);
            // Nothing is left half-written beside the target.
            for (const auto& item : std::filesystem::directory_iterator(folder.PathOf("out")))
            {
                const std::string name = item.path().filename().string();
                EXPECT_TRUE(name == "a.txt" || name == "main.isdoc") << name;
            }
            // A factory route that refused A's attachment says it changed; one that handed it out says so.
            if (!route.zip)
            {
                const CsSupplementPtr supplement = First(context.document);
                EXPECT_EQ(expected == Checked ? State::csDigestValid : State::csChanged,
                          supplement->GetCheckState());
                EXPECT_EQ(expected == Checked ? State::csDigestValid : State::csChanged,
                          supplement->GetAccessState());
            }
        }
    }
}

// The one look-up of a set of readings: none for a path no live reading covers, the reading for the path it was
// checked at or another name of its file, refused (with why) when that path no longer names the file read.
TEST(CsPackageReadingsTest, TheLookUpFindsAReadingByWhatThePathNames)
{
    IoTest::ScratchFolder folder;
    const std::string path = folder.PathOf("p.isdocx");
    ASSERT_TRUE(WritePackage(path, "checked bytes"));
    ASSERT_TRUE(WritePackage(folder.PathOf("q.isdocx"), "other bytes"));
    std::filesystem::create_hard_link(path, folder.PathOf("hard.isdocx"));
    std::atomic<int> statError{0};
    CsPackageSystemCalls calls;
    calls.stat = [&](const char* name, struct stat* info)
    {
        if (const int error = statError.load())
        {
            errno = error;
            return -1;
        }
        return ::stat(name, info);
    };
    CsPackageReadings readings;
    EXPECT_EQ(CsPackageReadings::fdNone, readings.Find(CString(path)).eFound);
    {
        const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path), calls);
        readings.Add(reading);
        for (const std::string& name : {path, folder.PathOf("hard.isdocx"), folder.PathOf(".") + "/p.isdocx"})
        {
            SCOPED_TRACE(name);
            const CsPackageReadings::Lookup found = readings.Find(CString(name));
            EXPECT_EQ(CsPackageReadings::fdFound, found.eFound);
            EXPECT_EQ(reading, found.pReading);
            EXPECT_TRUE(found.Covers(reading.get()));
        }
        EXPECT_EQ(CsPackageReadings::fdNone, readings.Find(folder.TextOf("q.isdocx")).eFound);

        statError = EIO;
        CsPackageReadings::Lookup refused = readings.Find(CString(path));
        EXPECT_EQ(CsPackageReadings::fdRefused, refused.eFound);
        EXPECT_EQ(CsPackageFile::chUnknown, refused.eChange);
        EXPECT_EQ(EIO, refused.iErrno);
        EXPECT_FALSE(refused.pReading);
        statError = 0;

        std::filesystem::rename(folder.PathOf("q.isdocx"), path);
        refused = readings.Find(CString(path));
        EXPECT_EQ(CsPackageReadings::fdRefused, refused.eFound);
        EXPECT_EQ(CsPackageFile::chReplaced, refused.eChange);
        // The hard link still names the file read.
        EXPECT_EQ(CsPackageReadings::fdFound, readings.Find(folder.TextOf("hard.isdocx")).eFound);
    }
    // A reading no document holds guards nothing.
    EXPECT_EQ(CsPackageReadings::fdNone, readings.Find(CString(path)).eFound);
}

// The routes that write every entry count each entry's size and write nothing of a package over the limit (the
// default limits scaled down: 1 MiB entries, 4 MiB a package). Directory records sharing one stream never get as far
// as the count: the package is refused when it is opened, as their data overlap, and neither route writes anything.
TEST(CsPackageReadingsTest, WholePackageRoutesKeepThePackagesLimit)
{
    constexpr std::size_t entry = 1024 * 1024;
    const Limits limits(entry, 4 * entry);
    const std::vector<std::string> eight = {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"};
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> write;
        bool within;
    };
    const Case cases[] = {
        // Refused as damaged at the open, whatever the limit: what is kept is that nothing of it is written.
        {"eight records sharing one stream",
         [&](const std::string& path) { ZipTest::WriteBytes(path, SharedStreamPackage(eight, entry)); }, false},
        {"eight entries of their own",
         [&](const std::string& path)
         {
             std::vector<ZipTest::Entry> entries;
             for (const std::string& name : eight)
             {
                 entries.emplace_back(name, std::string(entry, '\0'));
             }
             ASSERT_TRUE(ZipTest::Write(path, entries));
         },
         false},
        {"three entries of their own",
         [&](const std::string& path)
         {
             ASSERT_TRUE(ZipTest::Write(path, {{"e0", std::string(entry, '\0')},
                                               {"e1", std::string(entry, '\0')},
                                               {"e2", std::string(entry, '\0')}}));
         },
         true},
    };
    const struct
    {
        const char* name;
        std::function<bool(const CString& path, const CString& folder)> run;
    } routes[] = {
        {"UnzipAllToFolder",
         [](const CString& path, const CString& folder) { return CsZipHelper::UnzipAllToFolder(path, folder) == TRUE; }},
        {"UnzipAllWithPassword",
         [](const CString& path, const CString& folder)
         { return CsZipHelper::UnzipAllWithPassword(path, folder, "") == 0; }},
    };
    for (const Case& item : cases)
    {
        for (const auto& route : routes)
        {
            SCOPED_TRACE(std::string(item.name) + ", " + route.name);
            IoTest::ScratchFolder folder;
            const std::string path = folder.PathOf("p.zip");
            item.write(path);
            ASSERT_LT(std::filesystem::file_size(path), entry / 16);
            std::filesystem::create_directories(folder.PathOf("out"));
            EXPECT_EQ(item.within, route.run(CString(path), folder.TextOf("out")));
            EXPECT_EQ(item.within ? 3u : 0u, IoTest::ScratchFolder::CountIn(folder.PathOf("out")));
        }
    }
}

// The main document read at the load is pinned in the reading: a route handing out the entry later hands out what
// was shown, or nothing once it was forged in place under the same CRC-32; the extractor given the path as well,
// though it opens the path anew, while a document holds the reading. With no document holding it, the path is read
// as it is.
TEST(CsPackageReadingsTest, TheMainDocumentReadAtTheLoadIsWhatTheRoutesHandOut)
{
    IoTest::ScratchFolder folder;
    const std::string path = folder.PathOf("p.isdocx");
    const std::string invoice = IoTest::MinimalInvoice("6.0.1");
    const std::string forged = ZipTest::SameCrc(invoice);
    ASSERT_TRUE(WritePackage(path, "attachment"));
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
    {
        // As a load reads a package: the main document from the reading, then the attachments checked in it.
        const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path));
        ASSERT_TRUE(CsPackageExtractor::ExtractIsDocDocumentTo(*reading, folder.TextOf("shown.isdoc"), refusal));
        const CsIsDocDocumentPtr document = Listing("attachment");
        CsIsDocInvoiceFactory::FromFactory(holder)->CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
        EXPECT_EQ(invoice, InMemory(CString(path), "main.isdoc"));
        ASSERT_TRUE(CsPackageExtractor::ExtractIsDocDocumentTo(CString(path), folder.TextOf("again.isdoc")));
        EXPECT_EQ(invoice, IoTest::ReadFile(folder.PathOf("again.isdoc")));
        std::filesystem::remove(folder.PathOf("again.isdoc"));

        ASSERT_TRUE(ZipTest::ReplaceInPlace(path, invoice, forged));
        EXPECT_EQ("", InMemory(CString(path), "main.isdoc"));
        EXPECT_FALSE(CsPackageExtractor::ExtractIsDocDocumentTo(*reading, folder.TextOf("again.isdoc"), refusal));
        EXPECT_FALSE(CsPackageExtractor::ExtractIsDocDocumentTo(CString(path), folder.TextOf("again.isdoc"), refusal));
        EXPECT_EQ(CsPackageExtractor::prUnreadable, refusal);
        EXPECT_FALSE(std::filesystem::exists(folder.PathOf("again.isdoc")));
    }
    EXPECT_TRUE(CsPackageExtractor::ExtractIsDocDocumentTo(CString(path), folder.TextOf("again.isdoc")));
    EXPECT_EQ(forged, IoTest::ReadFile(folder.PathOf("again.isdoc")));
}

// The main document is the entry the load read as such, not the one the manifest names when read again: a manifest
// forged in place under the same CRC-32 (it no longer names a document, so the first ".isdoc" entry would be taken)
// hands out neither the other document nor anything unpinned while a document holds the reading.
TEST(CsPackageReadingsTest, TheMainDocumentIsTheEntryTheLoadRead)
{
    IoTest::ScratchFolder folder;
    const std::string path = folder.PathOf("p.isdocx");
    const std::string invoice = IoTest::MinimalInvoice("6.0.1");
    const std::string other = "<?xml version=\"1.0\"?><Invoice>999 999,00</Invoice>";
    const std::string manifest = "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                 "<maindocument filename=\"main.isdoc\"/></manifest>";
    ASSERT_TRUE(ZipTest::Write(path, {{"manifest.xml", manifest}, {"jina.isdoc", other}, {"main.isdoc", invoice}},
                               true));
    CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
    const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path));
    ASSERT_TRUE(CsPackageExtractor::ExtractIsDocDocumentTo(*reading, folder.TextOf("shown.isdoc"), refusal));
    ASSERT_EQ(invoice, IoTest::ReadFile(folder.PathOf("shown.isdoc")));
    CsPackageReadings::Shared().Add(reading);

    ASSERT_TRUE(ZipTest::ReplaceInPlace(path, manifest, ZipTest::SameCrc(manifest)));
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time == 0 ? "by the path" : "from the reading");
        const std::string target = folder.PathOf("again" + std::to_string(time) + ".isdoc");
        const bool extracted =
            time == 0 ? CsPackageExtractor::ExtractIsDocDocumentTo(CString(path), CString(target), refusal) != FALSE
                      : CsPackageExtractor::ExtractIsDocDocumentTo(*reading, CString(target), refusal) != FALSE;
        EXPECT_TRUE(extracted);
        EXPECT_EQ(invoice, IoTest::ReadFile(target));
    }
}

// Two documents from one path, another package put there between the two loads × each route given the path: the
// first document's routes refuse its attachment as changed, the later one's hand out what its own load checked,
// whatever the first document's reading of the earlier file says. A route with no document to judge by hands out
// only what every reading of the file now at the path checked.
TEST(CsPackageReadingsTest, EachDocumentIsJudgedByItsOwnReading)
{
    const std::string first = "the first package's attachment";
    const std::string second = "the second package's attachment";
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const struct
    {
        const char* name;
        std::function<void(const IoTest::ScratchFolder&)> apply;
        // What the ZIP helper, which has no document, hands out afterwards.
        std::string path;
    } situations[] = {
        {"renamed over the path",
         [](const IoTest::ScratchFolder& folder)
         { std::filesystem::rename(folder.PathOf("q.isdocx"), folder.PathOf("p.isdocx")); },
         second},
        // As cp does: the first document's reading reads the same file, written since.
        {"copied into the file in place",
         [](const IoTest::ScratchFolder& folder)
         { ZipTest::WriteBytes(folder.PathOf("p.isdocx"), ZipTest::ReadBytes(folder.PathOf("q.isdocx"))); },
         ""},
    };
    struct Route
    {
        const char* name;
        // Runs the route for the document; returns what it handed out for "a.txt" ("" for nothing).
        std::function<std::string(const CString& path, const CsIsDocDocumentPtr&, const IoTest::ScratchFolder&)> run;
    };
    const Route routes[] = {
        {"extraction of one",
         [&](const CString& path, const CsIsDocDocumentPtr& document, const IoTest::ScratchFolder& folder)
         {
             First(document)->SetFullDiskPath(folder.TextOf("out/a.txt"));
             factory.ExtractSupplement(path, First(document));
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
        {"extraction of all",
         [&](const CString& path, const CsIsDocDocumentPtr& document, const IoTest::ScratchFolder& folder)
         {
             factory.ExtractSupplementsTo(path, folder.TextOf("out"), document);
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
        {"the check again by path",
         [&](const CString& path, const CsIsDocDocumentPtr& document, const IoTest::ScratchFolder&)
         {
             factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), path);
             return std::string();
         }},
    };
    for (const auto& situation : situations)
    {
        for (const Route& route : routes)
        {
            for (const bool later : {false, true})
            {
                SCOPED_TRACE(std::string(situation.name) + ", " + route.name +
                             (later ? ", the later document" : ", the first document"));
                IoTest::ScratchFolder folder;
                std::filesystem::create_directories(folder.PathOf("out"));
                const CString path = folder.TextOf("p.isdocx");
                ASSERT_TRUE(WritePackage(folder.PathOf("p.isdocx"), first));
                ASSERT_TRUE(WritePackage(folder.PathOf("q.isdocx"), second));
                const CsIsDocDocumentPtr one = Listing(first);
                factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(one), path);
                situation.apply(folder);
                const CsIsDocDocumentPtr two = Listing(second);
                factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(two), path);
                ASSERT_EQ(State::csDigestValid, First(one)->GetCheckState());
                ASSERT_EQ(State::csDigestValid, First(two)->GetCheckState());

                const std::string out = route.run(path, later ? two : one, folder);
                const CsSupplementPtr supplement = First(later ? two : one);
                EXPECT_EQ(later ? State::csDigestValid : State::csChanged, supplement->GetCheckState());
                if (std::string(route.name) != "the check again by path")
                {
                    EXPECT_EQ(later ? second : std::string(), out);
                    EXPECT_EQ(later ? State::csDigestValid : State::csChanged, supplement->GetAccessState());
                }
                // The other document is left as its own load found it.
                EXPECT_EQ(State::csDigestValid, First(later ? one : two)->GetCheckState());
                EXPECT_EQ(situation.path, InMemory(path, "a.txt"));
            }
        }
    }
}

// Sets of readings are objects of their own: a reading one of them holds is unknown to another and to the set the
// library's routes share. Within one, a path is judged by the reading asked about: the reading of a file since
// replaced at the path is refused there, the reading of the file there now is found, and a look-up for no reading
// finds the latter.
TEST(CsPackageReadingsTest, SetsOfReadingsAreHeldApart)
{
    IoTest::ScratchFolder folder;
    const std::string path = folder.PathOf("p.isdocx");
    ASSERT_TRUE(WritePackage(path, "first bytes"));
    ASSERT_TRUE(WritePackage(folder.PathOf("q.isdocx"), "other bytes"));
    CsPackageReadings mine;
    CsPackageReadings yours;
    const std::shared_ptr<CsPackageFile> earlier = CsPackageFile::Open(CString(path));
    const std::shared_ptr<CsPackageFile> other = CsPackageFile::Open(folder.TextOf("q.isdocx"));
    mine.Add(earlier);
    yours.Add(other);
    EXPECT_EQ(earlier, mine.Find(CString(path)).pReading);
    EXPECT_EQ(CsPackageReadings::fdNone, yours.Find(CString(path)).eFound);
    EXPECT_EQ(CsPackageReadings::fdNone, mine.Find(folder.TextOf("q.isdocx")).eFound);
    EXPECT_EQ(other, yours.Find(folder.TextOf("q.isdocx")).pReading);
    EXPECT_EQ(CsPackageReadings::fdNone, CsPackageReadings::Shared().Find(CString(path)).eFound);

    std::filesystem::rename(folder.PathOf("q.isdocx"), path);
    const std::shared_ptr<CsPackageFile> now = CsPackageFile::Open(CString(path));
    mine.Add(now);
    const CsPackageReadings::Lookup refused = mine.Find(CString(path), earlier.get());
    EXPECT_EQ(CsPackageReadings::fdRefused, refused.eFound);
    EXPECT_EQ(CsPackageFile::chReplaced, refused.eChange);
    for (const CsPackageFile* own :
         {static_cast<const CsPackageFile*>(now.get()), static_cast<const CsPackageFile*>(nullptr)})
    {
        const CsPackageReadings::Lookup found = mine.Find(CString(path), own);
        EXPECT_EQ(CsPackageReadings::fdFound, found.eFound);
        EXPECT_EQ(now, found.pReading);
        EXPECT_FALSE(found.Covers(earlier.get()));
    }
    // The other set holds the same file (renamed here), found by what the path names.
    EXPECT_EQ(other, yours.Find(CString(path)).pReading);
}
