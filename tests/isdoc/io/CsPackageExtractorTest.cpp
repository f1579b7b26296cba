// SPDX-License-Identifier: MIT
#include "isdoc/io/CsPackageExtractor.h"

#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Writes small packages into a scratch folder, extracts the main document of each, and compares
// its text or the refusal with what is expected. Tables of cases drive two of the tests, and the
// entries' short contents tell which document was picked. The first two tests go through a helper
// that takes paths and turns a failed extraction into an empty string; the last opens the package
// itself, to see the refusal and its reason as well. The document limit is set through static
// calls, so the test that lowers it has to put it back.
std::string Manifest(const std::string& mainDocument)
{
    return "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
           "<maindocument filename=\"" +
           mainDocument + "\"/></manifest>";
}

// The main document a package yields, as text; "" when it has none.
std::string MainDocumentOf(const IoTest::ScratchFolder& folder, const std::vector<ZipTest::Entry>& entries,
                           const std::string& packageName = "p.isdocx")
{
    const std::string package = folder.PathOf(packageName);
    std::filesystem::remove(package);
    EXPECT_TRUE(ZipTest::Write(package, entries));
    const std::string target = folder.PathOf("main.isdoc");
    // Removed so that a document left by an earlier case cannot be read as the result of this one.
    std::filesystem::remove(target);
    if (!CsPackageExtractor::ExtractIsDocDocumentTo(CString(package), CString(target)))
    {
        // An entry with no content would give the same result as a failure, so the cases use
        // entries that hold at least one character.
        return "";
    }
    return IoTest::ReadFile(target);
}
} // namespace

TEST(CsPackageExtractorTest, ChoosesTheMainDocumentByManifestOrFallsBackToTheFirstIsdocEntry)
{
    IoTest::ScratchFolder folder;
    // Each content is its entry's letter in capitals: "B" shows that the manifest decided, since
    // a.isdoc comes first and the fallback would give "A".
    const ZipTest::Entry a{"a.isdoc", "A"};
    const ZipTest::Entry b{"b.isdoc", "B"};
    const struct
    {
        const char* name;
        std::vector<ZipTest::Entry> entries;
        // Empty where the extraction is expected to fail.
        std::string expected;
    } cases[] = {
        {"manifest names B.ISDOC", {a, b, {"manifest.xml", Manifest("B.ISDOC")}}, "B"},
        {"manifest in capitals", {a, b, {"MANIFEST.XML", Manifest("b.isdoc")}}, "B"},
        {"manifest names a missing entry", {a, b, {"manifest.xml", Manifest("c.isdoc")}}, "A"},
        {"manifest below a folder", {a, b, {"META/manifest.xml", Manifest("b.isdoc")}}, "A"},
        {"manifest names an xml file", {a, {"b.xml", "X"}, {"manifest.xml", Manifest("b.xml")}}, "A"},
        {"manifest that is not XML", {a, b, {"manifest.xml", "garbage"}}, "A"},
        {"no manifest, name in capitals", {{"x.pdf", "P"}, {"INVOICE.ISDOC", "I"}}, "I"},
        {"an .isdocx entry does not count", {{"inner.isdocx", "Z"}}, ""},
        {"no isdoc entry", {{"x.pdf", "P"}}, ""},
        {"main document in a folder", {{"docs/b.isdoc", "B"}, {"manifest.xml", Manifest("docs\\b.isdoc")}}, "B"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, MainDocumentOf(folder, c.entries));
    }
    // A package is recognised by its extension, in any case; anything else has no main document.
    EXPECT_EQ("A", MainDocumentOf(folder, {a}, "P.ISDOCX"));
    EXPECT_EQ("", MainDocumentOf(folder, {a}, "p.zip"));
}

TEST(CsPackageExtractorTest, MainDocumentIsBoundedByTheDocumentLimit)
{
    const std::uint64_t limit = CsPackageLimits::GetMaxDocumentSize();
    IoTest::ScratchFolder folder;
    // The entry's 5000 bytes exceed these 1000, so nothing is extracted. The same entry comes out
    // whole once the earlier limit is back, which shows that the size alone was the cause.
    CsPackageLimits::SetMaxDocumentSize(1000);
    EXPECT_EQ("", MainDocumentOf(folder, {{"a.isdoc", std::string(5000, ' ')}}));
    // A failed EXPECT_EQ does not end the test, so the limit is restored for later tests even
    // then.
    CsPackageLimits::SetMaxDocumentSize(limit);
    EXPECT_EQ(std::string(5000, ' '), MainDocumentOf(folder, {{"a.isdoc", std::string(5000, ' ')}}));
}

// An encrypted manifest names a main document only for whoever has the password (bsdtar reads one of the empty
// password): the first document found instead may be another one, so the package is refused, as it is for an
// encrypted main document, with the reason in the library's words.
TEST(CsPackageExtractorTest, AnEncryptedManifestOrMainDocumentIsRefusedWithItsReason)
{
    IoTest::ScratchFolder folder;
    const ZipTest::Entry first{"faktura.isdoc", "F"};
    // Placed second in every case, so that falling back to the first document would give "F" and
    // not "J".
    const ZipTest::Entry named{"jina.isdoc", "J"};
    ZipTest::Entry emptyPassword{"manifest.xml", Manifest("jina.isdoc")};
    emptyPassword.emptyPassword = true;
    const struct
    {
        const char* name;
        std::vector<ZipTest::Entry> entries;
        CsPackageExtractor::Refusal refusal;
        // Number of the resource string expected as the reason; 0 stands for an empty reason.
        unsigned reason;
    } cases[] = {
        {"manifest under the empty password", {first, named, emptyPassword}, CsPackageExtractor::prEncrypted, 1777},
        {"manifest under 1234",
         {first, named, {"manifest.xml", Manifest("jina.isdoc"), false, "1234"}},
         CsPackageExtractor::prEncrypted,
         1777},
        {"main document the manifest names under 1234",
         {first, {"jina.isdoc", "J", false, "1234"}, {"manifest.xml", Manifest("jina.isdoc")}},
         CsPackageExtractor::prEncrypted,
         1773},
        {"the manifest in the clear",
         {first, named, {"manifest.xml", Manifest("jina.isdoc")}},
         CsPackageExtractor::prNone,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string package = folder.PathOf("p.isdocx");
        std::filesystem::remove(package);
        ASSERT_TRUE(ZipTest::Write(package, c.entries));
        const std::shared_ptr<CsPackageFile> file = CsPackageFile::Open(CString(package));
        CsPackageExtractor::Refusal refusal = CsPackageExtractor::prNone;
        CString reason;
        const int extracted =
            CsPackageExtractor::ExtractIsDocDocumentTo(*file, CString(folder.PathOf("main.isdoc")), refusal, reason);
        EXPECT_EQ(c.refusal, refusal);
        // Extraction must succeed exactly when no refusal is expected.
        EXPECT_EQ(c.refusal == CsPackageExtractor::prNone ? TRUE : FALSE, extracted);
        EXPECT_EQ(c.reason != 0 ? CsISDOCResMgr::LoadStringA(c.reason) : CString(), reason);
        if (extracted == TRUE)
        {
            // Read only after a success, because all cases share this target name.
            EXPECT_EQ("J", IoTest::ReadFile(folder.PathOf("main.isdoc")));
        }
    }
}
