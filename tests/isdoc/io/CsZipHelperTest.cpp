// SPDX-License-Identifier: MIT
#include "isdoc/io/CsZipHelper.h"

#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsPackageLimits.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
// Restores the size limits a test lowered.
struct LimitsReset
{
    // The current limits are read when the object is constructed, so it has to be declared before
    // the test sets its own.
    std::uint64_t document = CsPackageLimits::GetMaxDocumentSize();
    std::uint64_t entry = CsPackageLimits::GetMaxEntrySize();
    // Running in the destructor restores the limits even when a failed ASSERT leaves the test
    // early; they would otherwise stay lowered for later tests in the same process.
    ~LimitsReset()
    {
        CsPackageLimits::SetMaxDocumentSize(document);
        CsPackageLimits::SetMaxEntrySize(entry);
    }
};

// Reads an entry as text. A null buffer becomes "", so an empty entry, a missing one and a refused
// one look alike here; a test that must tell them apart has to look at the length or at another
// call.
std::string MemoryText(const CString& zip, const CString& name)
{
    LONG length = -1;
    std::unique_ptr<BYTE[]> bytes = CsZipHelper::UnzipEntryByNameToMemory(zip, name, length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length)) : "";
}
} // namespace

// Uses one archive with a file in a folder, an empty file and a folder entry, so that each count
// and lookup has a case it must treat differently.
TEST(CsZipHelperTest, ListsFindsIgnoringCaseAndBackslashAndReads)
{
    IoTest::ScratchFolder folder;
    const std::string zip = folder.PathOf("a.zip");
    // The name ending in a slash makes the third entry a folder, not a file.
    ASSERT_TRUE(ZipTest::Write(zip, {{"docs/Readme.txt", "hello"}, {"empty.bin", ""}, {"docs/sub/", ""}}));
    const CString path(zip);

    const CsList<CString> names = CsZipHelper::ListZipEntries(path);
    ASSERT_EQ(3, names.GetCount());
    EXPECT_EQ(CString("docs/Readme.txt"), names[0]);
    // Case and separator differ at once from the stored docs/Readme.txt, and the lookup still
    // finds index 0.
    EXPECT_EQ(0, CsZipHelper::FindZipEntryIndex(path, "DOCS\\README.TXT"));
    EXPECT_EQ(TRUE, CsZipHelper::ZipHasEntry(path, "docs/readme.txt"));
    // The whole stored path has to match; the file name without its folder is not enough.
    EXPECT_EQ(FALSE, CsZipHelper::ZipHasEntry(path, "readme.txt"));
    // The flag decides whether folder entries count: 3 with docs/sub/, 2 without it.
    EXPECT_EQ(3, CsZipHelper::CountZipEntries(path, TRUE));
    EXPECT_EQ(2, CsZipHelper::CountZipEntries(path, FALSE));
    // docs/Readme.txt lies one folder deep, and the folder entry docs/sub/ does not raise the
    // result to 2.
    EXPECT_EQ(1, CsZipHelper::GetZipMaxFolderDepth(path));
    EXPECT_EQ(5, CsZipHelper::GetZipTotalSize(path));
    EXPECT_EQ(CString("empty.bin"), CsZipHelper::GetZipEntryNameByIndex(path, 1));

    EXPECT_EQ("hello", MemoryText(path, "docs/readme.txt"));
    // Starting at -1 makes the 0 expected below proof that the call set the length.
    LONG length = -1;
    // An empty entry gives a null buffer with length 0, so null alone does not tell a caller that
    // the entry is missing.
    EXPECT_EQ(nullptr, CsZipHelper::UnzipEntryByNameToMemory(path, "empty.bin", length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(nullptr, CsZipHelper::UnzipEntryByNameToMemory(path, "missing", length));
}

TEST(CsZipHelperTest, ExtractsToFilesAndKeepsAnExistingTargetWithoutReplace)
{
    IoTest::ScratchFolder folder;
    const std::string zip = folder.PathOf("a.zip");
    ASSERT_TRUE(ZipTest::Write(zip, {{"one.txt", "new content"}}));
    const std::string target = folder.Write("out/target.txt", "old");

    EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryByIndexToFile(CString(zip), 0, CString(target), FALSE));
    EXPECT_EQ("old", IoTest::ReadFile(target));
    EXPECT_EQ(TRUE, CsZipHelper::UnzipEntryByIndexToFile(CString(zip), 0, CString(target), TRUE));
    EXPECT_EQ("new content", IoTest::ReadFile(target));
    // The entry is found ignoring case but written under the name stored in the archive, one.txt.
    // Replacing is not needed, as no such file exists yet.
    EXPECT_EQ(TRUE, CsZipHelper::UnzipEntryByNameToFolder(CString(zip), "ONE.TXT", folder.TextOf("out"), FALSE));
    EXPECT_EQ("new content", IoTest::ReadFile(folder.PathOf("out/one.txt")));
    // Nothing but the two files: no partial file is left beside them.
    EXPECT_EQ(2u, static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.PathOf("out")),
                                                         std::filesystem::directory_iterator())));
}

// An entry becomes a path only as a single plain file name in the target folder; a name that other readers write
// elsewhere (outside the folder, under another name) refuses the whole archive, its plain names too.
TEST(CsZipHelperTest, EntryNamesBecomeOnlyPlainFileNamesInTheTargetFolder)
{
    IoTest::ScratchFolder folder;
    const struct
    {
        // The name goes in as the second entry, beside a harmless plain.pdf; the flag tells
        // whether the archive still opens for that other entry.
        const char* name;
        bool opens;
    } cases[] = {
        {"sub/inner.txt", true}, {"../escape.txt", false},   {"/tmp/absolute.txt", false}, {"sub\\back.txt", false},
        {"..", false},           {"bad\x01name.txt", false}, {"tab\tname.txt", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IoTest::ScratchFolder out;
        const CString zip(out.PathOf("names.zip"));
        // The order matters: plain.pdf is index 0 and the name under test is index 1, which the
        // extraction by index relies on.
        ASSERT_TRUE(ZipTest::Write(zip.Str(), {{"plain.pdf", "x"}, {c.name, "x"}}));
        const CString target = out.TextOf("target");
        std::filesystem::create_directories(target.Str());
        EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryByIndexToFolder(zip, 1, target, TRUE));
        EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryByNameToFolder(zip, c.name, target, TRUE));
        // Extracting everything is refused in each row, even for sub/inner.txt, since one of the
        // two names cannot become a plain file.
        EXPECT_EQ(FALSE, CsZipHelper::UnzipAllToFolder(zip, target));
        EXPECT_EQ(c.opens ? TRUE : FALSE, CsZipHelper::UnzipEntryByNameToFolder(zip, "plain.pdf", target, TRUE));
        // Only the plain name arrived, and nothing was written beside the target folder.
        EXPECT_EQ(c.opens ? 1u : 0u, IoTest::ScratchFolder::CountIn(target.Str()));
        // The total includes the content of subfolders, so the target's own files are subtracted;
        // names.zip and the target folder remain.
        EXPECT_EQ(2u, out.CountEntries() - IoTest::ScratchFolder::CountIn(target.Str()));
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.txt"));
}

// Runs each bad archive through listing, reading to memory, extraction to a file and to a folder,
// and digesting. All but the listing must fail in every row, and none may leave a file behind.
TEST(CsZipHelperTest, RefusesUnsafeAndDamagedArchives)
{
    // Has to come before the limits are lowered further down, because it remembers the values it
    // finds.
    LimitsReset limits;
    IoTest::ScratchFolder folder;
    // Eight MiB of zeros deflate to a small archive but expand to eight times the 1 MiB limit set
    // below.
    const std::string bomb(8 * 1024 * 1024, '\0');
    struct Case
    {
        const char* name;
        std::vector<ZipTest::Entry> entries;
        // Applied to the written archive.
        std::function<void(const std::string&)> damage;
        // The archive opens and lists its entries (the entry itself is refused).
        bool lists;
    };
    // Rows that list have a sound directory and fail only when the content is read. Repeated names
    // are compared as lookups do, ignoring case and the kind of slash, so a.isdoc and A.ISDOC
    // would be ambiguous. The patched row declares 1000 bytes for a stream that inflates to
    // 100000.
    const Case cases[] = {
        {"symbolic link", {{"link.isdoc", "/etc/passwd", true}}, nullptr, false},
        {"encrypted", {{"secret.isdoc", "<Invoice/>", false, "pass"}}, nullptr, true},
        {"repeated name", {{"a.isdoc", "one"}, {"A.ISDOC", "two"}}, nullptr, false},
        {"repeated name with backslash", {{"d/a.isdoc", "one"}, {"d\\a.isdoc", "two"}}, nullptr, false},
        {"bomb over the limit", {{"a.isdoc", bomb}}, nullptr, true},
        {"stream longer than declared",
         {{"a.isdoc", std::string(100000, 'x')}},
         [](const std::string& path) { ZipTest::PatchFirstUncompressedSize(path, 1000); },
         false},
        {"truncated",
         {{"a.isdoc", std::string(100000, 'x')}},
         [](const std::string& path)
         {
             // A zip keeps its directory at the end, so dropping the second half removes what a
             // reader needs to find the entries.
             const std::string bytes = ZipTest::ReadBytes(path);
             ZipTest::WriteBytes(path, bytes.substr(0, bytes.size() / 2));
         },
         false},
        {"text file",
         {},
         [](const std::string& path) { ZipTest::WriteBytes(path, "<Invoice>not a zip</Invoice>"); },
         false},
    };
    // Both limits are lowered to 1 MiB; the 100000-byte entries stay below it, so their rows fail
    // for the damage and not for their size.
    CsPackageLimits::SetMaxDocumentSize(1024 * 1024);
    CsPackageLimits::SetMaxEntrySize(1024 * 1024);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IoTest::ScratchFolder out;
        const std::string zip = out.PathOf("package.isdocx");
        ASSERT_TRUE(ZipTest::Write(zip, c.entries));
        // Rows given nullptr hold an empty function, which must not be called.
        if (c.damage)
        {
            c.damage(zip);
        }
        const CString path(zip);
        EXPECT_EQ(c.lists ? static_cast<int>(c.entries.size()) : 0, CsZipHelper::ListZipEntries(path).GetCount());
        // The text file row has no entries, so it needs a name of its own to ask for.
        const CString name(c.entries.empty() ? "a.isdoc" : c.entries[0].name.c_str());
        EXPECT_EQ("", MemoryText(path, name));
        // Replacing is allowed and the target does not exist, so the refusal can come only from
        // the archive or the entry.
        EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryByNameToFile(path, name, out.TextOf("target.isdoc"), TRUE));
        EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryByNameToFolder(path, name, out.TextOf(""), TRUE));
        CString digest;
        // The starting value 7 shows that a failed digest resets the size to 0 and does not leave
        // the caller's old value.
        std::uint64_t size = 7;
        EXPECT_EQ(FALSE, CsZipHelper::DigestZipEntry(path, name, HashAlgorithm::haSHA256, digest, size));
        EXPECT_EQ(0u, size);
        // Only the archive itself: no extracted, partial or temporary file.
        EXPECT_EQ(1u, out.CountEntries());
    }
}

TEST(CsZipHelperTest, DigestsEntriesWhileInflating)
{
    IoTest::ScratchFolder folder;
    const std::string zip = folder.PathOf("a.zip");
    ASSERT_TRUE(ZipTest::Write(zip, {{"a.txt", "abc"}}));
    CString digest;
    std::uint64_t size = 0;
    ASSERT_EQ(TRUE, CsZipHelper::DigestZipEntry(CString(zip), "A.TXT", HashAlgorithm::haSHA1, digest, size));
    // SHA-1 of "abc" (FIPS 180-2 appendix A.1), in Base64.
    EXPECT_EQ(CString("qZk+NkcGgWq6PiVxeFDCbJzQ2J0="), digest);
    EXPECT_EQ(3u, size);
    // The entry exists and was digested a moment ago, so the algorithm value 2 is what makes this
    // call fail.
    EXPECT_EQ(FALSE, CsZipHelper::DigestZipEntry(CString(zip), "a.txt", 2, digest, size));
}

// Follows one archive through creation, appending, refused changes and replacement, checking
// content, bytes and file mode; the later steps depend on the files left by the earlier ones.
TEST(CsZipHelperTest, WritesNewArchivesAndAppendsWithoutRepeatingNames)
{
    IoTest::ScratchFolder folder;
    const std::string zip = folder.PathOf("out.isdocx");
    CArray<ts_ZipFileDef> first;
    first.Add(ts_ZipFileDef{CString(folder.Write("a.isdoc", "<a/>")), "a.isdoc"});
    // The backslash is stored as a slash: the entry is read and listed below as att/p.pdf.
    first.Add(ts_ZipFileDef{CString(folder.Write("p.pdf", "%PDF")), "att\\p.pdf"});
    ASSERT_EQ(TRUE, CsZipHelper::CreateZipFromFileList(first, CString(zip), TRUE));
    EXPECT_EQ("%PDF", MemoryText(CString(zip), "att/p.pdf"));

    CArray<ts_ZipFileDef> second;
    second.Add(ts_ZipFileDef{CString(folder.Write("b.txt", "bee")), "b.txt"});
    // With FALSE the existing archive is kept and extended, so b.txt joins the two earlier
    // entries, which keep their order and content.
    ASSERT_EQ(TRUE, CsZipHelper::CreateZipFromFileList(second, CString(zip), FALSE));
    const CsList<CString> names = CsZipHelper::ListZipEntries(CString(zip));
    ASSERT_EQ(3, names.GetCount());
    EXPECT_EQ(CString("att/p.pdf"), names[1]);
    EXPECT_EQ("<a/>", MemoryText(CString(zip), "a.isdoc"));
    EXPECT_EQ("bee", MemoryText(CString(zip), "b.txt"));

    // A name the archive holds already, or a missing source, fails and leaves the archive as it was.
    const std::string before = ZipTest::ReadBytes(zip);
    // B.TXT matches the stored b.txt when case is ignored. The source file exists, so only the
    // repeated name can fail the call.
    EXPECT_EQ(FALSE, CsZipHelper::AppendFileToExistingZip(CString(zip), CString(folder.PathOf("b.txt")), "B.TXT"));
    EXPECT_EQ(FALSE, CsZipHelper::ZipFile(CString(folder.PathOf("missing")), "m", CString(zip), FALSE));
    EXPECT_EQ(before, ZipTest::ReadBytes(zip));
    // Sources, the archive and nothing else.
    EXPECT_EQ(4u, folder.CountEntries());

    // A new archive has a new file's mode under the umask, which stays as it was; a replaced one keeps its own.
    const mode_t mask = ::umask(027);
    const std::string fresh = folder.PathOf("fresh.isdocx");
    ASSERT_EQ(TRUE, CsZipHelper::CreateZipFromFileList(second, CString(fresh), TRUE));
    EXPECT_EQ(0640u, static_cast<unsigned>(std::filesystem::status(fresh).permissions()) & 0777u);
    // The mode 0604 could not result from creating a file under mask 027, so finding it after the
    // replacement shows that it was carried over.
    std::filesystem::permissions(zip, static_cast<std::filesystem::perms>(0604));
    ASSERT_EQ(TRUE, CsZipHelper::CreateZipFromFileList(second, CString(zip), TRUE));
    EXPECT_EQ(0604u, static_cast<unsigned>(std::filesystem::status(zip).permissions()) & 0777u);
    // Setting a mask returns the previous one, so this line both restores the original and checks
    // that the helper left 027 in place.
    EXPECT_EQ(027u, static_cast<unsigned>(::umask(mask)));
}

TEST(CsZipHelperTest, Crc32OfTextInBothByteOrders)
{
    const CString text("123456789");
    // The CRC-32 check value of the ISO 3309 polynomial.
    EXPECT_EQ(0xCBF43926u, CsZipHelper::Crc32OfText(text, TRUE));
    // The same four bytes in reverse order: CB F4 39 26 becomes 26 39 F4 CB.
    EXPECT_EQ(0x2639F4CBu, CsZipHelper::Crc32OfText(text, FALSE));
}
