// SPDX-License-Identifier: MIT
// Encrypted archives, archives in memory and whole folders.
#include "isdoc/io/CsZipHelper.h"

#include "IoTestSupport.h"
#include "ZipTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Checks CsZipHelper through round trips: each test builds archives in a scratch folder or a
// buffer, reads them back and compares names, bytes and return codes. Refused calls are followed
// by a comparison with the state before them, so a failure that still changes a file is caught.
// The first two tests also direct temporary files to a second scratch folder and end by expecting
// it to be empty. Text turns a buffer and its length into a comparable string, with a null buffer
// read as "".
std::string Text(const std::unique_ptr<BYTE[]>& bytes, LONG length)
{
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length)) : "";
}
} // namespace

TEST(CsZipHelperMemoryTest, PasswordArchivesRoundTripAndReportWhyTheyDoNotOpen)
{
    IoTest::ScratchFolder folder;
    IoTest::ScratchFolder temp;
    IoTest::ScopedTempDir tempDir(temp.Path().string());
    CArray<ts_ZipFileDef> files;
    // The list holds only paths and entry names, so the sources may be written afterwards, as long
    // as they exist before the archive is created.
    files.Add(ts_ZipFileDef{folder.TextOf("a.txt"), "a.txt"});
    files.Add(ts_ZipFileDef{folder.TextOf("b.txt"), "b.txt"});
    folder.Write("a.txt", "první soubor");
    // An empty source has to survive as an entry of its own; the loop below checks that b.txt
    // exists after extraction.
    folder.Write("b.txt", "");
    const CString ours = folder.TextOf("ours.zip");
    ASSERT_EQ(TRUE, CsZipHelper::CreateZipFromFileListWithPassword(files, ours, "tajné"));
    // Without the password the entries stay closed.
    LONG length = 0;
    EXPECT_EQ(nullptr, CsZipHelper::UnzipEntryByNameToMemory(ours, "a.txt", length).get());
    // An archive encrypted by the zip command reads the same way.
    const std::string theirs = folder.PathOf("theirs.zip");
    // Changing into the folder first keeps its path out of the stored names, so the entries are
    // plain a.txt and b.txt as in our own archive.
    ASSERT_EQ(0, std::system(("cd '" + folder.Path().string() + "' && zip -q -P tajné theirs.zip a.txt b.txt").c_str()));
    // The password is the right one, so the result 3 expected below can come only from the folder
    // in the entry name.
    ASSERT_TRUE(ZipTest::Write(folder.PathOf("unsafe.zip"), {{"sub/a.txt", "x", false, "tajné"}}));
    folder.Write("text.zip", "not an archive");

    // Each row pairs an archive and a password with the exact return code: 0 for success, 1 for a
    // wrong password, 2 for a file that is missing or no archive, 3 for a refused entry name.
    const struct
    {
        const char* name;
        CString archive;
        const char* password;
        int result;
    } cases[] = {
        {"ours", ours, "tajné", 0},
        {"another writer's", CString(theirs), "tajné", 0},
        {"wrong password", ours, "jiné", 1},
        {"not an archive", folder.TextOf("text.zip"), "tajné", 2},
        {"missing archive", folder.TextOf("missing.zip"), "tajné", 2},
        {"name with a folder", folder.TextOf("unsafe.zip"), "tajné", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new output folder for each row keeps a file extracted by an earlier row from
        // satisfying or breaking the checks of a later one.
        IoTest::ScratchFolder out;
        EXPECT_EQ(c.result, CsZipHelper::UnzipAllWithPassword(c.archive, CString(out.Path().string()), c.password));
        if (c.result == 0)
        {
            EXPECT_EQ("první soubor", IoTest::ReadFile(out.PathOf("a.txt")));
            EXPECT_TRUE(std::filesystem::exists(out.PathOf("b.txt")));
        }
        else
        {
            // For sub/a.txt this also shows that the folder part is not dropped to write the entry
            // as a.txt.
            EXPECT_FALSE(std::filesystem::exists(out.PathOf("a.txt")));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "a.txt"));
    // A missing source fails the whole archive and leaves an existing one as it was.
    files.Add(ts_ZipFileDef{folder.TextOf("missing.txt"), "c.txt"});
    const std::string before = ZipTest::ReadBytes(ours.Str());
    // The first two sources are still readable, so one missing file among three is enough to fail
    // the call.
    EXPECT_EQ(FALSE, CsZipHelper::CreateZipFromFileListWithPassword(files, ours, "tajné"));
    EXPECT_EQ(before, ZipTest::ReadBytes(ours.Str()));
    EXPECT_EQ(0u, temp.CountEntries());
}

TEST(CsZipHelperMemoryTest, ArchivesInMemory)
{
    IoTest::ScratchFolder folder;
    IoTest::ScratchFolder temp;
    IoTest::ScopedTempDir tempDir(temp.Path().string());
    const std::string content = "Faktura č. 1\n";
    const auto* data = reinterpret_cast<const BYTE*>(content.data());
    // Both rounds take the same steps, so an empty password must behave as an ordinary unencrypted
    // archive.
    for (const char* password : {"", "heslo"})
    {
        SCOPED_TRACE(password);
        std::unique_ptr<BYTE[]> archive;
        LONG size = 0;
        ASSERT_EQ(TRUE, CsZipHelper::ZipMemoryToMemory(data, static_cast<LONG>(content.size()), password, archive, size,
                                                       "faktura.txt"));
        EXPECT_STREQ("faktura.txt", CsZipHelper::GetZipEntryNameInMemory(archive.get(), size, password, 0).GetString());
        // The archive holds one entry, so index 1 is just past the end and yields an empty name.
        EXPECT_EQ("", CsZipHelper::GetZipEntryNameInMemory(archive.get(), size, password, 1).Str());
        std::unique_ptr<BYTE[]> bytes;
        LONG length = 0;
        EXPECT_STREQ("faktura.txt",
                     CsZipHelper::UnzipFirstEntryFromMemory(archive.get(), size, password, bytes, length).GetString());
        EXPECT_EQ(content, Text(bytes, length));
        CByteArray array;
        CsZipHelper::UnzipFirstEntryFromMemory(archive.get(), size, password, array);
        // Sizes count bytes, not characters: the text has 13 characters, but č takes two bytes in
        // UTF-8, which makes 14.
        EXPECT_EQ(static_cast<INT_PTR>(content.size()), array.GetSize());

        const CString target = folder.TextOf("out.txt");
        // The target exists beforehand, so the same call is tried first without and then with
        // permission to replace it.
        folder.Write("out.txt", "kept");
        EXPECT_EQ(FALSE, CsZipHelper::UnzipEntryFromMemoryToFile(archive.get(), size, password, 0, target, FALSE));
        EXPECT_EQ("kept", IoTest::ReadFile(target.Str()));
        EXPECT_EQ(TRUE, CsZipHelper::UnzipEntryFromMemoryToFile(archive.get(), size, password, 0, target, TRUE));
        EXPECT_EQ(content, IoTest::ReadFile(target.Str()));
    }
    // A file into memory under the default name; damaged memory gives nothing.
    folder.Write("source.bin", content);
    std::unique_ptr<BYTE[]> archive;
    LONG size = 0;
    ASSERT_EQ(TRUE, CsZipHelper::ZipFileToMemory(folder.TextOf("source.bin"), "", "", archive, size));
    EXPECT_STREQ("file.dat", CsZipHelper::GetZipEntryNameInMemory(archive.get(), size, "", 0).GetString());
    EXPECT_EQ(FALSE, CsZipHelper::ZipFileToMemory(folder.TextOf("missing.bin"), "", "", archive, size));
    CByteArray array;
    // The data is the plain invoice text, not a zip, so both the returned name and the array must
    // come back empty.
    EXPECT_EQ("", CsZipHelper::UnzipFirstEntryFromMemory(data, static_cast<LONG>(content.size()), "", array).Str());
    EXPECT_EQ(0, array.GetSize());

    // One entry from memory into an archive file; an existing archive is replaced only with replace.
    const CString zip = folder.TextOf("one.zip");
    ASSERT_EQ(TRUE, CsZipHelper::ZipMemoryToFile(data, static_cast<LONG>(content.size()), "", zip, FALSE));
    // A length of 1 and another name make this write distinguishable from the first, so the name
    // check that follows shows which archive is on disk.
    EXPECT_EQ(FALSE, CsZipHelper::ZipMemoryToFile(data, 1, "other.txt", zip, FALSE));
    EXPECT_STREQ("file.dat", CsZipHelper::GetZipEntryNameByIndex(zip, 0).GetString());
    EXPECT_EQ(TRUE, CsZipHelper::ZipMemoryToFile(data, 1, "other.txt", zip, TRUE));
    // Finding the new name at index 0 shows that the archive was replaced; appending would have
    // left file.dat there.
    EXPECT_STREQ("other.txt", CsZipHelper::GetZipEntryNameByIndex(zip, 0).GetString());
    EXPECT_EQ(0u, temp.CountEntries());
}

TEST(CsZipHelperMemoryTest, ZipFolderStoresTheTreeWithoutLinksOrItself)
{
    IoTest::ScratchFolder folder;
    folder.Write("faktura.isdoc", "<Invoice/>");
    folder.Write("prilohy/smlouva.pdf", "%PDF");
    // The link leads out of the folder; following it would pack the content of a file that does
    // not belong to the tree.
    ASSERT_EQ(0, ::symlink("/etc/passwd", folder.PathOf("odkaz").c_str()));
    const CString archive = folder.TextOf("balik.zip");
    // The archive lies inside the folder being packed, so the run must both replace this file and
    // leave it out of its own entries.
    folder.Write("balik.zip", "old");
    EXPECT_EQ(FALSE, CsZipHelper::ZipFolder(CString(folder.Path().string()), archive, FALSE));
    int calls = 0;
    // The trailing slash must not alter the stored names, which stay relative to the folder. A
    // callback that returns FALSE lets the work go on.
    ASSERT_EQ(TRUE, CsZipHelper::ZipFolder(CString(folder.Path().string() + "/"), archive, TRUE,
                                           [&](const CString&, int count)
                                           {
                                               calls = count;
                                               return FALSE;
                                           }));
    // The variable keeps the last count passed in, which is 2 for the two files; the folder entry
    // prilohy/ is not counted.
    EXPECT_EQ(2, calls);
    CArray<CString> names;
    CsZipHelper::ListZipEntriesInto(archive, names);
    ASSERT_EQ(3, names.GetSize());
    EXPECT_STREQ("faktura.isdoc", names[0].GetString());
    EXPECT_STREQ("prilohy/", names[1].GetString());
    EXPECT_STREQ("prilohy/smlouva.pdf", names[2].GetString());

    // Cancelled at the first file: FALSE and the archive as it was.
    const std::string before = ZipTest::ReadBytes(archive.Str());
    EXPECT_EQ(FALSE, CsZipHelper::ZipFolder(CString(folder.Path().string()), archive, TRUE,
                                            [](const CString&, int) { return TRUE; }));
    EXPECT_EQ(before, ZipTest::ReadBytes(archive.Str()));
    // A missing source folder fails, and the count below shows that x.zip was not created either.
    EXPECT_EQ(FALSE, CsZipHelper::ZipFolder(folder.TextOf("missing"), folder.TextOf("x.zip"), TRUE));
    // Subfolders are counted through: faktura.isdoc, prilohy, smlouva.pdf, odkaz and balik.zip
    // make five.
    EXPECT_EQ(5u, folder.CountEntries());
}
