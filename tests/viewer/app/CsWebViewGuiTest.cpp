// SPDX-License-Identifier: MIT
// The invoice pane's page where the user meets it, on a display (run under Xvfb): a page that commits before its
// browser's queued "created" callback has run is shown; a page that never comes (WebKit's page process stopped or
// ended twice, the page's file gone before WebKit reads it) is said in the pane, the band and the records, and F5
// tries again.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppTestSupport.h"
#include "browser/CsWebBrowser.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsPageScheme.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::Pump;
using AppGuiTest::PumpUntil;

std::string g_strFirst;
std::string g_strSecond;
const char* const kFirstId = "FV-STRANKA-1";
const char* const kSecondId = "FV-STRANKA-2";

std::string Invoice(const std::string& id)
{
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::string from = "<ID>FV-1/2021</ID>";
    xml.replace(xml.find(from), from.size(), "<ID>" + id + "</ID>");
    return xml;
}

// WebKit's page processes this process has started and that still run.
std::vector<pid_t> PageProcesses()
{
    std::vector<pid_t> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
        {
            continue;
        }
        // pid (comm) state ppid ...; the name is cut to 15 characters.
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            line.substr(open + 1, close - open - 1) != "WebKitWebProces")
        {
            continue;
        }
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid() &&
            state != 'Z')
        {
            processes.push_back(static_cast<pid_t>(std::stol(line.substr(0, open))));
        }
    }
    std::sort(processes.begin(), processes.end());
    return processes;
}

// The page processes started since the list was taken.
std::vector<pid_t> NewPageProcesses(const std::vector<pid_t>& before)
{
    std::vector<pid_t> added;
    for (const pid_t process : PageProcesses())
    {
        if (std::find(before.begin(), before.end(), process) == before.end())
        {
            added.push_back(process);
        }
    }
    return added;
}

// A page process stopped while the scope lives: it goes on whatever the test's end.
class StoppedProcess
{
public:
    explicit StoppedProcess(pid_t process) : m_process(process) { kill(m_process, SIGSTOP); }
    ~StoppedProcess() { Continue(); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;
    void Continue()
    {
        if (m_process > 0)
        {
            kill(m_process, SIGCONT);
            m_process = 0;
        }
    }

private:
    pid_t m_process;
};

class GuiInvoicePage : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        g_strFirst = g_pFolder->Write("a-faktura.isdoc", Invoice(kFirstId));
        g_strSecond = g_pFolder->Write("b-faktura.isdoc", Invoice(kSecondId));
        ASSERT_NO_FATAL_FAILURE(StartApp(g_strFirst));
        ASSERT_TRUE(PumpUntil([] { return PageShows(kFirstId); }));
    }

    void TearDown() override
    {
        CsWebBrowser::SetCreatedHold(nullptr);
        CsPageScheme::SetRequestHook(nullptr);
        CsWebView::SetPageLimit(0);
        AppGuiFixture::TearDown();
    }

    static CsISDOCView* Pane()
    {
        CsISDOCView* pane = Child().GetISDOCPane();
        return pane != nullptr && pane == Child().GetDocumentPane() ? pane : nullptr;
    }

    // The text of a script's value in the pane's page; none while the page gives none (its process gone or changed).
    static std::optional<std::string> AskPage(const std::string& script)
    {
        CsISDOCView* pane = Pane();
        CsWebBrowser* browser = pane != nullptr ? pane->GetBrowser() : nullptr;
        auto* page = browser != nullptr && !browser->GetChildren().empty()
                         ? dynamic_cast<wxWebView*>(browser->GetChildren().front())
                         : nullptr;
        if (page == nullptr)
        {
            return std::nullopt;
        }
        struct Answer
        {
            bool done = false;
            std::optional<std::string> text;
        };
        const auto answer = std::make_shared<Answer>();
        webkit_web_view_evaluate_javascript(
            static_cast<WebKitWebView*>(page->GetNativeBackend()), script.c_str(), static_cast<gssize>(script.size()),
            nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* async, gpointer data)
            {
                const std::unique_ptr<std::shared_ptr<Answer>> owner(static_cast<std::shared_ptr<Answer>*>(data));
                GError* error = nullptr;
                if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error))
                {
                    char* text = jsc_value_to_string(value);
                    (*owner)->text = text != nullptr ? text : "";
                    g_free(text);
                    g_object_unref(value);
                }
                g_clear_error(&error);
                (*owner)->done = true;
            },
            new std::shared_ptr<Answer>(answer));
        // A page process that lives answers; one that ended answers with an error.
        if (!PumpUntil([&] { return answer->done; }))
        {
            return std::nullopt;
        }
        return answer->text;
    }

    // The pane shows its page, the document's of the ID, with nothing over it.
    static bool PageShows(const std::string& id)
    {
        CsISDOCView* pane = Pane();
        if (pane == nullptr || pane->IsPageCovered() || !pane->GetPageFailure().IsEmpty() || pane->IsPreparingPage() ||
            pane->GetBrowser() == nullptr || !pane->GetBrowser()->IsShownOnScreen())
        {
            return false;
        }
        const auto found = AskPage("String(document.body.innerText.indexOf('" + id + "') >= 0)");
        return found && *found == "true";
    }

    static bool RecordsHave(const CString& text)
    {
        const CsStatusRecords& records = Child().GetStatusPane()->GetRecords();
        for (int i = 0; i < records.GetCount(); ++i)
        {
            if (records.GetAt(i).GetText() == text)
            {
                return true;
            }
        }
        return false;
    }

    static bool Opened() { return RecordsHave(LoadResString(ReaderText::OpenSucceeded)); }

    static void Command(int command)
    {
        wxCommandEvent event(wxEVT_MENU, ReaderCommand::WxId(command));
        g_pApp->GetMainFrame()->GetEventHandler()->ProcessEvent(event);
    }

    // Opens the file in a new invoice pane, whose browser starts a page process of its own, and returns that process
    // once the file's page is shown.
    static pid_t OpenInNewPane(const std::string& path, const std::string& id)
    {
        g_pApp->CloseDocument(TRUE);
        const std::vector<pid_t> before = PageProcesses();
        g_pApp->OpenFile(CString(path.c_str()));
        EXPECT_TRUE(PumpUntil([&] { return PageShows(id) && Opened(); }));
        const std::vector<pid_t> added = NewPageProcesses(before);
        EXPECT_EQ(1u, added.size()) << "the new pane's page process is not the one process started since";
        return added.size() == 1 ? added.front() : 0;
    }

    // What the pane, the band, the records and the status bar say of a page given up for why.
    static void ExpectPageMissing(const CString& why)
    {
        CsISDOCView* pane = Pane();
        ASSERT_NE(nullptr, pane);
        EXPECT_STREQ(why, pane->GetPageFailure());
        EXPECT_TRUE(pane->IsPageCovered());
        EXPECT_FALSE(pane->GetBrowser()->IsShownOnScreen());
        const CString said = pane->GetPageFailureText();
        EXPECT_EQ(0, said.Find(LoadResString(ReaderText::PageNotShown).GetString())) << said;
        EXPECT_GE(said.Find(why.GetString()), 0) << said;
        EXPECT_GE(said.Find(LoadResString(ReaderText::PageTryAgain).GetString()), 0) << said;
        bool onScreen = false;
        for (wxWindow* child : pane->GetChildren())
        {
            auto* text = dynamic_cast<wxStaticText*>(child);
            onScreen = onScreen || (text != nullptr && text->IsShownOnScreen() &&
                                    text->GetLabelText().Find(
                                        wxString::FromUTF8(LoadResString(ReaderText::PageNotShown).GetString())) == 0);
        }
        EXPECT_TRUE(onScreen) << "the pane's words are not on the screen";
        // The band tells the verdict, and below it that the page is missing.
        EXPECT_TRUE(pane->IsVerdictShown());
        const CString band = pane->GetValidationText();
        EXPECT_EQ(0, band.Find(LoadResString(ReaderText::ValidationOk).GetString())) << band;
        EXPECT_GT(band.Find(LoadResString(ReaderText::PageNotShown).GetString()), 0) << band;
        EXPECT_FALSE(pane->GetSignatureText().IsEmpty());
        // The records give the verdict too, and say in place of "opened" that the page is missing.
        EXPECT_FALSE(Opened());
        CString missing;
        missing.Format(LoadResString(ReaderText::PageMissingRecord).GetString(), why.GetString());
        EXPECT_TRUE(RecordsHave(missing)) << missing;
        EXPECT_GT(Child().GetStatusPane()->GetRecords().GetCount(), 2);
        // Nothing is at work any more.
        EXPECT_FALSE(pane->IsPreparingPage());
        EXPECT_TRUE(g_pApp->GetMainFrame()->GetStatusBar()->GetStatusText().empty());
        // The page given up was the test's doing: the waits that follow go on.
        GuiPump::AcceptFaults();
    }
};
} // namespace

// The browser queues its "created" callback and loads the page it kept at once: with that callback held, the page
// commits and loads before it has run, and the pane, whose handlers were bound before any page, shows the page and
// lets the band and the records speak.
TEST_F(GuiInvoicePage, APageThatComesBeforeItsBrowserSaysItIsReadyIsShown)
{
    g_pApp->CloseDocument(TRUE);
    std::vector<CsWebBrowser::CallbackFunc> held;
    CsWebBrowser::SetCreatedHold([&held](CsWebBrowser::CallbackFunc created) { held.push_back(std::move(created)); });
    g_pApp->OpenFile(CString(g_strFirst.c_str()));
    ASSERT_NE(nullptr, Pane());
    EXPECT_TRUE(PumpUntil([] { return PageShows(kFirstId) && Opened() && Pane()->IsVerdictShown(); }))
        << "the page that came before its browser's created callback is not shown";
    EXPECT_FALSE(held.empty());
    EXPECT_TRUE(Pane()->GetBrowser()->IsWebViewCreated());
    CsWebBrowser::SetCreatedHold(nullptr);
    for (const CsWebBrowser::CallbackFunc& created : held)
    {
        created();
    }
    EXPECT_TRUE(PageShows(kFirstId));
    EXPECT_TRUE(g_messages.empty());
}

// With the pane's page process stopped, the next file's page never begins to come: once the limit has passed (any
// limit: a stopped process never delivers) the pane, the band and the records say so and nothing is at work; once the
// process goes on, F5 shows the file.
TEST_F(GuiInvoicePage, APageWhoseProcessIsStoppedIsSaidMissingAndF5ShowsItOnceTheProcessGoesOn)
{
    const pid_t process = OpenInNewPane(g_strFirst, kFirstId);
    ASSERT_GT(process, 0);
    StoppedProcess stopped(process);
    CsWebView::SetPageLimit(100);
    g_pApp->OpenInvoiceFile(CString(g_strSecond.c_str()), FALSE);
    ASSERT_TRUE(PumpUntil([] { return Pane() != nullptr && !Pane()->GetPageFailure().IsEmpty(); }));
    CsWebView::SetPageLimit(0);
    CString why;
    why.Format(LoadResString(ReaderText::PageLimitPassed).GetString(), 1);
    ExpectPageMissing(why);
    EXPECT_STREQ(g_strSecond.c_str(), g_pApp->GetCurrentPath());

    stopped.Continue();
    Command(ReaderCommand::RefreshView);
    EXPECT_TRUE(PumpUntil([] { return PageShows(kSecondId) && Opened(); }));
    EXPECT_TRUE(g_messages.empty());
}

// The pane's page process ended is replaced once: the page is loaded again in a new process. When that one ends too,
// the pane, the band and the records say so; F5 shows the page in a third, and a file clicked after another end shows.
TEST_F(GuiInvoicePage, APageWhoseProcessEndsIsLoadedAgainOnceThenSaidMissingAndF5ShowsIt)
{
    const pid_t first = OpenInNewPane(g_strFirst, kFirstId);
    ASSERT_GT(first, 0);
    std::vector<pid_t> before = PageProcesses();
    kill(first, SIGKILL);
    EXPECT_TRUE(PumpUntil([&] { return !NewPageProcesses(before).empty() && PageShows(kFirstId) && Opened(); }))
        << "the page is not loaded again in a new process";
    const std::vector<pid_t> second = NewPageProcesses(before);
    ASSERT_EQ(1u, second.size());

    before = PageProcesses();
    kill(second.front(), SIGKILL);
    ASSERT_TRUE(PumpUntil([] { return Pane() != nullptr && !Pane()->GetPageFailure().IsEmpty(); }));
    ExpectPageMissing(LoadResString(ReaderText::PageProcessEnded));

    // F5 from the keyboard, in the pane that says so.
    wxWindow* stop = Pane()->GetTabStops().front();
    ASSERT_TRUE(stop->IsShownOnScreen());
    g_pApp->GetMainFrame()->Raise();
    stop->SetFocus();
    ASSERT_TRUE(PumpUntil([stop] { return CsReaderViewBase::HasFocusWithin(stop); }));
    wxUIActionSimulator().Char(WXK_F5);
    EXPECT_TRUE(PumpUntil([] { return PageShows(kFirstId) && Opened(); }));
    const std::vector<pid_t> third = NewPageProcesses(before);
    ASSERT_EQ(1u, third.size());

    kill(third.front(), SIGKILL);
    g_pApp->OpenInvoiceFile(CString(g_strSecond.c_str()), FALSE);
    EXPECT_TRUE(PumpUntil([] { return PageShows(kSecondId) && Opened(); }));
    EXPECT_TRUE(g_messages.empty());
}

// The page's file gone before WebKit reads it: its load fails, and the pane, the band and the records say so rather
// than that the file was opened; F5 writes the page anew and shows it.
TEST_F(GuiInvoicePage, APageWhoseFileIsGoneIsSaidMissingAndF5ShowsIt)
{
    g_pApp->OpenFile(CString(g_strFirst.c_str()));
    ASSERT_TRUE(PumpUntil([] { return PageShows(kFirstId); }));
    int removed = 0;
    CsPageScheme::SetRequestHook(
        [&removed](const CString& url, std::function<void()>)
        {
            if (removed == 0 && std::filesystem::remove(CsPageScheme::PathOfUrl(url).GetString()))
            {
                ++removed;
            }
            return FALSE;
        });
    g_pApp->OpenInvoiceFile(CString(g_strSecond.c_str()), FALSE);
    ASSERT_TRUE(PumpUntil([] { return Pane() != nullptr && !Pane()->GetPageFailure().IsEmpty(); }));
    EXPECT_EQ(1, removed);
    ExpectPageMissing(LoadResString(ReaderText::PageLoadFailed));

    CsPageScheme::SetRequestHook(nullptr);
    Command(ReaderCommand::RefreshView);
    EXPECT_TRUE(PumpUntil([] { return PageShows(kSecondId) && Opened(); }));
    EXPECT_TRUE(g_messages.empty());
}
