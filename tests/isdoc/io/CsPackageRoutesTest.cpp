// SPDX-License-Identifier: MIT
// Every public route to an attachment's bytes reads the package as it was checked: a package put at the path since
// is never handed out under the old verdict, a listing over the package's limit is never written, and what the
// system refuses is told apart from a changed package.
#include "IoTestSupport.h"
#include "PackageTestSupport.h"
#include "ZipTestSupport.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
using State = CsIDSupplement::CheckState;

using PackageTest::First;
using PackageTest::Limits;
using PackageTest::Listing;
using PackageTest::WritePackage;

// Bytes written by this process so far, as the kernel counts them.
std::uint64_t BytesWritten()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
    {
        if (key == "wchar:")
        {
            return value;
        }
    }
    return 0;
}

// A package with one entry of size zero bytes, written in chunks so that neither the test nor the file holds it
// whole (the deflated zeros take about a thousandth of it).
bool WriteZeros(const std::string& path, const std::string& name, std::size_t size)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        return false;
    }
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    const std::vector<char> chunk(1024 * 1024, '\0');
    for (std::size_t done = 0; ok && done < size; done += chunk.size())
    {
        ok = zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(std::min(chunk.size(), size - done))) ==
             ZIP_OK;
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}
} // namespace

// Each route × each state of the path: the bytes it writes, the attachment's state and the file recorded for it.
TEST(CsPackageRoutesTest, EveryRouteHandsOutTheCheckedBytesOrRefusesAsChanged)
{
    const std::string checked(4000, 'a');
    // Bytes that do not deflate, so that the other package differs from the checked one in size as well.
    std::string other(5000, '\0');
    std::mt19937 random(53);
    for (char& c : other)
    {
        c = static_cast<char>(random());
    }
    struct Situation
    {
        const char* name;
        // What is at the path when the route runs: the package as read, or another one put there.
        std::function<void(const std::string& path, const std::string& another)> apply;
        bool replaced;
        bool rewritten;
    };
    const Situation situations[] = {
        {"as read", [](const std::string&, const std::string&) {}, false, false},
        {"another renamed over it",
         [](const std::string& path, const std::string& another) { std::filesystem::rename(another, path); }, true,
         false},
        // As cp does: the same file, truncated and written again.
        {"another written into it",
         [](const std::string& path, const std::string& another)
         { ZipTest::WriteBytes(path, ZipTest::ReadBytes(another)); },
         false, true},
    };
    struct Route
    {
        const char* name;
        // Runs the route; the bytes it handed out are left at out.
        std::function<void(CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
                           const IoTest::ScratchFolder& folder, std::string& out)>
            run;
        // Whether the route reads the file it opened, not the path (a package renamed over the path is not seen).
        bool opened;
        // Whether it writes a file (into the folder "out"), hands out bytes in memory, or only checks.
        enum
        {
            File,
            Memory,
            None
        } output;
        // Whether it records the file it wrote on the attachment, and marks the attachment it refused.
        bool records;
        bool marks;
    };
    const Route routes[] = {
        {"the open package file",
         [](CsIsDocInvoiceFactory&, const CString&, const CsIsDocDocumentPtr& document,
            const IoTest::ScratchFolder& folder, std::string& out)
         {
             const CsSupplementPtr supplement = First(document);
             ASSERT_TRUE(supplement->GetCheckedPackage());
             supplement->GetCheckedPackage()->WriteSupplement(supplement, folder.TextOf("out/a.txt"), TRUE, TRUE);
             out = IoTest::ReadFile(folder.PathOf("out/a.txt"));
         },
         true, Route::File, false, true},
        {"extraction of one",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const IoTest::ScratchFolder& folder, std::string& out)
         {
             First(document)->SetFullDiskPath(folder.TextOf("out/a.txt"));
             factory.ExtractSupplement(path, First(document));
             out = IoTest::ReadFile(folder.PathOf("out/a.txt"));
         },
         false, Route::File, true, true},
        {"extraction of all",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const IoTest::ScratchFolder& folder, std::string& out)
         {
             factory.ExtractSupplementsTo(path, folder.TextOf("out"), document);
             out = IoTest::ReadFile(folder.PathOf("out/a.txt"));
         },
         false, Route::File, true, true},
        {"the check again by path",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const IoTest::ScratchFolder&, std::string&)
         { factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), path); },
         false, Route::None, false, true},
        {"the ZIP helper into a file",
         [](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&, const IoTest::ScratchFolder& folder,
            std::string& out)
         {
             CsZipHelper::UnzipEntryByNameToFile(path, "a.txt", folder.TextOf("out/a.txt"), TRUE);
             out = IoTest::ReadFile(folder.PathOf("out/a.txt"));
         },
         false, Route::File, false, false},
        {"the ZIP helper into a folder",
         [](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&, const IoTest::ScratchFolder& folder,
            std::string& out)
         {
             CsZipHelper::UnzipEntryByNameToFolder(path, "a.txt", folder.TextOf("out"), TRUE);
             out = IoTest::ReadFile(folder.PathOf("out/a.txt"));
         },
         false, Route::File, false, false},
        {"the ZIP helper into memory",
         [](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&, const IoTest::ScratchFolder&,
            std::string& out)
         {
             LONG length = 0;
             const std::unique_ptr<BYTE[]> bytes = CsZipHelper::UnzipEntryByNameToMemory(path, "a.txt", length);
             out = bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                         : std::string();
         },
         false, Route::Memory, false, false},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    for (const Route& route : routes)
    {
        for (const Situation& situation : situations)
        {
            SCOPED_TRACE(std::string(route.name) + ", " + situation.name);
            IoTest::ScratchFolder folder;
            std::filesystem::create_directories(folder.PathOf("out"));
            const std::string path = folder.PathOf("p.isdocx");
            const std::string another = folder.PathOf("another.isdocx");
            ASSERT_TRUE(ZipTest::Write(path, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", checked}}));
            ASSERT_TRUE(ZipTest::Write(another, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", other}}));
            const CsIsDocDocumentPtr document = Listing(checked);
            factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), CString(path));
            ASSERT_EQ(State::csDigestValid, First(document)->GetCheckState());

            situation.apply(path, another);
            std::string out;
            route.run(factory, CString(path), document, folder, out);

            // The open file still holds the checked bytes when another file was put at its path.
            const bool refused = situation.rewritten || (situation.replaced && !route.opened);
            EXPECT_EQ(route.output != Route::None && !refused ? checked : std::string(), out);
            // Nothing of the other package is written anywhere, nor left half-written beside a target.
            EXPECT_EQ(route.output == Route::File && !refused ? 1u : 0u,
                      IoTest::ScratchFolder::CountIn(folder.PathOf("out")));
            // The ZIP helper has no attachment to mark; every other route marks a refusal as changed, with why.
            const CsSupplementPtr supplement = First(document);
            const bool marks = refused && route.marks;
            EXPECT_EQ(marks ? State::csChanged : State::csDigestValid, supplement->GetCheckState());
            EXPECT_EQ(marks ? FALSE : TRUE, supplement->IsDigestValid());
            EXPECT_EQ(marks, !supplement->GetCheckReason().IsEmpty());
            EXPECT_EQ(route.records && !refused ? folder.TextOf("out/a.txt") : CString(),
                      supplement->GetFullDiskPath());
        }
    }
}

// One 16 MiB entry listed 40 times under a limit of four times that (the default limits scaled down by 16, so that
// the test writes megabytes, not gigabytes): four listings are checked, the others are over the limit, and no route
// writes more than the limit, as the kernel counts the bytes written.
TEST(CsPackageRoutesTest, NoRouteWritesMoreThanThePackagesLimit)
{
    constexpr std::size_t entry = 16 * 1024 * 1024;
    constexpr std::uint64_t limit = 4 * entry;
    const Limits limits(entry, limit);
    IoTest::ScratchFolder folder;
    const std::string path = folder.PathOf("big.isdocx");
    ASSERT_TRUE(WriteZeros(path, "big.bin", entry));
    ASSERT_LT(std::filesystem::file_size(path), entry / 256);
    const CsIsDocDocumentPtr document = Listing(std::string(entry, '\0'), 40, "big.bin");
    CsIsDocInvoicePtr invoice(document);
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    factory.CheckSupplementsInPackage(invoice, CString(path));
    CsSupplementsPtr supplements = invoice->GetSupplementList();
    for (int i = 0; i < supplements->GetCount(); ++i)
    {
        EXPECT_EQ(i < 4 ? State::csDigestValid : State::csTooLarge, supplements->GetAt(i)->GetCheckState()) << i;
    }
    const struct
    {
        const char* name;
        std::function<int()> run;
    } routes[] = {
        {"extraction of all",
         [&]() { return factory.ExtractSupplementsTo(CString(path), folder.TextOf("out"), document); }},
        {"extraction of each",
         [&]()
         {
             int all = TRUE;
             for (int i = 0; i < supplements->GetCount(); ++i)
             {
                 supplements->GetAt(i)->SetFullDiskPath(folder.TextOf("out/each.bin"));
                 all = factory.ExtractSupplement(CString(path), supplements->GetAt(i)) && all;
             }
             return all;
         }},
        {"the open package file, each",
         [&]()
         {
             int all = TRUE;
             for (int i = 0; i < supplements->GetCount(); ++i)
             {
                 const CsSupplementPtr supplement = supplements->GetAt(i);
                 all = supplement->GetCheckedPackage()->WriteSupplement(supplement, folder.TextOf("out/open.bin"), TRUE,
                                                                        TRUE) == CsPackageFile::wrWritten &&
                       all;
             }
             return all;
         }},
    };
    std::filesystem::create_directories(folder.PathOf("out"));
    for (const auto& route : routes)
    {
        SCOPED_TRACE(route.name);
        const std::uint64_t before = BytesWritten();
        // A listing over the limit is never extracted, and the result says so.
        EXPECT_EQ(FALSE, route.run());
        const std::uint64_t written = BytesWritten() - before;
        EXPECT_GE(written, limit);
        EXPECT_LE(written, limit + 1024 * 1024);
        for (int i = 0; i < supplements->GetCount(); ++i)
        {
            EXPECT_EQ(i < 4 ? State::csDigestValid : State::csTooLarge, supplements->GetAt(i)->GetCheckState()) << i;
        }
    }
}


namespace
{
// The system's answers to a reading, as a test sets them: an errno makes every read of the open file, or every
// look-up of its path, fail with it; 0 lets the system answer.
struct SystemFaults
{
    std::atomic<int> iRead{0};
    std::atomic<int> iStat{0};

    CsPackageSystemCalls Calls()
    {
        CsPackageSystemCalls calls;
        calls.read = [this](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
        {
            if (const int error = iRead.load())
            {
                errno = error;
                return -1;
            }
            return ::pread(fd, buffer, size, offset);
        };
        calls.stat = [this](const char* path, struct stat* info)
        {
            if (const int error = iStat.load())
            {
                errno = error;
                return -1;
            }
            return ::stat(path, info);
        };
        return calls;
    }
};

// Turns every byte of the entry's stored data over in place (the same file, its directory untouched), as a tool
// that patches a file does: the entry no longer inflates or no longer matches its CRC-32.
void OverwriteEntryData(const std::string& path, const std::string& name)
{
    std::string bytes = ZipTest::ReadBytes(path);
    // ZIP application note 4.3.7: the local header is 30 bytes and the name, then the extra field.
    std::size_t at = bytes.find(name);
    while (at != std::string::npos && (at < 30 || bytes.compare(at - 30, 4, "PK\x03\x04") != 0))
    {
        at = bytes.find(name, at + 1);
    }
    ASSERT_NE(std::string::npos, at);
    const std::size_t header = at - 30;
    const auto le = [&](std::size_t offset, int size)
    {
        std::size_t value = 0;
        for (int i = size - 1; i >= 0; --i)
        {
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
        }
        return value;
    };
    const std::size_t data = at + name.size() + le(header + 28, 2);
    const std::size_t stored = le(header + 18, 4);
    std::string patched = bytes.substr(data, stored);
    for (char& c : patched)
    {
        c = static_cast<char>(~c);
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(data));
    file.write(patched.data(), static_cast<std::streamsize>(patched.size()));
}

// What a by-path route of the ZIP helper hands out for name at path: by name into memory, by name into a file, and
// by the index that FindZipEntryIndex gives (each "" when nothing).
struct HandedOut
{
    std::string byName;
    std::string toFile;
    std::string byIndex;
};

HandedOut HandOut(const std::string& path, const char* name, const IoTest::ScratchFolder& folder)
{
    HandedOut out;
    LONG length = 0;
    std::unique_ptr<BYTE[]> bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(path), name, length);
    out.byName = bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                       : std::string();
    std::filesystem::remove(folder.PathOf("handed"));
    CsZipHelper::UnzipEntryByNameToFile(CString(path), name, folder.TextOf("handed"), TRUE);
    out.toFile = IoTest::ReadFile(folder.PathOf("handed"));
    length = 0;
    bytes = CsZipHelper::UnzipEntryByIndexToMemory(CString(path), CsZipHelper::FindZipEntryIndex(CString(path), name),
                                                   length);
    out.byIndex = bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length))
                        : std::string();
    return out;
}

std::string Names(const CsList<CString>& names)
{
    std::string joined;
    for (const CString& name : names)
    {
        joined += name.Str() + ";";
    }
    return joined;
}
} // namespace

// Each thing that befalls the package after the check × each route: the verdict and the last access recorded, and
// whether the checked bytes are written. What the system refuses (a read of the file, a look-up of its path) makes
// that access unreadable with the system's reason and leaves the verdict, and the route goes on once the system
// answers again; what changed the package is changed.
TEST(CsPackageRoutesTest, EachRouteNamesWhatBefellThePackage)
{
    const std::string checked(4000, 'a');
    enum Befell
    {
        Overwritten,
        Deleted,
        LookUpRefused,
        ReadRefused
    };
    enum class Reason
    {
        None,
        Given,
        System
    };
    struct Route
    {
        const char* name;
        // Runs the route once; a file route writes out/a.txt.
        std::function<void(CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&,
                           const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder&)>
            run;
        bool writes;
    };
    const Route routes[] = {
        {"the check again in the open file",
         [](CsIsDocInvoiceFactory& factory, const CString&, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>& reading, const IoTest::ScratchFolder&)
         { factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading); },
         false},
        {"the check again by path",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder&)
         { factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), path); },
         false},
        {"extraction of all",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder& folder)
         { factory.ExtractSupplementsTo(path, folder.TextOf("out"), document); },
         true},
        {"extraction of one",
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder& folder)
         {
             First(document)->SetFullDiskPath(folder.TextOf("out/a.txt"));
             factory.ExtractSupplement(path, First(document));
         },
         true},
        {"the open package file",
         [](CsIsDocInvoiceFactory&, const CString&, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>& reading, const IoTest::ScratchFolder& folder)
         { reading->WriteSupplement(First(document), folder.TextOf("out/a.txt"), TRUE, TRUE); },
         true},
    };
    struct Case
    {
        Befell befell;
        const char* route;
        // The verdict, and the last access (csUnchecked: none since the check; csDigestValid: handed out).
        State state;
        State access;
        Reason reason;
    };
    const Case cases[] = {
        // Bytes written over in place are changed bytes, whichever route reads them.
        {Overwritten, "the check again in the open file", State::csChanged, State::csChanged, Reason::Given},
        {Overwritten, "the check again by path", State::csChanged, State::csChanged, Reason::Given},
        {Overwritten, "extraction of all", State::csChanged, State::csChanged, Reason::Given},
        {Overwritten, "extraction of one", State::csChanged, State::csChanged, Reason::Given},
        {Overwritten, "the open package file", State::csChanged, State::csChanged, Reason::Given},
        // A package gone from its path is changed for the routes given the path; the open file still holds it.
        {Deleted, "the check again in the open file", State::csDigestValid, State::csUnchecked, Reason::None},
        {Deleted, "the check again by path", State::csChanged, State::csChanged, Reason::Given},
        {Deleted, "extraction of all", State::csChanged, State::csChanged, Reason::Given},
        {Deleted, "extraction of one", State::csChanged, State::csChanged, Reason::Given},
        {Deleted, "the open package file", State::csDigestValid, State::csDigestValid, Reason::None},
        // A path the system will not look up says nothing about the package: the verdict stays.
        {LookUpRefused, "the check again in the open file", State::csDigestValid, State::csUnchecked, Reason::None},
        {LookUpRefused, "the check again by path", State::csDigestValid, State::csUnreadable, Reason::System},
        {LookUpRefused, "extraction of all", State::csDigestValid, State::csUnreadable, Reason::System},
        {LookUpRefused, "extraction of one", State::csDigestValid, State::csUnreadable, Reason::System},
        {LookUpRefused, "the open package file", State::csDigestValid, State::csDigestValid, Reason::None},
        // Nor does a read the system refuses.
        {ReadRefused, "the check again in the open file", State::csDigestValid, State::csUnreadable, Reason::System},
        {ReadRefused, "the check again by path", State::csDigestValid, State::csUnreadable, Reason::System},
        {ReadRefused, "extraction of all", State::csDigestValid, State::csUnreadable, Reason::System},
        {ReadRefused, "extraction of one", State::csDigestValid, State::csUnreadable, Reason::System},
        {ReadRefused, "the open package file", State::csDigestValid, State::csUnreadable, Reason::System},
    };
    const char* befellNames[] = {"bytes written over in place", "package deleted", "path look-up refused",
                                 "read refused"};
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const CString systemReason(std::error_code(EIO, std::system_category()).message().c_str());
    for (const Case& item : cases)
    {
        const Route& route =
            *std::find_if(std::begin(routes), std::end(routes),
                          [&](const Route& candidate) { return std::string(candidate.name) == item.route; });
        SCOPED_TRACE(std::string(befellNames[item.befell]) + ", " + route.name);
        IoTest::ScratchFolder folder;
        std::filesystem::create_directories(folder.PathOf("out"));
        const std::string path = folder.PathOf("p.isdocx");
        ASSERT_TRUE(ZipTest::Write(path, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", checked}}));
        SystemFaults faults;
        const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path), faults.Calls());
        const CsIsDocDocumentPtr document = Listing(checked);
        factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
        ASSERT_EQ(State::csDigestValid, First(document)->GetCheckState());

        switch (item.befell)
        {
        case Overwritten:
            OverwriteEntryData(path, "a.txt");
            break;
        case Deleted:
            std::filesystem::remove(path);
            break;
        case LookUpRefused:
            faults.iStat = EIO;
            break;
        case ReadRefused:
            faults.iRead = EIO;
            break;
        }
        route.run(factory, CString(path), document, reading, folder);

        const CsSupplementPtr supplement = First(document);
        EXPECT_EQ(item.state, supplement->GetCheckState());
        EXPECT_EQ(item.access, supplement->GetAccessState());
        EXPECT_EQ(item.state == State::csDigestValid ? TRUE : FALSE, supplement->IsDigestValid());
        if (item.reason == Reason::System)
        {
            EXPECT_EQ(systemReason, supplement->GetAccessReason());
            EXPECT_TRUE(supplement->GetCheckReason().IsEmpty());
        }
        else
        {
            EXPECT_EQ(item.reason == Reason::Given, !supplement->GetCheckReason().IsEmpty());
        }
        const bool written = route.writes && item.access == State::csDigestValid;
        EXPECT_EQ(written ? checked : std::string(), IoTest::ReadFile(folder.PathOf("out/a.txt")));
        EXPECT_EQ(written ? 1u : 0u, IoTest::ScratchFolder::CountIn(folder.PathOf("out")));

        // Once the system answers again, the route goes on: the check confirms the attachment again, an extraction
        // writes the checked bytes.
        if (item.reason == Reason::System)
        {
            faults.iStat = 0;
            faults.iRead = 0;
            route.run(factory, CString(path), document, reading, folder);
            EXPECT_EQ(State::csDigestValid, First(document)->GetCheckState());
            EXPECT_EQ(route.writes ? State::csDigestValid : State::csUnchecked, First(document)->GetAccessState());
            EXPECT_EQ(route.writes ? checked : std::string(), IoTest::ReadFile(folder.PathOf("out/a.txt")));
        }
    }
}

// Every reading a document still holds guards its path, and a link to the package reaches the reading: the ZIP
// helper's by-path routes hand out the checked bytes or nothing, and an index found by path is read in the file it
// was found in.
TEST(CsPackageRoutesTest, EveryHeldReadingGuardsItsPathAndIsFoundByItsFile)
{
    const std::string checked(4000, 'a');
    const std::string second(3000, 'b');
    std::string other(5000, '\0');
    std::mt19937 random(59);
    for (char& c : other)
    {
        c = static_cast<char>(random());
    }
    struct Situation
    {
        const char* name;
        // Changes what is at p.isdocx after document A was checked there; returns the path the routes are given.
        std::function<std::string(const IoTest::ScratchFolder&, CsIsDocInvoiceFactory&)> apply;
        // What the routes hand out for "a.txt", and the names ListZipEntries gives ("-" when not asserted).
        std::string expected;
        const char* names;
    };
    const Situation situations[] = {
        {"a later document of the path released, then another package renamed over it",
         [&](const IoTest::ScratchFolder& folder, CsIsDocInvoiceFactory& factory)
         {
             {
                 const CsIsDocDocumentPtr later = Listing(checked);
                 factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(later), folder.TextOf("p.isdocx"));
             }
             std::filesystem::rename(folder.PathOf("another.isdocx"), folder.PathOf("p.isdocx"));
             return folder.PathOf("p.isdocx");
         },
         "", ""},
        {"a hard link to the package, written into since",
         [&](const IoTest::ScratchFolder& folder, CsIsDocInvoiceFactory&)
         {
             std::filesystem::create_hard_link(folder.PathOf("p.isdocx"), folder.PathOf("hard.isdocx"));
             ZipTest::WriteBytes(folder.PathOf("p.isdocx"), ZipTest::ReadBytes(folder.PathOf("another.isdocx")));
             return folder.PathOf("hard.isdocx");
         },
         "", "-"},
        {"a symbolic link to the package, written into since",
         [&](const IoTest::ScratchFolder& folder, CsIsDocInvoiceFactory&)
         {
             std::filesystem::create_symlink(folder.PathOf("p.isdocx"), folder.PathOf("link.isdocx"));
             ZipTest::WriteBytes(folder.PathOf("p.isdocx"), ZipTest::ReadBytes(folder.PathOf("another.isdocx")));
             return folder.PathOf("link.isdocx");
         },
         "", "-"},
        {"a symbolic link to the package as read",
         [&](const IoTest::ScratchFolder& folder, CsIsDocInvoiceFactory&)
         {
             std::filesystem::create_symlink(folder.PathOf("p.isdocx"), folder.PathOf("link.isdocx"));
             return folder.PathOf("link.isdocx");
         },
         checked, "a.txt;b.txt;"},
        // The same records at the same places, their names swapped: the index the file now gives for "a.txt" is
        // that of "b.txt" in the reading.
        {"the entries' names swapped in the file itself",
         [&](const IoTest::ScratchFolder& folder, CsIsDocInvoiceFactory&)
         {
             EXPECT_TRUE(ZipTest::Write(folder.PathOf("swapped.isdocx"), {{"b.txt", checked}, {"a.txt", second}}));
             ZipTest::WriteBytes(folder.PathOf("p.isdocx"), ZipTest::ReadBytes(folder.PathOf("swapped.isdocx")));
             return folder.PathOf("p.isdocx");
         },
         checked, "a.txt;b.txt;"},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    for (const Situation& situation : situations)
    {
        SCOPED_TRACE(situation.name);
        IoTest::ScratchFolder folder;
        ASSERT_TRUE(ZipTest::Write(folder.PathOf("p.isdocx"), {{"a.txt", checked}, {"b.txt", second}}));
        ASSERT_TRUE(ZipTest::Write(folder.PathOf("another.isdocx"), {{"a.txt", other}, {"b.txt", other}}));
        const CsIsDocDocumentPtr document = Listing(checked);
        factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), folder.TextOf("p.isdocx"));
        ASSERT_EQ(State::csDigestValid, First(document)->GetCheckState());

        const std::string path = situation.apply(folder, factory);
        const HandedOut out = HandOut(path, "a.txt", folder);
        EXPECT_EQ(situation.expected, out.byName);
        EXPECT_EQ(situation.expected, out.toFile);
        EXPECT_EQ(situation.expected, out.byIndex);
        if (std::string(situation.names) != "-")
        {
            EXPECT_EQ(situation.names, Names(CsZipHelper::ListZipEntries(CString(path))));
        }
    }
}

// Two writes of one attachment from two threads: while the first is held inside its read of a package written to
// since, the second finds it under way and waits, reading nothing; once let go, it sees the attachment as the first
// left it (changed), never the state it could have read before it waited. Each wait is for an event, and one that
// runs out (a minute, which no machine needs) fails the test rather than hanging it.
TEST(CsPackageRoutesTest, WritesOfOneAttachmentTakeTurnsOverItsState)
{
    IoTest::ScratchFolder folder;
    const std::string checked(4000, 'a');
    const std::string path = folder.PathOf("p.isdocx");
    ASSERT_TRUE(ZipTest::Write(path, {{"first.txt", "first"}, {"a.txt", checked}}));
    std::mutex mutex;
    std::condition_variable changed;
    bool trap = false;
    bool entered = false;
    bool released = false;
    bool secondBusy = false;
    bool secondDone = false;
    int readsWhileHeld = 0;
    const auto until = [&](std::unique_lock<std::mutex>& lock, const std::function<bool()>& event)
    { return changed.wait_for(lock, std::chrono::minutes(1), event); };
    // The first read after the trap is set waits until the test lets it go, then hands out the file's bytes turned
    // over: the entry's directory record no longer reads as the open found it. Any other read while it waits is
    // another call's, one that did not wait its turn.
    CsPackageSystemCalls calls;
    calls.read = [&](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
    {
        const ssize_t got = ::pread(fd, buffer, size, offset);
        std::unique_lock<std::mutex> lock(mutex);
        if (entered && !released)
        {
            ++readsWhileHeld;
        }
        if (trap)
        {
            trap = false;
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            for (ssize_t i = 0; i < got; ++i)
            {
                static_cast<char*>(buffer)[i] = static_cast<char>(~static_cast<char*>(buffer)[i]);
            }
        }
        return got;
    };
    calls.busy = [&]
    {
        std::lock_guard<std::mutex> lock(mutex);
        secondBusy = true;
        changed.notify_all();
    };
    const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path), calls);
    const CsIsDocDocumentPtr document = Listing(checked);
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory::FromFactory(holder)->CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
    const CsSupplementPtr supplement = First(document);
    ASSERT_EQ(State::csDigestValid, supplement->GetCheckState());

    {
        std::lock_guard<std::mutex> lock(mutex);
        trap = true;
    }
    CsPackageFile::WriteResult first = CsPackageFile::wrWritten;
    CsPackageFile::WriteResult second = CsPackageFile::wrWritten;
    std::thread one([&] { first = reading->WriteSupplement(supplement, folder.TextOf("one.txt"), TRUE, TRUE); });
    std::thread two;
    bool held = false;
    bool busyWhileHeld = false;
    bool doneWhileHeld = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        held = until(lock, [&] { return entered; });
    }
    if (held)
    {
        two = std::thread(
            [&]
            {
                second = reading->WriteSupplement(supplement, folder.TextOf("two.txt"), TRUE, TRUE);
                std::lock_guard<std::mutex> lock(mutex);
                secondDone = true;
                changed.notify_all();
            });
        std::unique_lock<std::mutex> lock(mutex);
        until(lock, [&] { return secondBusy || secondDone; });
        busyWhileHeld = secondBusy;
        doneWhileHeld = secondDone;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        trap = false;
    }
    changed.notify_all();
    one.join();
    if (two.joinable())
    {
        two.join();
    }

    ASSERT_TRUE(held) << "the first write did not read the package within a minute";
    EXPECT_FALSE(doneWhileHeld) << "the second write ended while the first was still reading";
    EXPECT_TRUE(busyWhileHeld || doneWhileHeld) << "the second write neither waited nor ended within a minute";
    EXPECT_EQ(0, readsWhileHeld) << "the second write read the package while the first was reading it";
    EXPECT_EQ(CsPackageFile::wrChanged, first);
    EXPECT_EQ(CsPackageFile::wrChanged, second);
    EXPECT_EQ(State::csChanged, supplement->GetCheckState());
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("one.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("two.txt")));
}

// Sequences of calls on one checked attachment: the verdict of the check and the last access are kept apart. A passing
// refusal of the system makes that call unreadable (with the system's reason) and leaves the verdict, and every later
// read is compared with the bytes checked, so that an entry forged in place under the same CRC-32 is never handed out;
// a change found stays the change found, with its first reason, whatever is called later.
TEST(CsPackageRoutesTest, TheVerdictStaysApartFromAPassingFault)
{
    const std::string checked = "the attachment's bytes as checked";
    const std::string forged = ZipTest::SameCrc(checked);
    enum Action
    {
        Check,
        CheckByPath,
        Extract,
        ExtractOne,
        ReadFault,
        StatFault,
        Clear,
        Forge
    };
    struct Step
    {
        Action action;
        // For the routes: the verdict and last access after it, and whether the checked bytes were written.
        State verdict = State::csUnchecked;
        State access = State::csUnchecked;
        bool written = false;
    };
    const auto run = [](Action action, State verdict, State access, bool written = false)
    { return Step{action, verdict, access, written}; };
    const auto act = [](Action action) { return Step{action}; };
    const State valid = State::csDigestValid;
    const State none = State::csUnchecked;
    const State unreadable = State::csUnreadable;
    const State changed = State::csChanged;
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } sequences[] = {
        {"a passing read fault, then the system answers",
         {run(Check, valid, none), act(ReadFault), run(Extract, valid, unreadable), act(Clear),
          run(Extract, valid, valid, true)}},
        {"a passing read fault, then the entry forged under its CRC-32",
         {run(Check, valid, none), act(ReadFault), run(Extract, valid, unreadable), run(ExtractOne, valid, unreadable),
          act(Clear), act(Forge), run(Extract, changed, changed), run(ExtractOne, changed, changed)}},
        {"a refused look-up, then the entry forged under its CRC-32",
         {run(Check, valid, none), act(StatFault), run(ExtractOne, valid, unreadable),
          run(CheckByPath, valid, unreadable), act(Clear), act(Forge), run(ExtractOne, changed, changed)}},
        {"a passing fault in the check again",
         {run(Check, valid, none), act(ReadFault), run(Check, valid, unreadable), run(CheckByPath, valid, unreadable),
          act(Clear), run(Check, valid, none), run(ExtractOne, valid, valid, true)}},
        {"a change found stays on every check again",
         {run(Check, valid, none), act(Forge), run(Extract, changed, changed), run(Check, changed, changed),
          run(CheckByPath, changed, changed), act(ReadFault), run(Check, changed, unreadable), act(Clear),
          run(ExtractOne, changed, changed)}},
        {"the entry forged before the check again",
         {run(Check, valid, none), act(Forge), run(Check, changed, changed), run(Extract, changed, changed)}},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const CString systemReason(std::error_code(EIO, std::system_category()).message().c_str());
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        IoTest::ScratchFolder folder;
        std::filesystem::create_directories(folder.PathOf("out"));
        const std::string path = folder.PathOf("p.isdocx");
        ASSERT_TRUE(WritePackage(path, checked));
        SystemFaults faults;
        const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path), faults.Calls());
        const CsIsDocDocumentPtr document = Listing(checked);
        const CsSupplementPtr supplement = First(document);
        CString firstReason;
        for (std::size_t i = 0; i < sequence.steps.size(); ++i)
        {
            const Step& step = sequence.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.action)
            {
            case Check:
                factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
                break;
            case CheckByPath:
                factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), CString(path));
                break;
            case Extract:
                reading->WriteSupplement(supplement, folder.TextOf("out/a.txt"), TRUE, TRUE);
                break;
            case ExtractOne:
                supplement->SetFullDiskPath(folder.TextOf("out/a.txt"));
                factory.ExtractSupplement(CString(path), supplement);
                break;
            case ReadFault:
                faults.iRead = EIO;
                continue;
            case StatFault:
                faults.iStat = EIO;
                continue;
            case Clear:
                faults.iRead = 0;
                faults.iStat = 0;
                continue;
            case Forge:
                ASSERT_TRUE(ZipTest::ReplaceInPlace(path, checked, forged));
                continue;
            }
            EXPECT_EQ(step.verdict, supplement->GetCheckState());
            EXPECT_EQ(step.access, supplement->GetAccessState());
            EXPECT_EQ(step.verdict == valid ? TRUE : FALSE, supplement->IsDigestValid());
            if (step.access == unreadable)
            {
                EXPECT_EQ(systemReason, supplement->GetAccessReason());
            }
            if (step.verdict == changed)
            {
                EXPECT_FALSE(supplement->GetCheckReason().IsEmpty());
                if (firstReason.IsEmpty())
                {
                    firstReason = supplement->GetCheckReason();
                }
                EXPECT_EQ(firstReason, supplement->GetCheckReason());
            }
            EXPECT_EQ(step.written ? checked : std::string(), IoTest::ReadFile(folder.PathOf("out/a.txt")));
            std::filesystem::remove(folder.PathOf("out/a.txt"));
            EXPECT_EQ(0u, IoTest::ScratchFolder::CountIn(folder.PathOf("out")));
        }
    }
}

// Each way the check can fail to read an attachment whole × each route that hands out its bytes, with the entry as
// checked and forged in place under the same CRC-32 after the load. An attachment whose digest method proves nothing
// is still read whole by the check, so its forged bytes are refused as changed; one the check never read (a read the
// system refused, a listing past the package's limit) has no checked bytes, so nothing of it is handed out, as it
// is, as checked or through the path. No route ever reports bytes no check read as the checked ones.
TEST(CsPackageRoutesTest, OnlyBytesTheCheckReadAreHandedOutAsChecked)
{
    const std::string checked = "the attachment's bytes as checked";
    const std::string forged = ZipTest::SameCrc(checked);
    enum Failed
    {
        UnknownMethod,
        Md5,
        ReadsRefused,
        EntryReadRefused,
        PastTheLimit
    };
    const struct
    {
        Failed failed;
        const char* name;
        // The verdict the check gives, and whether the checked bytes are handed out while the entry is untouched.
        State verdict;
        bool handedOut;
    } ways[] = {
        {UnknownMethod, "a digest method the library does not know", State::csMethodUnsupported, true},
        {Md5, "MD5, which proves nothing", State::csMethodUnsupported, true},
        {ReadsRefused, "every read of the check refused by the system", State::csUnchecked, false},
        {EntryReadRefused, "the read of the attachment refused by the system", State::csUnchecked, false},
        {PastTheLimit, "a listing past the package's limit", State::csTooLarge, false},
    };
    struct Route
    {
        const char* name;
        // Whether the route writes for the document (and so records on its attachment).
        bool document;
        // Runs the route; returns what it handed out ("" for nothing) and whether it said it succeeded.
        std::function<std::string(CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&,
                                  const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder&, bool& success)>
            run;
    };
    const Route routes[] = {
        {"the ZIP helper into a file", false,
         [](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder& folder, bool& success)
         {
             success = CsZipHelper::UnzipEntryByNameToFile(path, "a.txt", folder.TextOf("out/a.txt"), TRUE) == TRUE;
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
        {"the ZIP helper into memory", false,
         [](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder&, bool& success)
         {
             const std::string out = PackageTest::InMemory(path, "a.txt");
             success = !out.empty();
             return out;
         }},
        {"the ZIP helper's digest", false,
         [&](CsIsDocInvoiceFactory&, const CString& path, const CsIsDocDocumentPtr&,
             const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder&, bool& success)
         {
             CString digest;
             std::uint64_t size = 0;
             success = CsZipHelper::DigestZipEntry(path, "a.txt", HashAlgorithm::haSHA256, digest, size) == TRUE;
             // The digest stands for the bytes it was computed of.
             return digest == PackageTest::Sha256(checked)  ? checked
                    : digest == PackageTest::Sha256(forged) ? forged
                                                            : std::string();
         }},
        {"extraction of one", true,
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder& folder, bool& success)
         {
             First(document)->SetFullDiskPath(folder.TextOf("out/a.txt"));
             success = factory.ExtractSupplement(path, First(document)) == TRUE;
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
        {"extraction of all", true,
         [](CsIsDocInvoiceFactory& factory, const CString& path, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>&, const IoTest::ScratchFolder& folder, bool& success)
         {
             success = factory.ExtractSupplementsTo(path, folder.TextOf("out"), document) == TRUE;
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
        {"the reading the document was checked in (the viewer's)", true,
         [](CsIsDocInvoiceFactory&, const CString&, const CsIsDocDocumentPtr& document,
            const std::shared_ptr<CsPackageFile>& reading, const IoTest::ScratchFolder& folder, bool& success)
         {
             success = reading->WriteSupplement(First(document), folder.TextOf("out/a.txt"), TRUE, TRUE) ==
                       CsPackageFile::wrWritten;
             return IoTest::ReadFile(folder.PathOf("out/a.txt"));
         }},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    for (const auto& way : ways)
    {
        for (const Route& route : routes)
        {
            for (const bool forge : {false, true})
            {
                SCOPED_TRACE(std::string(way.name) + ", " + route.name + (forge ? ", forged" : ", untouched"));
                IoTest::ScratchFolder folder;
                std::filesystem::create_directories(folder.PathOf("out"));
                const std::string path = folder.PathOf("p.isdocx");
                ASSERT_TRUE(WritePackage(path, checked));
                // The system refuses every read, or those that reach the attachment's stored bytes, while armed.
                const std::size_t at = ZipTest::ReadBytes(path).find(checked);
                ASSERT_NE(std::string::npos, at);
                std::atomic<bool> armed{false};
                CsPackageSystemCalls calls;
                calls.read = [&, failed = way.failed](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
                {
                    const std::size_t from = static_cast<std::size_t>(offset);
                    if (armed && (failed == ReadsRefused || (from < at + checked.size() && from + size > at)))
                    {
                        errno = EIO;
                        return -1;
                    }
                    return ::pread(fd, buffer, size, offset);
                };
                const CsIsDocDocumentPtr document = Listing(checked);
                const CsSupplementPtr supplement = First(document);
                if (way.failed == UnknownMethod || way.failed == Md5)
                {
                    const int algorithm = way.failed == Md5 ? HashAlgorithm::haMD5 : HashAlgorithm::haSHA1;
                    supplement->SetDigestMethod(way.failed == Md5 ? HashAlgorithm::UriMD5 : "urn:unknown");
                    supplement->SetDigestValue(
                        CsCrypto::HashData(algorithm, checked.data(), checked.size(), CsHashData::tfBase64));
                }
                const std::shared_ptr<CsPackageFile> reading = CsPackageFile::Open(CString(path), calls);
                {
                    const Limits limits(CsPackageLimits::GetMaxEntrySize(),
                                        way.failed == PastTheLimit ? 1000 : CsPackageLimits::GetMaxPackageSize());
                    armed = way.failed == ReadsRefused || way.failed == EntryReadRefused;
                    factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
                    armed = false;
                }
                ASSERT_EQ(way.verdict, supplement->GetCheckState());
                if (forge)
                {
                    ASSERT_TRUE(ZipTest::ReplaceInPlace(path, checked, forged));
                }

                bool success = false;
                const std::string out = route.run(factory, CString(path), document, reading, folder, success);
                const bool handed = way.handedOut && !forge;
                EXPECT_EQ(handed ? checked : std::string(), out);
                EXPECT_EQ(handed, success);
                if (route.document)
                {
                    // Only the checked bytes handed out are said to be.
                    EXPECT_EQ(handed, supplement->GetAccessState() == State::csDigestValid);
                    // Forged bytes the check read otherwise are a changed attachment; the others keep their verdict.
                    EXPECT_EQ(forge && way.handedOut ? State::csChanged : way.verdict, supplement->GetCheckState());
                    EXPECT_EQ(FALSE, supplement->IsDigestValid());
                }
            }
        }
    }
}

// What befell the package is recorded as the attachment's reason in the library's language, as its other texts are.
TEST(CsPackageRoutesTest, TheChangeFoundIsToldInTheLibrarysLanguage)
{
    const std::string checked(4000, 'a');
    const struct
    {
        const char* name;
        std::function<void(const std::string& path, const std::string& another)> apply;
        unsigned text;
    } changes[] = {
        {"another package renamed over the path",
         [](const std::string& path, const std::string& another) { std::filesystem::rename(another, path); }, 1770},
        {"another package written into the file",
         [](const std::string& path, const std::string& another)
         { ZipTest::WriteBytes(path, ZipTest::ReadBytes(another)); },
         1771},
        {"the attachment forged in place under its CRC-32",
         [&](const std::string& path, const std::string&)
         { EXPECT_TRUE(ZipTest::ReplaceInPlace(path, checked, ZipTest::SameCrc(checked))); },
         1772},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    for (const CsISDOCResMgr::Localization language : {CsISDOCResMgr::Czech, CsISDOCResMgr::Slovak})
    {
        ASSERT_EQ(TRUE, CsISDOCResMgr::InitManager(language));
        for (const auto& change : changes)
        {
            SCOPED_TRACE(std::string(change.name) + (language == CsISDOCResMgr::Czech ? ", Czech" : ", Slovak"));
            IoTest::ScratchFolder folder;
            const std::string path = folder.PathOf("p.isdocx");
            ASSERT_TRUE(WritePackage(path, checked));
            ASSERT_TRUE(WritePackage(folder.PathOf("another.isdocx"), std::string(4000, 'b')));
            const CsIsDocDocumentPtr document = Listing(checked);
            factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(document), CString(path));
            change.apply(path, folder.PathOf("another.isdocx"));
            First(document)->SetFullDiskPath(folder.TextOf("a.txt"));
            EXPECT_EQ(FALSE, factory.ExtractSupplement(CString(path), First(document)));

            EXPECT_EQ(State::csChanged, First(document)->GetCheckState());
            const CString reason = CsISDOCResMgr::LoadStringA(change.text);
            EXPECT_FALSE(reason.IsEmpty());
            EXPECT_EQ(reason, First(document)->GetCheckReason());
            EXPECT_EQ(reason, First(document)->GetAccessReason());
        }
    }
    CsISDOCResMgr::UninitializeManager();
}
