// SPDX-License-Identifier: MIT
// The commands of the menus, toolbar and accelerators on a display (run under Xvfb): every one reaches its handler
// and follows its enable rule, the settings, certificate and about dialogs, the accounting hand-over, the
// calculator, and the command boundary that catches what a command lets through. Dialogs are answered by a modal
// hook, file and folder pickers by an answerer and the launcher by a fake.
#include "AppGuiFixture.h"
#include "AppTestSupport.h"
#include "SignedDocuments.h"
#include "viewer/app/CAboutDlg.h"
#include "viewer/app/CsCertificateDlg.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/toolkit/CFileVersionInfo.h"
#include "viewer/toolkit/CsFileDialogBase.h"
#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsLauncher.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace
{
using AppGuiTest::g_launcher;
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::g_picker;
using AppGuiTest::PumpUntil;

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Modal dialogs: each one that opens is recorded; by default it is answered with Cancel without being shown.
class DialogHook : public wxModalDialogHook
{
public:
    std::function<int(wxDialog*)> m_onEnter;
    std::vector<wxDialog*> m_lstEntered;

protected:
    int Enter(wxDialog* dialog) override
    {
        m_lstEntered.push_back(dialog);
        return m_onEnter ? m_onEnter(dialog) : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// A test's one look at the next message of the program, taken as it comes.
std::function<void(const CString&)> g_onMessage;
DialogHook* g_pHook = nullptr;

// The program's message boxes are dialogs like any other here: the hook meets them.
class GuiReaderCommands : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        ASSERT_NO_FATAL_FAILURE(StartToolkit());
        g_pApp->SetMessageSink(
            [](const CString& text)
            {
                g_messages.emplace_back(text.GetString());
                if (g_onMessage)
                {
                    auto once = std::move(g_onMessage);
                    g_onMessage = nullptr;
                    once(text);
                }
            });
        CsFileDialogBase::SetAnswerer(&g_picker);
        CsLauncher::Set(&g_launcher);
        g_pHook = new DialogHook;
        g_pHook->Register();
        ASSERT_TRUE(g_pApp->InitInstance(CString()));
    }

    static void TearDownTestSuite()
    {
        g_pHook->Unregister();
        delete g_pHook;
        AppGuiFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        AppGuiFixture::SetUp();
        g_onMessage = nullptr;
        g_pHook->m_lstEntered.clear();
        g_pHook->m_onEnter = nullptr;
        g_pApp->CloseDocument(TRUE);
    }

    static CsMainFrame& Frame() { return *g_pApp->GetMainFrame(); }

    static void Command(int command)
    {
        wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(command));
        event.SetEventObject(&Frame());
        Frame().GetEventHandler()->ProcessEvent(event);
    }

    // The state the frame's update round would give the command: enabled or not.
    static bool IsEnabled(int command)
    {
        wxUpdateUIEvent event(ReaderCommand::WxId(command));
        event.SetEventObject(&Frame());
        Frame().GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    // Every command the menu bar, the toolbar and the accelerator table can send.
    static std::set<int> ReachableCommands()
    {
        std::set<int> commands;
        std::function<void(wxMenu*)> walk = [&](wxMenu* menu)
        {
            for (wxMenuItem* item : menu->GetMenuItems())
            {
                if (item->IsSubMenu())
                {
                    walk(item->GetSubMenu());
                }
                else if (!item->IsSeparator())
                {
                    commands.insert(item->GetId() + 30000);
                }
            }
        };
        for (size_t i = 0; i < Frame().GetMenuBar()->GetMenuCount(); ++i)
        {
            walk(Frame().GetMenuBar()->GetMenu(i));
        }
        wxToolBar* bar = Frame().GetToolBar();
        for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (!tool->IsSeparator())
            {
                commands.insert(tool->GetId() + 30000);
            }
        }
        for (const wxAcceleratorEntry& entry : CsMainFrame::AcceleratorEntries())
        {
            commands.insert(entry.GetCommand() + 30000);
        }
        return commands;
    }

    static void OpenSample(const std::string& path)
    {
        g_pApp->OpenFile(CString(path));
        ASSERT_TRUE(g_pApp->GetReader()->IsLoaded()) << path;
        ASSERT_EQ(CsViewKind::Invoice, Child().GetDocumentPane()->GetViewKind());
    }

    // Shows the dialog for real and runs the check once it is up; the check ends it.
    static void OnDialogShown(const std::function<void(wxDialog*)>& check)
    {
        g_pHook->m_onEnter = [check](wxDialog* dialog)
        {
            dialog->CallAfter([dialog, check]() { check(dialog); });
            return static_cast<int>(wxID_NONE);
        };
    }

    // The text the certificate command's dialog shows, the dialog closed with OK.
    static std::string CertificateDialogText()
    {
        std::string shown;
        OnDialogShown(
            [&](wxDialog* dialog)
            {
                auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CsCertificateDlg::kTextId));
                shown = text != nullptr ? Utf8(text->GetValue()) : "no text control";
                Click(dialog, wxID_OK);
            });
        Command(ReaderCommand::CertificateInfo);
        return shown;
    }

    static void Click(wxWindow* dialog, int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(nullptr, button);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
};

// The top-level window is shown and the display has given it the size the toolkit holds for it: a resize asked for
// has been carried out, and the window laid out at that size.
bool DisplayHasSize(wxWindow& window)
{
    GdkWindow* shown = gtk_widget_get_window(static_cast<GtkWidget*>(window.GetHandle()));
    return window.IsShownOnScreen() && shown != nullptr && gdk_window_get_width(shown) == window.GetSize().GetWidth() &&
           gdk_window_get_height(shown) == window.GetSize().GetHeight();
}

// A copy of sleep that runs under the accounting program's executable name for as long as it lives.
class FakeAccountingProcess
{
public:
    explicit FakeAccountingProcess(const std::string& folder)
    {
        const std::string program = folder + "/QVNTX.exe";
        std::filesystem::copy_file("/bin/sleep", program, std::filesystem::copy_options::overwrite_existing);
        std::string name = program;
        std::string seconds = "60";
        char* argv[] = {name.data(), seconds.data(), nullptr};
        posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ);
    }
    ~FakeAccountingProcess()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = 0;
};
} // namespace

TEST_F(GuiReaderCommands, EveryCommandOfMenusToolbarAndKeysReachesItsHandler)
{
    const std::set<int> commands = ReachableCommands();
    // The Czech menus, the toolbar and the keys together send exactly the program's commands.
    const std::set<int> expected = {ReaderCommand::FileOpen,
                                    ReaderCommand::FileClose,
                                    ReaderCommand::ShowSupplement,
                                    ReaderCommand::SaveSupplements,
                                    ReaderCommand::ImportToAccounting,
                                    ReaderCommand::Print,
                                    ReaderCommand::Exit,
                                    ReaderCommand::Copy,
                                    ReaderCommand::SelectAll,
                                    ReaderCommand::ClearSelection,
                                    ReaderCommand::Find,
                                    ReaderCommand::RefreshView,
                                    ReaderCommand::Settings,
                                    ReaderCommand::CertificateInfo,
                                    ReaderCommand::Calculator,
                                    ReaderCommand::LanguageCzech,
                                    ReaderCommand::LanguageSlovak,
                                    ReaderCommand::HelpTopics,
                                    ReaderCommand::AppAbout,
                                    ReaderCommand::StandardView,
                                    ReaderCommand::DetailedView};
    EXPECT_EQ(expected, commands);

    // The attachment items of a plain document and the two views have no handler: they stay disabled.
    const std::set<int> withoutHandler = {ReaderCommand::ShowSupplement, ReaderCommand::SaveSupplements,
                                          ReaderCommand::StandardView, ReaderCommand::DetailedView};
    Frame().Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) { event.CanVeto() ? event.Veto() : event.Skip(); });
    // With an invoice open every command with a handler is enabled, so each one must run: a command counts only
    // when it ran, not when a disabled one was merely sent.
    const std::string sample = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    int last = g_pApp->GetLastCommand();
    for (int command : commands)
    {
        SCOPED_TRACE(command);
        if (!g_pApp->GetReader()->IsLoaded())
        {
            OpenSample(sample);
        }
        if (withoutHandler.count(command) != 0)
        {
            Command(command);
            EXPECT_EQ(last, g_pApp->GetLastCommand());
            EXPECT_FALSE(IsEnabled(command));
            continue;
        }
        EXPECT_TRUE(IsEnabled(command));
        Command(command);
        EXPECT_EQ(command, g_pApp->GetLastCommand());
        last = command;
    }
    // A disabled command sent anyway (an accelerator reaches commands the menu shows disabled) does not count.
    g_pApp->CloseDocument(TRUE);
    ASSERT_FALSE(IsEnabled(ReaderCommand::Print));
    Command(ReaderCommand::Print);
    EXPECT_EQ(last, g_pApp->GetLastCommand());
    Command(ReaderCommand::LanguageCzech);
    EXPECT_EQ(0, g_pApp->GetLanguage());
    // The dialogs came up (settings, certificate, about; answered with Cancel); the exit was asked for and refused by
    // the test.
    EXPECT_EQ(3u, g_pHook->m_lstEntered.size());
    EXPECT_EQ(1u, g_picker.m_lstRequests.size());
    EXPECT_STREQ("Otevřít doklad ISDOC", g_picker.m_lstRequests[0].strTitle.GetString());
    EXPECT_TRUE(Frame().IsShown());
}

TEST_F(GuiReaderCommands, EnableStatesFollowThePaneAndTheDocument)
{
    const std::set<int> always = {
        ReaderCommand::FileOpen,    ReaderCommand::Exit,          ReaderCommand::Settings,
        ReaderCommand::Calculator,  ReaderCommand::LanguageCzech, ReaderCommand::LanguageSlovak,
        ReaderCommand::RefreshView, ReaderCommand::HelpTopics,    ReaderCommand::AppAbout};
    std::set<int> withInvoice = always;
    withInvoice.insert({ReaderCommand::FileClose, ReaderCommand::ImportToAccounting, ReaderCommand::CertificateInfo,
                        ReaderCommand::Print, ReaderCommand::Copy, ReaderCommand::SelectAll,
                        ReaderCommand::ClearSelection, ReaderCommand::Find});
    const std::set<int> commands = ReachableCommands();
    for (const auto& [name, open, enabled] :
         {std::tuple<const char*, bool, std::set<int>>{"nothing open", false, always},
          std::tuple<const char*, bool, std::set<int>>{"invoice shown", true, withInvoice}})
    {
        SCOPED_TRACE(name);
        if (open)
        {
            OpenSample(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
        }
        for (int command : commands)
        {
            SCOPED_TRACE(command);
            EXPECT_EQ(enabled.count(command) != 0, IsEnabled(command));
        }
    }
    // A command that its rule disables does nothing even when a key sends it.
    g_pApp->CloseDocument(TRUE);
    Command(ReaderCommand::CertificateInfo);
    EXPECT_TRUE(g_pHook->m_lstEntered.empty());
}

TEST_F(GuiReaderCommands, EditingCommandsActOnAFocusedTextField)
{
    // A text field of the main window (as the page's find bar) keeps its own copy and selection keys.
    auto* field = new wxTextCtrl(&Frame(), wxID_ANY, wxS("hledaný text"));
    field->SetSelection(0, 0);
    EXPECT_TRUE(CsReaderApp::ForwardToTextField(field, ReaderCommand::SelectAll));
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(field->GetLastPosition(), to);
    EXPECT_TRUE(CsReaderApp::ForwardToTextField(field, ReaderCommand::ClearSelection));
    field->GetSelection(&from, &to);
    EXPECT_EQ(from, to);
    EXPECT_FALSE(CsReaderApp::ForwardToTextField(field, ReaderCommand::Find));
    EXPECT_FALSE(CsReaderApp::ForwardToTextField(&Frame(), ReaderCommand::Copy));
    EXPECT_FALSE(CsReaderApp::ForwardToTextField(nullptr, ReaderCommand::Copy));
    field->Destroy();
}

TEST_F(GuiReaderCommands, CertificateDialogShowsTheSignerOfTheSignedSample)
{
    OpenSample(AppTest::SamplePath("dsig-demo_priklad-podepsany.isdoc"));
    std::string shown = CertificateDialogText();
    ASSERT_EQ(1u, g_pHook->m_lstEntered.size());
    // The signature was verified again for the dialog; its self-signed signer is named untrusted first.
    EXPECT_EQ(0u, shown.find("Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede"));
    EXPECT_TRUE(g_pApp->GetReader()->GetSignatureState() == 2 || g_pApp->GetReader()->GetSignatureState() == 4);
    EXPECT_NE(std::string::npos, shown.find("\n\nDržitel certifikátu: Jan Novák\n"));
    EXPECT_NE(std::string::npos, shown.find("\nPlatnost: 13.10.2014 - 31.12.2039\n"));
    // Why, in the program's words: OpenSSL's "self-signed certificate" is not quoted.
    EXPECT_NE(std::string::npos, shown.find("\nDůvěryhodnost: certifikát nevede k důvěryhodné kořenové autoritě "
                                            "(certifikát je podepsaný sám sebou a není mezi důvěryhodnými)"));
    EXPECT_EQ(std::string::npos, shown.find("self-signed"));
    EXPECT_EQ(std::string::npos, shown.find('\r'));

    // A package shows the signer of its main document.
    const std::string package = AppTest::WriteSignedPackage(*g_pFolder);
    OpenSample(package);
    shown = CertificateDialogText();
    ASSERT_EQ(2u, g_pHook->m_lstEntered.size());
    EXPECT_EQ(0u, shown.find("Podpis dokumentu je neporušený"));
    EXPECT_NE(std::string::npos, shown.find("\n\nDržitel certifikátu: Jan Novák\n"));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(GuiReaderCommands, AboutBoxShowsTheBuildsVersion)
{
    std::string title;
    std::string version;
    std::string copyright;
    bool picture = false;
    OnDialogShown(
        [&](wxDialog* dialog)
        {
            auto* about = dynamic_cast<CAboutDlg*>(dialog);
            ASSERT_NE(nullptr, about);
            title = Utf8(about->GetTitleControl()->GetLabel());
            version = Utf8(about->GetVersionControl()->GetLabel());
            copyright = Utf8(about->GetCopyrightControl()->GetLabel());
            picture = about->GetPicture()->GetImage() != nullptr && !about->GetPicture()->GetImage()->IsEmpty();
            EXPECT_EQ(wxColour(0, 0, 128), about->GetTitleControl()->GetForegroundColour());
            EXPECT_TRUE(about->GetTitleControl()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
            Click(dialog, wxID_OK);
        });
    Command(ReaderCommand::AppAbout);
    ASSERT_EQ(1u, g_pHook->m_lstEntered.size());
    EXPECT_EQ("QUORVANE Lectorix", title);
    EXPECT_EQ(std::string(VELMORA_VERSION) + ".0", version);
    CFileVersionInfo info;
    ASSERT_TRUE(info.CreateFromModule(nullptr));
    EXPECT_EQ(std::string(info.GetLegalCopyright().GetString()), copyright);
    EXPECT_TRUE(picture);
}

TEST_F(GuiReaderCommands, SettingsDialogSavesWhatWasEdited)
{
    const CString ini = CsReaderSettings::IniFilePath();
    std::filesystem::remove(ini.GetString());
    const std::string documents = g_pFolder->Path() + "/Doklady mé";
    const std::string attachments = g_pFolder->Path() + "/Přílohy";
    const std::string detail = g_pFolder->Path() + "/detail.xsl";
    g_picker.m_lstAnswers = {attachments, detail};
    OnDialogShown(
        [&](wxDialog* dialog)
        {
            auto* settings = dynamic_cast<CsSettingsDlg*>(dialog);
            ASSERT_NE(nullptr, settings);
            EXPECT_EQ(3u, settings->GetIcons().GetIconCount());
            // Typed into one edit, then a folder picked for the other: the typed text stays.
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CsSettingsDlg::kDocumentEdit))
                ->SetValue(wxString::FromUTF8(documents));
            Click(dialog, CsSettingsDlg::kSupplementBrowse);
            settings->OnBrowseDetailXsl();
            Click(dialog, wxID_OK);
        });
    Command(ReaderCommand::Settings);
    ASSERT_EQ(1u, g_pHook->m_lstEntered.size());

    // The attachments picker started where the default pattern's placeholders begin.
    ASSERT_EQ(2u, g_picker.m_lstRequests.size());
    EXPECT_EQ(CsReaderSettings::DefaultSupplementStorage().Left(
                  CsReaderSettings::DefaultSupplementStorage().Find("%DOCUMENT_ID%") - 1),
              g_picker.m_lstRequests[0].strInitialFolder);
    const auto settings = g_pApp->GetSettings();
    EXPECT_STREQ(documents.c_str(), settings->GetDocumentStorage().GetString());
    EXPECT_STREQ(attachments.c_str(), settings->GetSupplementStorage().GetString());
    EXPECT_STREQ(detail.c_str(), settings->GetDetailTemplate().GetString());
    const std::string written = AppTest::ReadFile(ini.GetString());
    EXPECT_NE(std::string::npos, written.find("DocumentStorage=" + documents));
    EXPECT_NE(std::string::npos, written.find("SupplementStorage=" + attachments));
    EXPECT_NE(std::string::npos, written.find("XslDetailTransformFile=" + detail));

    // Defaults followed by Storno change nothing.
    g_pHook->m_lstEntered.clear();
    OnDialogShown(
        [&](wxDialog* dialog)
        {
            Click(dialog, CsSettingsDlg::kDefaults);
            Click(dialog, wxID_CANCEL);
        });
    Command(ReaderCommand::Settings);
    ASSERT_EQ(1u, g_pHook->m_lstEntered.size());
    EXPECT_STREQ(documents.c_str(), settings->GetDocumentStorage().GetString());
    EXPECT_EQ(written, AppTest::ReadFile(ini.GetString()));

    // Defaults followed by OK write the default folders.
    g_pHook->m_lstEntered.clear();
    OnDialogShown(
        [&](wxDialog* dialog)
        {
            Click(dialog, CsSettingsDlg::kDefaults);
            Click(dialog, wxID_OK);
        });
    Command(ReaderCommand::Settings);
    EXPECT_EQ(CsReaderSettings::DefaultDocumentStorage(), settings->GetDocumentStorage());
    EXPECT_NE(
        std::string::npos,
        AppTest::ReadFile(ini.GetString()).find("DocumentStorage=" + CsReaderSettings::DefaultDocumentStorage().Str()));
}

TEST_F(GuiReaderCommands, SettingsDialogStretchesItsEditsAndKeepsItsMinimumSize)
{
    auto* dialog = new CsSettingsDlg(g_pApp->GetSettings(), &Frame());
    dialog->Show();
    // The size the display gave the shown dialog, and its layout at that size.
    ASSERT_TRUE(PumpUntil([&] { return DisplayHasSize(*dialog); }));
    const wxSize start = dialog->GetSize();
    const int editWidth = dialog->FindWindow(CsSettingsDlg::kDocumentEdit)->GetSize().GetWidth();
    const wxRect ok = dialog->FindWindow(wxID_OK)->GetRect();
    dialog->SetSize(start.GetWidth() + 120, start.GetHeight() + 40);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            return DisplayHasSize(*dialog) &&
                   dialog->FindWindow(CsSettingsDlg::kDocumentEdit)->GetSize().GetWidth() == editWidth + 120;
        }));
    EXPECT_EQ(editWidth + 120, dialog->FindWindow(CsSettingsDlg::kDocumentEdit)->GetSize().GetWidth());
    EXPECT_EQ(editWidth + 120, dialog->FindWindow(CsSettingsDlg::kSupplementEdit)->GetSize().GetWidth());
    EXPECT_EQ(editWidth + 120, dialog->FindWindow(CsSettingsDlg::kTemplateEdit)->GetSize().GetWidth());
    EXPECT_EQ(ok.GetPosition() + wxPoint(120, 40), dialog->FindWindow(wxID_OK)->GetPosition());
    dialog->SetSize(start.GetWidth() - 100, start.GetHeight() - 50);
    EXPECT_TRUE(PumpUntil([&] { return DisplayHasSize(*dialog); }));
    EXPECT_GE(dialog->GetSize().GetWidth(), start.GetWidth());
    EXPECT_GE(dialog->GetSize().GetHeight(), start.GetHeight());
    dialog->Destroy();
}

TEST_F(GuiReaderCommands, ImportHandsTheDocumentOverOnlyToARunningAccountingSystem)
{
    const std::string path = g_pFolder->Path() + "/Faktura č. 1 – kopie.isdoc";
    std::filesystem::copy_file(AppTest::SamplePath("isdoc-pdf_test001.isdoc"), path,
                               std::filesystem::copy_options::overwrite_existing);
    OpenSample(path);

    Command(ReaderCommand::ImportToAccounting);
    EXPECT_TRUE(g_launcher.m_lstOpened.empty());
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ("Před importem je zapotřebí nejdříve spustit ekonomický systém TARVEX", g_messages[0]);

    FakeAccountingProcess accounting(g_pFolder->Path());
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            Command(ReaderCommand::ImportToAccounting);
            return !g_launcher.m_lstOpened.empty();
        }));
    std::string encodedFolder;
    for (char c : g_pFolder->Path())
    {
        encodedFolder += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    EXPECT_EQ("qvnisdoc:" + encodedFolder + "%2FFaktura%20%C4%8D.%201%20%E2%80%93%20kopie.isdoc",
              g_launcher.m_lstOpened[0]);
}

TEST_F(GuiReaderCommands, CalculatorIsTheFirstDesktopCalculatorOnThePath)
{
    const std::string folder = g_pFolder->Path() + "/bin";
    const std::string calculator = g_pFolder->Write("bin/mate-calc", "#!/bin/sh\n");
    std::filesystem::permissions(calculator, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    {
        AppTest::ScopedEnv path("PATH", folder.c_str());
        Command(ReaderCommand::Calculator);
    }
    ASSERT_EQ(1u, g_launcher.m_lstStarted.size());
    EXPECT_EQ(calculator, g_launcher.m_lstStarted[0]);
    EXPECT_TRUE(g_messages.empty());
    {
        AppTest::ScopedEnv path("PATH", (folder + "/none").c_str());
        Command(ReaderCommand::Calculator);
    }
    EXPECT_EQ(1u, g_launcher.m_lstStarted.size());
    EXPECT_EQ(1u, g_messages.size());
}

TEST_F(GuiReaderCommands, ExceptionInACommandIsReportedAndClosesTheHalfOpenDocument)
{
    const std::string broken = g_pFolder->Write("rozbitá faktura.isdoc", "<Invoice><DocumentType>1</Invoice>");
    g_picker.m_lstAnswers = {broken};
    g_onMessage = [](const CString&) { throw std::runtime_error("the message box failed"); };
    Command(ReaderCommand::FileOpen);

    // The program is still running: the exception became the open's failure report, in the program's words (its
    // own text is English, for developers).
    ASSERT_TRUE(PumpUntil([] { return g_messages.size() >= 2 && !g_pApp->IsOpening(); }));
    ASSERT_EQ(2u, g_messages.size());
    EXPECT_EQ("Soubor " + broken + " se nepodařilo otevřít.\n\nOperaci přerušila vnitřní chyba programu.",
              g_messages[1]);
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty());
    EXPECT_EQ(CsViewKind::Wallpaper, Child().GetDocumentPane()->GetViewKind());
    const auto& records = Child().GetStatusPane()->GetRecords();
    ASSERT_GE(records.GetCount(), 1);
    EXPECT_STREQ("Operaci přerušila vnitřní chyba programu.",
                 records.GetAt(records.GetCount() - 1).GetText().GetString());
    EXPECT_TRUE(Frame().IsShown());
}

TEST_F(GuiReaderCommands, ExceptionInAnyOtherEventHandlerIsReportedToo)
{
    OpenSample(AppTest::SamplePath("czreg_invoice.isdoc"));
    constexpr int kThrowing = 1999;
    const auto throwing = [](wxCommandEvent&) { throw std::runtime_error("a handler failed"); };
    Frame().Bind(wxEVT_MENU, throwing, kThrowing);
    wxCommandEvent event(wxEVT_MENU, kThrowing);
    event.SetEventObject(&Frame());
    Frame().HandleWindowEvent(event);
    Frame().Unbind(wxEVT_MENU, throwing, kThrowing);

    // Nothing was being opened: the document stays; the failure names it, and why in the program's words.
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ("Soubor " + AppTest::SamplePath("czreg_invoice.isdoc") +
                  " se nepodařilo otevřít.\n\nOperaci přerušila vnitřní chyba programu.",
              g_messages[0]);
    EXPECT_TRUE(g_pApp->GetReader()->IsLoaded());
    EXPECT_TRUE(Frame().IsShown());
}

TEST_F(GuiReaderCommands, ClosedDocumentIsNotReopenedByALanguageSwitch)
{
    OpenSample(AppTest::SamplePath("czreg_invoice.isdoc"));
    Command(ReaderCommand::FileClose);
    EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty());
    Command(ReaderCommand::LanguageSlovak);
    EXPECT_EQ(1, g_pApp->GetLanguage());
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    EXPECT_EQ(CsViewKind::Wallpaper, Child().GetDocumentPane()->GetViewKind());
    Command(ReaderCommand::LanguageCzech);
    EXPECT_EQ(CsViewKind::Wallpaper, Child().GetDocumentPane()->GetViewKind());
}

TEST_F(GuiReaderCommands, WhoSignedIsShownInTheBandTheStatusAndTheTree)
{
    // Documents signed here: the authority of the trusted signer sits in the trusted folder of this test's data.
    AppTest::SignedDocuments documents(*g_pFolder);
    struct Case
    {
        AppTest::Signer signer;
        const char* name;
        wxColour start;
        wxColour end;
        const char* bandText;
        int recordType;
        const char* record; // its start
        int image;
    };
    const wxColour green(0, 160, 0), lightGreen(125, 250, 125);
    const wxColour orange(255, 128, 64), lightYellow(255, 247, 114);
    const wxColour red(160, 0, 0), lightRed(250, 125, 125);
    const char* const untrusted =
        "Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede k důvěryhodné certifikační autoritě.";
    const char* const untrustedRecord = "Elektronický podpis je neporušený, ale certifikátu podepisujícího nelze "
                                        "důvěřovat. Certifikát podpisu nevede k důvěryhodné certifikační autoritě. "
                                        "Podepsal: \xE2\x81\xA8O=\"Velmora Dodavatel, a.s.\", CN=Velmora Dodavatel "
                                        "s.r.o.\xE2\x81\xA9; vydavatel certifikátu: ";
    const Case cases[] = {
        {AppTest::Signer::Trusted, "trusted.isdoc", green, lightGreen, "Podpis dokumentu je v pořádku.", 1,
         "Elektronický podpis je platný.", 4},
        {AppTest::Signer::Impostor, "impostor.isdoc", orange, lightYellow, untrusted, 2, untrustedRecord, 6},
        {AppTest::Signer::UntrustedIssuer, "foreign.isdoc", orange, lightYellow, untrusted, 2, untrustedRecord, 6},
        {AppTest::Signer::Expired, "expired.isdoc", red, lightRed,
         "Podpis dokumentu není platný. Detail naleznete v informačním panelu.", 2,
         "Elektronický podpis je platný, ale certifikát podpisu v době kontroly neplatí.", 6},
        // A trusted signer's key that can be broken: shown like an untrusted signer, the key named.
        {AppTest::Signer::ShortKey, "short-key.isdoc", orange, lightYellow,
         "Podpis dokumentu je neporušený, ale klíč podepisujícího je příliš slabý na to, aby mu bylo možné důvěřovat.",
         2,
         "Elektronický podpis je neporušený, ale certifikátu podepisujícího nelze důvěřovat. Klíč certifikátu podpisu "
         "(RSA, 1024 bitů) je příliš slabý",
         6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = documents.Sign(c.signer, c.name);
        ASSERT_FALSE(path.empty());
        OpenSample(path);
        CsReaderViewBase* pane = Child().GetDocumentPane();
        ASSERT_TRUE(pane->HasHeader());
        // The band tells the verdict once the document's page is on the screen.
        ASSERT_TRUE(PumpUntil([pane] { return pane->IsVerdictShown() != FALSE; }));
        wxColour start;
        wxColour end;
        pane->GetHeaderColors(start, end);
        EXPECT_EQ(c.start, start);
        EXPECT_EQ(c.end, end);
        EXPECT_STREQ("Dokument byl úspěšně zvalidován a je v pořádku.", pane->GetValidationText().GetString());
        EXPECT_STREQ(c.bandText, pane->GetSignatureText().GetString());

        // The signature's line follows the open's trace line.
        const auto& records = Child().GetStatusPane()->GetRecords();
        ASSERT_GE(records.GetCount(), 2);
        EXPECT_EQ(c.recordType, records.GetAt(1).GetType());
        EXPECT_EQ(0u, std::string(records.GetAt(1).GetText().GetString()).find(c.record))
            << records.GetAt(1).GetText().GetString();
        if (c.signer != AppTest::Signer::Trusted)
        {
            for (int i = 0; i < records.GetCount(); ++i)
            {
                EXPECT_NE(CString("Elektronický podpis je platný."), records.GetAt(i).GetText());
            }
        }

        wxTreeCtrl* tree = GetDocumentTree();
        ASSERT_NE(nullptr, tree);
        wxTreeItemIdValue cookie;
        const wxTreeItemId root = tree->GetFirstChild(tree->GetRootItem(), cookie);
        ASSERT_TRUE(root.IsOk());
        EXPECT_EQ(c.image, tree->GetItemImage(root));
    }
    // The certificate dialog of the last document, the weak key's, opens with the same judgement.
    const std::string shown = CertificateDialogText();
    EXPECT_EQ(0u, shown.find("Podpis dokumentu je neporušený, ale klíč podepisujícího je příliš slabý na to, aby mu "
                             "bylo možné důvěřovat.\nKlíč certifikátu podpisu (RSA, 1024 bitů) je příliš slabý"))
        << shown;
    EXPECT_EQ(std::string::npos, shown.find("Elektronický podpis je platný")) << shown;
    // The signer's names as the certificate holds them, without the escapes of their string form.
    EXPECT_NE(std::string::npos, shown.find("O=\"Velmora Dodavatel, a.s.\", CN=Velmora Dodavatel s.r.o.")) << shown;
    EXPECT_EQ(std::string::npos, shown.find('\\')) << shown;

    // A weak algorithm keeps the verdict and adds a warning line below the signature's.
    OpenSample(documents.Sign(AppTest::Signer::Trusted, "sha1.isdoc", HashAlgorithm::haSHA1));
    const auto& records = Child().GetStatusPane()->GetRecords();
    ASSERT_GE(records.GetCount(), 3);
    EXPECT_STREQ("Elektronický podpis je platný.", records.GetAt(1).GetText().GetString());
    EXPECT_EQ(CsStatusRecord::Warning, records.GetAt(2).GetType());
    EXPECT_EQ(0u, std::string(records.GetAt(2).GetText().GetString()).find("Podpis používá slabý algoritmus "));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(GuiReaderCommands, CertificateDialogKeepsTheTrustLineOfALongSubjectWithinReach)
{
    AppTest::SignedDocuments documents(*g_pFolder);
    const std::string path = documents.Sign(AppTest::Signer::LongSubject, "long-subject.isdoc");
    ASSERT_FALSE(path.empty());
    OpenSample(path);
    const std::string trustLine = "Důvěryhodnost: certifikát vede k důvěryhodné kořenové autoritě";
    std::string shown;
    wxRect dialogRect;
    wxRect screen;
    int textHeight = 0;
    int minimumHeight = 0;
    long trustLineNumber = -1;
    long bottomLineNumber = -1;
    OnDialogShown(
        [&](wxDialog* dialog)
        {
            auto* text = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(CsCertificateDlg::kTextId));
            ASSERT_NE(nullptr, text);
            EXPECT_TRUE(PumpUntil([&] { return DisplayHasSize(*dialog); }));
            shown = Utf8(text->GetValue());
            dialogRect = dialog->GetScreenRect();
            screen = wxDisplay(wxDisplay::GetFromWindow(dialog) != wxNOT_FOUND ? wxDisplay::GetFromWindow(dialog) : 0)
                         .GetGeometry();
            textHeight = text->GetSize().GetHeight();
            minimumHeight = dialog->ConvertDialogToPixels(wxSize(274, 115)).GetHeight();
            // Scrolled to its end, the bottom of the text shows the trust line's line.
            const long trustPosition = static_cast<long>(text->GetValue().find(wxString::FromUTF8("Důvěryhodnost")));
            long column = 0;
            text->PositionToXY(trustPosition, &column, &trustLineNumber);
            text->ShowPosition(text->GetLastPosition());
            // The text scrolls once it is laid out: the line at its bottom is read until it is the trust line's.
            PumpUntil(
                [&]
                {
                    long position = -1;
                    const wxSize client = text->GetClientSize();
                    if (text->HitTest(wxPoint(4, client.GetHeight() - 8), &position) != wxTE_HT_UNKNOWN &&
                        position >= 0)
                    {
                        text->PositionToXY(position, &column, &bottomLineNumber);
                    }
                    return bottomLineNumber == trustLineNumber;
                });
            Click(dialog, wxID_OK);
        });
    Command(ReaderCommand::CertificateInfo);
    ASSERT_EQ(1u, g_pHook->m_lstEntered.size());
    // The whole text, trust line last, none of it cut.
    EXPECT_NE(std::string::npos, shown.find("OU=Oddělení 39 "));
    EXPECT_EQ(shown.size() - trustLine.size(), shown.find(trustLine));
    // The dialog grew with its text but stays on the screen; the rest scrolls, the trust line within reach.
    EXPECT_GT(textHeight, minimumHeight);
    EXPECT_TRUE(screen.Contains(dialogRect))
        << dialogRect.x << "," << dialogRect.y << " " << dialogRect.width << "x" << dialogRect.height << " in "
        << screen.width << "x" << screen.height << " text " << textHeight;
    EXPECT_GE(trustLineNumber, 0);
    EXPECT_EQ(trustLineNumber, bottomLineNumber);
}
