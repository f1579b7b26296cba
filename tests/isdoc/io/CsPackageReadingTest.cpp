// SPDX-License-Identifier: MIT
#include "IoTestSupport.h"
#include "ZipBuilder.h"
#include "ZipTestSupport.h"
#include "common/CsCryptoHash.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocInvoiceV601Factory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
CString Digest(int algorithm, const std::string& bytes)
{
    return CsCrypto::HashData(algorithm, bytes.data(), bytes.size(), CsHashData::tfBase64);
}

struct Listed
{
    std::string name;
    const char* method;
    CString digest;
};

// A small invoice every 6.0.1 schema check accepts, listing the attachments.
std::string InvoiceListing(const std::vector<Listed>& listings, std::string invoice = IoTest::MinimalInvoice("6.0.1"))
{
    std::string list = "<SupplementsList>";
    for (const Listed& listing : listings)
    {
        list += "<Supplement><Filename>" + listing.name + "</Filename><DigestMethod Algorithm=\"" + listing.method +
                "\"/><DigestValue>" + listing.digest.GetString() + "</DigestValue></Supplement>";
    }
    invoice.insert(invoice.rfind("</Invoice>"), list + "</SupplementsList>\n");
    return invoice;
}
} // namespace

TEST(CsPackageReadingTest, ChecksAttachmentsByTheirStatedDigests)
{
    IoTest::ScratchFolder folder;
    const std::string pdf = "%PDF-1.4 attachment";
    using State = CsIDSupplement::CheckState;
    // An attachment bomb: far more inflated than the (lowered) attachment limit allows, listed with its right digest.
    const std::string bomb(3 * 1024 * 1024, '\0');
    struct Case
    {
        const char* name;
        const char* fileName;
        const char* method;
        CString digest;
        int exists;
        int valid;
        State state;
    };
    const Case cases[] = {
        {"sha1", "a.pdf", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, pdf), 1, 1, State::csDigestValid},
        {"sha256", "a.pdf", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, pdf), 1, 1, State::csDigestValid},
        {"sha384", "a.pdf", HashAlgorithm::UriSHA384, Digest(HashAlgorithm::haSHA384, pdf), 1, 1, State::csDigestValid},
        {"sha512", "a.pdf", HashAlgorithm::UriSHA512, Digest(HashAlgorithm::haSHA512, pdf), 1, 1, State::csDigestValid},
        {"rsa-sha256 as digest", "a.pdf", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
         Digest(HashAlgorithm::haSHA256, pdf), 1, 1, State::csDigestValid},
        {"rsa-sha512 as digest", "a.pdf", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
         Digest(HashAlgorithm::haSHA512, pdf), 1, 1, State::csDigestValid},
        {"wrong digest", "a.pdf", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, "other"), 1, 0,
         State::csDigestMismatch},
        {"digest in other case", "a.pdf", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, pdf).MakeLower(), 1, 0,
         State::csDigestMismatch},
        {"md5 is not proof", "a.pdf", HashAlgorithm::UriMD5, Digest(HashAlgorithm::haMD5, pdf), 1, 0,
         State::csMethodUnsupported},
        {"unknown method is not sha1", "a.pdf", "urn:unknown", Digest(HashAlgorithm::haSHA1, pdf), 1, 0,
         State::csMethodUnsupported},
        {"no stated digest", "a.pdf", HashAlgorithm::UriSHA1, "", 1, 0, State::csDigestMismatch},
        {"empty attachment", "empty.txt", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, ""), 1, 0,
         State::csDigestMismatch},
        {"missing attachment with empty digest", "missing.pdf", HashAlgorithm::UriSHA1, "", 0, 0, State::csMissing},
        {"backslash and capitals", "SUB\\A.PDF", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, pdf), 1, 1,
         State::csDigestValid},
        {"bomb over the limit", "bomb.bin", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, bomb), 1, 0,
         State::csTooLarge},
        {"encrypted attachment", "locked.pdf", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, pdf), 1, 0,
         State::csUnreadable},
    };
    const std::string package = folder.PathOf("p.isdocx");
    ASSERT_TRUE(ZipTest::Write(package, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")},
                                         {"a.pdf", pdf},
                                         {"empty.txt", ""},
                                         {"sub/a.pdf", pdf},
                                         {"bomb.bin", bomb},
                                         {"locked.pdf", pdf, false, "secret"}}));
    // The package file stays small; only the inflated size is over the limit.
    ASSERT_LT(std::filesystem::file_size(package), 64u * 1024);
    const auto listing = [&]()
    {
        CsIsDocDocumentPtr listed(new CsIsDocInvoice());
        for (const Case& c : cases)
        {
            CsSupplementPtr supplement;
            supplement->SetFileName(c.fileName);
            supplement->SetDigestMethod(c.method);
            supplement->SetDigestValue(c.digest);
            supplement->SetExistsInArchive(7);
            supplement->SetIsDigestValid(7);
            CsIsDocInvoicePtr(listed)->GetSupplementList()->Add(supplement);
        }
        return listed;
    };
    CsIsDocDocumentPtr document = listing();
    CsIsDocInvoicePtr invoice(document);
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const std::uint64_t limit = CsPackageLimits::GetMaxEntrySize();
    EXPECT_EQ(256u * 1024 * 1024, limit);
    CsPackageLimits::SetMaxEntrySize(1024 * 1024);
    factory.CheckSupplementsInPackage(invoice, CString(package));
    // The same verdicts when the package's data check reads the entries for the check, as at a load.
    const CsIsDocInvoicePtr loaded(listing());
    factory.CheckSupplementsInPackage(loaded, *CsPackageFile::Open(CString(package), CsPackageFile::dcWithCheck));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        for (const CsIsDocInvoicePtr& checked : {invoice, loaded})
        {
            CsSupplementPtr supplement = checked->GetSupplementList()->GetAt(i);
            EXPECT_EQ(cases[i].exists, supplement->ExistsInArchive());
            EXPECT_EQ(cases[i].valid, supplement->IsDigestValid());
            EXPECT_EQ(cases[i].state, supplement->GetCheckState());
        }
    }
    CsSupplementPtr refused = invoice->GetSupplementList()->GetAt(static_cast<int>(std::size(cases)) - 2);
    EXPECT_EQ(bomb.size(), refused->GetEntrySize());

    // Neither the folder nor the chosen file gets the refused bomb, not even in part.
    const CString out = folder.TextOf("out");
    std::filesystem::create_directories(out.Str());
    EXPECT_EQ(FALSE, factory.ExtractSupplementsTo(CString(package), out, document));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("out/bomb.bin")));
    refused->SetFullDiskPath(folder.TextOf("bomb.bin"));
    EXPECT_EQ(FALSE, factory.ExtractSupplement(CString(package), refused));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("bomb.bin")));
    // Nothing beside the target either: the package and the folder are all there is.
    EXPECT_EQ(2,
              std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()));
    CsPackageLimits::SetMaxEntrySize(limit);
    // Under the default limit the same bomb-sized attachment is an ordinary one.
    factory.CheckSupplementsInPackage(invoice, CString(package));
    EXPECT_EQ(State::csDigestValid, refused->GetCheckState());
}

TEST(CsPackageReadingTest, BoundsThePackagesAttachmentsByEveryListing)
{
    IoTest::ScratchFolder folder;
    using State = CsIDSupplement::CheckState;
    const std::string big(100 * 1024, 'b');
    const std::string other(100 * 1024, 'o');
    const std::string small = "small attachment";
    const std::string package = folder.PathOf("p.isdocx");
    ASSERT_TRUE(ZipTest::Write(package, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")},
                                         {"big.bin", big},
                                         {"other.bin", other},
                                         {"small.txt", small}}));
    struct Listing
    {
        const char* fileName;
        const char* method;
        CString digest;
        int times;
        State state;
    };
    // The limit below holds four listings of big.bin: saving them all writes it four times, though it is inflated
    // once per digest method. A listing of an entry inflated already costs its size as well, so the later
    // listings of big.bin are over the limit; every listing is charged at least 64 KiB, so small.txt no longer fits
    // either.
    const Listing listings[] = {
        {"big.bin", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, big), 2, State::csDigestValid},
        {"BIG.BIN", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, "changed"), 1, State::csDigestMismatch},
        {"big.bin", HashAlgorithm::UriSHA512, Digest(HashAlgorithm::haSHA512, big), 1, State::csDigestValid},
        {"other.bin", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, other), 2, State::csTooLarge},
        {"small.txt", HashAlgorithm::UriSHA1, Digest(HashAlgorithm::haSHA1, small), 1, State::csTooLarge},
        {"big.bin", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, big), 40, State::csTooLarge},
        {"missing.bin", HashAlgorithm::UriSHA256, Digest(HashAlgorithm::haSHA256, big), 1, State::csMissing},
    };
    CsIsDocDocumentPtr document(new CsIsDocInvoice());
    CsIsDocInvoicePtr invoice(document);
    std::vector<const Listing*> expected;
    for (const Listing& listing : listings)
    {
        for (int i = 0; i < listing.times; ++i)
        {
            CsSupplementPtr supplement;
            supplement->SetFileName(listing.fileName);
            supplement->SetDigestMethod(listing.method);
            supplement->SetDigestValue(listing.digest);
            invoice->GetSupplementList()->Add(supplement);
            expected.push_back(&listing);
        }
    }
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const std::uint64_t limit = CsPackageLimits::GetMaxPackageSize();
    EXPECT_EQ(1024u * 1024 * 1024, limit);
    CsPackageLimits::SetMaxPackageSize(4 * big.size() + 50 * 1024);
    factory.CheckSupplementsInPackage(invoice, CString(package));
    CsPackageLimits::SetMaxPackageSize(limit);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(std::string(expected[i]->fileName) + " listing " + std::to_string(i));
        CsSupplementPtr supplement = invoice->GetSupplementList()->GetAt(static_cast<int>(i));
        EXPECT_EQ(expected[i]->state, supplement->GetCheckState());
        EXPECT_EQ(expected[i]->state == State::csDigestValid ? TRUE : FALSE, supplement->IsDigestValid());
        if (expected[i]->state == State::csTooLarge)
        {
            // Within its own limit: the size the reason names is the entry's, the limit the package's.
            EXPECT_LE(supplement->GetEntrySize(), CsPackageLimits::GetMaxEntrySize());
            EXPECT_EQ(TRUE, supplement->ExistsInArchive());
        }
    }
    // Under the default limit every entry fits.
    factory.CheckSupplementsInPackage(invoice, CString(package));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const State state = invoice->GetSupplementList()->GetAt(static_cast<int>(i))->GetCheckState();
        EXPECT_NE(State::csTooLarge, state) << i;
    }
}

// The package readers and the attachments' readers never wait on a FIFO, nor read a folder or a device.
TEST(CsPackageReadingTest, NeverReadsWhatIsNotARegularFile)
{
    IoTest::ScratchFolder folder;
    ASSERT_EQ(0, mkfifo(folder.PathOf("fifo").c_str(), 0600));
    std::filesystem::create_directory(folder.PathOf("folder"));
    std::filesystem::create_symlink(folder.PathOf("fifo"), folder.PathOf("link-to-fifo"));
    std::filesystem::create_symlink("/dev/zero", folder.PathOf("zero"));
    for (const char* name : {"fifo", "folder", "link-to-fifo", "zero"})
    {
        SCOPED_TRACE(name);
        const CString path = folder.TextOf(name);
        EXPECT_EQ(-1, CsZipHelper::CountZipEntries(path, TRUE));
        EXPECT_EQ(0, CsZipHelper::ListZipEntries(path).GetCount());
        CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
        EXPECT_EQ(FALSE, CsPackageExtractor::ExtractIsDocDocumentTo(path, folder.TextOf("main.isdoc"), refusal));
        EXPECT_EQ(CsPackageExtractor::prNotRegularFile, refusal);
        // An attachment named by such a path has no digest and goes into no package.
        CsSupplementPtr supplement;
        supplement->SetFullDiskPath(path);
        supplement->CalculateDigestValue();
        EXPECT_TRUE(supplement->GetDigestValue().IsEmpty());
        EXPECT_EQ(FALSE, CsZipHelper::ZipFile(path, "a.pdf", folder.TextOf("out.zip"), TRUE));
        EXPECT_FALSE(std::filesystem::exists(folder.PathOf("out.zip")));
    }
}

TEST(CsPackageReadingTest, ExtractsAttachmentsOnlyAsPlainNamesIntoTheFolder)
{
    IoTest::ScratchFolder folder;
    const std::string package = folder.PathOf("p.isdocx");
    ASSERT_TRUE(ZipTest::Write(package, {{"a.pdf", "A"}, {"sub/b.pdf", "B"}}));
    std::filesystem::copy_file(package, folder.PathOf("P.ISDOCX"));
    CsIsDocDocumentPtr document(new CsIsDocInvoice());
    CsIsDocInvoicePtr invoice(document);
    for (const char* name : {"A.PDF", "sub\\b.pdf", "missing.pdf"})
    {
        CsSupplementPtr supplement;
        supplement->SetFileName(name);
        invoice->GetSupplementList()->Add(supplement);
    }
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceFactory(CsISDOCVersion()));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    const CString target = folder.TextOf("out");
    std::filesystem::create_directories(target.Str());

    EXPECT_EQ(FALSE, factory.ExtractSupplementsTo(folder.TextOf("P.ISDOCX"), target, document));
    EXPECT_EQ(0u, IoTest::ScratchFolder::CountIn(target.Str()));
    // The plain name is extracted; the one with a folder and the missing one are not, and the rest goes on. The
    // file is written under the entry's spelling, and that file is the one recorded, so a later save finds it.
    EXPECT_EQ(FALSE, factory.ExtractSupplementsTo(CString(package), target, document));
    EXPECT_EQ("A", IoTest::ReadFile(folder.PathOf("out/a.pdf")));
    EXPECT_EQ(1u, IoTest::ScratchFolder::CountIn(target.Str()));
    CsSupplementPtr first = invoice->GetSupplementList()->GetAt(0);
    EXPECT_EQ(CString(folder.PathOf("out/a.pdf")), first->GetFullDiskPath());

    // One attachment to the file the viewer chose; the entry is looked up by its name.
    CsSupplementPtr second = invoice->GetSupplementList()->GetAt(1);
    second->SetFullDiskPath(folder.TextOf("chosen.pdf"));
    EXPECT_EQ(TRUE, factory.ExtractSupplement(CString(package), second));
    EXPECT_EQ("B", IoTest::ReadFile(folder.PathOf("chosen.pdf")));
    second->SetFullDiskPath("");
    EXPECT_EQ(FALSE, factory.ExtractSupplement(CString(package), second));
}

// Whatever is written of a package comes from the file as it was opened: a package renamed over the path later is
// never read, and bytes written into the opened file itself are never handed out, whether the attachment was
// confirmed or not; the attachment is changed from then on.
TEST(CsPackageReadingTest, WritesAttachmentsFromThePackageAsItWasOpened)
{
    IoTest::ScratchFolder folder;
    const std::string checked(4000, 'a');
    const std::string other(4000, 'b');
    const std::string path = folder.PathOf("p.isdocx");
    const std::string replacement = folder.PathOf("other.isdocx");
    const std::string target = folder.PathOf("out.txt");
    std::mt19937 random(7);
    std::string padding(150 * 1024, '\0');
    for (char& c : padding)
    {
        c = static_cast<char>(random());
    }
    const auto writeInPlace = [&]()
    {
        const std::string bytes = ZipTest::ReadBytes(replacement);
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_LE(0, fd);
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::pwrite(fd, bytes.data(), bytes.size(), 0));
        ::close(fd);
    };
    const struct
    {
        const char* name;
        std::function<void()> replace;
        CsPackageFile::WriteResult result;
    } cases[] = {
        {"renamed over the path", [&]() { std::filesystem::rename(replacement, path); }, CsPackageFile::wrWritten},
        {"written into in place", writeInPlace, CsPackageFile::wrChanged},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.name);
        // The same layout, so that the file written into keeps a directory that reads; the padding keeps the
        // attachment out of the read-ahead of the directory at the end.
        ASSERT_TRUE(ZipTest::Write(
            path, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", checked}, {"pad.bin", padding}}));
        ASSERT_TRUE(ZipTest::Write(
            replacement, {{"main.isdoc", IoTest::MinimalInvoice("6.0.1")}, {"a.txt", other}, {"pad.bin", padding}}));
        ASSERT_EQ(std::filesystem::file_size(path), std::filesystem::file_size(replacement));
        const std::shared_ptr<CsPackageFile> file = CsPackageFile::Open(CString(path));
        ASSERT_EQ(CsPackageExtractor::prNone, file->GetOpenRefusal());
        CsSupplementPtr supplement;
        supplement->SetFileName("A.TXT");
        supplement->SetDigestMethod(HashAlgorithm::UriSHA256);
        supplement->SetDigestValue(Digest(HashAlgorithm::haSHA256, checked));
        EXPECT_EQ("a.txt", std::string(file->GetEntryName("A.TXT").GetString()));
        item.replace();
        const std::string expected = item.result == CsPackageFile::wrWritten ? checked : std::string();
        // Unverified (as an attachment that never checked is written) the same.
        for (const BOOL verify : {TRUE, FALSE})
        {
            std::filesystem::remove(target);
            EXPECT_EQ(item.result, file->WriteSupplement(supplement, CString(target), TRUE, verify));
            EXPECT_EQ(expected, IoTest::ReadFile(target));
            EXPECT_EQ(item.result == CsPackageFile::wrChanged ? CsIDSupplement::csChanged : CsIDSupplement::csUnchecked,
                      supplement->GetCheckState());
        }
        std::filesystem::remove(replacement);
    }
    // A target that cannot be made is a failure of its own: the unchanged attachment is not called changed.
    ASSERT_TRUE(ZipTest::Write(path, {{"a.txt", checked}}));
    CsSupplementPtr supplement;
    supplement->SetFileName("a.txt");
    supplement->SetDigestMethod(HashAlgorithm::UriSHA256);
    supplement->SetDigestValue(Digest(HashAlgorithm::haSHA256, checked));
    EXPECT_EQ(
        CsPackageFile::wrFailed,
        CsPackageFile::Open(CString(path))->WriteSupplement(supplement, folder.TextOf("no/such/out.txt"), TRUE, TRUE));
}

// A package whose entries' data are damaged is refused by the load as a whole, for the reason an open that reads
// every entry gives (that of the first damaged entry in the file), whatever else the load would have found: the
// attachment check that reads the entries at the load reports no document before all of them were found sound.
TEST(CsPackageReadingTest, TheLoadRefusesADamagedPackageForTheReasonTheOpenGives)
{
    using ZipBuild::Item;
    IoTest::ScratchFolder folder;
    const std::string attachment(5000, 'a');
    const std::vector<Listed> listings = {
        {"a.txt", HashAlgorithm::UriSHA512, Digest(HashAlgorithm::haSHA512, attachment)}};
    const auto deflated =
        [](const std::string& name, const std::string& content, const std::function<void(Item&)>& change = {})
    {
        Item item(name, content);
        item.deflate = true;
        if (change)
        {
            change(item);
        }
        return item;
    };
    // A stream that ends early, the rest of its compressed size holding another main document: a reader that streams
    // the package reads an entry there.
    const auto endsEarly = [](Item& item)
    {
        item.data = ZipBuild::RawDeflate(item.content) +
                    ZipBuild::LocalEntry("main.isdoc", IoTest::MinimalInvoice("6.0.1", "", 2));
    };
    const auto otherCrc = [](Item& item)
    { item.data = ZipBuild::RawDeflate(std::string(item.content).replace(0, 1, "#")); };
    const auto cutShort = [](Item& item)
    {
        const std::string whole = ZipBuild::RawDeflate(item.content);
        item.data = whole.substr(0, whole.size() - 2);
    };
    const Item main = deflated("main.isdoc", InvoiceListing(listings));
    const Item listed = deflated("a.txt", attachment);
    const Item unlisted = deflated("x.bin", "xyz");
    const std::string manifest = "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                                 "<maindocument filename=\"main.isdoc\"/></manifest>";
    enum Reason : unsigned
    {
        Sound = 0,
        StreamEndsEarly = 1756,
        StreamDamaged = 1757,
        SizeOrCrc = 1758
    };
    const struct
    {
        const char* name;
        std::vector<Item> items;
        Reason reason;
    } cases[] = {
        {"a sound package", {main, listed, unlisted}, Sound},
        {"an unlisted entry ending early", {main, listed, deflated("x.bin", "xyz", endsEarly)}, StreamEndsEarly},
        {"the listed attachment ending early", {main, deflated("a.txt", attachment, endsEarly)}, StreamEndsEarly},
        {"an unlisted entry of another CRC-32", {main, listed, deflated("x.bin", "xyz", otherCrc)}, SizeOrCrc},
        {"an unlisted entry cut short", {main, listed, deflated("x.bin", "xyz", cutShort)}, StreamDamaged},
        {"the manifest ending early", {deflated("manifest.xml", manifest, endsEarly), main, listed}, StreamEndsEarly},
        {"the main document cut short",
         {deflated("main.isdoc", InvoiceListing(listings), cutShort), listed},
         StreamDamaged},
        // The larger one, later in the file, is read first.
        {"two damaged entries",
         {main, deflated("x.bin", "xyz", otherCrc), deflated("y.bin", std::string(200000, 'y'), endsEarly)},
         SizeOrCrc},
        {"a document the schema refuses",
         {deflated("main.isdoc", InvoiceListing(listings, IoTest::InvoiceWithForbiddenElement("6.0.1"))), listed,
          deflated("x.bin", "xyz", endsEarly)},
         StreamEndsEarly},
        {"no main document", {deflated("a.pdf", "%PDF-1.4"), deflated("x.bin", "xyz", endsEarly)}, StreamEndsEarly},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    int number = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            folder.Write("p" + std::to_string(++number) + ".isdocx", ZipBuild::Build(c.items).bytes);
        // What an open reading every entry makes of it.
        const std::shared_ptr<CsPackageFile> opened = CsPackageFile::Open(CString(path));
        ASSERT_EQ(c.reason == Sound ? CsPackageExtractor::prNone : CsPackageExtractor::prDamaged,
                  opened->GetOpenRefusal());
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(c.reason), opened->GetOpenReason());

        const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
        const CsIsDocDocumentPtr alone = factory.GetDocument(CString(path));
        if (c.reason == Sound)
        {
            ASSERT_EQ(1, loaded.m_bComplete);
            EXPECT_EQ(CsIDSupplement::csDigestValid,
                      CsIsDocInvoicePtr(loaded.m_pDocument)->GetSupplementList()->GetAt(0)->GetCheckState());
            EXPECT_FALSE(loaded.m_pPackageFile->IsDataCheckPending());
            EXPECT_NE(nullptr, alone.Ptr());
            continue;
        }
        EXPECT_EQ(0, loaded.m_bComplete);
        EXPECT_EQ(nullptr, loaded.m_pDocument.Ptr());
        EXPECT_EQ(nullptr, loaded.m_pPackageFile);
        EXPECT_EQ(0, loaded.m_Detail.m_bSupported);
        ASSERT_EQ(1, loaded.m_SchemaErrors.GetCount());
        EXPECT_EQ(CsPackageExtractor::prDamaged, loaded.m_SchemaErrors[0].m_iErrorCode);
        EXPECT_EQ(opened->GetOpenReason(), loaded.m_SchemaErrors[0].GetMessage());
        EXPECT_EQ(nullptr, alone.Ptr());
    }
}

// The load pins an attachment under whatever digest method its listing names: by the method's own digest when its
// collisions cannot be made, by SHA-256 otherwise. Bytes forged in place under the same CRC-32 after the load are
// handed out by no route and make the attachment changed, also when it is checked again in the same reading under
// another method; untouched, every route hands out the checked bytes.
TEST(CsPackageReadingTest, ForgedBytesAreNeverHandedOutWhateverTheMethod)
{
    using State = CsIDSupplement::CheckState;
    const std::string checked = "the attachment's bytes as checked";
    const std::string forged = ZipTest::SameCrc(checked);
    const struct
    {
        const char* method;
        int algorithm;
        State verdict;
    } methods[] = {
        {HashAlgorithm::UriSHA1, HashAlgorithm::haSHA1, State::csDigestValid},
        {HashAlgorithm::UriSHA256, HashAlgorithm::haSHA256, State::csDigestValid},
        {HashAlgorithm::UriSHA384, HashAlgorithm::haSHA384, State::csDigestValid},
        {HashAlgorithm::UriSHA512, HashAlgorithm::haSHA512, State::csDigestValid},
        {HashAlgorithm::UriMD5, HashAlgorithm::haMD5, State::csMethodUnsupported},
        {"urn:unknown", HashAlgorithm::haSHA256, State::csMethodUnsupported},
    };
    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory& factory = *CsIsDocInvoiceFactory::FromFactory(holder);
    for (const auto& method : methods)
    {
        for (const bool forge : {false, true})
        {
            SCOPED_TRACE(std::string(method.method) + (forge ? ", forged" : ", untouched"));
            IoTest::ScratchFolder folder;
            const std::string path = folder.PathOf("p.isdocx");
            // Stored, so that the attachment's bytes lie in the file as they are.
            ASSERT_TRUE(ZipTest::Write(
                path,
                {{"main.isdoc", InvoiceListing({{"a.txt", method.method, Digest(method.algorithm, checked)}})},
                 {"a.txt", checked}},
                true));
            const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
            ASSERT_EQ(1, loaded.m_bComplete);
            const CsSupplementPtr supplement = CsIsDocInvoicePtr(loaded.m_pDocument)->GetSupplementList()->GetAt(0);
            ASSERT_EQ(method.verdict, supplement->GetCheckState());
            if (forge)
            {
                ASSERT_TRUE(ZipTest::ReplaceInPlace(path, checked, forged));
            }
            const std::string expected = forge ? std::string() : checked;

            LONG length = 0;
            const std::unique_ptr<BYTE[]> memory =
                CsZipHelper::UnzipEntryByNameToMemory(CString(path), "a.txt", length);
            EXPECT_EQ(expected, memory ? std::string(reinterpret_cast<const char*>(memory.get()),
                                                     static_cast<std::size_t>(length))
                                       : std::string());
            CsZipHelper::UnzipEntryByNameToFile(CString(path), "a.txt", folder.TextOf("helper.txt"), TRUE);
            EXPECT_EQ(expected, IoTest::ReadFile(folder.PathOf("helper.txt")));
            CString digest;
            std::uint64_t size = 0;
            EXPECT_EQ(forge ? FALSE : TRUE,
                      CsZipHelper::DigestZipEntry(CString(path), "a.txt", HashAlgorithm::haSHA1, digest, size));
            loaded.m_pPackageFile->WriteSupplement(supplement, folder.TextOf("viewer.txt"), TRUE, TRUE);
            EXPECT_EQ(expected, IoTest::ReadFile(folder.PathOf("viewer.txt")));
            supplement->SetFullDiskPath(folder.TextOf("one.txt"));
            factory.ExtractSupplement(CString(path), supplement);
            EXPECT_EQ(expected, IoTest::ReadFile(folder.PathOf("one.txt")));
            EXPECT_EQ(forge ? State::csChanged : method.verdict, supplement->GetCheckState());
            if (!forge)
            {
                continue;
            }
            // Checked again in the same reading by a listing that states the forged bytes' SHA-1: they are not the
            // bytes the load pinned.
            CsIsDocDocumentPtr again(new CsIsDocInvoice());
            CsSupplementPtr listing;
            listing->SetFileName("a.txt");
            listing->SetDigestMethod(HashAlgorithm::UriSHA1);
            listing->SetDigestValue(Digest(HashAlgorithm::haSHA1, forged));
            CsIsDocInvoicePtr(again)->GetSupplementList()->Add(listing);
            factory.CheckSupplementsInPackage(CsIsDocInvoicePtr(again), *loaded.m_pPackageFile);
            EXPECT_EQ(State::csChanged, listing->GetCheckState());
        }
    }
}

// The load reads each entry's data once: the main document as it is extracted, the attachments as the package's data
// check inflates them, digested under every method their listings name; nothing is handed out of the package before
// that check found every entry sound.
TEST(CsPackageReadingTest, TheLoadReadsEachEntryOnce)
{
    IoTest::ScratchFolder folder;
    std::mt19937 random(11);
    std::string listed(200 * 1024, '\0');
    std::string unlisted(200 * 1024, '\0');
    for (std::string* bytes : {&listed, &unlisted})
    {
        for (char& c : *bytes)
        {
            c = static_cast<char>(random());
        }
    }
    const std::string main = IoTest::MinimalInvoice("6.0.1") + "<!--" + std::string(200 * 1024, 'm') + "-->";
    const std::string path = folder.PathOf("p.isdocx");
    ASSERT_TRUE(ZipTest::Write(path, {{"main.isdoc", main}, {"a.bin", listed}, {"b.bin", unlisted}}, true));
    // A read that covers the middle of an entry's stored bytes is a read of its data: the directory's read-ahead never
    // reaches that far.
    const std::string bytes = ZipTest::ReadBytes(path);
    const std::size_t middles[] = {bytes.find(listed) + listed.size() / 2, bytes.find(unlisted) + unlisted.size() / 2,
                                   bytes.find(main) + main.size() / 2};
    std::atomic<int> reads[3] = {0, 0, 0};
    CsPackageSystemCalls calls;
    calls.read = [&](int fd, void* buffer, std::size_t size, off_t offset) -> ssize_t
    {
        for (int i = 0; i < 3; ++i)
        {
            const std::size_t from = static_cast<std::size_t>(offset);
            reads[i] += from <= middles[i] && middles[i] < from + size ? 1 : 0;
        }
        return ::pread(fd, buffer, size, offset);
    };
    CsIsDocDocumentPtr document(new CsIsDocInvoice());
    for (const auto& [method, algorithm] : {std::pair{HashAlgorithm::UriSHA512, HashAlgorithm::haSHA512},
                                            {HashAlgorithm::UriSHA1, HashAlgorithm::haSHA1},
                                            {HashAlgorithm::UriSHA256, HashAlgorithm::haSHA256},
                                            {HashAlgorithm::UriSHA512, HashAlgorithm::haSHA512}})
    {
        CsSupplementPtr supplement;
        supplement->SetFileName("a.bin");
        supplement->SetDigestMethod(method);
        supplement->SetDigestValue(Digest(algorithm, listed));
        CsIsDocInvoicePtr(document)->GetSupplementList()->Add(supplement);
    }
    const CsSupplementPtr first = CsIsDocInvoicePtr(document)->GetSupplementList()->GetAt(0);
    const std::shared_ptr<CsPackageFile> reading =
        CsPackageFile::Open(CString(path), calls, CsPackageFile::dcWithCheck);
    ASSERT_EQ(CsPackageExtractor::prNone, reading->GetOpenRefusal());
    EXPECT_TRUE(reading->IsDataCheckPending());
    EXPECT_EQ(0, reads[0] + reads[1] + reads[2]);
    EXPECT_EQ(CsPackageFile::wrFailed, reading->WriteSupplement(first, folder.TextOf("early.bin"), TRUE, FALSE));
    EXPECT_FALSE(std::filesystem::exists(folder.PathOf("early.bin")));
    // The load's first step: the main document, read whole with the checks the data check makes.
    CsPackageExtractor::Refusal refusal = CsPackageExtractor::prUnreadable;
    ASSERT_EQ(TRUE, CsPackageExtractor::ExtractIsDocDocumentTo(*reading, folder.TextOf("main.isdoc"), refusal));
    EXPECT_EQ(main, IoTest::ReadFile(folder.PathOf("main.isdoc")));
    EXPECT_EQ(1, reads[2]);

    CsIsDocFillFactoryPtr holder(new CsIsDocInvoiceV601Factory(CsISDOCVersion(6, 0, 1)));
    CsIsDocInvoiceFactory::FromFactory(holder)->CheckSupplementsInPackage(CsIsDocInvoicePtr(document), *reading);
    EXPECT_FALSE(reading->IsDataCheckPending());
    EXPECT_EQ(1, reads[0]);
    EXPECT_EQ(1, reads[1]);
    EXPECT_EQ(1, reads[2]);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(CsIDSupplement::csDigestValid,
                  CsIsDocInvoicePtr(document)->GetSupplementList()->GetAt(i)->GetCheckState());
    }
    EXPECT_EQ(CsPackageFile::wrWritten, reading->WriteSupplement(first, folder.TextOf("out.bin"), TRUE, TRUE));
    EXPECT_EQ(listed, IoTest::ReadFile(folder.PathOf("out.bin")));
}
