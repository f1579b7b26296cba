// SPDX-License-Identifier: MIT
// The folder tree on a real display, filled from a worker thread over a folder tree made by the test.
#include "ToolkitGuiSupport.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/frame.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class GuiDirTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolkitGui::EnsureStarted();
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-dirtree-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_strRoot = pattern;
        for (const char* folder : {"docs/2024/q1", ".hidden", "other"})
        {
            std::filesystem::create_directories(m_strRoot + "/" + folder);
        }
        for (const char* file : {"docs/a.isdoc", "docs/B.ISDOC", "docs/c.txt", "docs/2024/q1/x.isdocx"})
        {
            std::ofstream(m_strRoot + "/" + file) << "x";
        }
        m_pFrame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("strom"), wxPoint(0, 0), wxSize(400, 500));
        m_pTree = new CsDirTreeCtrl(m_pFrame);
        m_pFrame->Show();
    }
    void TearDown() override
    {
        m_pFrame->Destroy();
        ToolkitGui::Pump(50);
        std::filesystem::remove_all(m_strRoot);
    }

    std::vector<std::string> ChildLabels(const wxTreeItemId& parent)
    {
        std::vector<std::string> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = m_pTree->GetFirstChild(parent, cookie); item.IsOk();
             item = m_pTree->GetNextChild(parent, cookie))
        {
            labels.push_back(std::string(m_pTree->GetItemText(item).utf8_str()));
        }
        return labels;
    }
    wxTreeItemId Child(const wxTreeItemId& parent, const std::string& label)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = m_pTree->GetFirstChild(parent, cookie); item.IsOk();
             item = m_pTree->GetNextChild(parent, cookie))
        {
            if (m_pTree->GetItemText(item).utf8_str().data() == label)
            {
                return item;
            }
        }
        return wxTreeItemId();
    }

    std::string m_strRoot;
    wxFrame* m_pFrame = nullptr;
    CsDirTreeCtrl* m_pTree = nullptr;
};
} // namespace

TEST_F(GuiDirTree, FillsFromAWorkerAndSelectsAPath)
{
    m_pTree->SetRootFolder(CString(m_strRoot));
    m_pTree->SetShowFiles(TRUE);
    m_pTree->SetFileFilter("isdoc|isdocx");
    m_pTree->Populate();
    EXPECT_TRUE(m_pTree->IsBusy());
    // Asked for while the tree is still filling: walked to once it has filled.
    m_pTree->SelectPathAsync(CString(m_strRoot + "/docs"));
    ASSERT_TRUE(ToolkitGui::PumpUntil([&] { return !m_pTree->IsBusy(); }));

    wxTreeItemIdValue cookie;
    const wxTreeItemId root = m_pTree->GetFirstChild(m_pTree->GetRootItem(), cookie);
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ((std::vector<std::string>{"docs", "other"}), ChildLabels(root));

    // Selecting a folder lists it: both spellings of the extension, no hidden or filtered entries.
    const CsDirTreeItem selected = m_pTree->GetSelectedItem();
    EXPECT_STREQ((m_strRoot + "/docs").c_str(), selected.m_strPath.GetString());
    EXPECT_TRUE(selected.m_bFolder);
    EXPECT_STREQ("docs", selected.m_strName.GetString());
    const wxTreeItemId docs = Child(root, "docs");
    EXPECT_EQ((std::vector<std::string>{"2024", "a.isdoc", "B.ISDOC"}), ChildLabels(docs));
    // Each listed folder has one child in advance.
    EXPECT_EQ((std::vector<std::string>{"q1"}), ChildLabels(Child(docs, "2024")));

    // A deeper path opens the tree down to it.
    m_pTree->SelectPathAsync(CString(m_strRoot + "/docs/2024/q1"));
    ASSERT_TRUE(ToolkitGui::PumpUntil([&] { return !m_pTree->IsBusy(); }));
    EXPECT_STREQ((m_strRoot + "/docs/2024/q1").c_str(), m_pTree->GetSelectedItem().m_strPath.GetString());
    EXPECT_EQ((std::vector<std::string>{"x.isdocx"}), ChildLabels(Child(Child(Child(root, "docs"), "2024"), "q1")));

    m_pTree->ClearSelection();
    EXPECT_TRUE(m_pTree->GetSelectedItem().m_strPath.IsEmpty());
}

// Paths asked for one after another before the tree has walked to the first: the last one is selected, and no earlier
// one after it. A path the tree shows is selected where it stands, the folders above it not listed again: a folder the
// user unfolded beside it stays unfolded, and the rows do not move.
TEST_F(GuiDirTree, TheLastPathAskedForIsSelectedWhereItStands)
{
    for (int index = 0; index < 40; ++index)
    {
        std::ofstream(m_strRoot + "/docs/f" + std::to_string(100 + index) + ".isdoc") << "x";
    }
    m_pTree->SetRootFolder(CString(m_strRoot));
    m_pTree->SetShowFiles(TRUE);
    m_pTree->SetFileFilter("isdoc|isdocx");
    m_pTree->PopulateSync();
    m_pTree->SelectPathSync(CString(m_strRoot + "/docs/a.isdoc"));
    ASSERT_STREQ((m_strRoot + "/docs/a.isdoc").c_str(), m_pTree->GetSelectedItem().m_strPath.GetString());
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = m_pTree->GetFirstChild(m_pTree->GetRootItem(), cookie);
    const wxTreeItemId docs = Child(root, "docs");
    const wxTreeItemId year = Child(docs, "2024");
    m_pTree->Expand(year);
    ASSERT_TRUE(ToolkitGui::PumpUntil([&] { return !m_pTree->IsBusy() && m_pTree->IsExpanded(year); }));
    // Scrolled so that the rows of the files stand somewhere in the middle.
    m_pTree->ScrollTo(Child(docs, "f110.isdoc"));
    ToolkitGui::Pump(50);
    const wxTreeItemId top = m_pTree->GetFirstVisibleItem();
    ASSERT_TRUE(top.IsOk());

    for (const char* name : {"f103.isdoc", "f108.isdoc", "f105.isdoc"})
    {
        m_pTree->SelectPathAsync(CString(m_strRoot + "/docs/" + name));
    }
    ASSERT_TRUE(ToolkitGui::PumpUntil([&] { return !m_pTree->IsBusy(); }));
    ToolkitGui::Pump(50);
    EXPECT_STREQ((m_strRoot + "/docs/f105.isdoc").c_str(), m_pTree->GetSelectedItem().m_strPath.GetString());
    EXPECT_TRUE(m_pTree->IsExpanded(year)) << "the unfolded folder was folded";
    EXPECT_TRUE(m_pTree->GetFirstVisibleItem() == top) << "the tree scrolled";
}

TEST_F(GuiDirTree, DrivesModeListsTheRoot)
{
    m_pTree->SetCurrentFolder(CString(m_strRoot + "/docs"));
    m_pTree->SetShowHidden(TRUE);
    m_pTree->PopulateSync();
    wxTreeItemIdValue cookie;
    const wxTreeItemId computer = m_pTree->GetFirstChild(m_pTree->GetRootItem(), cookie);
    ASSERT_TRUE(computer.IsOk());
    const std::vector<std::string> drives = ChildLabels(computer);
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ("(/)", drives.front());
    // The current folder is selected, and every folder on the way is open.
    EXPECT_STREQ((m_strRoot + "/docs").c_str(), m_pTree->GetSelectedItem().m_strPath.GetString());
}
