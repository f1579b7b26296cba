// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDirTreeModel.h"

#include "viewer/toolkit/CsDriveInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// invoices/{a.isdoc, b.ISDOC, c.pdf, .hidden.isdoc}, invoices/2024/x.isdocx, .secret/s.isdoc, empty/
class CsDirTreeModelTest : public ::testing::Test
{
protected:
    // mkdtemp writes the final name into the buffer it is given, so the pattern is a std::string
    // of its own and m_strRoot is copied only after the call. Folders are made before files
    // because opening an ofstream does not create missing parents.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-tree-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_strRoot = pattern;
        for (const char* folder : {"invoices/2024", ".secret", "empty"})
        {
            std::filesystem::create_directories(m_strRoot + "/" + folder);
        }
        for (const char* file : {"invoices/a.isdoc", "invoices/b.ISDOC", "invoices/c.pdf", "invoices/.hidden.isdoc",
                                 "invoices/2024/x.isdocx", ".secret/s.isdoc"})
        {
            // The temporary stream is closed at the end of the statement, so each one-byte file is
            // on disk before a test lists the folder.
            std::ofstream(m_strRoot + "/" + file) << "x";
        }
        m_options.m_bShowFiles = TRUE;
        // Extensions are given without a dot and in lower case; b.ISDOC has to match all the same.
        m_options.m_lstFilter.Add("isdoc");
        m_options.m_lstFilter.Add("isdocx");
    }
    void TearDown() override { std::filesystem::remove_all(m_strRoot); }

    // Joins both result lists into one, folders first and marked with a trailing slash, so a
    // single comparison checks names, kind and order. Nothing is sorted here: the order expected
    // by the tests is the one ListFolder gives. A failed listing is reported, but the helper still
    // returns what it got.
    std::vector<std::string> Names(const CString& folder, BOOL all = TRUE)
    {
        CsList<CsDirTreeItem> folders;
        CsList<CsDirTreeItem> files;
        EXPECT_TRUE(CsDirTreeModel::ListFolder(m_options, folder, all, folders, files));
        std::vector<std::string> names;
        for (const CsDirTreeItem& item : folders)
        {
            names.push_back(std::string(item.m_strName.GetString()) + "/");
        }
        for (const CsDirTreeItem& item : files)
        {
            names.push_back(item.m_strName.GetString());
        }
        return names;
    }
    CString Path(const std::string& relative) { return CString(m_strRoot + "/" + relative); }

    std::string m_strRoot;
    CsDirTreeOptions m_options;
};
} // namespace

TEST_F(CsDirTreeModelTest, FilterIgnoresCaseAndHidesDotEntries)
{
    // c.pdf falls to the extension filter and .hidden.isdoc to its leading dot, although its
    // extension would pass.
    EXPECT_EQ((std::vector<std::string>{"2024/", "a.isdoc", "b.ISDOC"}), Names(Path("invoices")));
    EXPECT_EQ((std::vector<std::string>{"empty/", "invoices/"}), Names(CString(m_strRoot)));

    m_options.m_bShowHidden = TRUE;
    EXPECT_EQ((std::vector<std::string>{"2024/", ".hidden.isdoc", "a.isdoc", "b.ISDOC"}), Names(Path("invoices")));

    m_options.m_bShowHidden = FALSE;
    m_options.m_bShowFiles = FALSE;
    // With files off, folders are still listed.
    EXPECT_EQ((std::vector<std::string>{"2024/"}), Names(Path("invoices")));

    // Show-all lists what lies on the way to the current folder whatever the rules say.
    m_options.m_bShowFiles = TRUE;
    m_options.m_bShowAllInCurrentFolder = TRUE;
    m_options.m_strCurrentFolder = Path(".secret");
    // Hidden entries are still off here, so .secret appears only because it is the current folder.
    EXPECT_EQ((std::vector<std::string>{".secret/", "empty/", "invoices/"}), Names(CString(m_strRoot)));
    m_options.m_strCurrentFolder = Path("invoices/c.pdf");
    // c.pdf does not pass the filter but is the current path itself. Its neighbour .hidden.isdoc
    // stays out, so the exception covers the entry on the way and not the whole folder.
    EXPECT_EQ((std::vector<std::string>{"2024/", "a.isdoc", "b.ISDOC", "c.pdf"}), Names(Path("invoices")));

    // Without all, one entry is enough; a folder that cannot be listed gives FALSE.
    EXPECT_EQ(1u, Names(Path("invoices"), FALSE).size());
    CsList<CsDirTreeItem> folders;
    CsList<CsDirTreeItem> files;
    // Called directly because Names expects every listing to succeed.
    EXPECT_FALSE(CsDirTreeModel::ListFolder(m_options, Path("missing"), TRUE, folders, files));
}

TEST_F(CsDirTreeModelTest, FillingGivesEachFolderOneChildAndOpensTowardsTheCurrentFolder)
{
    CsDirTreeNode node;
    CsDirTreeModel::FillChildren(m_options, node, CString(m_strRoot), 2, TRUE, FALSE);
    // Stops the test before the fixed indexes below are used: empty sorts before invoices, so they
    // stand at 0 and 1.
    ASSERT_EQ(2u, node.m_lstChildren.size());
    const CsDirTreeNode& invoices = node.m_lstChildren[1];
    EXPECT_STREQ("invoices", invoices.m_strLabel.GetString());
    // A full listing would give three entries here: 2024, a.isdoc and b.ISDOC.
    EXPECT_EQ(1u, invoices.m_lstChildren.size()); // one child in advance for the expand button
    // A folder with nothing in it gets no child in advance, which sets it apart from one that can
    // be expanded.
    EXPECT_TRUE(node.m_lstChildren[0].m_lstChildren.empty());

    // Filling the drives towards a current folder lists its ancestors fully, expands them and selects it.
    m_options.m_strCurrentFolder = Path("invoices/2024");
    CsDirTreeNode drive;
    // The level argument is 1 this time, yet invoices must come back fully listed, because it is
    // an ancestor of the current folder.
    CsDirTreeModel::FillChildren(m_options, drive, CString(m_strRoot), 1, TRUE, TRUE);
    const CsDirTreeNode& opened = drive.m_lstChildren[1];
    EXPECT_TRUE(opened.m_bExpanded);
    ASSERT_EQ(3u, opened.m_lstChildren.size());
    // Index 0 is 2024, since folders come before files.
    EXPECT_TRUE(opened.m_lstChildren[0].m_bSelected);
    EXPECT_STREQ(Path("invoices/2024").GetString(), opened.m_lstChildren[0].m_item.m_strPath.GetString());
}

TEST(CsDriveInfoTest, DrivesAreTheRootAndRealMountPoints)
{
    // Seven rows give three drives: proc, tmpfs and cgroup2 are dropped, and the repeated
    // /dev/sdb1 row counts once. The doubled backslash puts the text \040 into the table, the
    // octal form of a space in mount tables, which must come back as a real space.
    const CString table("/dev/sda1 / ext4 rw 0 0\n"
                        "proc /proc proc rw 0 0\n"
                        "tmpfs /run tmpfs rw 0 0\n"
                        "/dev/sdb1 /media/user/USB\\040Disk vfat rw 0 0\n"
                        "server:/share /mnt/share nfs4 rw 0 0\n"
                        "/dev/sdb1 /media/user/USB\\040Disk vfat rw 0 0\n"
                        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n");
    CsList<CString> types;
    const CsList<CString> roots = CsDriveInfo::ParseMountTable(table, &types);
    ASSERT_EQ(3, roots.GetCount());
    EXPECT_STREQ("/", roots[0].GetString());
    EXPECT_STREQ("/media/user/USB Disk", roots[1].GetString());
    EXPECT_STREQ("/mnt/share", roots[2].GetString());
    // The types list runs parallel to the roots: a row that is left out must be left out of both,
    // or nfs4 would not stand at index 2 beside /mnt/share.
    EXPECT_STREQ("ext4", types[0].GetString());
    EXPECT_STREQ("nfs4", types[2].GetString());

    // This part asks the running system about its own root, so it checks relations between values
    // and no fixed size.
    const CsDriveInfo root = CsDriveInfo::GetDriveInfo("/");
    EXPECT_TRUE(root.IsReady());
    EXPECT_STREQ("(/)", root.GetLabel().GetString());
    EXPECT_TRUE(root.GetTotalBytes().IsValid());
    CString expected;
    expected.Format("%s", root.GetTotalKB().ToString().GetString());
    Decimal kb = root.GetTotalBytes();
    kb /= Decimal(1024);
    // Compared as text, so the kilobytes must equal the bytes divided by 1024 in their printed
    // form too.
    EXPECT_STREQ(kb.ToString().GetString(), expected.GetString());
    EXPECT_FALSE(CsDriveInfo::GetDriveInfo("/no/such/mount").IsReady());
}
