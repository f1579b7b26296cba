// SPDX-License-Identifier: MIT
#pragma once

#include "AppGuiPump.h"
#include "AppTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "tests/browser/GuiWatchdog.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsWebView.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"
#include "viewer/toolkit/CsLauncher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The program started once per suite on a display, as from the command line on a file, with its message boxes and
// file dialogs answered by the tests, and what the suites ask of its panes and folder tree. A suite that answers
// them otherwise starts the toolkit alone and the program itself.
namespace AppGuiTest
{
// Every message, the program's and the reader's, in order; each answered once what was queued behind it has run.
inline std::vector<std::string> g_messages;

class ModalAnswerer : public ICsMsgBoxAnswerer
{
public:
    int Answer(CsMsgBoxRequest& request) override
    {
        g_messages.emplace_back(request.strText.GetString());
        StayUp();
        return IDOK;
    }
    // An answered box or message stays up this long, what was queued behind it running meanwhile as under a shown
    // box; not at all for a suite that looks at the state the box met.
    int m_iUpMs = 150;
    void StayUp() const
    {
        if (m_iUpMs > 0)
        {
            Pump(m_iUpMs);
        }
    }
};

class PickerAnswerer : public ICsFileDialogAnswerer
{
public:
    int Answer(const CsFileDialogRequest& request, CString& path) override
    {
        m_lstRequests.push_back(request);
        if (m_lstAnswers.empty())
        {
            return IDCANCEL;
        }
        path = CString(m_lstAnswers.front());
        m_lstAnswers.pop_front();
        return IDOK;
    }
    std::deque<std::string> m_lstAnswers;
    std::vector<CsFileDialogRequest> m_lstRequests;
};

// The launcher of files and programs: what it is asked to open or start is kept, and nothing is started.
class FakeLauncher : public ICsLauncher
{
public:
    BOOL Open(const CString& target) override
    {
        m_lstOpened.emplace_back(target.GetString());
        return TRUE;
    }
    BOOL StartProgram(const CString& program) override
    {
        m_lstStarted.emplace_back(program.GetString());
        return TRUE;
    }
    std::vector<std::string> m_lstOpened;
    std::vector<std::string> m_lstStarted;
};

// The settings dialog as a user meets it: shown, then OK pressed, after the button to press first when one is given.
// Other dialogs end at once with m_iOthers when it is set, and are shown for real otherwise.
class SettingsAnswerer : public wxModalDialogHook
{
public:
    int m_iShown = 0;
    int m_iPressFirst = 0;
    int m_iOthers = wxID_NONE;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<CsSettingsDlg*>(dialog) == nullptr)
        {
            return m_iOthers;
        }
        ++m_iShown;
        dialog->CallAfter(
            [dialog, first = m_iPressFirst]()
            {
                for (const int id : {first, static_cast<int>(wxID_OK)})
                {
                    if (wxWindow* button = id != 0 ? dialog->FindWindow(id) : nullptr)
                    {
                        wxCommandEvent click(wxEVT_BUTTON, id);
                        click.SetEventObject(button);
                        button->GetEventHandler()->ProcessEvent(click);
                    }
                }
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

inline ModalAnswerer g_boxes;
inline PickerAnswerer g_picker;
// Installed by the suites that open attachments or start programs.
inline FakeLauncher g_launcher;
inline CsReaderApp* g_pApp = nullptr;
inline wxGUIEventLoop* g_pLoop = nullptr;
// The suite's scratch folder, made by the suite and removed with the program.
inline AppTest::ScratchFolder* g_pFolder = nullptr;

class AppGuiFixture : public ::testing::Test
{
protected:
    // The suite's watchdog, then its scratch folder (removed at the suite's end): first of all in a suite's start.
    static void BeginSuite()
    {
        GuiWatchdog::Start("velmora_app_tests");
        g_pFolder = new AppTest::ScratchFolder;
    }

    // Starts the program as from the command line on file, the boxes and the file dialog answered by the tests.
    static void StartApp(const std::string& file)
    {
        ASSERT_NO_FATAL_FAILURE(StartToolkit());
        AnswerBoxes(true);
        CsFileDialogBase::SetAnswerer(&g_picker);
        ASSERT_TRUE(g_pApp->InitInstance(CString(file.c_str())));
        // The file's open goes on in the window's loop, as a click's does; the suites start from its end.
        ASSERT_TRUE(PumpUntil([] { return !g_pApp->IsOpening(); })) << "the start-up open did not end";
    }

    // The program's application object made and the toolkit started on the display, as the program's main does up to
    // the program's start (InitInstance); beforeApp runs just before the object is made, the program's folder and
    // language set.
    static void StartToolkit(const std::function<void()>& beforeApp = {})
    {
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        setenv("LANG", "cs_CZ.UTF-8", 1);
        if (beforeApp)
        {
            beforeApp();
            if (HasFatalFailure())
            {
                return;
            }
        }
        g_pApp = new CsReaderApp;
        wxApp::SetInstance(g_pApp);
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // A page the invoice pane gave up never comes: a wait for it ends there, with the pane's reason.
        GuiPump::g_fault = {[] { return CsWebView::GetPagesNotShown(); },
                            [] {
                                return "the invoice pane gave up its page: " +
                                       std::string(CsWebView::GetLastPageFailure().GetString());
                            }};
        g_pLoop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(g_pLoop);
    }

    static void TearDownTestSuite()
    {
        if (g_pApp != nullptr && g_pApp->GetMainFrame() != nullptr)
        {
            g_pApp->GetMainFrame()->Destroy();
            Pump(200);
        }
        // Only now: what the closing window still asks is answered rather than left up on the display.
        CsFileDialogBase::SetAnswerer(nullptr);
        CQvnMsgBox::SetAnswerer(nullptr);
        CsLauncher::Set(nullptr);
        delete g_pLoop;
        g_pLoop = nullptr;
        wxEntryCleanup();
        delete g_pFolder;
    }

    void SetUp() override
    {
        GuiPump::AcceptFaults();
        g_messages.clear();
        g_picker.m_lstAnswers.clear();
        g_picker.m_lstRequests.clear();
        g_launcher.m_lstOpened.clear();
        g_launcher.m_lstStarted.clear();
    }

    // The boxes answered by the tests, or shown for real.
    static void AnswerBoxes(bool answer)
    {
        CQvnMsgBox::SetAnswerer(answer ? &g_boxes : nullptr);
        if (answer)
        {
            g_pApp->SetMessageSink(
                [](const CString& text)
                {
                    g_messages.emplace_back(text.GetString());
                    g_boxes.StayUp();
                });
        }
        else
        {
            g_pApp->SetMessageSink(CsReaderApp::MessageSink());
        }
    }

    static CsChildFrame& Child() { return *g_pApp->GetActiveChildFrame(); }
    static CsDirTreeCtrl& Tree() { return *GetFolderTree(); }
    static int PaneKind()
    {
        return Child().GetDocumentPane() != nullptr ? Child().GetDocumentPane()->GetViewKind() : -1;
    }
    static std::string Focused() { return Tree().GetItemPath(Tree().GetFocusedItem()).GetString(); }
    static bool TreeIsOn(const std::string& path)
    {
        const wxTreeItemId item = Tree().GetFocusedItem();
        return !Tree().IsBusy() && item.IsOk() && Tree().IsSelected(item) && Focused() == path;
    }

    // The tree's item of the path among the items shown, or an invalid one.
    static wxTreeItemId ShownItem(const std::string& path)
    {
        for (const wxTreeItemId& item : ShownItems())
        {
            if (Tree().GetItemPath(item) == path.c_str())
            {
                return item;
            }
        }
        return wxTreeItemId();
    }
    // The items shown now (every ancestor expanded), in tree order.
    static std::vector<wxTreeItemId> ShownItems()
    {
        std::vector<wxTreeItemId> items;
        std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent)
        {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId item = Tree().GetFirstChild(parent, cookie); item.IsOk();
                 item = Tree().GetNextChild(parent, cookie))
            {
                items.push_back(item);
                if (Tree().IsExpanded(item))
                {
                    walk(item);
                }
            }
        };
        // A tree that is filling anew has no root for a while.
        if (const wxTreeItemId root = Tree().GetRootItem(); root.IsOk())
        {
            walk(root);
        }
        return items;
    }

    static std::string FailureText(const std::string& path)
    {
        CString text;
        text.Format(CsISDOCResMgr::LoadStringA(1512).GetString(), path.c_str());
        return text.GetString();
    }
};
} // namespace AppGuiTest
