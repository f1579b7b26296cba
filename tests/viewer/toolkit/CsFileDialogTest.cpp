// SPDX-License-Identifier: MIT
#include "ToolkitGuiSupport.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirDialog.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <filesystem>
#include <vector>

namespace
{
// Answers in place of a dialog on screen: it keeps a copy of each request and gives back the path
// set by the test. An empty answer means cancel.
class RecordingAnswerer : public ICsFileDialogAnswerer
{
public:
    int Answer(const CsFileDialogRequest& request, CString& path) override
    {
        m_lstRequests.push_back(request);
        // The path is written even on cancel, so the caller then receives an empty one.
        path = m_strAnswer;
        return m_strAnswer.IsEmpty() ? IDCANCEL : IDOK;
    }
    std::vector<CsFileDialogRequest> m_lstRequests;
    CString m_strAnswer;
};

// Installs the answerer for each test. CsFileDialogBase is given a plain pointer to a member of
// the fixture, so TearDown must take it away before the fixture is destroyed.
class CsFileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { CsFileDialogBase::SetAnswerer(&m_answerer); }
    void TearDown() override { CsFileDialogBase::SetAnswerer(nullptr); }
    RecordingAnswerer m_answerer;
};
} // namespace

TEST(CsFileDialogBaseTest, FiltersAreBuiltAsWxExpects)
{
    struct Case
    {
        const char* filter;
        const char* wildcard;
    };
    // Each letter of an extension becomes a pair such as [iI], so a case-sensitive match accepts
    // both spellings. *.* turns into * because the former would demand a dot in the name. One or
    // two closing bars are dropped, and an empty filter stays empty.
    const Case cases[] = {
        {"Invoices|*.isdoc|All|*.*", "Invoices|*.[iI][sS][dD][oO][cC]|All|*"},
        {"Invoices|*.isdoc;*.isdocx||", "Invoices|*.[iI][sS][dD][oO][cC];*.[iI][sS][dD][oO][cC][xX]"},
        {"PDF (*.pdf)|*.pdf|", "PDF (*.pdf)|*.[pP][dD][fF]"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_STREQ(c.wildcard, CsFileDialogBase::BuildWildcard(c.filter).utf8_str().data());
    }
}

TEST_F(CsFileDialogTest, OpenAndSaveAskWithTheirOptionsAndKeepThePath)
{
    CsOpenFileDialog open("Otevřít", "Invoices|*.isdoc|All|*.*||");
    open.SetInitialFolder("/data");
    // The dialog counts filters from 1 and the request from 0, so 2 arrives as 1 below.
    open.SetFilterIndex(2);
    m_answerer.m_strAnswer = "/data/2024/a.isdoc";
    ASSERT_EQ(IDOK, open.DoModal());
    EXPECT_STREQ("/data/2024/a.isdoc", open.GetPathName().GetString());
    EXPECT_STREQ("a.isdoc", open.GetFileName().GetString());
    EXPECT_STREQ("/data/2024", open.GetFolderPath().GetString());
    EXPECT_STREQ("isdoc", open.GetFileExt().GetString());
    // A reference into the vector: it must not be used after the next DoModal, whose push_back may
    // move the elements.
    const CsFileDialogRequest& asked = m_answerer.m_lstRequests.back();
    EXPECT_EQ(CsFileDialogRequest::OPEN_FILE, asked.eKind);
    EXPECT_EQ(1, asked.iFilterIndex);
    EXPECT_EQ(0x2180Cu, asked.dwFlags); // must exist, hide read-only, no directory change, no network
    EXPECT_STREQ("/data", asked.strInitialFolder.GetString());

    CsSaveFileDialog save("Uložit", "PDF|*.pdf");
    save.SetFileName("invoice.pdf");
    // The open dialog's 0x2180C carries 0x1800 on top of this value.
    EXPECT_EQ(0x2000Cu, save.GetFlags());
    m_answerer.m_strAnswer = "/out/invoice.pdf";
    ASSERT_EQ(IDOK, save.DoModal());
    EXPECT_STREQ("invoice.pdf", m_answerer.m_lstRequests.back().strFileName.GetString());
    EXPECT_STREQ("/out/invoice.pdf", save.GetPathName().GetString());

    // The save dialog still holds /out/invoice.pdf from the run before; cancelling must clear it.
    m_answerer.m_strAnswer.Empty();
    EXPECT_EQ(IDCANCEL, save.DoModal());
    EXPECT_TRUE(save.GetPathName().IsEmpty());

    // Folder and name go in as the starting point and come back as the two parts of the chosen
    // path, split at the last separator.
    CString folder("/start");
    CString name;
    m_answerer.m_strAnswer = "/x/y/z.isdoc";
    EXPECT_TRUE(BrowseOpenFile(folder, name, "T", "A|*.*"));
    EXPECT_STREQ("/x/y", folder.GetString());
    EXPECT_STREQ("z.isdoc", name.GetString());
}

TEST_F(CsFileDialogTest, FolderDialogStartsWithoutTrailingSeparatorAndRefusesAMissingRoot)
{
    CsDirDialog dialog("Složka", "/data/");
    EXPECT_EQ(0x48u, dialog.FillBrowseInfo());
    dialog.SetNewStyle(FALSE);
    dialog.SetIncludeFiles(TRUE);
    // The value is worked out anew from the settings: against 0x48 above, 0x40 is gone, 0x4200 has
    // come and 0x8 stays.
    EXPECT_EQ(0x4208u, dialog.FillBrowseInfo());
    m_answerer.m_strAnswer = "/data/out";
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_STREQ("/data", m_answerer.m_lstRequests.back().strInitialFolder.GetString());
    EXPECT_STREQ("/data/out", dialog.GetPath().GetString());

    // The answer is still /data/out, so asking would have given IDOK. The unchanged count shows
    // that the missing root is refused before the answerer is called.
    const size_t asked = m_answerer.m_lstRequests.size();
    dialog.SetRootFolder("/no/such/root");
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(asked, m_answerer.m_lstRequests.size()); // nothing was shown
}

// The real save dialog is caught before it shows: it must ask before replacing a file.
TEST(GuiFileDialogs, SaveAsksBeforeOverwritingAndOpenNeedsAnExistingFile)
{
    ToolkitGui::EnsureStarted();
    // Registers itself with wx for its lifetime. Any value other than wxID_NONE returned from
    // Enter keeps the dialog from showing and becomes the result of ShowModal, so nobody has to
    // close a window. This is a plain TEST without the fixture, so no answerer takes the request
    // first.
    class Hook : public wxModalDialogHook
    {
    public:
        Hook() { Register(); }
        ~Hook() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            m_lStyle = dialog->GetWindowStyleFlag();
            // The hook is called for every kind of modal dialog, and only a file dialog has a
            // wildcard.
            if (auto* file = dynamic_cast<wxFileDialog*>(dialog))
            {
                m_strWildcard = file->GetWildcard();
            }
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
        long m_lStyle = 0;
        wxString m_strWildcard;
    } hook;

    CsSaveFileDialog save("Uložit", "Invoices|*.isdoc||");
    EXPECT_EQ(IDCANCEL, save.DoModal());
    EXPECT_TRUE(hook.m_lStyle & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(wxString::FromUTF8("Invoices|*.[iI][sS][dD][oO][cC]"), hook.m_strWildcard);

    CsOpenFileDialog open("Otevřít", "All|*.*");
    EXPECT_EQ(IDCANCEL, open.DoModal());
    // The hook keeps only the last dialog's values, so they are read before another dialog is
    // opened.
    EXPECT_TRUE(hook.m_lStyle & wxFD_FILE_MUST_EXIST);
}
