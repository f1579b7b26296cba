// SPDX-License-Identifier: MIT
// The program's windows on a display (run under Xvfb): started on a sample, the source toggle, a broken file and
// the language switch.
#include "AppGuiFixture.h"
#include "AppPageScript.h"
#include "AppTestDrag.h"
#include "AppTestSupport.h"
#include "bench/InvoiceGenerator.h"
#include "browser/CsWebBrowser.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "tests/browser/FindBarProbe.h"
#include "tests/xml/XsltHold.h"
#include "viewer/app/CAboutDlg.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsGtkLanguage.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsListBar.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsPageScheme.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsSettingsDlg.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <libintl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

extern char** environ;

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::PumpUntil;

std::string PageSource(CsWebView& pane)
{
    CsWebBrowser* browser = pane.GetBrowser();
    if (browser == nullptr || browser->GetChildren().empty())
    {
        return std::string();
    }
    auto* page = dynamic_cast<wxWebView*>(browser->GetChildren().front());
    return page != nullptr ? std::string(page->GetPageSource().utf8_str()) : std::string();
}

std::string PageUrl(CsWebView& pane)
{
    return pane.GetBrowser() != nullptr ? std::string(pane.GetBrowser()->GetLocationURL().GetString()) : "";
}

// Navigation has finished on the file, and the page's text holds the snippet (not read back when it is empty).
bool ShowsFile(CsWebView& pane, const CString& path, const std::string& snippet)
{
    return !path.IsEmpty() && PageUrl(pane).find(CsTempFolder::GetPath().GetString()) != std::string::npos &&
           PageUrl(pane).find(std::string(path.GetString()).substr(CsTempFolder::GetPath().GetLength())) !=
               std::string::npos &&
           !pane.GetBrowser()->IsNavigating() &&
           (snippet.empty() || PageSource(pane).find(snippet) != std::string::npos);
}

// The reader's own message boxes land in the same list as the application's, and nothing waits behind them; the file
// dialogs are shown for real.
class GuiReaderApp : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        // The program finds the document library's language files beside itself; the test program lies elsewhere.
        CsISDOCResMgr::SetResourceFolder(VELMORA_FAKTURON_TEXTS_DIR);
        static std::string sample = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
        ASSERT_NO_FATAL_FAILURE(StartToolkit(
            []
            {
                // As the program's main does: the language's environment and locale before any thread, then the file
                // named on the command line starts being read before the toolkit.
                CsGtkLanguage::PrepareProcess(CsReaderLanguage::DetectLanguage());
                static char program[] = "velmora";
                char* early[] = {program, sample.data(), nullptr};
                CsReaderApp::StartEarly(2, early);
                ASSERT_TRUE(CsReaderApp::HasEarlyStart());
            }));
        AppGuiTest::g_boxes.m_iUpMs = 0;
        AnswerBoxes(true);
        ASSERT_TRUE(g_pApp->InitInstance(CString(sample)));
        EXPECT_FALSE(CsReaderApp::HasEarlyStart()) << "the start-up open took it over";
        ASSERT_TRUE(PumpUntil([] { return !g_pApp->IsOpening(); })) << "the start-up open did not end";
    }

    static void TearDownTestSuite()
    {
        AppGuiFixture::TearDownTestSuite();
        CsISDOCResMgr::SetResourceFolder(CString());
    }
};

} // namespace

TEST_F(GuiReaderApp, StartedOnASampleShowsTheRenderedInvoice)
{
    // The status row's browser waits until the invoice page has loaded, so that it does not slow that page.
    EXPECT_FALSE(Child().GetStatusPane()->IsBrowserStarted());
    ASSERT_NE(nullptr, Child().GetDocumentPane());
    EXPECT_EQ(CsViewKind::Invoice, Child().GetDocumentPane()->GetViewKind());
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    EXPECT_TRUE(PumpUntil([&] { return pane->GetBrowser()->GetTitle().Find("Faktura") >= 0; }));
    EXPECT_STREQ("Faktura – daňový doklad FV-1/2021", pane->GetBrowser()->GetTitle());
    EXPECT_NE(std::string::npos, PageSource(*pane).find("Odběratelův Dvůr"));

    CsStatusView* status = Child().GetStatusPane();
    ASSERT_NE(nullptr, status);
    ASSERT_GE(status->GetRecords().GetCount(), 3);
    EXPECT_EQ(0, status->GetRecords().GetAt(0).GetType());
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*status, status->GetPagePath(), "Soubor byl úspěšně otevřen."); }));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(GuiReaderApp, StatusRowWhoseStartNobodyAsksForStartsByItself)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("status"));
    auto* status = new CsStatusView(frame, FALSE);
    frame->Show();
    status->AddMessage(CsStatusRecord::Info, CString("Záznam čekající na prohlížeč"), TRUE);
    EXPECT_EQ(nullptr, status->GetBrowser());
    // The page written meanwhile is shown once the browser has started, a few seconds later at the latest.
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*status, status->GetPagePath(), "Záznam čekající na prohlížeč"); }));
    frame->Destroy();

    // Postponing counts the wait again from then, and the start still comes by itself; once started, postponing
    // changes nothing.
    auto* later = new wxFrame(nullptr, wxID_ANY, wxS("status"));
    auto* postponed = new CsStatusView(later, FALSE);
    const auto created = std::chrono::steady_clock::now();
    const auto wait = postponed->GetLatestStart() - created;
    later->Show();
    ASSERT_FALSE(postponed->IsBrowserStarted());
    const auto postponing = std::chrono::steady_clock::now();
    postponed->PostponeStart();
    EXPECT_GE(postponed->GetLatestStart(), postponing + wait);
    postponed->AddMessage(CsStatusRecord::Info, CString("Odložený start"), TRUE);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*postponed, postponed->GetPagePath(), "Odložený start"); }));
    postponed->PostponeStart();
    EXPECT_TRUE(postponed->IsBrowserStarted());
    later->Destroy();

    // A row closed before its browser started takes the unstarted browser with it.
    auto* brief = new wxFrame(nullptr, wxID_ANY, wxS("status"));
    auto* unstarted = new CsStatusView(brief, FALSE);
    unstarted->AddMessage(CsStatusRecord::Info, CString("x"), TRUE);
    EXPECT_FALSE(unstarted->IsBrowserStarted());
    brief->Destroy();
    PumpUntil([] { return false; }, 100);
}

TEST_F(GuiReaderApp, SourceButtonTogglesBetweenSourceAndRendering)
{
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    const CString rendered = pane->GetRenderedPage();
    EXPECT_EQ("<> Zobrazit zdroj", std::string(pane->GetSourceButton()->GetLabel().utf8_str()));

    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(pane->IsSourceMode());
    EXPECT_EQ("Zobrazit ISDOC", std::string(pane->GetSourceButton()->GetLabel().utf8_str()));
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "class=\"tag\""); }));
    const CString source = pane->GetSourcePage();

    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(pane->IsSourceMode());
    // The same rendering again, without a new transformation; the source page is kept for the next toggle.
    EXPECT_EQ(rendered, pane->GetRenderedPage());
    EXPECT_EQ(source, pane->GetSourcePage());
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, rendered, "FV-1/2021"); }));
}

namespace
{
using AppGuiTest::PageWindow;

void ClickSourceButton(CsISDOCView& pane)
{
    wxCommandEvent click(wxEVT_BUTTON, pane.GetSourceButton()->GetId());
    click.SetEventObject(pane.GetSourceButton());
    pane.GetSourceButton()->GetEventHandler()->ProcessEvent(click);
}

// The find bar's text and count in the pane, the bar opened.
std::pair<wxTextCtrl*, wxStaticText*> OpenFindBar(CsISDOCView& pane)
{
    pane.Find();
    return {dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), &pane)),
            dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), &pane))};
}

// Types into the find bar on the open document's report page or XML source page: the page's count is held until the
// mark has been seen on the screen, and follows once let go.
void CheckFindMarksItsMatchAsTyped(CsISDOCView& pane, bool source)
{
    SCOPED_TRACE(source ? "source page" : "report page");
    const auto pump = [](const std::function<bool()>& done) { return PumpUntil(done); };
    if (source)
    {
        ClickSourceButton(pane);
        ASSERT_TRUE(PumpUntil([&] { return ShowsFile(pane, pane.GetSourcePage(), "InvoicedQuantity"); }));
    }
    wxWebView* page = PageWindow(pane);
    ASSERT_NE(nullptr, page);
    // The page the count is held in is the one the bar searches: loaded whole.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return FindBarProbe::RunInFindWorld(static_cast<WebKitWebView*>(page->GetNativeBackend()),
                                                "document.readyState", pump) == "complete" &&
                   !pane.GetBrowser()->IsNavigating();
        }));
    // Named variables rather than a structured binding, which clang 14 does not let a lambda capture.
    const std::pair<wxTextCtrl*, wxStaticText*> findBar = OpenFindBar(pane);
    wxTextCtrl* const text = findBar.first;
    wxStaticText* const count = findBar.second;
    ASSERT_TRUE(text && count);
    // The bar searched the new page again for the text it holds: that match is let go first.
    text->Clear();
    auto* view = static_cast<WebKitWebView*>(page->GetNativeBackend());
    FindBarProbe::RunInFindWorld(view, "window.getSelection().removeAllRanges(), 'none'", pump);
    ASSERT_TRUE(PumpUntil([&] { return FindBarProbe::PixelsOnScreen(page, FindBarProbe::MatchColour) < 40; }));
    FindBarProbe::HeldCount held(view, pump);
    const long before = FindBarProbe::PixelsOnScreen(page, FindBarProbe::MatchColour);
    text->AppendText(wxS("k"));
    text->AppendText(wxS("s"));
    ASSERT_TRUE(PumpUntil([&] { return held.Reached() && held.Marked(); }))
        << "the count did not wait for the painted mark; the bar says " << count->GetLabel().utf8_str();
    EXPECT_TRUE(PumpUntil([&] { return FindBarProbe::PixelsOnScreen(page, FindBarProbe::MatchColour) > before + 40; }))
        << "no match is marked on the screen";
    EXPECT_EQ(wxString::FromUTF8("1 / …"), count->GetLabel()) << "the count came while held";
    held.Release();
    EXPECT_TRUE(PumpUntil([&] { return count->GetLabel().StartsWith(wxS("1 / ")); })) << count->GetLabel().utf8_str();
    // The next page is searched from a closed bar: an open one searches a new page again for its text by itself, and
    // that mark could stand on the screen before the typed one.
    wxWindow* bar = text->GetParent();
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
    close.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(close);
    EXPECT_TRUE(PumpUntil([bar] { return !bar->IsShown(); }));
}

// Opens an invoice of the given number of lines and shows its report page.
CsISDOCView* OpenGeneratedInvoice(const char* name, int lines)
{
    const std::string file = g_pFolder->Write(name, InvoiceGenerator::Make602(lines));
    g_pApp->OpenFile(CString(file));
    CsISDOCView* pane = g_pApp->GetActiveChildFrame()->GetISDOCPane();
    if (pane == nullptr || !PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "Šroubovák"); }))
    {
        return nullptr;
    }
    return pane;
}
} // namespace

// Find marks its current match on the screen as soon as it is found, on the report page and the XML source page of a
// 10,000-line invoice (an entry each: laying out the long page takes most of a test's time on a busy machine) and of a
// small one.
TEST_F(GuiReaderApp, FindMarksItsMatchAsTypedOnALongReportPage)
{
    CsISDOCView* pane = OpenGeneratedInvoice("find-10000.isdoc", 10000);
    ASSERT_NE(nullptr, pane);
    CheckFindMarksItsMatchAsTyped(*pane, false);
}

TEST_F(GuiReaderApp, FindMarksItsMatchAsTypedOnALongSourcePage)
{
    CsISDOCView* pane = OpenGeneratedInvoice("find-10000.isdoc", 10000);
    ASSERT_NE(nullptr, pane);
    CheckFindMarksItsMatchAsTyped(*pane, true);
    ClickSourceButton(*pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "Šroubovák"); }));
}

// On both pages of an invoice a word typed without its diacritics, or in capitals, finds and counts what the accented
// word does; a word in neither says so.
TEST_F(GuiReaderApp, FindIgnoresDiacriticsOnBothPages)
{
    CsISDOCView* pane = OpenGeneratedInvoice("find-folded.isdoc", 20);
    ASSERT_NE(nullptr, pane);
    // Named variables rather than a structured binding, which clang 14 does not let a lambda capture.
    const std::pair<wxTextCtrl*, wxStaticText*> findBar = OpenFindBar(*pane);
    wxTextCtrl* const text = findBar.first;
    wxStaticText* const count = findBar.second;
    ASSERT_TRUE(text && count);
    const wxString notFound = wxString::FromUTF8("Nenalezeno");
    for (const bool source : {false, true})
    {
        SCOPED_TRACE(source ? "source page" : "report page");
        if (source)
        {
            ClickSourceButton(*pane);
            ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "InvoicedQuantity"); }));
        }
        wxString counted;
        for (const char* word : {"Šroubovák", "sroubovak", "SROUBOVAK", "šróubovak"})
        {
            SCOPED_TRACE(word);
            text->SetValue(wxString::FromUTF8(word));
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    return count->GetLabel().StartsWith(wxS("1 / ")) &&
                           !count->GetLabel().Contains(wxString::FromUTF8("…"));
                }))
                << count->GetLabel().utf8_str();
            if (counted.empty())
            {
                counted = count->GetLabel();
            }
            EXPECT_EQ(counted, count->GetLabel());
        }
        text->SetValue(wxS("xylofon"));
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == notFound; })) << count->GetLabel().utf8_str();
    }
}

TEST_F(GuiReaderApp, FindMarksItsMatchAsTypedOnEveryPageOfASmallInvoice)
{
    CsISDOCView* pane = OpenGeneratedInvoice("find-20.isdoc", 20);
    ASSERT_NE(nullptr, pane);
    CheckFindMarksItsMatchAsTyped(*pane, false);
    CheckFindMarksItsMatchAsTyped(*pane, true);
    ClickSourceButton(*pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "Šroubovák"); }));
}

// The find bar speaks of the page shown: after a switch to the source page, back, or to another document it searches
// that page again. Its count is drawn in the bar's own colours whether the focus is in the bar or elsewhere.
TEST_F(GuiReaderApp, FindSpeaksOfThePageShownInTheBarsOwnColours)
{
    g_pApp->OpenFile(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc")));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    // Named variables rather than a structured binding, which clang 14 does not let a lambda capture.
    const std::pair<wxTextCtrl*, wxStaticText*> findBar = OpenFindBar(*pane);
    wxTextCtrl* const text = findBar.first;
    wxStaticText* const count = findBar.second;
    ASSERT_TRUE(text && count);
    wxWindow* bar = text->GetParent();
    const wxString notFound = wxString::FromUTF8("Nenalezeno");
    // An element's name: in the XML source alone.
    text->SetValue(wxS("InvoiceLines"));
    ASSERT_TRUE(PumpUntil([&] { return count->GetLabel() == notFound; })) << count->GetLabel().utf8_str();

    // Every state in the bar's own colours: the count's empty end and the bar beside it, with the focus in the bar
    // and elsewhere.
    const auto expectBarColours = [&](const char* state)
    {
        SCOPED_TRACE(state);
        const wxColour own = bar->GetBackgroundColour();
        const unsigned expected = (unsigned(own.Red()) << 16) | (unsigned(own.Green()) << 8) | own.Blue();
        const wxPoint countEnd(count->GetSize().x - 2, count->GetSize().y / 2);
        const wxPoint beside(count->GetPosition().x + count->GetSize().x + 4, bar->GetSize().y / 2);
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return FindBarProbe::ColourOnScreen(count, countEnd) == expected &&
                       FindBarProbe::ColourOnScreen(bar, beside) == expected;
            }))
            << std::hex << "count " << FindBarProbe::ColourOnScreen(count, countEnd) << ", bar "
            << FindBarProbe::ColourOnScreen(bar, beside) << ", own " << expected;
    };
    text->SetFocus();
    expectBarColours("focus in the bar");

    // The focus elsewhere while the page changes and the bar answers.
    pane->GetSourceButton()->SetFocus();
    ClickSourceButton(*pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), ""); }));
    EXPECT_TRUE(PumpUntil([&] { return count->GetLabel().StartsWith(wxS("1 / ")); })) << count->GetLabel().utf8_str();
    EXPECT_EQ("invoicelines",
              FindBarProbe::RunInFindWorld(static_cast<WebKitWebView*>(PageWindow(*pane)->GetNativeBackend()),
                                           "window.getSelection().toString().toLowerCase()",
                                           [](const std::function<bool()>& done) { return PumpUntil(done); }));

    ClickSourceButton(*pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == notFound; })) << count->GetLabel().utf8_str();
    expectBarColours("focus elsewhere");

    // Another document: the bar shown with it says nothing of the page before.
    text->SetValue(wxString::FromUTF8("Šroubovák"));
    ASSERT_TRUE(PumpUntil([&] { return count->GetLabel() == notFound; })) << count->GetLabel().utf8_str();
    g_pApp->OpenFile(CString(g_pFolder->Write("find-other.isdoc", InvoiceGenerator::Make602(20))));
    pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    // On the screen: the page is hidden until it has come.
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "") && !pane->IsPageCovered(); }));
    auto* shown = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), pane));
    if (shown != nullptr && shown->IsShownOnScreen())
    {
        EXPECT_TRUE(PumpUntil([&] { return shown->GetLabel().StartsWith(wxS("1 / ")); }))
            << shown->GetLabel().utf8_str();
    }
    else
    {
        EXPECT_TRUE(shown == nullptr || shown->GetLabel() != notFound);
    }
}

// From a click on the source button until the page it asked for is shown, the program shows it is at work: a busy
// cursor and a line in the status bar, both gone once the page is shown, to the source and back; a page given up
// for the next click leaves nothing behind.
TEST_F(GuiReaderApp, PreparingAPageShowsThatTheProgramIsAtWork)
{
    g_pApp->OpenFile(CString(g_pFolder->Write("busy.isdoc", InvoiceGenerator::Make602(2000))));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    // Shown, and the pane no longer busy with it (the open's page ends the busy state as it arrives).
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "") && !pane->IsPreparingPage(); }));
    wxFrame* frame = g_pApp->GetMainFrame();
    ASSERT_NE(nullptr, frame->GetStatusBar());
    const auto statusLine = [frame] { return std::string(frame->GetStatusBar()->GetStatusText().utf8_str()); };
    EXPECT_FALSE(pane->IsPreparingPage());
    EXPECT_EQ("", statusLine());
    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    for (const bool toSource : {true, false})
    {
        SCOPED_TRACE(toSource ? "to the source" : "back");
        pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
        ASSERT_EQ(toSource, static_cast<bool>(pane->IsSourceMode()));
        EXPECT_TRUE(wxIsBusy());
        EXPECT_TRUE(pane->IsPreparingPage());
        EXPECT_EQ("Připravuje se stránka…", statusLine());
        ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
        // The page may be made on a worker after the click; it ended the busy state itself.
        const CString target = toSource ? pane->GetSourcePage() : pane->GetRenderedPage();
        ASSERT_FALSE(target.IsEmpty());
        const std::string name = std::string(target.GetString()).substr(CsTempFolder::GetPath().GetLength());
        EXPECT_NE(std::string::npos, PageUrl(*pane).find(name)) << PageUrl(*pane);
        EXPECT_FALSE(wxIsBusy());
        EXPECT_EQ("", statusLine());
    }
    // Two clicks in a row: the first page is given up for the second, and the pane is busy until that one is shown.
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(wxIsBusy());
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
    EXPECT_FALSE(pane->GetBrowser()->IsNavigating()) << "no longer busy while the page still loads";
    EXPECT_FALSE(pane->IsSourceMode());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ("", statusLine());
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), ""); }));
    EXPECT_FALSE(pane->IsPreparingPage());
}

namespace
{
// Gives an open dialog the file, and notes what the window showed while a message box of the open was up.
class OpenWatcher : public ICsFileDialogAnswerer, public ICsMsgBoxAnswerer
{
public:
    std::string file;
    std::vector<std::string> linesAtBoxes;
    std::vector<bool> busyAtBoxes;

    int Answer(const CsFileDialogRequest&, CString& path) override
    {
        path = CString(file.c_str());
        return IDOK;
    }
    int Answer(CsMsgBoxRequest&) override
    {
        linesAtBoxes.emplace_back(g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText().utf8_str());
        busyAtBoxes.push_back(wxIsBusy());
        return IDOK;
    }
};
} // namespace

// File > Open says that the program is at work from the dialog's answer on: while the file is read (a refused file's
// first box comes from its reading) and, for an invoice, until its page has come, as the tree and the records
// show the new file before then. Nothing is left busy after either.
TEST_F(GuiReaderApp, AnOpenShowsThatTheProgramIsAtWorkUntilItsPageHasCome)
{
    g_pApp->SetMessageSink(nullptr);
    OpenWatcher watcher;
    CsFileDialogBase::SetAnswerer(&watcher);
    CQvnMsgBox::SetAnswerer(&watcher);
    wxFrame* frame = g_pApp->GetMainFrame();
    const auto statusLine = [frame] { return std::string(frame->GetStatusBar()->GetStatusText().utf8_str()); };
    const auto open = [frame]
    {
        wxCommandEvent command(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::FileOpen));
        frame->GetEventHandler()->ProcessEvent(command);
    };

    watcher.file = g_pFolder->Write("odmitnuty.isdoc", "<poznamka/>");
    open();
    // The file is read on a worker: busy from the dialog's answer on.
    EXPECT_TRUE(wxIsBusy());
    EXPECT_EQ("Otevírá se soubor…", statusLine());
    // The statement that the file is no ISDOC document comes from its reading; the failed open's message after it.
    ASSERT_TRUE(PumpUntil([&] { return watcher.linesAtBoxes.size() == 2 && !g_pApp->IsOpening(); }));
    EXPECT_EQ("Otevírá se soubor…", watcher.linesAtBoxes[0]);
    EXPECT_TRUE(watcher.busyAtBoxes[0]);
    EXPECT_EQ("", statusLine());
    EXPECT_FALSE(wxIsBusy());

    // What the window shows as the open ends, once the file is read.
    struct Shown
    {
        bool bPreparing = false;
        bool bBusy = false;
        std::string strLine;
        std::string strPath;
    };
    std::vector<Shown> atOpened;
    CsOpenTrace::SetObserver(
        [&](const char* step)
        {
            CsISDOCView* shown = Child().GetISDOCPane();
            if (wxThread::IsMain() && std::string(step) == "file opened" && shown != nullptr)
            {
                atOpened.push_back(Shown{shown->IsPreparingPage() != FALSE, wxIsBusy(), statusLine(),
                                         g_pApp->GetReader()->GetDisplayPath().GetString()});
            }
        });
    watcher.file = g_pFolder->Write("otevreny.isdoc", InvoiceGenerator::Make602(2000));
    open();
    EXPECT_TRUE(wxIsBusy());
    ASSERT_TRUE(PumpUntil([&] { return !g_pApp->IsOpening(); }));
    CsOpenTrace::SetObserver(nullptr);
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_EQ(1u, atOpened.size());
    EXPECT_EQ(watcher.file, atOpened[0].strPath);
    EXPECT_TRUE(atOpened[0].bPreparing);
    EXPECT_TRUE(atOpened[0].bBusy);
    EXPECT_EQ("Připravuje se stránka…", atOpened[0].strLine);
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
    EXPECT_TRUE(ShowsFile(*pane, pane->GetRenderedPage(), ""));
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ("", statusLine());
    CsFileDialogBase::SetAnswerer(nullptr);
    AnswerBoxes(true);
}

// Printing the page says that the program is at work from the print dialog's OK until the page has been printed.
TEST_F(GuiReaderApp, PrintingShowsThatTheProgramIsAtWorkUntilThePageIsPrinted)
{
    g_pApp->OpenFile(CString(g_pFolder->Write("tisk.isdoc", InvoiceGenerator::Make602(200))));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "") && !pane->IsPreparingPage(); }));
    wxFrame* frame = g_pApp->GetMainFrame();
    const auto statusLine = [frame] { return std::string(frame->GetStatusBar()->GetStatusText().utf8_str()); };
    const std::string pdf = g_pFolder->Path() + "/tisk.pdf";
    std::string lineAtOk;
    CsWebView::SetPrintDialogAnswerer(
        [&](void* operation)
        {
            lineAtOk = statusLine();
            auto* print = static_cast<WebKitPrintOperation*>(operation);
            GtkPrintSettings* settings = gtk_print_settings_new();
            gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
            webkit_print_operation_set_print_settings(print, settings);
            g_object_unref(settings);
            webkit_print_operation_print(print);
            return TRUE;
        });
    wxCommandEvent command(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::Print));
    frame->GetEventHandler()->ProcessEvent(command);
    // The page asks for its printing once its script has run.
    ASSERT_TRUE(PumpUntil([&] { return pane->IsPrinting(); })) << "the page did not ask to be printed";
    EXPECT_EQ("", lineAtOk);
    EXPECT_TRUE(wxIsBusy());
    EXPECT_EQ("Tiskne se…", statusLine());
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsPrinting(); })) << "still printing";
    CsWebView::SetPrintDialogAnswerer(nullptr);
    EXPECT_FALSE(wxIsBusy());
    EXPECT_EQ("", statusLine());
    struct stat printed = {};
    EXPECT_EQ(0, stat(pdf.c_str(), &printed));
    EXPECT_GT(printed.st_size, 0);
}

namespace
{
// While it lives, no file of the process grows: every page write fails as on a full disk (root writes any folder, so
// a folder's mode would not stop it). The signal such a write raises is ignored, so that the write fails instead.
class NoFileGrows
{
public:
    NoFileGrows()
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrows()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previous);
    }
    NoFileGrows(const NoFileGrows&) = delete;
    NoFileGrows& operator=(const NoFileGrows&) = delete;

private:
    rlimit m_saved{};
    void (*m_previous)(int) = SIG_DFL;
};
} // namespace

// A report page that cannot be written: to the source page and back the pane is busy only while a page is on its
// way. The way back writes the report page anew; where that fails too, the user hears why, the source page stays
// and nothing is left busy; once the folder takes it, the page comes.
TEST_F(GuiReaderApp, AReportPageThatCannotBeWrittenLeavesNothingBusy)
{
    const std::string path =
        g_pFolder->Write("unwritten.isdoc", AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc")));
    // The page of the document shown before, on its way, keeps the pane busy until it has come.
    ASSERT_TRUE(PumpUntil([] { return !wxIsBusy(); }));
    {
        NoFileGrows full;
        g_pApp->OpenFile(CString(path));
    }
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(pane->GetRenderedPage().IsEmpty());
    const auto toldNotWritten = []
    {
        return std::count_if(g_messages.begin(), g_messages.end(),
                             [](const std::string& message)
                             { return message.find("Stránku se nepodařilo zapsat") != std::string::npos; });
    };
    EXPECT_GE(toldNotWritten(), 1);
    EXPECT_FALSE(pane->IsPreparingPage());
    EXPECT_FALSE(wxIsBusy());

    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(pane->IsSourceMode());
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "class=\"tag\""); }));

    // The report page is made on a worker, and written once it has come: at the click, or later when the worker is
    // still at it (the pane busy meanwhile).
    g_messages.clear();
    {
        NoFileGrows full;
        pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
    }
    EXPECT_EQ(1, toldNotWritten());
    EXPECT_FALSE(wxIsBusy()) << "a busy cursor that nothing ends";
    EXPECT_TRUE(pane->IsSourceMode());
    EXPECT_EQ("Zobrazit ISDOC", std::string(pane->GetSourceButton()->GetLabel().utf8_str()));
    EXPECT_TRUE(pane->GetRenderedPage().IsEmpty());

    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(pane->IsSourceMode());
    EXPECT_TRUE(wxIsBusy());
    ASSERT_TRUE(PumpUntil([&] { return !pane->GetRenderedPage().IsEmpty(); }));
    ASSERT_TRUE(PumpUntil([&] { return !pane->IsPreparingPage(); })) << "still busy";
    EXPECT_FALSE(wxIsBusy());
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    EXPECT_EQ(1, toldNotWritten());
}

// A file replaced on disk just after it was opened: the report and the source page, made ahead on workers, show the
// bytes that were checked, not the new file.
TEST_F(GuiReaderApp, PagesShowTheCheckedBytesOfAFileReplacedAfterTheOpen)
{
    const std::string checked = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    std::string replacement = checked;
    replacement.replace(replacement.find("FV-1/2021"), 9, "PODVRH-99");
    const std::string path = g_pFolder->Write("replaced.isdoc", checked);
    g_pApp->OpenFile(CString(path));
    g_pFolder->Write("replaced.isdoc", replacement);
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    // The source page's worker starts once the report page has loaded, well after the file changed.
    AppGuiTest::Pump(500);
    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "FV-1/2021"); }));
    for (const CString& page : {pane->GetRenderedPage(), pane->GetSourcePage()})
    {
        EXPECT_EQ(std::string::npos, AppTest::ReadFile(page.GetString()).find("PODVRH")) << page.GetString();
    }
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
}

// A package's source page is made ahead as a plain file's is: once its report page has come, on a worker, while the
// window goes on (held for this test where the worker begins it); the click then shows it without making it again.
TEST_F(GuiReaderApp, APackagesSourcePageIsMadeAheadOffTheWindowThread)
{
    // The sample the program started on has its pages, the source page made ahead among them, before the hold.
    CsISDOCView* started = Child().GetISDOCPane();
    ASSERT_NE(nullptr, started);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*started, started->GetRenderedPage(), "FV-1/2021"); }));
    ASSERT_TRUE(PumpUntil([] { return CsLectorix::GetRunningWorkers() == 0; }));
    XsltHold::Gate gate;
    std::atomic<int> onWorkers(0);
    int onWindowThread = 0;
    CsOpenTrace::SetWorkerObserver(
        [&](const char* step)
        {
            if (std::string(step) == "source page begun")
            {
                ++onWorkers;
                gate.Pass();
            }
        });
    CsOpenTrace::SetObserver(
        [&](const char* step)
        {
            if (std::string(step) == "source page made")
            {
                ++onWindowThread;
            }
        });
    struct ObserversEnd
    {
        ~ObserversEnd()
        {
            CsOpenTrace::SetWorkerObserver(nullptr);
            CsOpenTrace::SetObserver(nullptr);
        }
    } observersEnd;

    g_pApp->OpenFile(CString(AppTest::SamplePath("node-isdoc-pdf_test000.isdocx")));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    // The window's loop runs while the worker is held.
    EXPECT_TRUE(PumpUntil([&] { return gate.Held() == 1; })) << "the source page is not made ahead on a worker";
    gate.Open();
    ClickSourceButton(*pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "FV-1/2021"); }));
    EXPECT_NE(std::string::npos, AppTest::ReadFile(pane->GetSourcePage().GetString()).find("class=\"tag\""));
    EXPECT_EQ(1, onWorkers.load());
    EXPECT_EQ(0, onWindowThread);
    ClickSourceButton(*pane);
}

// The source page of a long document shows its first screen at once and leaves the rest unlaid until it comes near
// the screen: the rest is still there for the find bar and for copying.
TEST_F(GuiReaderApp, TheWholeSourceOfALongDocumentIsFoundAndCopied)
{
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    std::string lines;
    for (int line = 1; line <= 3000; ++line)
    {
        lines += "<!-- řádek " + std::to_string(line) + " -->\n";
    }
    const std::size_t end = xml.rfind("</Invoice>");
    ASSERT_NE(std::string::npos, end);
    xml.insert(end, lines + "<!-- konec zdroje -->\n");
    g_pApp->OpenFile(CString(g_pFolder->Write("long-source.isdoc", xml)));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "konec zdroje"); }));

    pane->Find();
    auto* bar = wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindBar"), pane);
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), pane));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), pane));
    ASSERT_TRUE(bar && text && count);
    text->SetValue(wxString::FromUTF8("konec zdroje"));
    EXPECT_TRUE(PumpUntil([count] { return count->GetLabel().StartsWith(wxS("1 / ")); }))
        << count->GetLabel().utf8_str();
    text->SetValue(wxString::FromUTF8("řádek 2999 "));
    EXPECT_TRUE(PumpUntil([count] { return count->GetLabel().StartsWith(wxS("1 / ")); }))
        << count->GetLabel().utf8_str();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    bar->GetEventHandler()->ProcessEvent(escape);

    pane->SelectAll();
    pane->Copy();
    wxString copied;
    const auto copiedAll = [&copied]
    {
        wxTextDataObject data;
        if (wxTheClipboard->Open())
        {
            if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            {
                copied = data.GetText();
            }
            wxTheClipboard->Close();
        }
        return copied.Contains(wxS("konec zdroje"));
    };
    EXPECT_TRUE(PumpUntil(copiedAll));
    const std::string all(copied.utf8_str());
    EXPECT_EQ(0u, all.find("<?xml")) << all.substr(0, 100);
    for (int line = 1; line <= 3000; line += 1)
    {
        if (all.find("<!-- řádek " + std::to_string(line) + " -->\n") == std::string::npos)
        {
            ADD_FAILURE() << "line " << line << " was not copied";
            break;
        }
    }
    EXPECT_NE(std::string::npos, all.find("</Invoice>"));

    g_pApp->OpenFile(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc")));
    pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
}

// A page no longer wanted holds nothing up. A 10,000-line invoice whose last line repeats another line's ID is refused
// by its schema while its page may be being made ahead; the report template, wrapped for this test, holds that page at
// its first instruction. A small invoice opened right after is shown while the refused one's page is still held there,
// or never began its transformation at all: the refusal stopped it first.
TEST_F(GuiReaderApp, ASmallInvoiceOpensWhileALongRefusedOnesPageIsHeld)
{
    const CString small(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    std::string refused = AppTest::LongInvoice(10000);
    const std::size_t last = refused.rfind("copy-9999");
    ASSERT_NE(std::string::npos, last);
    refused.replace(last, 9, "copy-1");
    const CString longInvoice(g_pFolder->Write("10000-lines-refused.isdoc", refused));
    // The program's data with its report core wrapped: the wrapper hands the count of the invoice's lines to the test
    // first, then makes the page as the core does.
    AppTest::ScratchFolder program;
    AppTest::WrapProgramTemplate(program, "QvnReportCore", "count(/*/*[local-name() = 'InvoiceLines']/*)");
    CsReaderSettings::SetProgramFolder(CString(program.Path()));
    XsltHold::Gate gate;
    std::atomic<int> longPages(0);
    XsltHold::Scope hook(
        [&](int lines)
        {
            if (lines > 1000)
            {
                ++longPages;
                gate.Pass();
            }
        });

    g_pApp->OpenFile(longInvoice);
    EXPECT_NE(g_pApp->GetCurrentPath(), longInvoice);
    g_pApp->OpenFile(small);
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }))
        << "the small invoice was not shown";
    // The refused page stands at the gate, or its transformation never began; no other page of it was begun.
    EXPECT_LE(longPages.load(), 1);
    gate.Open();
    EXPECT_TRUE(PumpUntil([] { return CsLectorix::GetRunningWorkers() == 0; }));
    CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
}

TEST_F(GuiReaderApp, NavigationAwayFromOwnPagesIsRefused)
{
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    const std::string outside = g_pFolder->Write("outside.html", "<html><body>outside</body></html>");
    pane->NavigateTo(CString(outside));
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(std::string::npos, PageUrl(*pane).find("outside.html"));
    EXPECT_EQ(std::string::npos, PageSource(*pane).find("outside"));
}

TEST_F(GuiReaderApp, ALongPageComesWholeThroughThePageScheme)
{
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    // Far more than the part sent before the pause; the title at the very end shows that the rest arrived too.
    std::string html = "<html><body>";
    while (html.size() < 4 * CsPageScheme::FirstPartBytes)
    {
        html += "<p>Řádek faktury s textem</p>";
    }
    html += "<p>konec stránky</p><title>Konec</title></body></html>";
    const CString page = CsTempFolder::WriteNewFile("html", html);
    ASSERT_FALSE(page.IsEmpty());
    pane->NavigateTo(page);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, page, "konec stránky"); }));
    EXPECT_EQ(0u, PageUrl(*pane).rfind(std::string(CsPageScheme::Name) + ":", 0));
    EXPECT_TRUE(PumpUntil([&] { return pane->GetBrowser()->GetTitle() == "Konec"; }));
    CsTempFolder::DeleteFile(page);
}


TEST_F(GuiReaderApp, AmountsNeverRunTogetherAtAnyWindowWidth)
{
    // A large invoice's amounts ("191 394,00" beside "1 102 794,00") in the line table, the VAT recapitulation and the
    // totals: at every width of the window each amount's text stays inside its cell, clear of the cell's padding,
    // so two neighbouring amounts always stand apart; a narrow window scrolls the page instead.
    // A sample whose amounts are made large: each VAT amount 191394.00, each other amount 1102794.00.
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    for (std::size_t at = xml.find("Amount>"); at != std::string::npos; at = xml.find("Amount>", at + 1))
    {
        const std::size_t open = xml.rfind('<', at);
        if (xml[open + 1] == '/')
        {
            continue;
        }
        const std::size_t from = at + 7;
        const std::size_t to = xml.find('<', from);
        const bool vat = xml.compare(at - 3, 3, "Tax") == 0;
        xml.replace(from, to - from, vat ? "191394.00" : "1102794.00");
    }
    g_pApp->OpenFile(CString(g_pFolder->Write("wide-amounts.isdoc", xml)));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "1\xC2\xA0" "102\xC2\xA0" "794,00"); }));
    auto* page = dynamic_cast<wxWebView*>(pane->GetBrowser()->GetChildren().front());
    ASSERT_NE(nullptr, page);
    // Each number cell whose text comes closer than 3 pixels to its edges, or overflows it: its text and the gaps.
    const std::string script = (R"JS(
        (function () {
          var bad = [], cells = document.querySelectorAll(
              'table.lines td:not(:first-child), table.grid td.num, table.sum td.num');
          for (var i = 0; i < cells.length; ++i) {
            var td = cells[i], range = document.createRange();
            if (!td.textContent.trim()) continue;
            range.selectNodeContents(td);
            var text = range.getBoundingClientRect(), box = td.getBoundingClientRect();
            if (text.left < box.left + 3 || text.right > box.right - 3)
              bad.push(td.textContent.trim() + ' [' + Math.round(text.left - box.left) + ', ' +
                       Math.round(box.right - text.right) + ']');
          }
          return String(cells.length) + (bad.length ? ': ' + bad.join(' | ') : '');
        })())JS");
    wxWindow* frame = g_pApp->GetMainFrame();
    const wxSize original = frame->GetSize();
    for (const int width : {original.GetWidth(), 1280, 900, 700, 520})
    {
        SCOPED_TRACE(width);
        frame->SetSize(width, original.GetHeight());
        // The page has taken its window's new width.
        std::optional<std::string> pageWidth;
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                pageWidth = AppGuiTest::RunPageScript(*page, "String(window.innerWidth)");
                return !pageWidth || *pageWidth == std::to_string(page->GetSize().GetWidth());
            }))
            << (pageWidth ? *pageWidth : "") << " in " << page->GetSize().GetWidth();
        ASSERT_TRUE(pageWidth);
        const std::optional<std::string> shown = AppGuiTest::RunPageScript(*page, script);
        ASSERT_TRUE(shown);
        EXPECT_EQ(std::string::npos, shown->find(':')) << *shown;
        EXPECT_GE(std::atoi(shown->c_str()), 30) << *shown; // the cells were found
    }
    frame->SetSize(original);
}

TEST_F(GuiReaderApp, ADocumentsBidiControlsReorderNothingTheUserReads)
{
    // An invoice whose number holds a right-to-left override ("FV-" U+202E "2026-000001" read as "FV-100000-6202"),
    // as does its supplier's name. Where the user meets them (the page's heading and party box, the source page and
    // the document tree) each control shows as U+FFFD and the characters stand on the screen in the order the file
    // has them: each one's left edge right of the one before. The printout is made of the same page.
    const std::string rlo = "\xE2\x80\xAE";
    const std::string mark = "\xEF\xBF\xBD";
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::pair<std::string, std::string> changes[] = {
        {"<ID>FV-1/2021</ID>", "<ID>FV-" + rlo + "2026-000001</ID>"},
        {"<Name>Demoverze</Name>", "<Name>Demo" + rlo + "verze 42</Name>"}};
    for (const auto& [from, to] : changes)
    {
        ASSERT_NE(std::string::npos, xml.find(from));
        xml.replace(xml.find(from), from.size(), to);
    }
    g_pApp->OpenFile(CString(g_pFolder->Write("reordering.isdoc", xml)));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "2026-000001"); }));
    wxWebView* page = PageWindow(*pane);
    ASSERT_NE(nullptr, page);
    // The left edge of each character of the text (JavaScript's escapes) in the first text node that holds it, in
    // the text's order; "in order" when each stands right of the one before.
    const auto order = [&](const std::string& text)
    {
        return AppGuiTest::RunPageScript(*page, R"JS(
            (function (needle) {
              var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), node;
              while ((node = walker.nextNode()) && node.data.indexOf(needle) < 0) {}
              if (!node) return 'missing';
              var at = node.data.indexOf(needle), range = document.createRange(), lefts = [];
              for (var i = 0; i < needle.length; ++i) {
                range.setStart(node, at + i);
                range.setEnd(node, at + i + 1);
                lefts.push(Math.round(range.getBoundingClientRect().left));
              }
              for (var j = 1; j < lefts.length; ++j)
                if (lefts[j] <= lefts[j - 1]) return 'reordered: ' + lefts.join(' ');
              return 'in order';
            })(')JS" + text + "')");
    };
    EXPECT_EQ("in order", order("FV-\\uFFFD2026-000001").value_or("no answer"));
    EXPECT_EQ("in order", order("Demo\\uFFFDverze 42").value_or("no answer"));
    EXPECT_EQ("Faktura \xE2\x80\x93 da\xC5\x88ov\xC3\xBD doklad FV-" + mark + "2026-000001",
              AppGuiTest::RunPageScript(*page, "document.querySelector('h1').textContent").value_or("no answer"));

    wxTreeCtrl* tree = GetDocumentTree();
    ASSERT_NE(nullptr, tree);
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ("FV-" + mark + "2026-000001", std::string(tree->GetItemText(root).utf8_str()));

    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "class=\"tag\""); }));
    page = PageWindow(*pane);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("in order", order("FV-\\uFFFD2026-000001").value_or("no answer"));
    EXPECT_EQ("in order", order("Demo\\uFFFDverze 42").value_or("no answer"));
    EXPECT_EQ(std::string::npos, PageSource(*pane).find(rlo));
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
}

// A number holding a zero-width space ("FV-2026" U+200B "-000001") must not read as a clean one anywhere: the report
// page and the XML source page show the mark in WebKit, and what is copied from either is what was shown.
TEST_F(GuiReaderApp, ANumbersInvisibleCharacterShowsAndIsCopiedAsItsMarkOnBothPages)
{
    const std::string zwsp = "\xE2\x80\x8B";
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::string from = "<VariableSymbol>10111</VariableSymbol>";
    ASSERT_NE(std::string::npos, xml.find(from));
    xml.replace(xml.find(from), from.size(), "<VariableSymbol>FV-2026" + zwsp + "-000001</VariableSymbol>");
    g_pApp->OpenFile(CString(g_pFolder->Write("hidden-space.isdoc", xml)));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-2026"); }));
    // The number as the page's text holds it, each character of it outside ASCII as a \u escape.
    const auto shown = [&]
    {
        wxWebView* page = PageWindow(*pane);
        return page == nullptr ? std::string("no page")
                               : AppGuiTest::RunPageScript(*page, R"JS(
            (function () {
              var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), node;
              while ((node = walker.nextNode()) && node.data.indexOf('FV-2026') < 0) {}
              if (!node) return 'missing';
              // On the screen, as what the user copies is: the source page lays out no block off it, and a copy
              // holds nothing of one.
              node.parentElement.scrollIntoView();
              window.numberOnScreen = false;
              requestAnimationFrame(function () {
                requestAnimationFrame(function () { window.numberOnScreen = true; });
              });
              var at = node.data.indexOf('FV-2026');
              return node.data.substr(at, 15).replace(/[^ -~]/g, function (c) {
                return '\\u' + c.charCodeAt(0).toString(16);
              });
            })())JS")
                                     .value_or("no answer");
    };
    // The whole page copied as the user copies it; the clipboard holds a text of the test's own first, so that only
    // the page's copy can end the wait.
    const auto copied = [&]
    {
        wxWebView* page = PageWindow(*pane);
        EXPECT_TRUE(
            page != nullptr &&
            PumpUntil([&] { return AppGuiTest::RunPageScript(*page, "String(window.numberOnScreen)") == "true"; }));
        const wxString before = wxS("before the copy");
        if (wxTheClipboard->Open())
        {
            wxTheClipboard->SetData(new wxTextDataObject(before));
            wxTheClipboard->Close();
        }
        pane->SelectAll();
        pane->Copy();
        wxString text;
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                wxTextDataObject data;
                if (wxTheClipboard->Open())
                {
                    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
                    {
                        text = data.GetText();
                    }
                    wxTheClipboard->Close();
                }
                return !text.empty() && text != before;
            }))
            << "nothing copied";
        const std::string all(text.utf8_str());
        const std::size_t at = all.find("FV-2026");
        return at == std::string::npos ? std::string("missing") : all.substr(at, 17);
    };
    const std::string mark = "\xEF\xBF\xBD";
    EXPECT_EQ("FV-2026\\ufffd-000001", shown()) << "report page";
    EXPECT_EQ("FV-2026" + mark + "-000001", copied()) << "report page";

    wxCommandEvent click(wxEVT_BUTTON, pane->GetSourceButton()->GetId());
    click.SetEventObject(pane->GetSourceButton());
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetSourcePage(), "class=\"tag\""); }));
    EXPECT_EQ("FV-2026\\ufffd-000001", shown()) << "source page";
    EXPECT_EQ("FV-2026" + mark + "-000001", copied()) << "source page";
    EXPECT_EQ(std::string::npos, PageSource(*pane).find(zwsp));
    pane->GetSourceButton()->GetEventHandler()->ProcessEvent(click);
}

namespace
{
// Looks at each modal dialog as it would be shown and closes it at once with Cancel.
class DialogWatcher : public wxModalDialogHook
{
public:
    std::string title;
    std::vector<std::string> labels;

protected:
    int Enter(wxDialog* dialog) override
    {
        title = std::string(dialog->GetTitle().utf8_str());
        labels.clear();
        if (auto* handle = static_cast<GtkWidget*>(dialog->GetHandle());
            handle != nullptr && dynamic_cast<wxFileDialog*>(dialog) != nullptr)
        {
            for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT})
            {
                GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(handle), response);
                labels.emplace_back(button != nullptr ? gtk_button_get_label(GTK_BUTTON(button)) : "");
            }
            return wxID_CANCEL;
        }
        for (wxWindow* child : dialog->GetChildren())
        {
            if (auto* button = dynamic_cast<wxButton*>(child))
            {
                labels.emplace_back(button->GetLabel().utf8_str());
            }
        }
        return IDCANCEL;
    }
    void Exit(wxDialog*) override {}
};
} // namespace

// The program's boxes and the buttons of its file dialogs speak the language chosen in the program, whatever the
// system's, under the program's title.
TEST_F(GuiReaderApp, DialogsSpeakTheProgramsLanguage)
{
    const struct
    {
        int language;
        std::vector<std::string> yesNoCancel;
        std::vector<std::string> cancelTryContinue;
        std::vector<std::string> save;
    } languages[] = {
        {1, {"Án&o", "&Nie", "Zrušiť"}, {"Zrušiť", "&Skúsiť znova", "&Pokračovať"}, {"Zrušiť", "_Uložiť"}},
        {0, {"&Ano", "&Ne", "Storno"}, {"Storno", "&Zkusit znovu", "&Pokračovat"}, {"Storno", "_Uložit"}},
    };
    DialogWatcher watcher;
    watcher.Register();
    AnswerBoxes(false);
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.language);
        g_pApp->SetLanguage(language.language);
        EXPECT_EQ(IDCANCEL, CQvnMsgBox::ShowAppMessageBox(CString("Otázka"), MB_YESNOCANCEL | MB_ICONQUESTION, 0));
        EXPECT_EQ("QUORVANE Lectorix", watcher.title);
        EXPECT_EQ(language.yesNoCancel, watcher.labels);
        CQvnMsgBox::ShowAppMessageBox(CString("Chyba"), MB_CANCELTRYCONTINUE, 0);
        EXPECT_EQ(language.cancelTryContinue, watcher.labels);
        // The application's own notices are such boxes too.
        watcher.labels.clear();
        g_pApp->ShowMessage(CString("Oznámení"));
        EXPECT_EQ("QUORVANE Lectorix", watcher.title);
        EXPECT_EQ(std::vector<std::string>{"OK"}, watcher.labels);
        CsSaveFileDialog dialog(CString("Uložit"));
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        EXPECT_EQ(language.save, watcher.labels);
    }
    watcher.Unregister();
    AnswerBoxes(true);
    EXPECT_TRUE(g_messages.empty());
}

namespace
{
// Every text the widget's labels show, its inner parts included (a dialog's places, tabs and column titles).
void CollectTexts(GtkWidget* widget, std::set<std::string>& texts)
{
    if (GTK_IS_LABEL(widget))
    {
        texts.insert(gtk_label_get_text(GTK_LABEL(widget)));
    }
    if (GTK_IS_CONTAINER(widget))
    {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) { CollectTexts(child, *static_cast<std::set<std::string>*>(data)); },
            &texts);
    }
}

// The text a button shows, as GTK draws it.
std::string ShownText(wxWindow* button)
{
    std::set<std::string> texts;
    if (button != nullptr)
    {
        CollectTexts(static_cast<GtkWidget*>(button->GetHandle()), texts);
    }
    texts.erase("");
    return texts.size() == 1 ? *texts.begin() : "(" + std::to_string(texts.size()) + " texts)";
}

// The texts of the file dialog the program opens; it is closed at once.
class FileDialogTexts : public wxModalDialogHook
{
public:
    std::set<std::string> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog) != nullptr)
        {
            CollectTexts(static_cast<GtkWidget*>(dialog->GetHandle()), texts);
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};
} // namespace

// GTK's own texts follow the language chosen in the program: the file dialog's places and columns, the print
// dialog's tabs, and the settings dialog's buttons, which show the program's texts rather than GTK's stock ones. The
// switch changes neither the environment nor the locale, which WebKit's threads read meanwhile; numbers keep the C
// locale.
TEST_F(GuiReaderApp, GtkTextsFollowTheProgramsLanguage)
{
    // Each variable's place and text.
    const auto snapshot = []()
    {
        std::vector<std::pair<const char*, std::string>> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            variables.emplace_back(*variable, *variable);
        }
        return variables;
    };
    const auto environment = snapshot();
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const struct
    {
        int language;
        std::vector<std::string> fileDialog;
        std::string printTab;
        std::string ok;
        std::string cancel;
    } languages[] = {
        {1, {"Nedávne", "Domov", "Ďalšie umiestnenia", "Názov", "Veľkosť"}, "Všeobecné", "OK", "Zrušiť"},
        {0, {"Naposledy použité", "Domů", "Další umístění", "Název", "Velikost"}, "Obecné", "OK", "Storno"},
    };
    FileDialogTexts watcher;
    watcher.Register();
    for (const auto& language : languages)
    {
        SCOPED_TRACE(language.language);
        g_pApp->SetLanguage(language.language);
        EXPECT_STREQ(language.fileDialog[0].c_str(), dgettext("gtk30", "Recent"));
        EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
        EXPECT_STREQ("C", std::setlocale(LC_TIME, nullptr));
        EXPECT_EQ(locale, std::setlocale(LC_ALL, nullptr));
        EXPECT_EQ(environment, snapshot()) << "the switch changed the environment";

        watcher.texts.clear();
        CsOpenFileDialog open(CString("Otevřít"), CString("*.isdoc|*.isdoc||"));
        EXPECT_EQ(IDCANCEL, open.DoModal());
        for (const std::string& text : language.fileDialog)
        {
            EXPECT_EQ(1u, watcher.texts.count(text)) << text;
        }
        EXPECT_EQ(0u, watcher.texts.count("Other Locations"));

        GtkWidget* print = gtk_print_unix_dialog_new(nullptr, nullptr);
        std::set<std::string> printTexts;
        CollectTexts(print, printTexts);
        gtk_widget_destroy(print);
        EXPECT_EQ(1u, printTexts.count(language.printTab));

        CsSettingsDlg settings(g_pApp->GetSettings(), g_pApp->GetMainFrame());
        EXPECT_EQ(language.ok, ShownText(settings.FindWindow(wxID_OK)));
        EXPECT_EQ(language.cancel, ShownText(settings.FindWindow(wxID_CANCEL)));
        CAboutDlg about(g_pApp->GetMainFrame());
        EXPECT_EQ(language.ok, ShownText(about.FindWindow(wxID_OK)));
    }
    watcher.Unregister();
    EXPECT_TRUE(g_messages.empty());
}

// The toolbar's tips follow a language switch, as the menus do.
TEST_F(GuiReaderApp, ToolbarTipsFollowTheLanguage)
{
    wxToolBar* tools = g_pApp->GetMainFrame()->GetToolBar();
    ASSERT_NE(nullptr, tools);
    const int open = ReaderCommand::WxId(ReaderCommand::FileOpen);
    const int find = ReaderCommand::WxId(ReaderCommand::Find);
    g_pApp->SetLanguage(1);
    EXPECT_EQ("Otvoriť súbor", std::string(tools->GetToolShortHelp(open).utf8_str()));
    const std::string slovakFind(tools->GetToolShortHelp(find).utf8_str());
    g_pApp->SetLanguage(0);
    EXPECT_EQ(std::string(LoadCommandPrompt(ReaderCommand::FileOpen).strTooltip.GetString()),
              std::string(tools->GetToolShortHelp(open).utf8_str()));
    EXPECT_NE("Otvoriť súbor", std::string(tools->GetToolShortHelp(open).utf8_str()));
    EXPECT_NE(slovakFind, std::string(tools->GetToolShortHelp(find).utf8_str()));
    EXPECT_EQ(std::string(LoadCommandPrompt(ReaderCommand::Find).strPrompt.GetString()),
              std::string(tools->GetToolLongHelp(find).utf8_str()));
}

// An order, a delivery note, a corrected document and a contract all of the id "1": the line as WebKit lays it out
// shows each reference with its own kind's document only.
TEST_F(GuiReaderApp, EachLineReferenceShowsItsOwnKindsDocument)
{
    g_pApp->OpenFile(CString(g_pFolder->Write("same-id.isdoc", AppTest::SameIdReferencesDocument())));
    EXPECT_TRUE(g_messages.empty());
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "OBJ-777"); }));
    auto* page = dynamic_cast<wxWebView*>(pane->GetBrowser()->GetChildren().front());
    ASSERT_NE(nullptr, page);
    // The first cell of the second line, the first with references, as the reader sees it, one line for each note.
    const std::optional<std::string> shownText = AppGuiTest::RunPageScript(
        *page, "document.querySelectorAll('table.lines tbody tr')[1].cells[0].innerText.replace(/\\u00a0/g, ' ')");
    ASSERT_TRUE(shownText);
    const std::string& text = *shownText;
    std::vector<std::string> references;
    for (std::size_t from = 0; from < text.size();)
    {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, end - from);
        for (const char* label : {"Objednávka:", "Dodací list:", "Opravovaný doklad:", "Smlouva:"})
        {
            if (line.rfind(label, 0) == 0)
            {
                references.push_back(line);
            }
        }
        from = end + 1;
    }
    const std::vector<std::string> expected = {
        "Objednávka: OBJ-777, ze dne 15. 3. 2021, řádek 7", "Dodací list: DL-1/2021, ze dne 1. 4. 2021, řádek 4",
        "Opravovaný doklad: FV-90/2021, řádek 3", "Smlouva: SML-5, ze dne 1. 1. 2020, odstavec 4.2"};
    EXPECT_EQ(expected, references) << text;

    g_pApp->OpenFile(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc")));
    pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
}

// A FIFO, a folder or a device named like an invoice is refused at once, never waited on: the status pane says, below
// the statement that the file is no ISDOC document, that it is not a regular file.
TEST_F(GuiReaderApp, FileThatIsNoRegularFileIsRefusedAtOnceWithItsReason)
{
    const std::string folder = g_pFolder->Path();
    ASSERT_EQ(0, mkfifo((folder + "/fifo.isdocx").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((folder + "/fifo.isdoc").c_str(), 0600));
    ASSERT_EQ(0, mkdir((folder + "/folder.isdocx").c_str(), 0700));
    ASSERT_EQ(0, symlink((folder + "/fifo.isdocx").c_str(), (folder + "/link.isdocx").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", (folder + "/zero.isdoc").c_str()));
    for (const char* name : {"fifo.isdocx", "fifo.isdoc", "folder.isdocx", "link.isdocx", "zero.isdoc"})
    {
        SCOPED_TRACE(name);
        g_messages.clear();
        g_pApp->OpenFile(CString(folder + "/" + name));
        EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        ASSERT_GE(records.GetCount(), 3);
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(1511), records.GetAt(1).GetText());
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(1585), records.GetAt(2).GetText());
        ASSERT_FALSE(g_messages.empty());
    }
}

namespace
{
// The pixels of the pane on the display in the colour of a document in order (green): -1 until its picture is drawn
// there (the edge of its sheet).
int GreenOnScreen(wxWindow& pane)
{
    const wxSize size = pane.GetClientSize();
    const wxPoint origin = pane.ClientToScreen(wxPoint(0, 0));
    GdkPixbuf* pixbuf = size.x > 0 && size.y > 0 ? gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x,
                                                                              origin.y, size.x, size.y)
                                                 : nullptr;
    if (pixbuf == nullptr)
    {
        return -1;
    }
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int green = 0;
    bool sheet = false;
    for (int y = 0; y < size.y; ++y)
    {
        for (int x = 0; x < size.x; ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            green += p[1] > p[0] + 40 && p[1] > p[2] + 20 ? 1 : 0;
            sheet = sheet || (std::abs(p[0] - 0x7D) < 6 && std::abs(p[1] - 0x95) < 6 && std::abs(p[2] - 0xBD) < 6);
        }
    }
    g_object_unref(pixbuf);
    return sheet ? green : -1;
}
} // namespace

TEST_F(GuiReaderApp, BrokenFileShowsTheStatusViewWithItsRecords)
{
    const std::string broken = g_pFolder->Write("broken.isdoc", "<Invoice><DocumentType>1</Invoice>");
    g_pApp->OpenFile(CString(broken));
    EXPECT_EQ(CsViewKind::Wallpaper, Child().GetDocumentPane()->GetViewKind());
    EXPECT_EQ(nullptr, Child().GetISDOCPane());
    EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
    EXPECT_TRUE(g_pApp->GetCurrentPath().IsEmpty());
    // The reader's box says the file is no ISDOC document, then the application's box names the file.
    ASSERT_EQ(2u, g_messages.size());
    EXPECT_NE(std::string::npos, g_messages[0].find("ISDOC"));
    EXPECT_NE(std::string::npos, g_messages[1].find("broken.isdoc"));
    CsStatusView* status = Child().GetStatusPane();
    ASSERT_GE(status->GetRecords().GetCount(), 2);
    EXPECT_EQ(0, status->GetRecords().GetAt(0).GetType());
    EXPECT_EQ(3, status->GetRecords().GetAt(status->GetRecords().GetCount() - 1).GetType());
    // Below the statement that the file is no ISDOC document, the parser's reason in our words, then its own.
    ASSERT_EQ(4, status->GetRecords().GetCount());
    EXPECT_EQ(CsISDOCResMgr::LoadStringA(1511), status->GetRecords().GetAt(1).GetText());
    const std::string reason = status->GetRecords().GetAt(2).GetText().GetString();
    EXPECT_EQ(0u, reason.find("Soubor není správně utvořený dokument XML: chyba na řádku 1,")) << reason;
    EXPECT_NE(std::string::npos, reason.find("\xE2\x80\x9E")) << reason;
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*status, status->GetPagePath(), "broken.isdoc"); }));
    // Beside the records of a file that was not opened the pane tells no verdict: no band, and no mark in the colour
    // of a document in order in the picture it shows.
    CsReaderViewBase* empty = Child().GetDocumentPane();
    EXPECT_FALSE(empty->HasHeader());
    int green = -1;
    EXPECT_TRUE(PumpUntil([&] { return (green = GreenOnScreen(*empty)) >= 0; })) << "the pane's picture is not drawn";
    EXPECT_EQ(0, green);

    // Opening a good file afterwards, here a package, brings an invoice back.
    g_pApp->OpenFile(CString(AppTest::SamplePath("node-isdoc-pdf_test000.isdocx")));
    EXPECT_EQ(CsViewKind::Invoice, Child().GetDocumentPane()->GetViewKind());
    EXPECT_TRUE(g_pApp->GetReader()->IsPackage());
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "<h1>Faktura"); }));
}

TEST_F(GuiReaderApp, LanguageSwitchReopensTheDocument)
{
    g_pApp->OpenFile(CString(AppTest::SamplePath("czreg_invoice.isdoc")));
    ASSERT_EQ(CsViewKind::Invoice, Child().GetDocumentPane()->GetViewKind());

    wxCommandEvent slovak(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::LanguageSlovak));
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(slovak);
    EXPECT_EQ(1, g_pApp->GetLanguage());
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "K úhrade"); }));
    EXPECT_EQ("<> Zobraziť zdroj", std::string(pane->GetSourceButton()->GetLabel().utf8_str()));
    CsStatusView* status = Child().GetStatusPane();
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*status, status->GetPagePath(), "Súbor bol úspešne otvorený."); }));
    // The document library's texts follow the language too: the unsigned invoice's signature line.
    EXPECT_NE(std::string::npos, PageSource(*status).find("Doklad nie je elektronicky podpísaný."));

    wxCommandEvent czech(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::LanguageCzech));
    g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(czech);
    EXPECT_EQ(0, g_pApp->GetLanguage());
    pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "K úhradě"); }));
}

namespace
{
std::string ReadAll(wxFSFile& file)
{
    std::string bytes;
    char buffer[4096];
    while (!file.GetStream()->Eof())
    {
        file.GetStream()->Read(buffer, sizeof buffer);
        bytes.append(buffer, file.GetStream()->LastRead());
    }
    return bytes;
}
} // namespace

TEST_F(GuiReaderApp, HelpShowsTheBookOfTheLanguageWithItsPages)
{
    const struct
    {
        int language;
        const char* title;
        std::vector<const char*> contents;
        const char* pageText; // a sentence of the first page
        // wx's own texts: the help window's tabs and a stock label, in the program's language whatever the
        // system's (Czech here).
        std::vector<std::string> tabs;
        const char* cancel;
    } books[] = {
        {0,
         "Velmora – nápověda",
         {"Velmora – prohlížeč dokladů ISDOC", "Okno programu", "Příkazy a klávesové zkratky",
          "Kontrola dokladu a podpisu", "Nastavení a jazyk"},
         "Doklad otevřete některým z těchto způsobů",
         {"Obsah", "Rejstřík", "Hledat"},
         "Storno"},
        {1,
         "Velmora – pomocník",
         {"Velmora – prehliadač dokladov ISDOC", "Okno programu", "Príkazy a klávesové skratky",
          "Kontrola dokladu a podpisu", "Nastavenia a jazyk"},
         "Doklad otvoríte niektorým z týchto spôsobov",
         {"Obsah", "Register", "Hľadať"},
         "Zrušiť"},
    };
    // The books are built beside the program.
    CsReaderSettings::SetProgramFolder(VELMORA_PROGRAM_DIR);
    for (const auto& book : books)
    {
        SCOPED_TRACE(book.title);
        g_pApp->SetLanguage(book.language);
        wxCommandEvent help(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::HelpTopics));
        g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(help);
        EXPECT_TRUE(g_messages.empty());
        // The first book's window, still open, is closed; it calls its controller as it goes, so that controller
        // stays until then.
        EXPECT_EQ(&book == &books[0] ? 0u : 1u, g_pApp->GetRetiredHelpCount());
        wxHtmlHelpController* controller = g_pApp->GetHelpController();
        ASSERT_NE(nullptr, controller);
        ASSERT_NE(nullptr, controller->GetFrame());
        EXPECT_TRUE(controller->GetFrame()->IsShown());
        // The first page is shown, its Czech or Slovak letters intact.
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return std::string(controller->GetHelpWindow()->GetHtmlWindow()->ToText().utf8_str())
                           .find(book.pageText) != std::string::npos;
            }));
        std::vector<std::string> tabs;
        std::function<void(wxWindow*)> findTabs = [&](wxWindow* window)
        {
            if (auto* notebook = dynamic_cast<wxBookCtrlBase*>(window))
            {
                for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
                {
                    tabs.emplace_back(notebook->GetPageText(i).utf8_str());
                }
                return;
            }
            for (wxWindow* child : window->GetChildren())
            {
                findTabs(child);
            }
        };
        findTabs(controller->GetHelpWindow());
        EXPECT_EQ(book.tabs, tabs);
        EXPECT_EQ(book.cancel, std::string(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS).utf8_str()));
        wxHtmlHelpData* data = controller->GetHelpWindow()->GetData();
        ASSERT_EQ(1u, data->GetBookRecArray().size());
        EXPECT_EQ(book.title, std::string(data->GetBookRecArray()[0].GetTitle().utf8_str()));

        // The contents list the book itself, then its pages; each page is in the book under its own heading.
        const wxHtmlHelpDataItems& contents = data->GetContentsArray();
        ASSERT_EQ(book.contents.size() + 1, contents.size());
        wxFileSystem files;
        for (std::size_t i = 0; i < book.contents.size(); ++i)
        {
            const wxHtmlHelpDataItem& item = contents[i + 1];
            EXPECT_EQ(book.contents[i], std::string(item.name.utf8_str()));
            std::unique_ptr<wxFSFile> page(files.OpenFile(item.GetFullPath()));
            ASSERT_NE(nullptr, page) << item.GetFullPath();
            const std::string text = ReadAll(*page);
            EXPECT_NE(std::string::npos, text.find("<h1>" + std::string(book.contents[i]) + "</h1>"));
            if (i == 0)
            {
                EXPECT_NE(std::string::npos, text.find(book.pageText));
            }
        }
        const wxHtmlHelpDataItems& index = data->GetIndexArray();
        EXPECT_GE(index.size(), 8u);
        for (std::size_t i = 0; i < index.size(); ++i)
        {
            std::unique_ptr<wxFSFile> page(files.OpenFile(index[i].book->GetFullPath(index[i].page.BeforeFirst('#'))));
            EXPECT_NE(nullptr, page) << index[i].name;
        }
    }

    EXPECT_TRUE(PumpUntil([] { return g_pApp->GetRetiredHelpCount() == 0; }));

    // A missing book is named in a message.
    CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
    g_pApp->SetLanguage(0);
    g_pApp->ShowHelp();
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_NE(std::string::npos, g_messages[0].find("VelmoraCZ.htb"));
    EXPECT_EQ(nullptr, g_pApp->GetHelpController());
}

// Escape and Ctrl+W close the help window from the keyboard: without a window manager (as here), which draws a
// window's close button, they are its only way out.
TEST_F(GuiReaderApp, TheHelpWindowClosesOnEscapeAndCtrlW)
{
    // The books are built beside the program; the language finds its book there.
    CsReaderSettings::SetProgramFolder(VELMORA_PROGRAM_DIR);
    g_pApp->SetLanguage(0);
    wxUIActionSimulator input;
    const struct
    {
        const char* name;
        int key;
        int modifiers;
    } keys[] = {{"Escape", WXK_ESCAPE, wxMOD_NONE}, {"Ctrl+W", 'w', wxMOD_CONTROL}};
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.name);
        g_pApp->ShowHelp();
        wxHtmlHelpController* controller = g_pApp->GetHelpController();
        ASSERT_NE(nullptr, controller);
        const wxWeakRef<wxFrame> frame(controller->GetFrame());
        ASSERT_NE(nullptr, frame.get());
        ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen() && frame->IsActive(); }))
            << "the help window did not come";
        input.Char(key.key, key.modifiers);
        EXPECT_TRUE(PumpUntil([&] { return frame.get() == nullptr; })) << "the help window stays";
    }
    EXPECT_TRUE(g_messages.empty());
    CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
    g_pApp->SetLanguage(0);
}

// A file read as XML that is no ISDOC invoice says on the status page what it is instead, below the statement: the
// standard's common document, an invoice without the ISDOC namespace, and markup in a namespace shown as text.
TEST_F(GuiReaderApp, ARefusedDocumentNamesItsRootElementOnTheStatusPage)
{
    // The names from the file stand isolated (U+2068 ... U+2069) in the sentence.
    const std::string fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9";
    const struct
    {
        const char* name;
        std::string path;
        std::string line;
    } cases[] = {
        {"common document", AppTest::SamplePath("xseman_sample-commondocument.isdoc"),
         "Kořenový prvek dokumentu je „" + fsi + "CommonDocument" + pdi + "“ v oboru názvů „" + fsi +
             "http://isdoc.cz/namespace/2013" + pdi +
             "“; program zobrazuje jen faktury ISDOC (kořenový prvek Invoice v oboru názvů ISDOC)."},
        {"no namespace", AppTest::SamplePath("adawolfa_sample-no-reference.isdoc"),
         "Kořenový prvek dokumentu je „" + fsi + "Invoice" + pdi +
             "“ bez oboru názvů; program zobrazuje jen faktury ISDOC (kořenový prvek Invoice v oboru názvů "
             "ISDOC)."},
        {"markup in the namespace",
         g_pFolder->Write("markup.isdoc", "<Invoice xmlns=\"urn:a&lt;b&gt;c\"><ID>FV-1</ID></Invoice>"),
         "Kořenový prvek dokumentu je „" + fsi + "Invoice" + pdi + "“ v oboru názvů „" + fsi + "urn:a<b>c" + pdi +
             "“; program zobrazuje jen faktury ISDOC (kořenový prvek Invoice v oboru názvů ISDOC)."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        g_messages.clear();
        g_pApp->OpenFile(CString(test.path.c_str()));
        EXPECT_FALSE(g_pApp->GetReader()->IsLoaded());
        ASSERT_FALSE(g_messages.empty());
        EXPECT_EQ(std::string(CsISDOCResMgr::LoadStringA(1511).GetString()) + "\n\n" + test.line, g_messages[0]);
        CsStatusView* status = Child().GetStatusPane();
        const CsStatusRecords& records = status->GetRecords();
        ASSERT_GE(records.GetCount(), 3);
        EXPECT_EQ(CsISDOCResMgr::LoadStringA(1511), records.GetAt(1).GetText());
        EXPECT_EQ(test.line, records.GetAt(2).GetText().GetString());
        // On the page as WebKit shows it, as text: markup made into elements would leave "<b>" out of the text.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return ShowsFile(*status, status->GetPagePath(),
                                 std::filesystem::path(test.path).filename().string()) &&
                       PageWindow(*status) != nullptr;
            }));
        std::string literal = "'";
        for (const char c : test.line)
        {
            literal += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        }
        literal += "'";
        const std::optional<std::string> shown = AppGuiTest::RunPageScript(
            *PageWindow(*status), "String(document.body.innerText.indexOf(" + literal + ") >= 0)");
        EXPECT_EQ("true", shown.value_or("<no answer>"));
    }
}

// A file dropped on the invoice page or on the status row is opened by the program; neither page ever goes to it.
// Last of the suite: the folder tree follows a dropped file later, and a later test's open must not meet that.
TEST_F(GuiReaderApp, AFileDroppedOnAPageIsOpened)
{
    g_pApp->OpenFile(CString(AppTest::SamplePath("isdoc-pdf_test001.isdoc")));
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    ASSERT_TRUE(PumpUntil([&] { return ShowsFile(*pane, pane->GetRenderedPage(), "FV-1/2021"); }));
    CsStatusView* status = Child().GetStatusPane();
    ASSERT_TRUE(PumpUntil([&] { return PageWindow(*status) != nullptr && !status->GetBrowser()->IsNavigating(); }));
    // The pages outlive the test: what their handlers write to outlives it too.
    const auto visited = std::make_shared<std::vector<std::string>>();
    const auto watch = [visited](wxWebView* page)
    {
        ASSERT_NE(nullptr, page);
        page->Bind(wxEVT_WEBVIEW_NAVIGATING,
                   [visited](wxWebViewEvent& event)
                   {
                       visited->emplace_back(event.GetURL().utf8_str());
                       event.Skip();
                   });
    };
    watch(PageWindow(*status));

    const struct
    {
        const char* name;
        bool statusRow;
    } drops[] = {{"dropped-on-page.isdoc", false}, {"dropped-on-status.isdoc", true}};
    std::string lastDropped;
    for (const auto& drop : drops)
    {
        SCOPED_TRACE(drop.name);
        const std::string file = lastDropped = g_pFolder->Write(drop.name, AppTest::ReadFile(AppTest::SamplePath("czreg_invoice.isdoc")));
        CsWebView* target = drop.statusRow ? static_cast<CsWebView*>(status) : Child().GetISDOCPane();
        ASSERT_NE(nullptr, target);
        ASSERT_NE(nullptr, PageWindow(*target));
        if (!drop.statusRow)
        {
            watch(PageWindow(*target));
        }
        const wxRect area = PageWindow(*target)->GetScreenRect();
        EXPECT_TRUE(AppTest::DragFileTo(file, area.x + area.width / 2, area.y + area.height / 2));
        EXPECT_TRUE(PumpUntil([&] { return std::string(g_pApp->GetCurrentPath().GetString()) == file; }))
            << g_pApp->GetCurrentPath().GetString();
        CsISDOCView* shown = Child().GetISDOCPane();
        ASSERT_NE(nullptr, shown);
        EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*shown, shown->GetRenderedPage(), "K úhradě"); }));
        EXPECT_TRUE(PumpUntil([&] { return ShowsFile(*status, status->GetPagePath(), drop.name); }))
            << PageUrl(*status) << " " << status->GetPagePath().GetString() << " " << status->GetBrowser()->IsNavigating();
    }
    // A drop moves the folder tree to the file, which the tree does once it has filled: that is waited for here, so
    // that no later test sees it.
    CsDirTreeCtrl* tree = GetFolderTree();
    ASSERT_NE(nullptr, tree);
    EXPECT_TRUE(PumpUntil(
        [&] { return !tree->IsBusy() && std::string(tree->GetSelectedItem().m_strPath.GetString()) == lastDropped; }));
    for (const std::string& url : *visited)
    {
        EXPECT_EQ(std::string::npos, url.find("dropped-on")) << url;
    }
    EXPECT_TRUE(g_messages.empty());
}

// The program takes no options: the first argument (after a leading "--") is the file, whatever it begins with.
TEST(ReaderAppCommandLine, TheFirstArgumentIsTheFile)
{
    const struct
    {
        std::vector<CString> arguments;
        const char* file;
    } cases[] = {
        {{}, ""},
        {{"--"}, ""},
        {{"a.isdoc", "b.isdoc"}, "a.isdoc"},
        {{"-a.isdoc", "b.isdoc"}, "-a.isdoc"},
        {{"--", "--", "b.isdoc"}, "--"},
        {{"--", "-a.isdoc"}, "-a.isdoc"},
        {{"a.isdoc", "--", "b.isdoc"}, "a.isdoc"},
    };
    for (const auto& test : cases)
    {
        EXPECT_STREQ(test.file, CsReaderApp::CommandLineFile(test.arguments).GetString());
    }
}

namespace
{
// One document (named) in one report template (its path in the program's folder).
using LayoutCase = std::tuple<const char*, const char*>;

// The viewer's pane laying out the pages of large invoices, and the width of their sheet in windows of two widths:
// one case for each document in each template, as the 10,000-line invoice takes a while in each.
class GuiPageLayout : public GuiReaderApp, public ::testing::WithParamInterface<LayoutCase>
{
};
class GuiPageWidth : public GuiReaderApp, public ::testing::WithParamInterface<LayoutCase>
{
};
// The invoice on paper.
class GuiPagePrint : public GuiReaderApp
{
};

// The document with the text of each element that holds only text (its name and text given) replaced by what
// change returns.
std::string ChangeTexts(const std::string& xml,
                        const std::function<std::string(const std::string& name, const std::string& text)>& change)
{
    std::string out;
    out.reserve(xml.size() + xml.size() / 4);
    std::size_t at = 0;
    for (std::size_t open = xml.find('<'); open != std::string::npos; open = xml.find('<', open + 1))
    {
        const std::size_t end = xml.find('>', open);
        if (xml[open + 1] == '/' || xml[open + 1] == '?' || xml[end - 1] == '/')
        {
            continue;
        }
        const std::string name = xml.substr(open + 1, xml.find_first_of(" >", open) - open - 1);
        const std::size_t close = xml.find('<', end);
        if (xml.compare(close, name.size() + 3, "</" + name + ">") != 0)
        {
            continue;
        }
        out.append(xml, at, end + 1 - at);
        out += change(name, xml.substr(end + 1, close - end - 1));
        at = close;
    }
    return out + xml.substr(at);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each cell whose content is wider than the cell, or that lies outside a box that cuts what overflows it without
// letting it be scrolled to (hidden overflow, or the paint containment that content-visibility brings): the cells
// counted and those faults. Groups of lines the browser leaves unlaid while off screen are laid out, once their
// clipping has been noted (their widths do not depend on it): all of them when there are a few, else the first,
// middle and last few, as laying out all the groups of the 10,000-line invoice takes WebKit far longer than its
// page's own load and its groups are made alike. Cells of the groups left unlaid are not measured.
const char* const CellsScript = R"JS(
(function () {
  var cells = document.querySelectorAll('td, th'), clipping = new Map(), rects = new Map(), bad = [], groups = [];
  function clipsOf(element) {
    var known = clipping.get(element);
    if (known === undefined) {
      var style = getComputedStyle(element);
      var unlaid = style.contentVisibility === 'auto' || style.contentVisibility === 'hidden';
      var contained = unlaid || /paint|content|strict/.test(style.contain);
      if (unlaid) groups.push(element);
      known = { x: contained || /hidden|clip/.test(style.overflowX),
                y: contained || /hidden|clip/.test(style.overflowY), unlaid: false };
      clipping.set(element, known);
    }
    return known;
  }
  for (var i = 0; i < cells.length; ++i)
    for (var up = cells[i].parentElement; up; up = up.parentElement) clipsOf(up);
  // Only the groups laid out change: a rule for every element would restyle the whole page.
  var few = 4, measured = 0;
  for (var i = 0; i < groups.length; ++i) {
    var middle = Math.floor(groups.length / 2) - few / 2;
    if (groups.length <= 3 * few || i < few || (i >= middle && i < middle + few) || i >= groups.length - few)
      groups[i].style.setProperty('content-visibility', 'visible', 'important');
    else
      clipping.get(groups[i]).unlaid = true;
  }
  function rectOf(element) {
    var rect = rects.get(element);
    if (!rect) { rect = element.getBoundingClientRect(); rects.set(element, rect); }
    return rect;
  }
  cells: for (var i = 0; i < cells.length && bad.length < 8; ++i) {
    var cell = cells[i];
    for (var up = cell.parentElement; up; up = up.parentElement)
      if (clipping.get(up).unlaid) continue cells;
    ++measured;
    var box = cell.getBoundingClientRect(), range = document.createRange();
    range.selectNodeContents(cell);
    var content = range.getBoundingClientRect();
    if (content.width > 0 && (content.left < box.left - 0.5 || content.right > box.right + 0.5))
      bad.push('wider: "' + cell.textContent.trim().slice(0, 40) + '" ' + Math.round(content.width) + ' in ' +
               Math.round(box.width));
    for (var up = cell.parentElement; up; up = up.parentElement) {
      var clips = clipping.get(up), outer = clips.x || clips.y ? rectOf(up) : null;
      if ((clips.x && (box.left < outer.left - 0.5 || box.right > outer.right + 0.5)) ||
          (clips.y && (box.top < outer.top - 0.5 || box.bottom > outer.bottom + 0.5)))
        bad.push('cut: "' + cell.textContent.trim().slice(0, 40) + '" by ' + up.tagName + '.' + up.className);
    }
  }
  return JSON.stringify({ cells: cells.length, measured: measured, groups: groups.length, bad: bad });
})())JS";

// Whether the page stands whole on its sheet at the window's width: the window's width, whether the page scrolls
// sideways as a whole, the boxes inside it that scroll sideways on their own, and the cells, tables, groups of lines
// and totals that reach past the sheet. The lines inside the groups are left to CellsScript, which finds each one that
// its group cuts: measuring them here would have the browser lay out every group at each width.
const char* const SheetScript = R"JS(
(function () {
  var sheet = document.querySelector('.sheet').getBoundingClientRect(), outside = [], boxes = [];
  var parts = document.querySelectorAll(
      'div.g, table:not(div.g table), td:not(div.g td), th:not(div.g th), .totals, .recap, h1, h1 .no');
  for (var i = 0; i < parts.length && outside.length < 8; ++i) {
    var box = parts[i].getBoundingClientRect();
    if (box.width > 0 && (box.left < sheet.left - 0.5 || box.right > sheet.right + 0.5))
      outside.push(parts[i].tagName + '.' + parts[i].className + ' "' + parts[i].textContent.trim().slice(0, 30) +
                   '" ' + Math.round(box.left) + '-' + Math.round(box.right) + ' in ' + Math.round(sheet.left) + '-' +
                   Math.round(sheet.right));
  }
  var all = document.body.querySelectorAll('*');
  for (var i = 0; i < all.length && boxes.length < 8; ++i)
    if (/auto|scroll/.test(getComputedStyle(all[i]).overflowX) && all[i].scrollWidth > all[i].clientWidth)
      boxes.push(all[i].tagName + '.' + all[i].className);
  var page = document.scrollingElement;
  return JSON.stringify({ width: innerWidth, pageScrolls: page.scrollWidth > page.clientWidth,
                          sheetWider: document.querySelector('.sheet').offsetWidth > page.clientWidth, boxes: boxes,
                          outside: outside });
})())JS";

// The answer of a script run in the page. A script that fails or gives no answer within the time has failed the
// test already (AppGuiTest::RunPageScript); its answer is then "<no answer>", which no check takes for the page's.
std::string ScriptAnswer(wxWebView& page, const std::string& script, int timeoutMs = GuiPump::WaitLimitMs)
{
    return AppGuiTest::RunPageScript(page, script, timeoutMs).value_or("<no answer>");
}

// Prints the page through WebKit's print operation (no dialog) to a PDF file and answers its text as pdftotext
// lays it out, pages parted by form feeds; empty when the print failed or no text came.
std::string PrintedText(wxWebView& page, const std::string& pdf)
{
    struct Job
    {
        bool done = false;
        bool failed = false;
    };
    // Owned by the operation's signal handlers, which outlive a wait that ran out.
    auto job = std::make_shared<Job>();
    WebKitPrintOperation* operation = webkit_print_operation_new(static_cast<WebKitWebView*>(page.GetNativeBackend()));
    GtkPrintSettings* settings = gtk_print_settings_new();
    // GTK names its file printer in the program's language.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
    gtk_paper_size_free(a4);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);
    using Held = std::shared_ptr<Job>;
    g_signal_connect_data(
        operation, "finished",
        G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) { (*static_cast<Held*>(data))->done = true; }),
        new Held(job), +[](gpointer data, GClosure*) { delete static_cast<Held*>(data); }, GConnectFlags(0));
    g_signal_connect_data(
        operation, "failed",
        G_CALLBACK(+[](WebKitPrintOperation*, GError*, gpointer data) { (*static_cast<Held*>(data))->failed = true; }),
        new Held(job), +[](gpointer data, GClosure*) { delete static_cast<Held*>(data); }, GConnectFlags(0));
    webkit_print_operation_print(operation);
    g_object_unref(operation);
    if (!PumpUntil([&] { return job->done; }) || job->failed)
    {
        return std::string();
    }
    const std::string text = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + text + "'";
    return std::system(command.c_str()) == 0 ? AppTest::ReadFile(text) : std::string();
}

// The test's documents: integer amounts ("25000" shows as 25 000,00) and a long quantity (1234567.891) beside the
// fixed columns; totals over a hundred million with amounts in a foreign currency under the lines' own, which make the
// line table wider than the paper; the 10,000-line invoice; and an invoice whose ID is 300 characters long.
struct LayoutDocument
{
    const char* name;
    std::string xml;
};
std::vector<LayoutDocument> LayoutDocuments()
{
    const std::string integers = ChangeTexts(
        InvoiceGenerator::Make602(250),
        [quantities = 0](const std::string& name, const std::string& text) mutable
        {
            if (name == "InvoicedQuantity")
            {
                return ++quantities % 50 == 1 ? std::string("1234567.891") : text;
            }
            return EndsWith(name, "Amount") || name.rfind("UnitPrice", 0) == 0 ? text.substr(0, text.find('.')) : text;
        });
    std::string large = ChangeTexts(
        InvoiceGenerator::Make602(150),
        [inLines = true](const std::string& name, const std::string& text) mutable
        {
            inLines = inLines && name != "TaxableAmount" && name != "TaxExclusiveAmount";
            return EndsWith(name, "Amount") ? std::string(inLines ? "123456789.12" : "18518518518.00") : text;
        });
    for (const char* amount : {"LineExtensionAmount", "LineExtensionAmountTaxInclusive"})
    {
        const std::string close = std::string("</") + amount + ">";
        const std::string foreign = close + "<" + amount + "Curr>4938271.58</" + amount + "Curr>";
        for (std::size_t at = large.find(close); at != std::string::npos; at = large.find(close, at + foreign.size()))
        {
            large.replace(at, close.size(), foreign);
        }
    }
    large.replace(large.find("<CurrRate>"), 0, "<ForeignCurrencyCode>EUR</ForeignCurrencyCode>");
    // An ID of 300 characters without a space, in the page's heading.
    std::string longId = InvoiceGenerator::Make602(20);
    std::string id = "FV";
    while (id.size() < 300)
    {
        id += "-2026/000417";
    }
    id.resize(300);
    const std::string usual = "<ID>FV-2026/000417</ID>";
    longId.replace(longId.find(usual), usual.size(), "<ID>" + id + "</ID>");
    return {{"integers", integers}, {"large", large}, {"long", InvoiceGenerator::Make602(10000)}, {"longid", longId}};
}

// The six templates, the Czech three and the Slovak three.
const std::vector<const char*> LayoutTemplates = {"Xsl/QvnReport.xsl",   "Xsl/ltf/QvnReport.xsl",
                                                  "XslSk/QvnReport.xsl", "XslSk/ltf/QvnReport.xsl",
                                                  "Xsl/QvnDetail.xsl",   "XslSk/QvnDetail.xsl"};

// Shows the document in the pane through the template and waits until the page the scripts see is the new one,
// read whole; answers the page's file (deleted by the caller), empty on failure.
CString ShowThroughTemplate(CsISDOCView& pane, wxWebView& page, const std::string& document, const char* xsl)
{
    const CString file = CsTempFolder::WriteNewFile(
        "html", AppTest::ReportPage(document, std::string(VELMORA_VIEWER_DATA_DIR) + "/" + xsl));
    if (file.IsEmpty())
    {
        return file;
    }
    pane.NavigateTo(file);
    const std::string name = std::string(file.GetString()).substr(CsTempFolder::GetPath().GetLength());
    const std::string loaded =
        "String(location.href.indexOf('" + name + "') >= 0 && document.readyState === 'complete')";
    // On the screen too: the pane shows a page once the page has said that it is the one sent.
    if (!PumpUntil([&] { return ScriptAnswer(page, loaded) == "true" && !pane.IsPageCovered(); }))
    {
        CsTempFolder::DeleteFile(file);
        return CString();
    }
    return file;
}

// The case's document by its name.
LayoutDocument LayoutDocumentNamed(const char* name)
{
    for (LayoutDocument& document : LayoutDocuments())
    {
        if (std::string(document.name) == name)
        {
            return document;
        }
    }
    return {name, std::string()};
}

// The case's name as the test's: "large_XslSk_ltf_QvnReport" (tests/viewer/app/CMakeLists.txt names one CTest entry
// for each).
std::string LayoutCaseName(const ::testing::TestParamInfo<LayoutCase>& info)
{
    std::string xsl = std::get<1>(info.param);
    xsl.erase(xsl.rfind(".xsl"));
    std::replace(xsl.begin(), xsl.end(), '/', '_');
    return std::string(std::get<0>(info.param)) + "_" + xsl;
}

const auto LayoutCases =
    ::testing::Combine(::testing::Values("integers", "large", "long", "longid"), ::testing::ValuesIn(LayoutTemplates));

// The page of the case's document through its template, shown in the pane and read whole: the pane's page and the
// page's file (deleted by the caller); no file, the test failed, when it was not shown.
struct ShownCase
{
    wxWebView* page = nullptr;
    CString file;
};
ShownCase ShowCase(CsISDOCView& pane, const LayoutCase& layout)
{
    const auto [document, xsl] = layout;
    ShownCase shown;
    shown.page = dynamic_cast<wxWebView*>(pane.GetBrowser()->GetChildren().front());
    if (shown.page == nullptr)
    {
        ADD_FAILURE() << "the pane has no page";
        return shown;
    }
    const LayoutDocument named = LayoutDocumentNamed(document);
    const std::string path = g_pFolder->Write(std::string(named.name) + ".isdoc", named.xml);
    shown.file = ShowThroughTemplate(pane, *shown.page, path, xsl);
    if (shown.file.IsEmpty())
    {
        ADD_FAILURE() << "the page was not shown";
    }
    return shown;
}
} // namespace

// Laid out by WebKit in the viewer's pane, every cell's content stays inside its cell and no cell is cut off.
TEST_P(GuiPageLayout, EveryNumberFitsItsCellAndNothingIsCut)
{
    ASSERT_NE(nullptr, Child().GetISDOCPane());
    const ShownCase shown = ShowCase(*Child().GetISDOCPane(), GetParam());
    ASSERT_FALSE(shown.file.IsEmpty());
    const std::string cells = ScriptAnswer(*shown.page, CellsScript);
    EXPECT_NE(std::string::npos, cells.find("\"bad\":[]")) << cells;
    CsTempFolder::DeleteFile(shown.file);
}

INSTANTIATE_TEST_SUITE_P(Templates, GuiPageLayout, LayoutCases, LayoutCaseName);

// The sheet holds every column and total: in a window 1100 pixels wide the page stands whole, with nothing to scroll
// sideways; in one narrower than the line table the page scrolls sideways as a whole, never a box inside it.
TEST_P(GuiPageWidth, WideInvoicesStandWholeOnTheSheet)
{
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    const ShownCase shown = ShowCase(*pane, GetParam());
    ASSERT_FALSE(shown.file.IsEmpty());
    CsWebBrowser* browser = pane->GetBrowser();
    for (const int width : {1100, 600})
    {
        SCOPED_TRACE(width);
        browser->SetSize(browser->GetPosition().x, browser->GetPosition().y, width, browser->GetSize().y);
        const std::string resized = "String(innerWidth === " + std::to_string(width) + ")";
        ASSERT_TRUE(PumpUntil([&] { return ScriptAnswer(*shown.page, resized) == "true"; }))
            << "the page never got the width";
        const std::string sheet = ScriptAnswer(*shown.page, SheetScript);
        EXPECT_NE(std::string::npos, sheet.find("\"boxes\":[]")) << sheet;
        EXPECT_NE(std::string::npos, sheet.find("\"outside\":[]")) << sheet;
        // The page scrolls sideways exactly when the sheet, as wide as the line table in the narrow window, is wider
        // than the window: at 1100 pixels never, at 600 for the two wide invoices. A long ID in the heading never
        // makes it scroll.
        const bool scrolls = sheet.find("\"pageScrolls\":true,\"sheetWider\":true") != std::string::npos;
        EXPECT_TRUE(scrolls || sheet.find("\"pageScrolls\":false,\"sheetWider\":false") != std::string::npos)
            << sheet;
        const std::string document = std::get<0>(GetParam());
        if (width == 1100 || document == "large" || document == "long")
        {
            EXPECT_EQ(width < 1100, scrolls) << sheet;
        }
    }
    pane->SendSizeEvent();
    CsTempFolder::DeleteFile(shown.file);
}

INSTANTIATE_TEST_SUITE_P(Templates, GuiPageWidth, LayoutCases, LayoutCaseName);

TEST_F(GuiPagePrint, EveryColumnIsPrinted)
{
    // On paper (A4 through WebKit's print operation) the line table wider than the paper keeps every column: the
    // last column's heading and the amount of each line in it are printed, in all six templates.
    CsISDOCView* pane = Child().GetISDOCPane();
    ASSERT_NE(nullptr, pane);
    auto* page = dynamic_cast<wxWebView*>(pane->GetBrowser()->GetChildren().front());
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(0, std::system("pdftotext -v > /dev/null 2>&1")) << "pdftotext (poppler-utils) is needed";
    const LayoutDocument large = LayoutDocuments()[1];
    const std::string path = g_pFolder->Write("printed.isdoc", large.xml);
    int printed = 0;
    for (const char* xsl : LayoutTemplates)
    {
        SCOPED_TRACE(xsl);
        const CString file = ShowThroughTemplate(*pane, *page, path, xsl);
        ASSERT_FALSE(file.IsEmpty()) << "the page was not shown";
        // The last column's heading and cells, their no-break spaces as pdftotext writes them.
        const std::string lastColumn = ScriptAnswer(*page, R"JS(
            (function () {
              var cells = document.querySelectorAll('table.lines tr > :last-child'), texts = [];
              for (var i = 0; i < cells.length; ++i)
                texts.push((cells[i].firstChild.textContent || '').replace(/\u00a0/g, ' ').trim());
              return texts.join('\n');
            })())JS");
        const std::string text =
            PrintedText(*page, g_pFolder->Path() + "/printed-" + std::to_string(++printed) + ".pdf");
        ASSERT_FALSE(text.empty()) << "nothing was printed";
        std::size_t cells = 0;
        for (std::size_t from = 0, to = 0; from < lastColumn.size(); from = to + 1, ++cells)
        {
            to = std::min(lastColumn.find('\n', from), lastColumn.size());
            const std::string cell = lastColumn.substr(from, to - from);
            EXPECT_NE(std::string::npos, text.find(cell)) << "not printed: " << cell;
        }
        EXPECT_GE(cells, 151u) << lastColumn; // the heading and each line
        CsTempFolder::DeleteFile(file);
    }
}
