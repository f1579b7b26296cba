// SPDX-License-Identifier: MIT
// Browsing as a user does, on a display (run under Xvfb): the program started on a file in a folder of good and
// broken invoices, the folder tree's keys and clicks, failed opens, the open dialog's folder and the shortcuts while
// the invoice page has the focus. Message boxes are answered after the events queued behind them have run, as a
// modal box's own loop runs them.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIDSupplement.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/CsWebView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::PumpUntil;
using AppGuiTest::Pump;
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;

std::string g_strGood;
std::string g_strBroken;
std::string g_strOther;
std::string g_strBox;
std::string g_strDocuments;

class GuiBrowsing : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        // Files sort by name below the folder: qxbox (holding one invoice), a-good, b-broken, c-good.
        const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
        g_strBox = g_pFolder->Path() + "/qxbox";
        std::filesystem::create_directories(g_strBox);
        g_pFolder->Write("qxbox/qxinner.isdoc", sample);
        g_strGood = g_pFolder->Write("a-good.isdoc", sample);
        g_strBroken = g_pFolder->Write("b-broken.isdoc", "");
        g_strOther = g_pFolder->Write("c-good.isdoc", sample);
        g_strDocuments = g_pFolder->Path() + "/documents";
        std::filesystem::create_directories(g_strDocuments);

        // Started as from the command line on the good file.
        ASSERT_NO_FATAL_FAILURE(StartApp(g_strGood));
        g_pApp->GetSettings()->SetDocumentStorage(CString(g_strDocuments.c_str()));
    }

    static std::string Selected() { return Tree().GetSelectedItem().m_strPath.GetString(); }
    static std::set<std::string> ExpandedPaths()
    {
        std::set<std::string> paths;
        for (const wxTreeItemId& item : ShownItems())
        {
            if (Tree().IsExpanded(item))
            {
                paths.insert(Tree().GetItemPath(item).GetString());
            }
        }
        return paths;
    }

    // A key as the tree gets it from the keyboard: navigation keys have no character, letters have theirs.
    static void TreeKey(int code)
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_uniChar = code >= ' ' && code < WXK_START ? static_cast<wxChar>(code) : static_cast<wxChar>(WXK_NONE);
        key.SetEventObject(&Tree());
        Tree().GetEventHandler()->ProcessEvent(key);
    }

    static int Count(const std::string& text)
    {
        int count = 0;
        for (const std::string& message : g_messages)
        {
            count += message == text ? 1 : 0;
        }
        return count;
    }
    // A failed open: one message per kind, the wallpaper pane, nothing loaded, the status page of this open only,
    // and the tree on the file.
    static void ExpectFailedOpenOf(const std::string& path)
    {
        ASSERT_TRUE(PumpUntil([&] { return TreeIsOn(path); })) << Selected();
        EXPECT_TRUE(PumpUntil([&] { return Count(FailureText(path)) > 0; }));
        EXPECT_EQ(1, Count(FailureText(path)));
        std::map<std::string, int> seen;
        for (const std::string& message : g_messages)
        {
            EXPECT_EQ(1, ++seen[message]) << "shown more than once: " << message;
        }
        EXPECT_EQ(CsViewKind::Wallpaper, PaneKind());
        EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
        EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty());
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        ASSERT_GE(records.GetCount(), 2);
        EXPECT_NE(-1, records.GetAt(0).GetText().Find(path.c_str()));
        EXPECT_STREQ(FailureText(path).c_str(), records.GetAt(records.GetCount() - 1).GetText());
        EXPECT_TRUE(TreeIsOn(path));
    }
};
} // namespace

TEST_F(GuiBrowsing, StartedOnAFileTheTreeShowsItInItsOpenFolder)
{
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strGood); })) << Selected();
    EXPECT_STREQ(g_strGood.c_str(), g_pApp->GetCurrentPath());
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());
    EXPECT_EQ(1u, ExpandedPaths().count(g_pFolder->Path()));
    EXPECT_TRUE(g_messages.empty());
}

// The crash: a good file opened from the dialog (the tree moves to it), Up onto a broken file, its messages
// dismissed, then letters typed. Type-ahead finds only what the tree shows and never opens a folder.
TEST_F(GuiBrowsing, TypingAfterAFailedOpenSearchesOnlyWhatTheTreeShows)
{
    g_picker.m_lstAnswers.push_back(g_strOther);
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::FileOpen));
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(open);
    // The dialog's first start is in the documents folder of the settings.
    ASSERT_EQ(1u, g_picker.m_lstRequests.size());
    EXPECT_STREQ(g_strDocuments.c_str(), g_picker.m_lstRequests[0].strInitialFolder);
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strOther) && !g_pApp->IsOpening(); })) << Selected();
    EXPECT_STREQ(g_strOther.c_str(), g_pApp->GetCurrentPath());

    TreeKey(WXK_UP);
    ExpectFailedOpenOf(g_strBroken);

    const std::set<std::string> expanded = ExpandedPaths();
    ASSERT_FALSE(Tree().IsExpanded(ShownItem(g_strBox)));
    // "qx" is the folder; "qxi" would be the invoice inside it, which the tree does not show.
    TreeKey('q');
    TreeKey('x');
    TreeKey('i');
    Pump(300);
    EXPECT_EQ(g_strBox, Selected());
    EXPECT_FALSE(Tree().IsExpanded(ShownItem(g_strBox)));
    EXPECT_EQ(expanded, ExpandedPaths());
    // A letter nothing shown starts with moves nothing.
    TreeKey(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([] { return g_pApp->GetCurrentPath() == g_strGood.c_str(); }));
    Pump(1100);
    TreeKey(0x17E); // ž
    Pump(200);
    EXPECT_EQ(g_strGood, Selected());
    EXPECT_EQ(expanded, ExpandedPaths());
}

TEST_F(GuiBrowsing, EachFailedOpenShowsItsMessagesOnce)
{
    // From the folder tree, after a good invoice was shown.
    ASSERT_TRUE(PumpUntil([] { return ShownItem(g_strGood).IsOk() && !Tree().IsBusy(); }));
    Tree().SelectItem(ShownItem(g_strGood));
    ASSERT_TRUE(PumpUntil([] { return g_pApp->GetReader()->IsLoaded(); }));
    Pump(300);
    g_messages.clear();
    Tree().SelectItem(ShownItem(g_strBroken));
    ExpectFailedOpenOf(g_strBroken);

    // From the open dialog, which then starts in the folder last chosen in it.
    g_messages.clear();
    g_picker.m_lstAnswers.push_back(g_strBroken);
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::FileOpen));
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(open);
    ExpectFailedOpenOf(g_strBroken);
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(2u, g_picker.m_lstRequests.size());
    EXPECT_STREQ(g_pFolder->Path().c_str(), g_picker.m_lstRequests[1].strInitialFolder);
}

// On a new profile the documents folder of the settings is not made yet, and its nearest folder is the settings
// folder: the open dialog starts among the user's files instead (the desktop's documents folder, else home, or the
// folder a file was last opened from in this run).
TEST_F(GuiBrowsing, OpenDialogOnANewProfileStartsAmongTheUsersFiles)
{
    AppTest::ScratchFolder profile;
    AppTest::ScopedEnv config("XDG_CONFIG_HOME", profile.Path().c_str());
    const CString kept = g_pApp->GetSettings()->GetDocumentStorage();
    g_pApp->GetSettings()->SetDocumentStorage(CsReaderSettings::DefaultDocumentStorage());
    wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::FileOpen));
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(open);
    g_pApp->GetSettings()->SetDocumentStorage(kept);
    ASSERT_EQ(1u, g_picker.m_lstRequests.size());
    const std::string start = g_picker.m_lstRequests[0].strInitialFolder.GetString();
    EXPECT_EQ(std::string::npos, start.find(profile.Path())) << start;
    const char* home = std::getenv("HOME");
    const std::set<std::string> usersFolders = {CsFileUtils::GetDocumentsFolder().GetString(),
                                                home != nullptr ? home : "/", g_pFolder->Path()};
    EXPECT_EQ(1u, usersFolders.count(start)) << start;
}

// The folder tree keeps the opened file in view when the window's size changes: un-maximised under a window
// manager, and made smaller and larger again.
TEST_F(GuiBrowsing, TheFolderTreeKeepsTheOpenedFileInViewWhenTheWindowIsResized)
{
    const std::string folder = g_pFolder->Path() + "/dlouha";
    std::filesystem::create_directories(folder);
    const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    std::string last;
    for (int index = 0; index < 150; ++index)
    {
        char name[32];
        std::snprintf(name, sizeof name, "dlouha/f%03d.isdoc", index);
        last = g_pFolder->Write(name, index == 149 ? sample : std::string());
    }
    const AppTest::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << "openbox could not be started";
    wxFrame* frame = g_pApp->GetMainFrame();
    frame->Maximize(true);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized(); }));
    g_pApp->OpenFile(CString(last.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return TreeIsOn(last); })) << Selected();
    const wxTreeItemId item = Tree().GetFocusedItem();
    ASSERT_TRUE(PumpUntil([&] { return Tree().IsVisible(item); }));

    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        // To the size it had before, which the window manager may not know: it is given too.
        {"un-maximised",
         [&]
         {
             frame->Maximize(false);
             frame->SetSize(wxSize(800, 560));
         }},
        {"made larger", [&] { frame->SetSize(wxSize(1000, 700)); }},
        {"made smaller", [&] { frame->SetSize(wxSize(700, 450)); }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        const wxSize before = Tree().GetSize();
        change.change();
        ASSERT_TRUE(PumpUntil([&] { return Tree().GetSize() != before; }));
        // The size may change in steps as the window manager and the toolkit settle it; the item is brought back
        // after each.
        Pump(300);
        EXPECT_TRUE(PumpUntil([&] { return Tree().IsVisible(item); })) << "the opened file is out of view";
        EXPECT_TRUE(Tree().IsSelected(item));
    }
}

// A click on a file the tree was asked to select while it was still filling opens it at once.
TEST_F(GuiBrowsing, AClickAfterADroppedSelectionOpensTheFile)
{
    g_pApp->CloseDocument(TRUE);
    ASSERT_TRUE(PumpUntil([] { return !Tree().IsBusy(); }));
    Tree().Populate();
    ASSERT_TRUE(Tree().IsBusy());
    SelectPathInFolderTree(CString(g_strOther.c_str())); // dropped: the tree is filling
    ASSERT_TRUE(PumpUntil([] { return !Tree().IsBusy() && ShownItem(g_strOther).IsOk(); }));

    // The item is laid out inside the tree's window before the pointer goes to it.
    wxRect rect;
    Tree().EnsureVisible(ShownItem(g_strOther));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return Tree().IsShownOnScreen() && Tree().GetBoundingRect(ShownItem(g_strOther), rect, true) &&
                   !rect.IsEmpty() && Tree().GetClientRect().Contains(rect);
        }));
    wxUIActionSimulator mouse;
    mouse.MouseMove(Tree().ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
    Pump(100);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([] { return g_pApp->GetCurrentPath() == g_strOther.c_str(); })) << Selected();
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());
}

// Every key of the accelerator table and every key a menu item shows becomes its command while the invoice page has
// the focus. The frame takes the commands here, so that none of them runs.
TEST_F(GuiBrowsing, EveryShortcutWorksWhileTheInvoicePageHasTheFocus)
{
    g_pApp->OpenFile(CString(g_strGood.c_str()));
    ASSERT_EQ(CsViewKind::Invoice, PaneKind());
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return pane->GetBrowser() != nullptr && !pane->GetBrowser()->IsNavigating() &&
                   !pane->GetBrowser()->GetChildren().empty();
        }));
    wxWindow* page = pane->GetBrowser()->GetChildren().front();
    ASSERT_NE(nullptr, dynamic_cast<wxWebView*>(page));

    std::vector<wxAcceleratorEntry> keys = CsMainFrame::AcceleratorEntries();
    std::function<void(wxMenu*)> walk = [&](wxMenu* menu)
    {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSubMenu())
            {
                walk(item->GetSubMenu());
            }
            else if (const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel()); accel)
            {
                keys.emplace_back(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
            }
        }
    };
    wxMenuBar* bar = g_pApp->GetMainFrame()->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        walk(bar->GetMenu(i));
    }
    std::set<int> commands;
    for (const wxAcceleratorEntry& key : keys)
    {
        commands.insert(key.GetCommand() - ReaderCommand::WxId(ReaderCommand::FileOpen) + ReaderCommand::FileOpen);
    }
    for (int command : {ReaderCommand::FileOpen, ReaderCommand::FileClose, ReaderCommand::Print, ReaderCommand::Find,
                        ReaderCommand::ImportToAccounting, ReaderCommand::Calculator, ReaderCommand::HelpTopics,
                        ReaderCommand::RefreshView, ReaderCommand::Copy, ReaderCommand::SelectAll})
    {
        EXPECT_EQ(1u, commands.count(command)) << command << " has no key";
    }

    std::vector<int> received;
    const auto record = [&](wxCommandEvent& event) { received.push_back(event.GetId()); };
    wxFrame* frame = g_pApp->GetMainFrame();
    frame->Bind(wxEVT_MENU, record);
    frame->Raise();
    wxUIActionSimulator keyboard;
    for (const wxAcceleratorEntry& key : keys)
    {
        SCOPED_TRACE(std::string(key.ToString().utf8_str()));
        page->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == page; }));
        received.clear();
        int modifiers = wxMOD_NONE;
        modifiers |= (key.GetFlags() & wxACCEL_CTRL) != 0 ? wxMOD_CONTROL : 0;
        modifiers |= (key.GetFlags() & wxACCEL_SHIFT) != 0 ? wxMOD_SHIFT : 0;
        modifiers |= (key.GetFlags() & wxACCEL_ALT) != 0 ? wxMOD_ALT : 0;
        const int code =
            key.GetKeyCode() >= 'A' && key.GetKeyCode() <= 'Z' ? key.GetKeyCode() - 'A' + 'a' : key.GetKeyCode();
        keyboard.Char(code, modifiers);
        EXPECT_TRUE(PumpUntil([&] { return !received.empty(); }));
        Pump(50);
        EXPECT_EQ(std::vector<int>{key.GetCommand()}, received);
    }
    frame->Unbind(wxEVT_MENU, record);
    // And for real: the page's document is closed.
    page->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == page; }));
    keyboard.Char('w', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return PaneKind() == CsViewKind::Wallpaper; }));
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
}

namespace
{
// The packaged sample with one more attachment, note.txt, listed with its right digest, written into the folder as
// "balík.isdocx"; its path, or empty when it could not be made.
// id: the document's ID in place of the sample's ("FV-1/2021"), unless null.
std::string WriteNotePackage(const AppTest::ScratchFolder& parts, const char* id = nullptr,
                             const std::string& name = "note.txt")
{
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    LONG length = 0;
    const auto bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(sample.c_str()), "FV-1_2021.isdoc", length);
    if (!bytes)
    {
        return std::string();
    }
    std::string document(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length));
    if (id != nullptr)
    {
        const std::size_t at = document.find("<ID>FV-1/2021</ID>");
        if (at == std::string::npos)
        {
            return std::string();
        }
        document.replace(at, std::string("<ID>FV-1/2021</ID>").size(), std::string("<ID>") + id + "</ID>");
    }
    const std::size_t end = document.rfind("</PaymentMeans>");
    if (end == std::string::npos)
    {
        return std::string();
    }
    const std::string note = parts.Write("note.txt", "poznámka");
    // The attachment's stated digest is right: a changed one would be saved only after a question.
    CsIDSupplement digest;
    digest.SetFullDiskPath(CString(note.c_str()));
    digest.SetDigestMethod(HashAlgorithm::UriSHA256);
    digest.CalculateDigestValue();
    if (digest.GetDigestValue().IsEmpty())
    {
        return std::string();
    }
    document.insert(end + std::string("</PaymentMeans>").size(),
                    "<SupplementsList><Supplement><Filename>" + name + "</Filename><DigestMethod Algorithm=\"" +
                        std::string(HashAlgorithm::UriSHA256) + "\"/><DigestValue>" +
                        digest.GetDigestValue().GetString() + "</DigestValue></Supplement></SupplementsList>");
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(parts.Write("main.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    files.Add(ts_ZipFileDef{CString(note.c_str()), CString(name.c_str())});
    const std::string package = parts.Path() + "/balík.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}
} // namespace

// Saving attachments on a new profile and with other patterns: both dialogs start in the attachments folder, made
// first when the pattern is absolute (the default one below the settings folder included), so that confirming the
// folder as offered never writes beside the settings file; a relative pattern makes nothing.
TEST_F(GuiBrowsing, AttachmentDialogsStartInTheAttachmentsFolderMadeFirst)
{
    AppTest::ScratchFolder parts;
    const std::string package = WriteNotePackage(parts);
    ASSERT_FALSE(package.empty());
    AppTest::ScratchFolder profile;
    AppTest::ScopedEnv config("XDG_CONFIG_HOME", profile.Path().c_str());
    CsReaderSettings fresh;
    fresh.Load(CsReaderSettings::IniFilePath());
    const std::string settingsFolder = profile.Path() + "/QUORVANE/Lectorix";
    const CString kept = g_pApp->GetSettings()->GetSupplementStorage();
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());

    const struct
    {
        const char* name;
        std::string pattern;
        // Where both dialogs start; empty where the toolkit chooses.
        std::string start;
    } cases[] = {
        {"a new profile", fresh.GetSupplementStorage().GetString(), settingsFolder + "/Supplements/FV-1_2021"},
        {"an absolute pattern", parts.Path() + "/prilohy/%DOCUMENT_ID%", parts.Path() + "/prilohy/FV-1_2021"},
        {"a relative pattern", "prilohy-relativni/%DOCUMENT_ID%", ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_picker.m_lstRequests.clear();
        g_pApp->GetSettings()->SetSupplementStorage(CString(test.pattern.c_str()));
        g_pApp->SaveSupplementAs(0);
        wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
        g_pApp->ProcessEvent(saveAll);
        ASSERT_EQ(2u, g_picker.m_lstRequests.size());
        EXPECT_EQ(CsFileDialogRequest::SAVE_FILE, g_picker.m_lstRequests[0].eKind);
        EXPECT_EQ(CsFileDialogRequest::CHOOSE_FOLDER, g_picker.m_lstRequests[1].eKind);
        for (const CsFileDialogRequest& request : g_picker.m_lstRequests)
        {
            EXPECT_STREQ(test.start.c_str(), request.strInitialFolder);
        }
        if (!test.start.empty())
        {
            EXPECT_TRUE(std::filesystem::is_directory(test.start));
        }
    }
    EXPECT_FALSE(std::filesystem::exists("prilohy-relativni")) << "a relative pattern made a folder";

    // On the new profile, the folder confirmed as the dialog offers it receives the attachment; the settings folder
    // gets nothing.
    const std::string offered = settingsFolder + "/Supplements/FV-1_2021";
    g_pApp->GetSettings()->SetSupplementStorage(fresh.GetSupplementStorage());
    g_picker.m_lstAnswers.push_back(offered);
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    g_pApp->ProcessEvent(saveAll);
    EXPECT_EQ("poznámka", AppTest::ReadFile(offered + "/note.txt"));
    EXPECT_FALSE(std::filesystem::exists(settingsFolder + "/note.txt"));
    EXPECT_TRUE(g_messages.empty());
    g_pApp->GetSettings()->SetSupplementStorage(kept);
    g_pApp->CloseDocument(TRUE);
}

// Save all as the user meets it with the usual pattern ("Supplements/%DOCUMENT_ID%"): whatever the document's ID
// (longer than a file name may be, empty, or holding an invisible character), the dialog offers a folder of the
// document's own below "Supplements", and confirming it puts the attachments there, never loose among every other
// document's. A folder that cannot be made is told, and then no dialog comes and nothing is written.
TEST_F(GuiBrowsing, SaveAllPutsTheAttachmentsInTheDocumentsOwnFolder)
{
    AppTest::ScratchFolder parts;
    AppTest::ScratchFolder storage;
    const std::string shared = storage.Path() + "/Supplements";
    const CString kept = g_pApp->GetSettings()->GetSupplementStorage();
    g_pApp->GetSettings()->SetSupplementStorage(CString((shared + "/%DOCUMENT_ID%").c_str()));
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    const std::string longId(300, '7');
    const std::string otherLongId = std::string(299, '7') + "8";
    const struct
    {
        const char* name;
        std::string id;
    } cases[] = {
        {"an ID of 300 characters", longId},
        {"another one, the last character other", otherLongId},
        {"an empty ID", ""},
        {"a zero-width space", "FV-1\xE2\x80\x8B_2021"},
        {"the ID that looks the same", "FV-1_2021"},
        {"a right-to-left override", "\xE2\x80\xAEVF-1202"},
    };
    std::set<std::string> offered;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string package = WriteNotePackage(parts, test.id.c_str());
        ASSERT_FALSE(package.empty());
        g_pApp->OpenFile(CString(package.c_str()));
        ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
        g_messages.clear();
        g_picker.m_lstRequests.clear();
        g_pApp->ProcessEvent(saveAll);
        ASSERT_EQ(1u, g_picker.m_lstRequests.size());
        const std::string folder = g_picker.m_lstRequests[0].strInitialFolder.GetString();
        EXPECT_EQ(shared, std::filesystem::path(folder).parent_path().string()) << folder;
        const std::string leaf = std::filesystem::path(folder).filename().string();
        EXPECT_EQ(leaf, CsVisibleText::ReplaceInvisible(CString(leaf.c_str()), "?").GetString()) << leaf;
        offered.insert(folder);
        g_picker.m_lstAnswers.push_back(folder);
        g_pApp->ProcessEvent(saveAll);
        EXPECT_EQ("poznámka", AppTest::ReadFile(folder + "/note.txt"));
        EXPECT_FALSE(std::filesystem::exists(shared + "/note.txt")) << "saved loose into the shared folder";
        EXPECT_TRUE(g_messages.empty());
        std::filesystem::remove(folder + "/note.txt");
    }
    EXPECT_EQ(std::size(cases), offered.size()) << "two documents share a folder";

    // The folder cannot be made: a name past what the file system takes (the pattern puts the ID twice in one
    // name), or a file where a folder should be.
    const struct
    {
        const char* name;
        std::string pattern;
        const char* reason;
    } failures[] = {
        {"a name too long", shared + "/%DOCUMENT_ID%%DOCUMENT_ID%", "File name too long"},
        {"a file in the way", storage.Path() + "/file/%DOCUMENT_ID%", "Not a directory"},
    };
    storage.Write("file", "not a folder");
    const std::string package = WriteNotePackage(parts, longId.c_str());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.name);
        g_pApp->GetSettings()->SetSupplementStorage(CString(failure.pattern.c_str()));
        const CString folder = g_pApp->PrepareSupplementFolder();
        g_messages.clear();
        g_picker.m_lstRequests.clear();
        g_picker.m_lstAnswers.push_back(shared);
        g_pApp->ProcessEvent(saveAll);
        g_picker.m_lstAnswers.clear();
        EXPECT_TRUE(g_picker.m_lstRequests.empty()) << "a folder was offered";
        ASSERT_EQ(1u, g_messages.size());
        CString expected;
        // The folder stands isolated in the sentence.
        expected.Format("Složku \xE2\x81\xA8%s\xE2\x81\xA9 pro přílohy se nepodařilo vytvořit: %s\n"
                        "Přílohy nebyly uloženy.",
                        folder.GetString(), failure.reason);
        EXPECT_STREQ(expected, g_messages[0].c_str());
        EXPECT_FALSE(std::filesystem::exists(shared + "/note.txt"));
    }
    g_pApp->GetSettings()->SetSupplementStorage(kept);
    g_pApp->CloseDocument(TRUE);
}

namespace
{
// The settings dialog as a user meets it: shown, then OK pressed without a change; any other dialog is cancelled.
class SettingsAnswerer : public AppGuiTest::SettingsAnswerer
{
public:
    SettingsAnswerer() { m_iOthers = wxID_CANCEL; }
};

// The page WebKit has loaded: the file's name is in its address and the snippet in its text.
bool PageShows(CsISDOCView& pane, const CString& file, const std::string& snippet)
{
    CsWebBrowser* browser = pane.GetBrowser();
    if (file.IsEmpty() || browser == nullptr || browser->IsNavigating() || browser->GetChildren().empty())
    {
        return false;
    }
    const std::string name = CsFileUtils::GetFileName(file).GetString();
    auto* page = dynamic_cast<wxWebView*>(browser->GetChildren().front());
    return std::string(browser->GetLocationURL().GetString()).find(name) != std::string::npos && page != nullptr &&
           std::string(page->GetPageSource().utf8_str()).find(snippet) != std::string::npos;
}
} // namespace

// F5 on the page and OK in the settings dialog render the open document again with the current template, time after
// time, whatever the user did before: the pane never takes its own page for the document.
TEST_F(GuiBrowsing, RefreshRendersTheOpenDocumentAgainAfterEveryStep)
{
    AppTest::ScratchFolder parts;
    const std::string package = WriteNotePackage(parts);
    ASSERT_FALSE(package.empty());
    const auto command = [](int id)
    {
        wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(id));
        g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    };
    const struct
    {
        const char* name;
        std::string document;
        std::string snippet;
        std::function<void()> step;
    } cases[] = {
        {"just opened", g_strGood, "K úhradě", [] {}},
        {"source page shown", g_strGood, "K úhradě",
         []
         {
             CsISDOCView* pane = Child().GetISDOCPane();
             wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
             click.SetEventObject(pane->GetSourceButton());
             pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
             ASSERT_TRUE(pane->IsSourceMode());
             EXPECT_TRUE(PumpUntil([pane] { return PageShows(*pane, pane->GetSourcePage(), "quine"); }));
         }},
        {"language switched", g_strGood, "K úhrade", [&] { command(ReaderCommand::LanguageSlovak); }},
        {"attachment shown", package, "K úhradě",
         [&]
         {
             command(ReaderCommand::LanguageCzech);
             ASSERT_TRUE(GetListBar()->SelectItemByData(0));
             ASSERT_NE(CsViewKind::Invoice, PaneKind());
             ASSERT_TRUE(GetListBar()->SelectItemByData(-1));
             ASSERT_EQ(CsViewKind::Invoice, PaneKind());
         }},
    };
    SettingsAnswerer settings;
    settings.Register();
    wxUIActionSimulator keyboard;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_pApp->OpenFile(CString(test.document.c_str()));
        ASSERT_EQ(CsViewKind::Invoice, PaneKind());
        test.step();
        g_messages.clear();
        for (const char* refresh : {"F5", "settings", "F5", "F5"})
        {
            SCOPED_TRACE(refresh);
            CsISDOCView* pane = Child().GetISDOCPane();
            ASSERT_NE(nullptr, pane);
            const CString before = pane->GetRenderedPage();
            if (std::string(refresh) == "F5")
            {
                // Pressed on the page, as the user clicks it first.
                ASSERT_TRUE(PumpUntil(
                    [pane] { return pane->GetBrowser() != nullptr && !pane->GetBrowser()->GetChildren().empty(); }));
                wxWindow* page = pane->GetBrowser()->GetChildren().front();
                g_pApp->GetMainFrame()->Raise();
                page->SetFocus();
                ASSERT_TRUE(PumpUntil([page] { return wxWindow::FindFocus() == page; }));
                keyboard.Char(WXK_F5);
                ASSERT_TRUE(PumpUntil([&] { return pane->GetRenderedPage() != before; }));
            }
            else
            {
                const int shown = settings.m_iShown;
                command(ReaderCommand::Settings);
                ASSERT_EQ(shown + 1, settings.m_iShown);
            }
            ASSERT_TRUE(PumpUntil([] { return !g_pApp->IsOpening(); }));
            EXPECT_TRUE(g_messages.empty()) << g_messages.front();
            EXPECT_STREQ(test.document.c_str(), pane->GetCurrentPath());
            EXPECT_NE(before, pane->GetRenderedPage());
            EXPECT_FALSE(pane->IsSourceMode());
            EXPECT_TRUE(PumpUntil([&] { return PageShows(*pane, pane->GetRenderedPage(), test.snippet); }))
                << pane->GetBrowser()->GetLocationURL().GetString();
        }
    }
    settings.Unregister();
    g_pApp->CloseDocument(TRUE);
}

namespace
{
// A pixel of the window as the display shows it is the colour of a selection.
bool ShowsSelectionColour(wxWindow* window, const wxPoint& point)
{
    const wxPoint at = window->ClientToScreen(point);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (pixbuf == nullptr)
    {
        return false;
    }
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const bool near = std::abs(p[0] - selection.Red()) < 24 && std::abs(p[1] - selection.Green()) < 24 &&
                      std::abs(p[2] - selection.Blue()) < 24;
    g_object_unref(pixbuf);
    return near;
}
} // namespace

// The keyboard reaches every pane: Tab and F6 move the focus from the folder tree to the document tree, the page and
// the records below it and round again, Shift+Tab and Shift+F6 the other way; Tab stops at the page's source button
// too. Real key presses, each followed by the window it reached, whose pane shows it on the screen (a tree's caption,
// the frame around a page) while no other pane does; a tree reached so has a focused item. With the find bar open,
// Tab and Shift+Tab go through its box and buttons, a letter typed goes into the box, F6 still goes from pane to pane
// and Escape closes the bar and gives the focus back to the page.
TEST_F(GuiBrowsing, TabAndF6MoveTheFocusBetweenThePanes)
{
    g_pApp->OpenFile(CString(g_strGood.c_str()));
    ASSERT_EQ(CsViewKind::Invoice, PaneKind());
    const auto pageOf = [](CsWebView* pane) -> wxWindow*
    {
        CsWebBrowser* browser = pane != nullptr ? pane->GetBrowser() : nullptr;
        return browser != nullptr && !browser->GetChildren().empty() ? browser->GetChildren().front() : nullptr;
    };
    Child().GetStatusPane()->StartBrowser();
    ASSERT_TRUE(PumpUntil([&] { return pageOf(Child().GetISDOCPane()) && pageOf(Child().GetStatusPane()); }))
        << "the browsers of the page and of the records did not start";
    wxTreeCtrl* documentTree = GetDocumentTree();
    // The document tree has no focused item yet: reaching it by the keyboard gives it one.
    documentTree->ClearFocusedItem();
    wxWindow* page = pageOf(Child().GetISDOCPane());
    wxWindow* records = pageOf(Child().GetStatusPane());
    wxWindow* sourceButton = Child().GetISDOCPane()->GetSourceButton();
    // Where each pane shows the focus: a point of its tree's caption, of the frame left of its page.
    const CsListBar::Layout bar =
        GetListBar()->ComputeLayout(GetListBar()->GetClientSize().x, GetListBar()->GetClientSize().y);
    const auto frameOf = [](CsWebView* pane)
    {
        const wxRect browser = pane->GetBrowser()->GetRect();
        return std::make_pair(static_cast<wxWindow*>(pane), wxPoint(browser.x - 1, browser.y + browser.height / 2));
    };
    const std::vector<std::pair<wxWindow*, wxPoint>> marks = {
        {GetListBar(), wxPoint(bar.folderCaption.x + 2, bar.folderCaption.y + bar.folderCaption.height / 2)},
        {GetListBar(), wxPoint(bar.documentCaption.x + 2, bar.documentCaption.y + bar.documentCaption.height / 2)},
        frameOf(Child().GetISDOCPane()),
        frameOf(Child().GetStatusPane())};
    const auto shownOnlyOn = [&](std::size_t focused)
    {
        for (std::size_t i = 0; i < marks.size(); ++i)
        {
            if (ShowsSelectionColour(marks[i].first, marks[i].second) != (i == focused))
            {
                return false;
            }
        }
        return true;
    };
    struct Stop
    {
        std::string name;
        wxWindow* window;
        std::size_t mark; // the pane's place among the marks
    };
    const std::vector<Stop> panes = {
        {"folder tree", &Tree(), 0}, {"document tree", documentTree, 1}, {"page", page, 2}, {"records", records, 3}};
    const std::vector<Stop> stops = {{"folder tree", &Tree(), 0},
                                     {"document tree", documentTree, 1},
                                     {"page", page, 2},
                                     {"source button", sourceButton, 2},
                                     {"records", records, 3}};
    std::vector<Stop> named = stops;
    const auto name = [&](const wxWindow* window)
    {
        for (const auto& stop : named)
        {
            if (stop.window == window)
            {
                return stop.name;
            }
        }
        return std::string(window != nullptr ? "another window" : "no window");
    };

    g_pApp->GetMainFrame()->Raise();
    Tree().SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &Tree(); })) << name(wxWindow::FindFocus());
    wxUIActionSimulator keyboard;
    // The window that has the focus as the toolkit has it: wx does not hear of the page taking it back from the bar.
    const auto focused = [&]() -> wxWindow*
    {
        for (const auto& stop : named)
        {
            if (CsReaderViewBase::HasFocusWithin(stop.window))
            {
                return stop.window;
            }
        }
        return wxWindow::FindFocus();
    };
    const auto press = [&](const char* key, int code, int modifiers, const Stop& to)
    {
        SCOPED_TRACE(std::string(key) + " to the " + to.name);
        keyboard.Char(code, modifiers);
        ASSERT_TRUE(PumpUntil([&] { return focused() == to.window; })) << "the focus is on: " << name(focused());
        EXPECT_TRUE(PumpUntil([&] { return shownOnlyOn(to.mark); }))
            << "the screen does not show the focus there alone";
        if (auto* tree = dynamic_cast<wxTreeCtrl*>(to.window))
        {
            EXPECT_TRUE(tree->GetFocusedItem().IsOk()) << "no item shows the focus";
        }
    };
    const struct
    {
        const char* name;
        int key;
        int modifiers;
        int step;
        const std::vector<Stop>& order;
    } keys[] = {{"Tab", WXK_TAB, wxMOD_NONE, 1, stops},
                {"Shift+Tab", WXK_TAB, wxMOD_SHIFT, -1, stops},
                {"F6", WXK_F6, wxMOD_NONE, 1, panes},
                {"Shift+F6", WXK_F6, wxMOD_SHIFT, -1, panes}};
    for (const auto& key : keys)
    {
        // Round all the stops, back to the folder tree where the key started.
        const int count = static_cast<int>(key.order.size());
        int at = 0;
        for (int i = 0; i < count; ++i)
        {
            at = (at + key.step + count) % count;
            press(key.name, key.key, key.modifiers, key.order[static_cast<std::size_t>(at)]);
        }
    }

    // The find bar opened on the page: its box, then its buttons (previous, next, close) between the page and the
    // source button.
    press("Shift+F6", WXK_F6, wxMOD_SHIFT, panes[3]);
    press("Shift+F6", WXK_F6, wxMOD_SHIFT, panes[2]);
    // As Ctrl+F does (a shortcut tested on its own).
    const auto openFindBar = [] { Child().GetISDOCPane()->Find(); };
    // The browser takes commands once its view is made, which may come after its page window.
    ASSERT_TRUE(PumpUntil([] { return Child().GetISDOCPane()->GetBrowser()->IsWebViewCreated(); }));
    openFindBar();
    wxWindow* findBar = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            findBar = Child().GetISDOCPane()->GetBrowser()->FindWindow(wxS("GlassbayFindBar"));
            return findBar != nullptr && findBar->IsShownOnScreen();
        }))
        << "no find bar opened";
    auto* box = dynamic_cast<wxTextCtrl*>(findBar->FindWindow(wxS("GlassbayFindText")));
    ASSERT_NE(nullptr, box);
    ASSERT_TRUE(PumpUntil([&] { return focused() == box; })) << name(focused());
    const std::vector<Stop> inBar = {{"page", page, 2},
                                     {"find box", box, 2},
                                     {"previous button", findBar->FindWindow(wxID_UP), 2},
                                     {"next button", findBar->FindWindow(wxID_DOWN), 2},
                                     {"close button", findBar->FindWindow(wxID_CLOSE), 2},
                                     {"source button", sourceButton, 2},
                                     {"records", records, 3}};
    named.insert(named.end(), inBar.begin(), inBar.end());
    for (std::size_t i = 2; i < inBar.size(); ++i)
    {
        press("Tab", WXK_TAB, wxMOD_NONE, inBar[i]);
    }
    for (std::size_t i = inBar.size() - 1; i-- > 0;)
    {
        press("Shift+Tab", WXK_TAB, wxMOD_SHIFT, inBar[i]);
    }
    press("Tab", WXK_TAB, wxMOD_NONE, inBar[1]);
    box->Clear();
    keyboard.Char('q');
    EXPECT_TRUE(PumpUntil([&] { return box->GetValue() == wxS("q"); })) << box->GetValue();
    // F6 from the bar to the records and back to the page; Escape in a button of the bar and in its box.
    press("F6", WXK_F6, wxMOD_NONE, panes[3]);
    press("Shift+F6", WXK_F6, wxMOD_SHIFT, panes[2]);
    for (const std::size_t from : {std::size_t{3}, std::size_t{1}})
    {
        SCOPED_TRACE("Escape in the " + inBar[from].name);
        press("F6", WXK_F6, wxMOD_NONE, panes[3]);
        press("Shift+F6", WXK_F6, wxMOD_SHIFT, panes[2]);
        openFindBar();
        ASSERT_TRUE(PumpUntil([&] { return findBar->IsShownOnScreen() && focused() == box; })) << name(focused());
        for (std::size_t i = 2; i <= from; ++i)
        {
            press("Tab", WXK_TAB, wxMOD_NONE, inBar[i]);
        }
        press("Escape", WXK_ESCAPE, wxMOD_NONE, panes[2]);
        // The bar leaves the screen once the page has painted the strip it gave back.
        EXPECT_TRUE(PumpUntil([&] { return !findBar->IsShown(); }));
    }
    EXPECT_EQ(CsViewKind::Invoice, PaneKind()) << "reaching the document tree showed something else";

    // A pane that draws itself (the wallpaper without a document) shows the focus round its content.
    g_pApp->CloseDocument(TRUE);
    ASSERT_EQ(CsViewKind::Wallpaper, PaneKind());
    CsReaderViewBase* wallpaper = Child().GetDocumentPane();
    Tree().SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &Tree(); })) << name(wxWindow::FindFocus());
    keyboard.Char(WXK_F6, wxMOD_SHIFT);
    keyboard.Char(WXK_F6, wxMOD_SHIFT);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == wallpaper; }))
        << "the focus is on: " << name(wxWindow::FindFocus());
    const wxRect content = wallpaper->GetContentRect();
    EXPECT_TRUE(
        PumpUntil([&] { return ShowsSelectionColour(wallpaper, wxPoint(content.x, content.y + content.height / 2)); }))
        << "the wallpaper does not show the focus";
    g_pApp->OpenFile(CString(g_strGood.c_str()));
    EXPECT_TRUE(g_messages.empty());
}

// However the focus moves (a click, Tab, F6, a dialog closing), exactly one place is drawn as holding it: the caption
// of the tree that has it, or the frame of the pane that does. Read from what each place last painted.
TEST_F(GuiBrowsing, OneFocusMarkFollowsTheFocusHoweverItMoves)
{
    g_pApp->OpenFile(CString(g_strGood.c_str()));
    ASSERT_EQ(CsViewKind::Invoice, PaneKind());
    CsISDOCView* invoice = Child().GetISDOCPane();
    CsStatusView* status = Child().GetStatusPane();
    status->StartBrowser();
    const auto pageOf = [](CsWebView* pane) -> wxWindow*
    {
        CsWebBrowser* browser = pane->GetBrowser();
        return browser != nullptr && !browser->GetChildren().empty() ? browser->GetChildren().front() : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return pageOf(invoice) && pageOf(status); }))
        << "the browsers of the page and of the records did not start";
    ASSERT_TRUE(PumpUntil([] { return TreeIsOn(g_strGood); }));
    const auto drawn = [&]
    {
        std::string places;
        const wxTreeCtrl* caption = GetListBar()->GetCaptionDrawnFocused();
        places += caption == &Tree() ? " folder tree" : "";
        places += caption == GetDocumentTree() ? " document tree" : "";
        places += invoice->IsFocusDrawn() ? " page" : "";
        places += status->IsFocusDrawn() ? " records" : "";
        return places;
    };
    // As the toolkit has it: wx does not hear of a click into a page.
    const auto holder = [&]
    {
        std::string places;
        places += CsReaderViewBase::HasFocusWithin(&Tree()) ? " folder tree" : "";
        places += CsReaderViewBase::HasFocusWithin(GetDocumentTree()) ? " document tree" : "";
        places += CsReaderViewBase::HasFocusWithin(invoice) ? " page" : "";
        places += CsReaderViewBase::HasFocusWithin(status) ? " records" : "";
        return places;
    };
    wxUIActionSimulator input;
    const auto click = [&](wxWindow* window, const wxPoint& point)
    {
        input.MouseMove(window->ClientToScreen(point));
        Pump(50);
        input.MouseClick();
    };
    const auto middle = [](wxWindow* window)
    { return wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2); };
    const auto itemPoint = [](wxTreeCtrl* tree, const wxTreeItemId& item)
    {
        wxRect rect;
        tree->EnsureVisible(item);
        EXPECT_TRUE(PumpUntil([&] { return tree->GetBoundingRect(item, rect, true) && !rect.IsEmpty(); }));
        return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    };
    SettingsAnswerer settings;
    const struct
    {
        const char* name;
        std::function<void()> move;
        const char* to;
    } steps[] = {
        {"a click on the page", [&] { click(pageOf(invoice), middle(pageOf(invoice))); }, "page"},
        {"a click into the folder tree", [&] { click(&Tree(), itemPoint(&Tree(), ShownItem(g_strGood))); },
         "folder tree"},
        {"Tab", [&] { input.Char(WXK_TAB); }, "document tree"},
        {"a click on the records", [&] { click(pageOf(status), middle(pageOf(status))); }, "records"},
        {"Shift+F6", [&] { input.Char(WXK_F6, wxMOD_SHIFT); }, "page"},
        {"a click into the document tree",
         [&] { click(GetDocumentTree(), itemPoint(GetDocumentTree(), GetDocumentTree()->GetFirstVisibleItem())); },
         "document tree"},
        {"F6", [&] { input.Char(WXK_F6); }, "page"},
        {"a click into the folder tree", [&] { click(&Tree(), itemPoint(&Tree(), ShownItem(g_strGood))); },
         "folder tree"},
        {"Shift+Tab", [&] { input.Char(WXK_TAB, wxMOD_SHIFT); }, "records"},
        {"the settings dialog closing",
         [&]
         {
             settings.Register();
             input.Char(WXK_F6, wxMOD_SHIFT);
             ASSERT_TRUE(PumpUntil([&] { return holder() == " page"; })) << holder();
             wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::Settings));
             g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(event);
             settings.Unregister();
             EXPECT_EQ(1, settings.m_iShown);
         },
         "page"},
    };
    g_pApp->GetMainFrame()->Raise();
    invoice->GetTabStops().front()->SetFocus();
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.move();
        ASSERT_TRUE(PumpUntil([&] { return holder() == std::string(" ") + step.to; }))
            << "the focus is on:" << holder();
        EXPECT_TRUE(PumpUntil([&] { return drawn() == std::string(" ") + step.to; })) << "drawn as focused:" << drawn();
    }
    EXPECT_EQ(CsViewKind::Invoice, PaneKind());
    EXPECT_TRUE(g_messages.empty());
}

namespace
{
// Whether a label inside the widget shows the text (a label cut short keeps its whole text).
bool HoldsLabel(GtkWidget* widget, const std::string& text)
{
    if (GTK_IS_LABEL(widget))
    {
        return text == gtk_label_get_text(GTK_LABEL(widget));
    }
    bool found = false;
    if (GTK_IS_CONTAINER(widget))
    {
        std::pair<const std::string*, bool*> look{&text, &found};
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data)
            {
                auto* look = static_cast<std::pair<const std::string*, bool*>*>(data);
                *look->second = *look->second || HoldsLabel(child, *look->first);
            },
            &look);
    }
    return found;
}

// Lets the window system's dialogs the program shows come on the screen, measures each once it shows the folder's
// name (the least width its content asks for, and its width and height on the screen) and answers it: a replace
// question No, a file dialog first its accepting button when told so, then Cancel.
class DialogMeasurer : public wxModalDialogHook
{
public:
    struct Measure
    {
        std::string kind;
        int iLeast = 0;
        int iWidth = 0;
        int iHeight = 0;
    };
    std::string folderName;
    bool acceptOnce = false;
    std::vector<Measure> measures;

    DialogMeasurer() { m_look.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); }); }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_pDialog = dialog;
        m_bAccepted = false;
        m_bAsked = false;
        m_shown = std::chrono::steady_clock::now();
        m_look.Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_look.Stop();
        m_pDialog = nullptr;
    }

private:
    void Note(const char* kind, GtkWidget* window)
    {
        int least = 0;
        gtk_widget_get_preferred_width(window, &least, nullptr);
        measures.push_back({kind, least, gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window)});
    }
    // Whether the window lies within a screen of 1024 x 768 pixels; a window made smaller once shown is waited for.
    static bool Fits(GtkWidget* window)
    {
        return gtk_widget_get_allocated_width(window) <= 1024 && gtk_widget_get_allocated_height(window) <= 768;
    }
    void Look()
    {
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* question = nullptr;
        for (GList* item = windows; item != nullptr; item = item->next)
        {
            if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            {
                question = GTK_WIDGET(item->data);
            }
        }
        g_list_free(windows);
        // The wait for a size within the screen ends at the tests' limit of a wait, which only guards against a hang:
        // the dialog is measured then as it is.
        const bool late = std::chrono::steady_clock::now() > m_shown + std::chrono::seconds(GuiLimits::WaitSeconds);
        if (question != nullptr && (Fits(question) || late))
        {
            Note("replace question", question);
            m_bAsked = true;
            gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_NO);
            return;
        }
        auto* window = m_pDialog != nullptr ? static_cast<GtkWidget*>(m_pDialog->GetHandle()) : nullptr;
        if (question != nullptr || window == nullptr || !gtk_widget_get_mapped(window) ||
            !HoldsLabel(window, folderName) || (!Fits(window) && !late))
        {
            return;
        }
        if (acceptOnce && !m_bAccepted)
        {
            m_bAccepted = true;
            Note("file dialog", window);
            // GTK looks whether the file exists before it asks: the question comes later.
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
            return;
        }
        if (acceptOnce && !m_bAsked && !late)
        {
            return;
        }
        if (!acceptOnce)
        {
            Note("file dialog", window);
        }
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    }

    wxDialog* m_pDialog = nullptr;
    bool m_bAccepted = false;
    bool m_bAsked = false;
    std::chrono::steady_clock::time_point m_shown;
    wxTimer m_look;
};
} // namespace

// A document ID of 300 characters gives its attachments folder a name of over 200 bytes: the folder dialog of "Uložit
// vše…", the dialog of "Uložit jako…" and the question before a file there is replaced fit a screen of 1024 x 768
// pixels, with their buttons on it.
TEST_F(GuiBrowsing, DialogsOfALongDocumentIdFitTheScreen)
{
    AppTest::ScratchFolder parts;
    AppTest::ScratchFolder storage;
    const CString kept = g_pApp->GetSettings()->GetSupplementStorage();
    g_pApp->GetSettings()->SetSupplementStorage(CString((storage.Path() + "/%DOCUMENT_ID%").c_str()));
    const std::string package = WriteNotePackage(parts, std::string(300, '7').c_str());
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    const std::string folder = g_pApp->PrepareSupplementFolder().GetString();
    std::filesystem::create_directories(folder);
    // A file of the attachment's name there already: the save dialog asks before replacing it.
    storage.Write(folder.substr(storage.Path().size() + 1) + "/note.txt", "older");

    DialogMeasurer measurer;
    measurer.folderName = std::filesystem::path(folder).filename().string();
    ASSERT_GE(measurer.folderName.size(), 200u);
    measurer.Register();
    CsFileDialogBase::SetAnswerer(nullptr);
    wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
    g_pApp->ProcessEvent(saveAll);
    measurer.acceptOnce = true;
    g_pApp->SaveSupplementAs(0);
    CsFileDialogBase::SetAnswerer(&g_picker);
    measurer.Unregister();
    g_pApp->GetSettings()->SetSupplementStorage(kept);

    std::vector<std::string> kinds;
    for (const DialogMeasurer::Measure& measure : measurer.measures)
    {
        SCOPED_TRACE(measure.kind);
        kinds.push_back(measure.kind);
        EXPECT_LE(measure.iLeast, 1024);
        EXPECT_LE(measure.iWidth, 1024);
        EXPECT_LE(measure.iHeight, 768);
    }
    EXPECT_EQ((std::vector<std::string>{"file dialog", "file dialog", "replace question"}), kinds);
    // Asked, and told No: the older file is kept whole.
    EXPECT_EQ("older", AppTest::ReadFile(folder + "/note.txt"));
    EXPECT_TRUE(g_messages.empty());
}

namespace
{
// A name of the path bar as GTK drew it: its text, whether GTK cut it short as it laid it out, and where.
struct DrawnName
{
    std::string strText;
    bool bCut = false;
    bool bCutInTheMiddle = false;
};

// The names the path bars inside the widget show (those of buttons a bar hides for want of room are not drawn).
void CollectDrawnNames(GtkWidget* widget, bool inPathBar, std::vector<DrawnName>& names)
{
    inPathBar = inPathBar || std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkPathBar";
    if (inPathBar && GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget))
    {
        GtkLabel* label = GTK_LABEL(widget);
        names.push_back({gtk_label_get_text(label), pango_layout_is_ellipsized(gtk_label_get_layout(label)) != FALSE,
                         gtk_label_get_ellipsize(label) == PANGO_ELLIPSIZE_MIDDLE});
        return;
    }
    if (GTK_IS_CONTAINER(widget))
    {
        std::pair<bool, std::vector<DrawnName>*> look{inPathBar, &names};
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data)
            {
                auto* look = static_cast<std::pair<bool, std::vector<DrawnName>*>*>(data);
                CollectDrawnNames(child, look->first, *look->second);
            },
            &look);
    }
}

// Lets each file or folder dialog of the window system come on the screen and settle there (its window within the
// screen and at its size, the name of its folder drawn on its path bar), notes what its path bar draws and its size,
// and cancels it.
class PathBarWatcher : public wxModalDialogHook
{
public:
    struct Seen
    {
        std::string strFolder;
        std::vector<DrawnName> lstNames;
        int iWidth = 0;
        int iHeight = 0;
    };
    std::vector<Seen> m_lstSeen;

    PathBarWatcher()
    {
        m_look.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_pDialog = dialog;
        m_look.Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        m_look.Stop();
        m_pDialog = nullptr;
    }

private:
    void Look()
    {
        auto* window = m_pDialog != nullptr ? static_cast<GtkWidget*>(m_pDialog->GetHandle()) : nullptr;
        if (window == nullptr || !GTK_IS_FILE_CHOOSER(window) || !gtk_widget_get_mapped(window))
        {
            return;
        }
        const wxSize screen = wxGetDisplaySize();
        GdkWindow* drawn = gtk_widget_get_window(window);
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        if (width > screen.x || height > screen.y || gdk_window_get_width(drawn) != width ||
            gdk_window_get_height(drawn) != height)
        {
            return;
        }
        char* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
        const std::string name = folder != nullptr ? std::filesystem::path(folder).filename().string() : "";
        g_free(folder);
        std::vector<DrawnName> names;
        CollectDrawnNames(window, false, names);
        if (name.empty() || std::none_of(names.begin(), names.end(),
                                         [&](const DrawnName& drawnName) { return drawnName.strText == name; }))
        {
            return;
        }
        m_lstSeen.push_back({name, names, width, height});
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
    }

    wxDialog* m_pDialog = nullptr;
    wxTimer m_look;
};
} // namespace

// Every file and folder dialog, on a large screen and on the smallest it must fit, draws the names of the folders on
// its path bar whole; only a long one (a document ID of 300 characters, in the attachments folder
// %SENDER_NAME%/%DOCUMENT_ID%) is cut, in its middle, and the dialog stays within the screen: the open dialog
// (Ctrl+O), the save dialog of "Uložit jako…" and the folder dialog of "Uložit vše…".
TEST_F(GuiBrowsing, EveryFileDialogShowsItsFolders)
{
    AppTest::ScratchFolder parts;
    AppTest::ScratchFolder storage;
    const CString kept = g_pApp->GetSettings()->GetSupplementStorage();
    g_pApp->GetSettings()->SetSupplementStorage(CString((storage.Path() + "/%SENDER_NAME%/%DOCUMENT_ID%").c_str()));
    const std::string package = WriteNotePackage(parts, std::string(300, '7').c_str());
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());
    const std::filesystem::path folder = g_pApp->PrepareSupplementFolder().GetString();
    ASSERT_GE(folder.filename().string().size(), 200u);

    PathBarWatcher watcher;
    watcher.Register();
    CsFileDialogBase::SetAnswerer(nullptr);
    const struct
    {
        const char* name;
        std::function<void()> show;
    } dialogs[] = {
        {"open",
         []
         {
             wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::FileOpen));
             g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(open);
         }},
        {"save as", [] { g_pApp->SaveSupplementAs(0); }},
        {"save all",
         []
         {
             wxCommandEvent saveAll(wxEVT_MENU, ReaderCommand::SaveAllSupplements);
             g_pApp->ProcessEvent(saveAll);
         }},
    };
    for (const auto& dialog : dialogs)
    {
        SCOPED_TRACE(dialog.name);
        const std::size_t seen = watcher.m_lstSeen.size();
        dialog.show();
        ASSERT_EQ(seen + 1, watcher.m_lstSeen.size()) << "the dialog did not settle on the screen";
        const PathBarWatcher::Seen& shown = watcher.m_lstSeen.back();
        const wxSize screen = wxGetDisplaySize();
        EXPECT_LE(shown.iWidth, screen.x);
        EXPECT_LE(shown.iHeight, screen.y);
        for (const DrawnName& name : shown.lstNames)
        {
            SCOPED_TRACE(name.strText);
            const bool longName = g_utf8_strlen(name.strText.c_str(), -1) > 40;
            EXPECT_EQ(longName, name.bCut);
            EXPECT_TRUE(!longName || name.bCutInTheMiddle);
        }
        if (std::string(dialog.name) != "open")
        {
            // The supplier's folder whole, beside the document's own.
            EXPECT_EQ(folder.filename().string(), shown.strFolder);
            const std::string supplier = folder.parent_path().filename().string();
            EXPECT_TRUE(std::any_of(shown.lstNames.begin(), shown.lstNames.end(),
                                    [&](const DrawnName& name) { return name.strText == supplier && !name.bCut; }))
                << supplier;
        }
    }
    CsFileDialogBase::SetAnswerer(&g_picker);
    watcher.Unregister();
    g_pApp->GetSettings()->SetSupplementStorage(kept);
    EXPECT_TRUE(g_messages.empty());
}

namespace
{
// Lets the save dialog of the window system come on the screen in the folder it was given, notes the name its name
// field offers, and presses its accepting button.
class OfferedNameWatcher : public wxModalDialogHook
{
public:
    std::string strFolder;
    std::vector<std::string> lstOffered;

    OfferedNameWatcher()
    {
        m_look.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_pDialog = dynamic_cast<wxFileDialog*>(dialog);
        m_look.Start(20);
        return m_pDialog != nullptr ? wxID_NONE : wxID_CANCEL;
    }
    void Exit(wxDialog*) override
    {
        m_look.Stop();
        m_pDialog = nullptr;
    }

private:
    void Look()
    {
        auto* window = m_pDialog != nullptr ? static_cast<GtkWidget*>(m_pDialog->GetHandle()) : nullptr;
        if (window == nullptr || !gtk_widget_get_mapped(window))
        {
            return;
        }
        char* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
        const bool inFolder = folder != nullptr && strFolder == folder;
        g_free(folder);
        if (!inFolder)
        {
            return;
        }
        char* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(window));
        lstOffered.emplace_back(name != nullptr ? name : "");
        g_free(name);
        m_pDialog = nullptr;
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_ACCEPT);
    }

    wxFileDialog* m_pDialog = nullptr;
    wxTimer m_look;
};
} // namespace

// An attachment named "faktura" U+202E "fdp.exe" (read as "fakturaexe.pdf"): GTK's save dialog offers it with "_" for
// the control, its Save writes that very name, and GIO, through which the file managers and file dialogs read names,
// lists it whole, not as a name of a broken encoding, as it lists one holding U+FFFD.
TEST_F(GuiBrowsing, SaveAsOffersAndWritesANameTheDesktopReadsWhole)
{
    AppTest::ScratchFolder parts;
    AppTest::ScratchFolder storage;
    const CString kept = g_pApp->GetSettings()->GetSupplementStorage();
    g_pApp->GetSettings()->SetSupplementStorage(CString(storage.Path().c_str()));
    const std::string rlo = "\xE2\x80\xAE";
    const std::string package = WriteNotePackage(parts, nullptr, "faktura" + rlo + "fdp.exe");
    ASSERT_FALSE(package.empty());
    g_pApp->OpenFile(CString(package.c_str()));
    ASSERT_TRUE(g_pApp->GetReader()->IsPackage());

    OfferedNameWatcher watcher;
    watcher.strFolder = storage.Path();
    watcher.Register();
    CsFileDialogBase::SetAnswerer(nullptr);
    g_pApp->SaveSupplementAs(0);
    CsFileDialogBase::SetAnswerer(&g_picker);
    watcher.Unregister();
    g_pApp->GetSettings()->SetSupplementStorage(kept);

    EXPECT_EQ(std::vector<std::string>{"faktura_fdp.exe"}, watcher.lstOffered);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(storage.Path()))
    {
        written.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(watcher.lstOffered, written);
    EXPECT_EQ("poznámka", AppTest::ReadFile(storage.Path() + "/" + written.front()));
    const std::unique_ptr<GFile, decltype(&g_object_unref)> file(
        g_file_new_for_path((storage.Path() + "/" + written.front()).c_str()), g_object_unref);
    GError* error = nullptr;
    const std::unique_ptr<GFileInfo, decltype(&g_object_unref)> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME, G_FILE_QUERY_INFO_NONE, nullptr, &error),
        g_object_unref);
    ASSERT_NE(nullptr, info) << (error != nullptr ? error->message : "");
    g_clear_error(&error);
    EXPECT_EQ(written.front(), g_file_info_get_display_name(info.get()));
    EXPECT_TRUE(g_messages.empty());
}
