// SPDX-License-Identifier: MIT
// Every public route to an attachment's bytes reads the package as it was checked: a package put at the path since
// is never handed out under the old verdict, a listing over the package's limit is never written, and a read the
// system refuses is told apart from a changed package.
#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using State = CsIDSupplement::CheckState;

CString Sha256(const std::string& bytes)
{
    return CsCrypto::HashData(HashAlgorithm::haSHA256, bytes.data(), bytes.size(), CsHashData::tfBase64);
}

// A document listing the attachment "a.txt" count times under the digest of bytes.
CsIsDocDocumentPtr Listing(const std::string& bytes, int count = 1, const char* name = "a.txt")
{
    CsIsDocDocumentPtr document(new CsIsDocInvoice());
    CsIsDocInvoicePtr invoice(document);
    for (int i = 0; i < count; ++i)
    {
        CsSupplementPtr supplement;
        supplement->SetFileName(name);
        supplement->SetDigestMethod(HashAlgorithm::UriSHA256);
        supplement->SetDigestValue(Sha256(bytes));
        invoice->GetSupplementList()->Add(supplement);
    }
    return document;
}

CsSupplementPtr First(const CsIsDocDocumentPtr& document)
{
    return CsIsDocInvoicePtr(document)->GetSupplementList()->GetAt(0);
}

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

// The package's limits, put back at the end of a test.
class Limits
{
public:
    Limits(std::uint64_t entry, std::uint64_t package)
        : m_nEntry(CsZipHelper::GetMaxEntrySize()), m_nPackage(CsZipHelper::GetMaxPackageCheckSize())
    {
        CsZipHelper::SetMaxEntrySize(entry);
        CsZipHelper::SetMaxPackageCheckSize(package);
    }
    ~Limits()
    {
        CsZipHelper::SetMaxEntrySize(m_nEntry);
        CsZipHelper::SetMaxPackageCheckSize(m_nPackage);
    }
    Limits(const Limits&) = delete;
    Limits& operator=(const Limits&) = delete;

private:
    std::uint64_t m_nEntry;
    std::uint64_t m_nPackage;
};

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

// A read the system refuses (here: the package's descriptor swapped for one that refuses every unaligned read) is no
// changed package: the attachment is unreadable, with the system's reason.
TEST(CsPackageRoutesTest, AReadErrorIsUnreadableWithTheSystemsReason)
{
    IoTest::ScratchFolder folder;
    const std::string checked(4000, 'a');
    const std::string path = folder.PathOf("p.isdocx");
    // The attachment's header then lies where a read that bypasses the cache cannot start.
    ASSERT_TRUE(ZipTest::Write(path, {{"first.txt", "first"}, {"a.txt", checked}}));
    const CsIsDocDocumentPtr document = Listing(checked);
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory::FromFactory(holder)->CheckSupplementsInPackage(CsIsDocInvoicePtr(document), CString(path));
    const CsSupplementPtr supplement = First(document);
    ASSERT_EQ(State::csDigestValid, supplement->GetCheckState());
    int package = -1;
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        if (std::filesystem::read_symlink(item.path(), error) == path)
        {
            package = std::stoi(item.path().filename().string());
        }
    }
    ASSERT_LE(0, package);
    const int direct = ::open(path.c_str(), O_RDONLY | O_DIRECT);
    ASSERT_LE(0, direct) << "the file system refuses O_DIRECT";
    ASSERT_EQ(package, ::dup2(direct, package));
    ::close(direct);

    EXPECT_EQ(CsPackageFile::wrUnreadable,
              supplement->GetCheckedPackage()->WriteSupplement(supplement, folder.TextOf("a.txt"), TRUE, TRUE));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("a.txt")));
    EXPECT_EQ(State::csUnreadable, supplement->GetCheckState());
    EXPECT_EQ(CString(std::error_code(EINVAL, std::system_category()).message().c_str()), supplement->GetCheckReason());
}
