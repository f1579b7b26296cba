// SPDX-License-Identifier: MIT
// Saving attachments from a real package into folders: leaf names only, never a replaced file, free names for
// taken ones, unsafe names and folders that cannot be written.
#include "AppTestSupport.h"
#include "isdoc/io/CsZipHelper.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsSupplementSaver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace
{
class CsSupplementSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CArray<ts_ZipFileDef> files;
        files.Add(ts_ZipFileDef{CString(m_source.Write("a.pdf", "%PDF-1.4 first")), "a.pdf"});
        files.Add(ts_ZipFileDef{CString(m_source.Write("b.txt", "second")), "docs/b.txt"});
        files.Add(ts_ZipFileDef{CString(m_source.Write("c.txt", "third")), "other\\a.pdf"});
        m_package = CString(m_source.Path().c_str()) + "/p.isdocx";
        ASSERT_TRUE(CsZipHelper::CreateZipFromFileList(files, m_package, TRUE));
        m_folder = CString(m_target.Path().c_str());
    }

    CsSupplementSaver::Extractor Extractor()
    {
        return [this](int index, const CString& target, BOOL replace)
        {
            static const char* const entries[] = {"a.pdf", "docs/b.txt", "other\\a.pdf", "missing.pdf"};
            return CsZipHelper::UnzipEntryByNameToFile(m_package, entries[index], target, replace);
        };
    }

    static CsList<CsSupplementSaver::Item> Items(std::initializer_list<std::pair<int, const char*>> list)
    {
        CsList<CsSupplementSaver::Item> items;
        for (const auto& [index, name] : list)
        {
            items.Add(CsSupplementSaver::Item{index, name});
        }
        return items;
    }

    std::set<std::string> FolderEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_target.Path()))
        {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    AppTest::ScratchFolder m_source;
    AppTest::ScratchFolder m_target;
    CString m_package;
    CString m_folder;
};
} // namespace

TEST_F(CsSupplementSaverTest, SaveAllKeepsExistingFilesAndGivesTakenNamesAFreeOne)
{
    m_target.Write("a.pdf", "the user's own file");
    const auto result =
        CsSupplementSaver::SaveAll(m_folder, Items({{0, "a.pdf"}, {1, "docs/b.txt"}, {2, "other\\a.pdf"}}), Extractor());
    EXPECT_EQ(0, result.m_lstFailed.GetCount());
    ASSERT_EQ(3, result.m_lstSaved.GetCount());
    EXPECT_EQ(m_folder + "/a(2).pdf", result.m_lstSaved.GetAt(0));
    EXPECT_EQ(m_folder + "/b.txt", result.m_lstSaved.GetAt(1));
    EXPECT_EQ(m_folder + "/a(3).pdf", result.m_lstSaved.GetAt(2));
    EXPECT_EQ("the user's own file", AppTest::ReadFile(m_target.Path() + "/a.pdf"));
    EXPECT_EQ("%PDF-1.4 first", AppTest::ReadFile(m_target.Path() + "/a(2).pdf"));
    EXPECT_EQ("third", AppTest::ReadFile(m_target.Path() + "/a(3).pdf"));
    // Nothing else is left behind: no temporary files, no folders from the attachments' names.
    EXPECT_EQ((std::set<std::string>{"a.pdf", "a(2).pdf", "a(3).pdf", "b.txt"}), FolderEntries());
}

TEST_F(CsSupplementSaverTest, UnsafeNamesAndMissingEntriesAreReportedNotWritten)
{
    std::filesystem::create_directory(m_target.Path() + "/sub");
    const auto result = CsSupplementSaver::SaveAll(
        m_folder + "/sub", Items({{0, "../../escape.pdf"}, {0, ".."}, {0, "docs/"}, {3, "missing.pdf"}}), Extractor());
    ASSERT_EQ(1, result.m_lstSaved.GetCount());
    EXPECT_EQ(m_folder + "/sub/escape.pdf", result.m_lstSaved.GetAt(0));
    ASSERT_EQ(3, result.m_lstFailed.GetCount());
    EXPECT_STREQ("..", result.m_lstFailed.GetAt(0));
    EXPECT_STREQ("missing.pdf", result.m_lstFailed.GetAt(2));
    EXPECT_FALSE(std::filesystem::exists(m_source.Path() + "/escape.pdf"));
}

// A name with a bidirectional formatting character would read otherwise in every file manager ("faktura" U+202E
// "fdp.exe" as "fakturaexe.pdf", "2" U+200F "-1" as "1-2"), one with a character that draws nothing as another name;
// the tree's U+FFFD in their place makes GLib's file managers list the name as broken. Each is written as "_", as a
// U+FFFD of the document's own is.
TEST_F(CsSupplementSaverTest, NamesAreWrittenWithTheMarkANameCarriesWhole)
{
    const struct
    {
        const char* name;
        const char* character;
    } cases[] = {
        {"ALM", "\xD8\x9C"},
        {"LRM", "\xE2\x80\x8E"},
        {"RLM", "\xE2\x80\x8F"},
        {"LRE", "\xE2\x80\xAA"},
        {"RLE", "\xE2\x80\xAB"},
        {"PDF", "\xE2\x80\xAC"},
        {"LRO", "\xE2\x80\xAD"},
        {"RLO", "\xE2\x80\xAE"},
        {"LRI", "\xE2\x81\xA6"},
        {"RLI", "\xE2\x81\xA7"},
        {"FSI", "\xE2\x81\xA8"},
        {"PDI", "\xE2\x81\xA9"},
        {"zero-width space", "\xE2\x80\x8B"},
        {"zero-width joiner", "\xE2\x80\x8D"},
        {"soft hyphen", "\xC2\xAD"},
        {"word joiner", "\xE2\x81\xA0"},
        {"byte order mark", "\xEF\xBB\xBF"},
        {"variation selector", "\xEF\xB8\x8F"},
        {"tag", "\xF3\xA0\x80\x81"},
        {"C1 control", "\xC2\x85"},
        {"line separator", "\xE2\x80\xA8"},
        {"Hangul filler", "\xE3\x85\xA4"},
        {"the document's own U+FFFD", "\xEF\xBF\xBD"},
    };
    CsList<CsSupplementSaver::Item> items;
    std::set<std::string> expected;
    for (const auto& test : cases)
    {
        const std::string number = std::to_string(items.GetCount() + 1);
        const CString name(("přílohy/faktura" + std::string(test.character) + "fdp" + number + ".exe").c_str());
        items.Add(CsSupplementSaver::Item{0, name});
        expected.insert("faktura_fdp" + number + ".exe");
        // The tree shows the bidirectional ones as U+FFFD, the others as they are; the file's name is the same for all.
        EXPECT_EQ("faktura_fdp" + number + ".exe", std::string(SupplementFileName(name).GetString())) << test.name;
    }
    const auto result = CsSupplementSaver::SaveAll(m_folder, items, Extractor());
    EXPECT_EQ(0, result.m_lstFailed.GetCount());
    EXPECT_EQ(expected, FolderEntries());
}

TEST_F(CsSupplementSaverTest, AFolderThatCannotBeWrittenFailsEveryItemAndStaysEmpty)
{
    // The superuser writes into read-only folders; /proc refuses new files to everyone.
    const bool superuser = geteuid() == 0;
    const CString folder = superuser ? CString("/proc") : m_folder;
    if (!superuser)
    {
        ASSERT_EQ(0, chmod(m_target.Path().c_str(), 0555));
    }
    const auto result = CsSupplementSaver::SaveAll(folder, Items({{0, "a.pdf"}, {1, "docs/b.txt"}}), Extractor());
    chmod(m_target.Path().c_str(), 0755);
    EXPECT_EQ(0, result.m_lstSaved.GetCount());
    EXPECT_EQ(2, result.m_lstFailed.GetCount());
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(CsSupplementSaverTest, TargetsMustLieDirectlyInTheChosenFolder)
{
    std::filesystem::create_directory(m_target.Path() + "/real");
    std::filesystem::create_directory_symlink(m_source.Path(), m_target.Path() + "/link");
    EXPECT_EQ(m_folder + "/real/x.pdf", CsSupplementSaver::TargetInFolder(m_folder + "/real", "x.pdf"));
    // A folder reached through a link is the folder the link points to.
    EXPECT_EQ(m_folder + "/link/x.pdf", CsSupplementSaver::TargetInFolder(m_folder + "/link", "x.pdf"));
    EXPECT_TRUE(CsSupplementSaver::TargetInFolder(m_folder, "link/x.pdf").IsEmpty());
    EXPECT_TRUE(CsSupplementSaver::TargetInFolder(m_folder, "..").IsEmpty());
    EXPECT_TRUE(CsSupplementSaver::TargetInFolder(m_folder + "/gone", "x.pdf").IsEmpty());
    EXPECT_TRUE(CsSupplementSaver::LiesDirectlyIn(m_folder + "/real/../x.pdf", m_folder));
    EXPECT_FALSE(CsSupplementSaver::LiesDirectlyIn(m_folder + "/link/x.pdf", m_folder));
}

TEST(CsSupplementSaver, ASavedNameWithoutExtensionTakesTheAttachments)
{
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"/d/copy", "report.pdf", "/d/copy.pdf"},
        {"/d/copy.txt", "report.pdf", "/d/copy.txt"},
        {"/d/copy", "docs\\scan.PNG", "/d/copy.PNG"},
        {"/d/copy", "noextension", "/d/copy"},
        {"/d.x/copy", "report.pdf", "/d.x/copy.pdf"},
        // The extension the file's name has, not the tree's.
        {"/d/copy", "report.p\xE2\x80\x8B\xE2\x80\xAE\x64\x66", "/d/copy.p__df"},
    };
    for (const auto& [chosen, name, target] : cases)
    {
        EXPECT_STREQ(target, CsSupplementSaver::CompleteTarget(chosen, name)) << chosen << " " << name;
    }
}
