// SPDX-License-Identifier: MIT
#include "common/CsFileUtils.h"

#include "Sandbox.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Exercises CsFileUtils in two ways. Path functions are checked on plain text, often through
// tables of named cases, without any file behind them. Functions that touch the disk work in a
// Sandbox, whose Write and Read prepare and inspect files and whose Text gives the path to pass
// on; permissions are set with chmod beforehand and read back with stat. Other results depend on
// the process itself, such as its environment, the folders GLib has read and the program's
// location, so those tests set variables first or compare with what the system reports.
struct TextCase
{
    const char* name;
    const char* input;
    const char* expected;
};

// Makes listings comparable whatever order the folder was read in. A set also drops duplicates, so
// a test about files listed twice has to count the list itself.
std::set<std::string> Names(const CsList<CString>& list, const std::string& root)
{
    std::set<std::string> names;
    for (const CString& item : list)
    {
        std::string text = item.Str();
        // rfind with position 0 matches only at the start of the text. The + 1 drops the separator
        // after the root as well, so "<root>/e.xml/f.isdoc" becomes "e.xml/f.isdoc"; an item
        // outside the root is kept whole.
        names.insert(text.rfind(root, 0) == 0 ? text.substr(root.size() + 1) : text);
    }
    return names;
}
} // namespace

TEST(CsFileUtilsTest, NormalizePath)
{
    // Exactly two leading slashes mark a network path and survive, while one or three end as one.
    // Trailing separators go, except that the root is nothing but a separator and stays.
    // Backslashes count as separators before repeated ones are folded.
    const TextCase cases[] = {
        {"doubled and trailing separators", "/data//x//", "/data/x"},
        {"root stays", "/", "/"},
        {"empty", "", ""},
        {"network path keeps two slashes", "//server/share/", "//server/share"},
        {"three slashes are no network path", "///x", "/x"},
        {"invalid characters", "/temp/a?b", "/temp/a_b"},
        {"colon inside a name", "ab:c", "ab_c"},
        {"backslashes separate", "a\\b\\\\c", "a/b/c"},
        {"relative stays relative", "x//y/", "x/y"},
    };
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.expected, CsFileUtils::NormalizePath(c.input).GetString());
    }
}

TEST(CsFileUtilsTest, CombinePath)
{
    struct Case
    {
        const char* name;
        const char* folder;
        // An absolute part does not replace the folder: "/etc/passwd" is dropped and the folder is
        // returned alone. A part with two leading slashes loses them and is appended.
        const char* relative;
        // TRUE resolves the dot parts and returns an empty text if the path climbs above the
        // folder: "a/../../etc" goes to depth 1, 0 and then -1. FALSE leaves the dots in the
        // result, so a caller that must stay inside the folder has to pass TRUE and check for the
        // empty text.
        BOOL confine;
        const char* expected;
    } const cases[] = {
        {"plain", "/data", "x/y.txt", FALSE, "/data/x/y.txt"},
        {"folder with separator", "/data/", "x", FALSE, "/data/x"},
        {"absolute part is dropped", "/data", "/etc/passwd", FALSE, "/data"},
        {"empty folder", "", "x", FALSE, "x"},
        {"network part becomes relative", "/data", "//srv/x", FALSE, "/data/srv/x"},
        {"dots kept without confinement", "/data", "../x", FALSE, "/data/../x"},
        {"confined dots inside", "/data", "a/../b/./c", TRUE, "/data/b/c"},
        {"confined escape", "/data", "../etc/passwd", TRUE, ""},
        {"confined late escape", "/data", "a/../../etc", TRUE, ""},
        {"confined backslash escape", "/data", "..\\..\\etc", TRUE, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.expected, CsFileUtils::CombinePath(c.folder, c.relative, c.confine).GetString());
    }
}

TEST(CsFileUtilsTest, ExtensionsComeFromTheLastComponentOnly)
{
    // The only dot is in the folder name, so a search for the last dot of the whole path would
    // wrongly find "b/file".
    EXPECT_STREQ("", CsFileUtils::GetExtension("/a.b/file").GetString());
    EXPECT_STREQ("/a.b/file", CsFileUtils::RemoveExtension("/a.b/file").GetString());
    // With no extension to replace, one is added.
    EXPECT_STREQ("/a.b/file.txt", CsFileUtils::ChangeExtension("/a.b/file", "txt").GetString());
    EXPECT_FALSE(CsFileUtils::HasExtension("/a.b/file"));

    // Only the part after the last dot counts, so "tar" stays with the name.
    EXPECT_STREQ("gz", CsFileUtils::GetExtension("/x/archive.tar.gz").GetString());
    EXPECT_STREQ("/x/archive.tar", CsFileUtils::RemoveExtension("/x/archive.tar.gz").GetString());
    EXPECT_STREQ("/x/a.pdf", CsFileUtils::ChangeExtension("/x/a.isdoc", "pdf").GetString());
    // Extensions are compared without regard to letter case, here and in RemoveExtensionIf, which
    // leaves the name alone when the extension is another one.
    EXPECT_TRUE(CsFileUtils::HasExtension("a.XML", "xml"));
    EXPECT_STREQ("a", CsFileUtils::RemoveExtensionIf("a.xml", "XML").GetString());
    EXPECT_STREQ("a.xml", CsFileUtils::RemoveExtensionIf("a.xml", "xsd").GetString());
    EXPECT_STREQ("a.xml", CsFileUtils::JoinNameAndExtension("a", "xml").GetString());
}

TEST(CsFileUtilsTest, NamesAndFolders)
{
    EXPECT_STREQ("b.txt", CsFileUtils::GetFileName("/a/b.txt").GetString());
    // A backslash is an ordinary character in a file name unless the second argument is TRUE;
    // GetFolderPart below follows the same rule.
    EXPECT_STREQ("a\\b.txt", CsFileUtils::GetFileName("a\\b.txt").GetString());
    EXPECT_STREQ("b.txt", CsFileUtils::GetFileName("a\\b.txt", TRUE).GetString());
    EXPECT_STREQ("", CsFileUtils::GetFolderPart("file.txt").GetString());
    // The root keeps its slash, which tells a file in the root from a file with no folder, whose
    // part is empty.
    EXPECT_STREQ("/", CsFileUtils::GetFolderPart("/file.txt").GetString());
    EXPECT_STREQ("/a", CsFileUtils::GetFolderPart("/a/b.txt").GetString());
    EXPECT_STREQ("a", CsFileUtils::GetFolderPart("a\\b.txt", TRUE).GetString());

    // Several trailing separators become one, and an empty text becomes the root, so the caller
    // has to rule out an empty folder first.
    EXPECT_STREQ("/a/", CsFileUtils::IncludeTrailingBackslash("/a//").GetString());
    EXPECT_STREQ("/", CsFileUtils::IncludeTrailingBackslash("").GetString());
    EXPECT_STREQ("/a", CsFileUtils::ExcludeTrailingBackslash("/a//").GetString());
    // An empty folder gives an empty result here, while CombinePath would return "x".
    EXPECT_STREQ("", CsFileUtils::AppendToFolder("", "x").GetString());
    EXPECT_STREQ("/a/x", CsFileUtils::AppendToFolder("/a", "x").GetString());

    CsList<CString> pieces = CsFileUtils::SplitPath("/a/b\\c");
    // The leading slash yields an empty first piece, so the pieces are "", "a", "b" and "c". The
    // backslash separates here without any flag, and CountPathComponents counts the same way.
    ASSERT_EQ(4, pieces.GetCount());
    EXPECT_STREQ("", pieces[0].GetString());
    EXPECT_STREQ("c", pieces[3].GetString());
    EXPECT_EQ(4, CsFileUtils::CountPathComponents("/a/b\\c"));

    EXPECT_TRUE(CsFileUtils::IsAbsolutePath("/x"));
    EXPECT_FALSE(CsFileUtils::IsAbsolutePath("x/y"));
    EXPECT_TRUE(CsFileUtils::IsUncPath("//srv/x"));
    // As in NormalizePath, only exactly two leading slashes make a network path.
    EXPECT_FALSE(CsFileUtils::IsUncPath("///x"));
    EXPECT_FALSE(CsFileUtils::IsUncPath("/x"));
    EXPECT_TRUE(CsFileUtils::IsDriveRoot("/"));
    EXPECT_FALSE(CsFileUtils::IsDriveRoot("/a"));
    EXPECT_STREQ("", CsFileUtils::GetDrive("/a").GetString());
    // Besides the leading slash, the doubled and trailing separators go too.
    EXPECT_STREQ("a/b", CsFileUtils::StripDriveRoot("/a//b/").GetString());

    EXPECT_STREQ("a_b_c_d", CsFileUtils::MakeValidFileName("a/b:c*d").GetString());
    // The second argument replaces the space only; the invalid question mark still becomes an
    // underscore.
    EXPECT_STREQ("a-b_", CsFileUtils::MakeValidFileName("a b?", "-").GetString());
    // A text that is already quoted is not quoted again.
    EXPECT_STREQ("\"x\"", CsFileUtils::QuotePath("\"x\"").GetString());
    EXPECT_STREQ("\"\"", CsFileUtils::QuotePath("").GetString());
    // A single quote character is both first and last, yet it is no quoted text; it gets its own
    // pair and ends as three.
    EXPECT_STREQ("\"\"\"", CsFileUtils::QuotePath("\"").GetString());
    EXPECT_STREQ("\"/a b\"", CsFileUtils::QuotePath("/a b").GetString());
}

TEST(CsFileUtilsTest, IsInFolderComparesWholeComponents)
{
    // Comparing the plain beginning of the text would let "/data/Docs2" pass for "/data/Docs". The
    // path must go on with a whole component below the folder, so the folder is not inside itself;
    // dot parts are taken into account, and relative paths are refused even where the text
    // matches.
    struct Case
    {
        const char* name;
        const char* path;
        const char* folder;
        bool expected;
    } const cases[] = {
        {"inside", "/data/Docs/x.isdoc", "/data/Docs", true},
        {"deeper and untidy", "/data/Docs//sub/x/", "/data/Docs/", true},
        {"sibling with the same prefix", "/data/Docs2/x.isdoc", "/data/Docs", false},
        {"the folder itself", "/data/Docs", "/data/Docs", false},
        {"climbing out", "/data/Docs/../etc/passwd", "/data/Docs", false},
        {"letter case counts", "/data/docs/x", "/data/Docs", false},
        {"relative path", "data/Docs/x", "data/Docs", false},
        {"root folder", "/x", "/", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, CsFileUtils::IsInFolder(c.path, c.folder) != FALSE);
    }
}

TEST(CsFileUtilsTest, MatchWildcard)
{
    struct Case
    {
        // Here the name is the text to match and not a label for the row.
        const char* name;
        const char* pattern;
        // A star also matches nothing, so "a*" accepts "a", but a second star right behind it is
        // not satisfied and "a**" refuses the same name. A question mark needs exactly one
        // character, and letter case counts.
        bool expected;
    } const cases[] = {
        {"a.xml", "*.xml", true}, {"a.xml", "*.XML", false}, {"abc", "a?c", true}, {"abc", "a*", true},
        {"a", "a*", true},        {"a", "a**", false},       {"ab", "a*b", true},  {"b", "*b", true},
        {"abc", "a?", false},     {"", "*", true},           {"", "?", false},     {"x.isdoc", "*.isdoc*", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(c.expected, CsFileUtils::MatchWildcard(c.name, c.pattern) != FALSE);
    }
}

TEST(CsFileUtilsTest, GetLastComponent)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("Invoices/a.isdoc", "x");
    // An existing folder gives its own name and an existing file the name of the folder around it,
    // so the answer depends on the disk and the file has to be written first.
    EXPECT_STREQ("Invoices", CsFileUtils::GetLastComponent(box.Text("Invoices")).GetString());
    EXPECT_STREQ("Invoices", CsFileUtils::GetLastComponent(box.Text("Invoices/a.isdoc")).GetString());
    // Nothing of this exists, so the text alone decides. What follows the last separator is
    // dropped, be it "z.txt", nothing or a dot, and "y" is then the last name left.
    EXPECT_STREQ("y", CsFileUtils::GetLastComponent("/nowhere/x/y/z.txt").GetString());
    EXPECT_STREQ("y", CsFileUtils::GetLastComponent("/nowhere/x/y/").GetString());
    EXPECT_STREQ("y", CsFileUtils::GetLastComponent("/nowhere/x/y/.").GetString());
    EXPECT_STREQ("name", CsFileUtils::GetLastComponent("name").GetString());
    // Nothing left to name a folder: the path itself.
    EXPECT_STREQ("a/b", CsFileUtils::GetLastComponent("a/b").GetString());
}

TEST(CsFileUtilsTest, CreatesAndTestsFolders)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    EXPECT_TRUE(CsFileUtils::CreateFolderTree(box.Text("a/b/c")));
    EXPECT_TRUE(CsFileUtils::FolderExists(box.Text("a/b/c")));
    // Creating a tree that is already there counts as success, so callers need no check
    // beforehand.
    EXPECT_TRUE(CsFileUtils::CreateFolderTree(box.Text("a/b/c")));
    // Only absolute paths are accepted; the current folder is not taken as a base.
    EXPECT_FALSE(CsFileUtils::CreateFolderTree("relative/folder"));
    EXPECT_FALSE(CsFileUtils::CreateFolderTree(""));

    box.Write("file.txt", "12345");
    EXPECT_TRUE(CsFileUtils::FileExists(box.Text("file.txt")));
    EXPECT_FALSE(CsFileUtils::FolderExists(box.Text("file.txt")));
    // FileExists is also true for a folder, so FolderExists is needed to tell the two apart.
    EXPECT_TRUE(CsFileUtils::FileExists(box.Text("a")));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("missing")));
    EXPECT_EQ(5u, CsFileUtils::GetFileSize(box.Text("file.txt")));
    // A missing file has size 0 just as an empty one has, so the size cannot prove that a file
    // exists.
    EXPECT_EQ(0u, CsFileUtils::GetFileSize(box.Text("missing")));
    // A file in the way of a folder.
    EXPECT_FALSE(CsFileUtils::CreateFolderTree(box.Text("file.txt/sub")));

    EXPECT_TRUE(CsFileUtils::IsFolderWritable(box.Text()));
    // The check above must leave no file of this name behind in the folder.
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("__test__.tst")));
    EXPECT_FALSE(CsFileUtils::IsFolderWritable(box.Text("missing")));

    EXPECT_EQ(3, CsFileUtils::CountFolderEntries(box.Text()));
    EXPECT_EQ(0, CsFileUtils::CountFolderEntries(box.Text("missing")));
    // Only an empty folder can be removed this way: "a" still holds "b", while "a/b/c" holds
    // nothing.
    EXPECT_FALSE(CsFileUtils::RemoveFolder(box.Text("a")));
    EXPECT_TRUE(CsFileUtils::RemoveFolder(box.Text("a/b/c")));
}

TEST(CsFileUtilsTest, CopiesFiles)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("src.txt", "new");
    // The mode is set explicitly to an unusual value, so finding it again on fresh.txt shows that
    // it was copied and is not a default.
    chmod(box.Path("src.txt").c_str(), 0640);
    box.Write("old.txt", "old");

    // The last argument means overwrite, the reverse of the Windows function of the same name,
    // where TRUE makes the call fail if the target exists.
    EXPECT_FALSE(CsFileUtils::CopyFile(box.Text("src.txt"), box.Text("old.txt"), FALSE));
    EXPECT_EQ("old", box.Read("old.txt"));
    EXPECT_TRUE(CsFileUtils::CopyFile(box.Text("src.txt"), box.Text("old.txt"), TRUE));
    EXPECT_EQ("new", box.Read("old.txt"));
    EXPECT_TRUE(CsFileUtils::CopyFile(box.Text("src.txt"), box.Text("fresh.txt"), FALSE));
    EXPECT_EQ("new", box.Read("fresh.txt"));
    struct stat st;
    ASSERT_EQ(0, stat(box.Path("fresh.txt").c_str(), &st));
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(0640u, st.st_mode & 0777);

    EXPECT_FALSE(CsFileUtils::CopyFile(box.Text("missing"), box.Text("x.txt"), TRUE));
    // The failed copy must not leave an empty target behind.
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("x.txt")));

    // A read-only target is never replaced, and no scratch file is left behind.
    box.Write("locked.txt", "locked");
    chmod(box.Path("locked.txt").c_str(), 0444);
    EXPECT_FALSE(CsFileUtils::CopyFile(box.Text("src.txt"), box.Text("locked.txt"), TRUE));
    EXPECT_EQ("locked", box.Read("locked.txt"));
    int entries = 0;
    // The iterator also returns hidden names but not "." and "..", so a leftover would be counted
    // whatever its name.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(box.Path()))
    {
        ++entries;
    }
    // Exactly src.txt, old.txt, fresh.txt and locked.txt.
    EXPECT_EQ(4, entries);
}

TEST(CsFileUtilsTest, CopiesFolders)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("src/a.txt", "a");
    box.Write("src/sub/b.txt", "b");
    // Made directly, because no file lies in it; a copy that only followed files would miss this
    // folder.
    fs::create_directories(box.Path("src/empty"));

    // Neither "dst" nor "dst/copy" exists yet, so the call has to make the parents as well.
    EXPECT_TRUE(CsFileUtils::CopyFileOrFolder(box.Text("src"), box.Text("dst/copy")));
    EXPECT_EQ("a", box.Read("dst/copy/a.txt"));
    EXPECT_EQ("b", box.Read("dst/copy/sub/b.txt"));
    EXPECT_TRUE(CsFileUtils::FolderExists(box.Text("dst/copy/empty")));

    // The same function takes a single file; what the source is decides how it is copied.
    EXPECT_TRUE(CsFileUtils::CopyFileOrFolder(box.Text("src/a.txt"), box.Text("single.txt")));
    EXPECT_EQ("a", box.Read("single.txt"));

    // A missing source copies nothing, says so, and makes no folder at the target.
    EXPECT_FALSE(CsFileUtils::CopyFolder(box.Text("missing"), box.Text("dst/none")));
    EXPECT_FALSE(CsFileUtils::CopyFileOrFolder(box.Text("missing.txt"), box.Text("dst/none.txt")));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("dst/none.txt")));
    // An empty source folder is a success although no file is copied, unlike the missing one
    // above. The target is already there from the first copy, which is no obstacle.
    EXPECT_TRUE(CsFileUtils::CopyFolder(box.Text("src/empty"), box.Text("dst")));
}

TEST(CsFileUtilsTest, MovesFiles)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("a.txt", "a");
    box.Write("b.txt", "b");
    // A refused move must change neither side: b.txt keeps its content, and a.txt is still there
    // for the next call to move.
    EXPECT_FALSE(CsFileUtils::MoveFile(box.Text("a.txt"), box.Text("b.txt"), FALSE));
    EXPECT_EQ("b", box.Read("b.txt"));
    EXPECT_TRUE(CsFileUtils::MoveFile(box.Text("a.txt"), box.Text("b.txt"), TRUE));
    EXPECT_EQ("a", box.Read("b.txt"));
    // A move differs from a copy in that the source is gone after success.
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("a.txt")));
    EXPECT_TRUE(CsFileUtils::MoveFile(box.Text("b.txt"), box.Text("c.txt"), FALSE));
    EXPECT_FALSE(CsFileUtils::MoveFile(box.Text("missing"), box.Text("d.txt"), TRUE));
}

TEST(CsFileUtilsTest, MovesFilesAcrossFileSystems)
{
    Sandbox box;
    // On Linux this is usually a file system in memory. A rename cannot cross file systems, so a
    // move between the two has to copy the file and then delete the source.
    Sandbox other("/dev/shm");
    ASSERT_TRUE(box.IsValid());
    struct stat a;
    struct stat b;
    // Both stat calls have to succeed before the device numbers are compared, and the || chain
    // ensures that order. With equal numbers a plain rename would do, and the test would not reach
    // the copying path.
    if (!other.IsValid() || stat(box.Path().c_str(), &a) != 0 || stat(other.Path().c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
    {
        GTEST_SKIP() << "no second file system beside the temporary folder";
    }
    box.Write("a.txt", "across");
    // A rename keeps the mode by itself, but a copy has to carry it over; the check on moved.txt
    // below looks for this 0600.
    chmod(box.Path("a.txt").c_str(), 0600);
    other.Write("taken.txt", "taken");
    // The refusal to overwrite has to hold on this path too, with the target unchanged and the
    // source still in place.
    EXPECT_FALSE(CsFileUtils::MoveFile(box.Text("a.txt"), other.Text("taken.txt"), FALSE));
    EXPECT_EQ("taken", other.Read("taken.txt"));
    EXPECT_TRUE(CsFileUtils::FileExists(box.Text("a.txt")));

    EXPECT_TRUE(CsFileUtils::MoveFile(box.Text("a.txt"), other.Text("moved.txt"), FALSE));
    EXPECT_EQ("across", other.Read("moved.txt"));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("a.txt")));
    struct stat st;
    ASSERT_EQ(0, stat(other.Path("moved.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // The way back, this time with overwriting allowed although no target is there.
    EXPECT_TRUE(CsFileUtils::MoveFile(other.Text("moved.txt"), box.Text("back.txt"), TRUE));
    EXPECT_EQ("across", box.Read("back.txt"));
}

TEST(CsFileUtilsTest, HandlesReadOnlyFilesAndFolders)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("tree/ro/file.txt", "x");
    box.Write("tree/keep.tmp", "x");
    // Both the file and its folder are made read-only. Deleting an entry needs write permission on
    // the folder that holds it, so the mode of "ro" matters more for the deletion than that of the
    // file.
    chmod(box.Path("tree/ro/file.txt").c_str(), 0444);
    chmod(box.Path("tree/ro").c_str(), 0555);

    EXPECT_TRUE(CsFileUtils::IsReadOnly(box.Text("tree/ro/file.txt")));
    EXPECT_TRUE(CsFileUtils::IsReadOnly(box.Text("tree/ro")));
    EXPECT_FALSE(CsFileUtils::IsReadOnly(box.Text("tree/keep.tmp")));
    // A missing path is not read-only, so FALSE does not mean that the file can be written.
    EXPECT_FALSE(CsFileUtils::IsReadOnly(box.Text("missing")));

    box.Write("single.txt", "x");
    chmod(box.Path("single.txt").c_str(), 0444);
    // Needed only for the single file; the tree below is deleted with its read-only modes still
    // set.
    EXPECT_TRUE(CsFileUtils::ClearReadOnly(box.Text("single.txt")));
    EXPECT_FALSE(CsFileUtils::IsReadOnly(box.Text("single.txt")));

    // Called with TRUE over a tree that holds a read-only file in a read-only folder, and the
    // whole tree has to go, its top folder included.
    EXPECT_TRUE(CsFileUtils::DeleteFolder(box.Text("tree"), TRUE));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("tree")));
}

TEST(CsFileUtilsTest, DeletesFilesByMask)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("a.tmp", "x");
    box.Write("b.tmp", "x");
    box.Write("c.txt", "x");
    // A folder whose name fits the mask shows that DeleteFiles removes files only; it must still
    // be there afterwards.
    fs::create_directories(box.Path("d.tmp"));
    EXPECT_TRUE(CsFileUtils::DeleteFiles(box.Text("*.tmp"), FALSE));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("a.tmp")));
    EXPECT_FALSE(CsFileUtils::FileExists(box.Text("b.tmp")));
    EXPECT_TRUE(CsFileUtils::FileExists(box.Text("c.txt")));
    EXPECT_TRUE(CsFileUtils::FolderExists(box.Text("d.tmp")));

    // DeleteFile refuses a folder even when it is empty.
    EXPECT_FALSE(CsFileUtils::DeleteFile(box.Text("d.tmp")));
    EXPECT_TRUE(CsFileUtils::DeleteFile(box.Text("c.txt")));
    // The file is gone after the call before, and deleting a missing file is a failure.
    EXPECT_FALSE(CsFileUtils::DeleteFile(box.Text("c.txt")));
}

TEST(CsFileUtilsTest, FindsAndListsFiles)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("a.xml", "x");
    box.Write("b.isdoc", "x");
    box.Write("c.txt", "x");
    box.Write("sub/d.xml", "x");
    // The folder's own name fits "*.xml", which shows whether a search reports folders as files
    // and whether it descends into them.
    box.Write("e.xml/f.isdoc", "x");

    CStringArray found;
    // With these flags the search enters both subfolders, although no mask fits the name "sub". It
    // returns bare names without a path and leaves out the folder e.xml itself.
    CsFileUtils::FindFiles(box.Text(), found, "*.xml;*.isdoc", FALSE, TRUE, FALSE);
    std::set<std::string> names;
    for (INT_PTR i = 0; i < found.GetSize(); ++i)
    {
        names.insert(found[i].Str());
    }
    // Compared as a set, because the order in which entries are read is not fixed.
    EXPECT_EQ((std::set<std::string>{"a.xml", "b.isdoc", "d.xml", "f.isdoc"}), names);

    CStringArray flat;
    // With these flags the search stays at the top level and adds folders whatever the mask says:
    // neither "sub" nor "e.xml" fits "*.txt".
    CsFileUtils::FindFiles(box.Text(), flat, "*.txt", TRUE, FALSE, TRUE);
    // c.txt and the two folders.
    EXPECT_EQ(3, flat.GetSize());

    CStringArray none;
    // Separators with nothing between them give no mask, and neither does the empty text below. No
    // mask means that nothing is found, not that everything is.
    CsFileUtils::FindFiles(box.Text(), none, ";,;", TRUE, TRUE, TRUE);
    CsFileUtils::FindFiles(box.Text(), none, "", TRUE, TRUE, TRUE);
    EXPECT_EQ(0, none.GetSize());

    // The recursive listing descends only into folders a mask finds, then lists them with every mask.
    CsList<CString> masks{"*.xml", "*.isdoc"};
    // ListFiles returns paths that start with the searched folder, so Names strips the root.
    // "sub/d.xml" is absent because no mask fits "sub", and the folder e.xml is entered but not
    // listed itself.
    EXPECT_EQ((std::set<std::string>{"a.xml", "b.isdoc", "e.xml/f.isdoc"}),
              Names(CsFileUtils::ListFiles(box.Text(), masks, TRUE), box.Path()));
    EXPECT_EQ((std::set<std::string>{"a.xml", "b.isdoc"}),
              Names(CsFileUtils::ListFiles(box.Text(), masks, FALSE), box.Path()));
    // A file that two masks find is listed twice.
    EXPECT_EQ(2, CsFileUtils::ListFiles(box.Text(), CsList<CString>{"a.*", "*.xml"}, FALSE).GetCount());
}

TEST(CsFileUtilsTest, GetUniqueFileName)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    box.Write("a.txt", "x");
    box.Write("a(2).txt", "x");
    box.Write("n(5).txt", "x");
    box.Write("name", "x");
    box.Write("my.folder/readme", "x");
    struct Case
    {
        const char* name;
        const char* input;
        // The counter starts at 2 and goes on until a name is free: a.txt and a(2).txt are taken,
        // so a(3).txt results. A name that already ends in a counter goes on from it, so n(5)
        // becomes n(6) and not n(5)(2). A free name comes back as it is.
        const char* expected;
    } const cases[] = {
        {"counter past taken names", "a.txt", "a(3).txt"},
        {"counter continues", "n(5).txt", "n(6).txt"},
        {"free name", "free.txt", "free.txt"},
        {"no extension gets no dot", "name", "name(2)"},
        {"dot in a folder", "my.folder/readme", "my.folder/readme(2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.Path(c.expected), CsFileUtils::GetUniqueFileName(box.Text(c.input)).Str());
    }
}

TEST(CsFileUtilsTest, TemporaryFilesAndFolders)
{
    CString file = CsFileUtils::GetTempFileName();
    ASSERT_FALSE(file.IsEmpty());
    // The call also creates an empty file, which keeps the name from being handed out again; the
    // caller has to delete it.
    EXPECT_TRUE(CsFileUtils::FileExists(file));
    EXPECT_EQ(0u, CsFileUtils::GetFileSize(file));
    EXPECT_NE(file, CsFileUtils::GetTempFileName());
    std::remove(file.GetString());

    CString folder;
    ASSERT_TRUE(CsFileUtils::CreateTempFolder(folder, "velmora"));
    EXPECT_EQ('/', folder[folder.GetLength() - 1]);
    // The slash has to go first, or there would be no last component to look at. Position 0 means
    // that the folder's name starts with the given prefix.
    EXPECT_EQ(0, CsFileUtils::GetFileName(CsFileUtils::ExcludeTrailingBackslash(folder)).Find("velmora"));
    struct stat st;
    ASSERT_EQ(0, stat(folder.GetString(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may enter or list the folder, so other users cannot see what is put there.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    CString second;
    ASSERT_TRUE(CsFileUtils::CreateTempFolder(second, "velmora"));
    // The same prefix gives a new folder each time, so two callers do not share one.
    EXPECT_NE(folder, second);
    EXPECT_TRUE(CsFileUtils::DeleteFolder(folder, FALSE));
    EXPECT_TRUE(CsFileUtils::DeleteFolder(second, FALSE));

    EXPECT_EQ('/', CsFileUtils::GetTempFolder()[CsFileUtils::GetTempFolder().GetLength() - 1]);
    // The path comes back unchanged here.
    EXPECT_STREQ("/x/y", CsFileUtils::GetShortPath("/x/y").GetString());
}

TEST(CsFileUtilsTest, OpenWithRetryGivesUpWithTheSystemMessage)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    CFile file;
    // Starts with a text, so the test can tell that a failure replaces it and that a success
    // empties it.
    CString error("stale");
    // The steady clock is not moved by changes to the system time, so the measured wait is
    // reliable.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CsFileUtils::OpenWithRetry(file, box.Text("missing.txt"), CFile::modeRead, error));
    // The call keeps trying for at least 2.4 seconds before it gives up, so callers block that
    // long even for a file that does not exist.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_STRNE("stale", error.GetString());

    box.Write("present.txt", "x");
    // The same CFile object can be used again after a failed attempt.
    EXPECT_TRUE(CsFileUtils::OpenWithRetry(file, box.Text("present.txt"), CFile::modeRead, error));
    EXPECT_TRUE(error.IsEmpty());
    file.Close();
}

TEST(CsFileUtilsTest, UrlsAndEnvironment)
{
    // With FALSE the space is written as %20; with TRUE it stays, so the result is readable text
    // and not a valid URL.
    EXPECT_STREQ("file:///tmp/a%20b.txt", CsFileUtils::UrlFromPath("/tmp/a b.txt", FALSE).GetString());
    EXPECT_STREQ("file:///tmp/a b.txt", CsFileUtils::UrlFromPath("/tmp/a b.txt", TRUE).GetString());
    // A file URL needs an absolute path, so a relative one gives an empty text.
    EXPECT_STREQ("", CsFileUtils::UrlFromPath("relative.txt", FALSE).GetString());
    EXPECT_STREQ("/tmp/a b.txt", CsFileUtils::PathFromUrl("file:///tmp/a%20b.txt").GetString());
    // Only file URLs name a local path; another scheme gives an empty text.
    EXPECT_STREQ("", CsFileUtils::PathFromUrl("http://example.org/a.txt").GetString());

    setenv("CSFILEUTILS_TEST_VALUE", "value", 1);
    // Removed explicitly, in case the surroundings of the test define it.
    unsetenv("CSFILEUTILS_TEST_MISSING");
    EXPECT_STREQ("/value/x", CsFileUtils::ExpandEnvironment("/%CSFILEUTILS_TEST_VALUE%/x").GetString());
    // An unknown name keeps its percent signs, and the scan continues behind it, so the second
    // name is still replaced.
    EXPECT_STREQ("%CSFILEUTILS_TEST_MISSING%/value",
                 CsFileUtils::ExpandEnvironment("%CSFILEUTILS_TEST_MISSING%/%CSFILEUTILS_TEST_VALUE%").GetString());
    // A percent sign without a partner is ordinary text.
    EXPECT_STREQ("50%", CsFileUtils::ExpandEnvironment("50%").GetString());
}

TEST(CsFileUtilsTest, MediaTypesAndTypeNames)
{
    // The extension is looked up without regard to letter case.
    EXPECT_STREQ("text/isdoc", CsFileUtils::GetMimeType("x.ISDOC").GetString());
    EXPECT_STREQ("text/isdocx", CsFileUtils::GetMimeType("/a/b/invoice.isdocx").GetString());
    EXPECT_STREQ("application/pdf", CsFileUtils::GetMimeType("x.pdf").GetString());
    EXPECT_STREQ("application/octet-stream", CsFileUtils::GetMimeType("x").GetString());
    // The dot belongs to the folder, so the file has no extension and gets the general type for
    // unknown content.
    EXPECT_STREQ("application/octet-stream", CsFileUtils::GetMimeType("/a.pdf/x").GetString());

    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    // Asked for a folder; only the presence of a name is checked, not its wording.
    EXPECT_FALSE(CsFileUtils::GetFileTypeName(box.Text()).IsEmpty());
}

TEST(CsFileUtilsTest, SpecialFoldersAreTheXdgFolders)
{
    Sandbox box;
    ASSERT_TRUE(box.IsValid());
    setenv("HOME", box.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", box.Path("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", box.Path("config").c_str(), 1);
    setenv("XDG_DATA_DIRS", box.Path("shared").c_str(), 1);
    // Only the documents folder is named here. For the desktop GLib falls back to "Desktop" under
    // HOME, which is the value expected below.
    box.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Doklady\"\n");
    // GLib reads these once per process; a process that already asked cannot show the mapping.
    if (box.Path("data") != g_get_user_data_dir())
    {
        GTEST_SKIP() << "the XDG folders were read before this test";
    }
    // GLib caches the folders from user-dirs.dirs, so it is made to read the file just written.
    g_reload_user_special_dirs_cache();

    // The folder does not exist yet, and without TRUE the answer is then empty. The next call
    // returns the path and creates the folder, so these two lines cannot be swapped.
    EXPECT_STREQ("", CsFileUtils::GetAppDataFolder().GetString());
    EXPECT_EQ(box.Path("data"), CsFileUtils::GetAppDataFolder(TRUE).Str());
    EXPECT_TRUE(CsFileUtils::FolderExists(box.Text("data")));
    EXPECT_EQ(box.Path("Doklady"), CsFileUtils::GetDocumentsFolder(TRUE).Str());
    EXPECT_EQ(box.Path("Desktop"), CsFileUtils::GetDesktopFolder(TRUE).Str());
    EXPECT_STREQ("", CsFileUtils::GetSharedDataFolder(FALSE).GetString());
    // Unlike the folders above, this path ends with a slash, so a name can be appended directly.
    EXPECT_EQ(box.Path("shared/QUORVANE Shared/"), CsFileUtils::GetSharedDataFolder(TRUE).Str());
    EXPECT_EQ(box.Path("shared"), CsFileUtils::GetCommonFilesFolder(FALSE).Str());
}

TEST(CsFileUtilsTest, ModuleAndCurrentFolders)
{
    // The common library is linked into this program, so its module is the program.
    CString program = CsFileUtils::GetModuleFolder(nullptr);
    ASSERT_FALSE(program.IsEmpty());
    EXPECT_EQ('/', program[program.GetLength() - 1]);
    EXPECT_EQ(program, CsFileUtils::GetModuleFolder());
    // On Linux /proc/self/exe is a link to the running program. parent_path drops the final slash,
    // so it is added again for the comparison.
    EXPECT_EQ(fs::read_symlink("/proc/self/exe").parent_path().string() + "/", program.Str());
    // The current folder comes without a trailing slash, unlike the module folder, so callers join
    // names to the two differently.
    EXPECT_EQ(fs::current_path().string(), CsFileUtils::GetCurrentFolder().Str());
}
