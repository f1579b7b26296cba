// SPDX-License-Identifier: MIT
// The browser window on a display (Xvfb): creation, navigation, page commands and web messages against WebKitGTK.
// Every test makes its own frame and browser; the suites are run one process each.
#include "FindBarProbe.h"
#include "GuiTestSupport.h"
#include "ScopedEnv.h"
#include "browser/CsWebBrowser.h"
#include "tests/ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
#include <wx/clipbrd.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

using GuiTest::Pump;
using GuiTest::PumpUntil;

namespace
{
class GuiBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GuiTest::EnsureStarted();
        m_pFrame = GuiTest::MakeFrame();
        m_strPage = m_scratch.Write("faktura.html", GuiTest::CzechPage);
    }

    void TearDown() override
    {
        // Deleted at once rather than at the next idle time, so that nothing of one test outlives it.
        delete m_pFrame;
        m_pFrame = nullptr;
        Pump(20);
    }

    // A browser filling the frame, silent, with counting callbacks for the four page events.
    CsWebBrowser* NewBrowser()
    {
        auto* browser = new CsWebBrowser;
        browser->SetSilent(TRUE);
        browser->RegisterCallback(CsWebBrowser::DocumentTitleChanged, [this] { ++m_nTitles; });
        browser->RegisterCallback(CsWebBrowser::WebMessageReceived, [this] { ++m_nMessages; });
        return browser;
    }

    CsWebBrowser* CreateBrowser()
    {
        CsWebBrowser* browser = NewBrowser();
        EXPECT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 800, 600), m_pFrame, 1, [this] { ++m_nCreated; }));
        EXPECT_TRUE(PumpUntil([this] { return m_nCreated > 0; })) << "no Created callback";
        return browser;
    }

    bool NavigateAndWait(CsWebBrowser& browser, const CString& url)
    {
        const int before = m_nCompleted;
        browser.Navigate(url, [this] { ++m_nCompleted; });
        return PumpUntil([&] { return m_nCompleted > before; });
    }

    bool WaitForMessages(int count)
    {
        return PumpUntil([&] { return m_nMessages >= count; });
    }

    TestFiles::ScratchFolder m_scratch{"glassbay"};
    std::string m_strPage;
    wxFrame* m_pFrame = nullptr;
    int m_nCreated = 0;
    int m_nCompleted = 0;
    int m_nTitles = 0;
    int m_nMessages = 0;
};

class GuiBrowserLifecycle : public GuiBrowserTest
{
};
class GuiBrowserPage : public GuiBrowserTest
{
};
class GuiBrowserMessages : public GuiBrowserTest
{
};
class GuiBrowserCommands : public GuiBrowserTest
{
};
} // namespace

TEST_F(GuiBrowserLifecycle, CreatedRunsOnceAfterCreateAsyncReturned)
{
    CsWebBrowser* browser = NewBrowser();
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    EXPECT_EQ(browser->GetCreateStatus(), CreateStatusOk);
    EXPECT_EQ(m_nCreated, 0);
    EXPECT_FALSE(browser->IsWebViewCreated());

    ASSERT_TRUE(PumpUntil([this] { return m_nCreated > 0; }));
    Pump(200);
    EXPECT_EQ(m_nCreated, 1);
    EXPECT_TRUE(browser->IsWebViewCreated());
    EXPECT_EQ(browser->GetCreateStatus(), CreateStatusOk);
    EXPECT_EQ(browser->GetLocationURL(), "");
    EXPECT_EQ(browser->GetName(), wxASCII_STR("QvnEdgeBrowserHost"));
    const RECT bounds = browser->GetBounds();
    EXPECT_EQ(bounds.right - bounds.left, 640);
    EXPECT_EQ(bounds.bottom - bounds.top, 480);
}

namespace
{
// The web processes of this test program: its descendants that WebKit named so.
std::vector<pid_t> WebProcesses()
{
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
        {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "pid (name) state ppid ...": the name may hold spaces and brackets of its own.
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos)
        {
            continue;
        }
        std::istringstream rest(line.substr(end + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent)
        {
            parents[static_cast<pid_t>(std::stol(name))] = parent;
        }
    }
    std::vector<pid_t> found;
    for (const auto& [process, parent] : parents)
    {
        bool descendant = false;
        for (pid_t up = parent; up > 1 && !descendant; up = parents.count(up) ? parents[up] : 0)
        {
            descendant = up == getpid();
        }
        std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
        std::string command;
        std::getline(comm, command);
        if (descendant && command.rfind("WebKitWebProces", 0) == 0)
        {
            found.push_back(process);
        }
    }
    return found;
}
} // namespace

// wx's WebKit view leaves the handler of its extension's D-Bus connection on its server when the view is destroyed,
// so a connection arriving after a quick close wrote into the freed view. No web process loads that extension.
TEST_F(GuiBrowserLifecycle, WebProcessesLoadNoExtensionOfWx)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    const std::vector<pid_t> processes = WebProcesses();
    ASSERT_FALSE(processes.empty()) << "no web process found";
    for (const pid_t process : processes)
    {
        std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
        ASSERT_TRUE(maps.is_open()) << "the map of web process " << process << " cannot be read";
        const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(mapped.empty());
        EXPECT_EQ(mapped.find("webkit2_ext"), std::string::npos) << "web process " << process;
    }
}

TEST_F(GuiBrowserLifecycle, WithoutBackendReportsNoRuntime)
{
    const ScopedEnv backend("GLASSBAY_WEBVIEW_BACKEND", "wxWebViewNoSuchBackend");
    CsWebBrowser* browser = NewBrowser();
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    EXPECT_EQ(browser->GetCreateStatus(), CreateStatusNoRuntime);
    Pump(300);
    EXPECT_EQ(m_nCreated, 0);
    EXPECT_FALSE(browser->IsWebViewCreated());
}

TEST_F(GuiBrowserLifecycle, UnusableUserDataFolderReportsFailed)
{
    const ScopedEnv dataHome("XDG_DATA_HOME", m_scratch.Write("not-a-folder", "x").c_str());
    CsWebBrowser* browser = NewBrowser();
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    EXPECT_EQ(browser->GetCreateStatus(), CreateStatusFailed);
    Pump(300);
    EXPECT_EQ(m_nCreated, 0);
}

TEST_F(GuiBrowserLifecycle, OperationsBeforeCreationDoNothing)
{
    CsWebBrowser browser;
    EXPECT_EQ(browser.GetCreateStatus(), CreateStatusFailed);
    EXPECT_FALSE(browser.IsWebViewCreated());
    browser.Find();
    browser.SelectAll();
    browser.SendStringWebMessage("text");
    browser.SendJsonWebMessage(std::map<CString, CString>{{"a", "1"}});
    browser.NavigatePost("www.isdoc.cz", "a=1", "", [this] { ++m_nCompleted; });
    browser.GoBack();
    EXPECT_EQ(browser.GetLocationURL(), "");
    const RECT bounds = browser.GetBounds();
    EXPECT_EQ(bounds.left | bounds.top | bounds.right | bounds.bottom, 0);
    EXPECT_TRUE(browser.GetChildren().empty());
}

TEST_F(GuiBrowserLifecycle, DestroyedBeforeCreationCompletedRunsNothing)
{
    CsWebBrowser* browser = NewBrowser();
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    browser->Destroy();
    Pump(1500);
    EXPECT_EQ(m_nCreated, 0);
}

TEST_F(GuiBrowserLifecycle, DestroyedWithQueuedCallbackRunsNothing)
{
    CsWebBrowser* browser = CreateBrowser();
    browser->Navigate(m_strPage.c_str(), [this] { ++m_nCompleted; });
    // One main-loop step at a time: when the browser stops navigating, WebKit's end of load has just been handled
    // and the callback is queued for a later step.
    ASSERT_TRUE(PumpUntil([browser] { return browser->IsNavigating(); }));
    ASSERT_TRUE(PumpUntil([browser] { return !browser->IsNavigating(); }));
    EXPECT_EQ(m_nCompleted, 0);
    browser->Destroy();
    Pump(1000);
    EXPECT_EQ(m_nCompleted, 0);
}

TEST_F(GuiBrowserLifecycle, NavigateBeforeCreationLoadsAfterwards)
{
    CsWebBrowser* browser = NewBrowser();
    browser->Navigate(m_strPage.c_str(), [this] { ++m_nCompleted; });
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    ASSERT_TRUE(PumpUntil([this] { return m_nCompleted > 0; }));
    EXPECT_EQ(m_nCreated, 1);
    EXPECT_EQ(browser->GetLocationURL(), CString("file://") + m_strPage.c_str());
}

TEST_F(GuiBrowserPage, LoadsLocalCzechPage)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    EXPECT_FALSE(browser->IsNavigating());
    EXPECT_EQ(browser->GetLocationURL(), CString("file://") + m_strPage.c_str());
    ASSERT_TRUE(PumpUntil([this] { return m_nTitles > 0; }));
    EXPECT_STREQ(browser->GetTitle().GetString(), "Faktura č. 1");
    EXPECT_EQ(GuiTest::RunScript(*browser, "document.getElementById('text').textContent"),
              "Příliš žluťoučký kůň úpěl ďábelské ódy. Kůň a kůň.");
}

TEST_F(GuiBrowserPage, CompletionCallbackRunsAfterEveryNavigation)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->Reload();
    ASSERT_TRUE(PumpUntil([this] { return m_nCompleted == 2; }));

    // A page that cannot be loaded completes too.
    ASSERT_TRUE(NavigateAndWait(*browser, (m_scratch.Path() + "/missing.html").c_str()));
    EXPECT_EQ(m_nCompleted, 3);

    ASSERT_TRUE(NavigateAndWait(*browser, "about:blank"));
    EXPECT_EQ(browser->GetLocationURL(), "");
}

TEST_F(GuiBrowserPage, HistoryAndSize)
{
    const std::string second = m_scratch.Write("second.html", "<html><body>second</body></html>");
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    ASSERT_TRUE(NavigateAndWait(*browser, second.c_str()));
    browser->GoBack();
    ASSERT_TRUE(PumpUntil([this] { return m_nCompleted == 3; }));
    EXPECT_EQ(browser->GetLocationURL(), CString("file://") + m_strPage.c_str());
    browser->GoForward();
    ASSERT_TRUE(PumpUntil([this] { return m_nCompleted == 4; }));
    EXPECT_EQ(browser->GetLocationURL(), CString("file://") + second.c_str());

    // A size event for nothing (a window being hidden away) leaves the browser as it is.
    wxSizeEvent empty(wxSize(0, 0));
    browser->GetEventHandler()->ProcessEvent(empty);
    EXPECT_EQ(browser->GetBounds().right, 800);

    browser->Resize(300, 200);
    ASSERT_TRUE(PumpUntil([browser] { return browser->GetBounds().right == 300; }));
    const RECT bounds = browser->GetBounds();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.bottom, 200);
    EXPECT_EQ(GuiTest::GetPageWindow(*browser)->GetSize(), wxSize(300, 200));
}

namespace
{
struct PostedRequest
{
    int count = 0;
    std::string method;
    std::string body;
};

extern "C" void OnServerRequest(SoupServer*, SoupMessage* message, const char*, GHashTable*, SoupClientContext*,
                                gpointer data)
{
    auto* posted = static_cast<PostedRequest*>(data);
    ++posted->count;
    posted->method = message->method;
    posted->body.assign(message->request_body->data, static_cast<std::size_t>(message->request_body->length));
    static const char page[] = "<html><head><title>received</title></head><body>ok</body></html>";
    soup_message_set_status(message, SOUP_STATUS_OK);
    soup_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, page, sizeof page - 1);
}
} // namespace

TEST_F(GuiBrowserPage, NavigatePostSendsTheBody)
{
    PostedRequest posted;
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, "/submit", OnServerRequest, &posted, nullptr);
    ASSERT_TRUE(soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr));
    GSList* uris = soup_server_get_uris(server);
    ASSERT_TRUE(uris);
    const std::string address = "127.0.0.1:" + std::to_string(soup_uri_get_port(static_cast<SoupURI*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));

    CsWebBrowser* browser = CreateBrowser();
    browser->NavigatePost((address + "/submit").c_str(), "name=Faktura&note=%C5%BEluto+k%C5%AF%C5%88",
                          "Content-Type: application/x-www-form-urlencoded", [this] { ++m_nCompleted; });
    ASSERT_TRUE(PumpUntil([this] { return m_nCompleted > 0; }));
    Pump(200);
    EXPECT_EQ(m_nCompleted, 1);
    EXPECT_EQ(posted.count, 1);
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.body, "name=Faktura&note=%C5%BEluto+k%C5%AF%C5%88");
    EXPECT_EQ(browser->GetLocationURL(), CString(("http://" + address + "/submit").c_str()));
    delete m_pFrame;
    m_pFrame = nullptr;
    soup_server_disconnect(server);
    g_object_unref(server);
}

TEST_F(GuiBrowserMessages, PagesGetTheChannelOnlyWhenTheOwnerTakesOrSendsMessages)
{
    const std::string page =
        m_scratch.Write("channel.html", "<html><body><script>document.title = window.chrome && "
                                        "window.chrome.webview ? 'channel' : 'none';</script></body></html>");
    // An owner that takes no messages: its pages are left without the channel.
    auto* browser = new CsWebBrowser;
    browser->SetSilent(TRUE);
    ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 640, 480), m_pFrame, 1, [this] { ++m_nCreated; }));
    ASSERT_TRUE(PumpUntil([this] { return m_nCreated > 0; }));
    ASSERT_TRUE(NavigateAndWait(*browser, page.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return browser->GetTitle() == "none" || browser->GetTitle() == "channel"; }));
    EXPECT_STREQ(browser->GetTitle().GetString(), "none");

    // Sending one gives the channel to the page shown and to the pages after it.
    browser->SendStringWebMessage("x");
    browser->Reload();
    ASSERT_TRUE(PumpUntil([&] { return browser->GetTitle() == "channel"; }));

    // An owner that takes messages has it from the first page on.
    CsWebBrowser* listening = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*listening, page.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return listening->GetTitle() == "channel"; }));
}

TEST_F(GuiBrowserMessages, JsonMessageTravelsBothWays)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->SendJsonWebMessage(std::map<CString, CString>{{"b", "2"}, {"a", "čř"}});
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_STREQ(browser->GetWebMessage().GetString(), R"({"echo":{"a":"čř","b":"2"}})");

    browser->SendJsonWebMessage(CString(R"([1,{"x":null}])"));
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_STREQ(browser->GetWebMessage().GetString(), R"({"echo":[1,{"x":null}]})");
}

TEST_F(GuiBrowserMessages, StringMessageKeepsEveryCharacter)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->SendStringWebMessage("say \"hi\"\n\\ </script> \xE2\x80\xA8 kůň");
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_STREQ(browser->GetWebMessage().GetString(),
                 "{\"echo\":\"say \\\"hi\\\"\\n\\\\ </script> \xE2\x80\xA8 kůň\"}");
}

TEST_F(GuiBrowserMessages, BadMessagesAreDropped)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->SendStringWebMessage("first");
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_STREQ(browser->GetWebMessage().GetString(), R"({"echo":"first"})");
    // Not JSON: nothing reaches the page. Then the page posts a function (no JSON form: dropped, nothing stored or
    // called back) and "after", which arrives in order behind it.
    browser->SendJsonWebMessage(CString("{not json"));
    browser->SendStringWebMessage("bad");
    ASSERT_TRUE(WaitForMessages(2));
    EXPECT_STREQ(browser->GetWebMessage().GetString(), "\"after\"");
    // Nothing else of them comes later: the answer to a message sent now is the next one, however slow the page.
    browser->SendStringWebMessage("last");
    ASSERT_TRUE(WaitForMessages(3));
    EXPECT_EQ(m_nMessages, 3);
    EXPECT_STREQ(browser->GetWebMessage().GetString(), R"({"echo":"last"})");
}

TEST_F(GuiBrowserMessages, DisabledPopupsAnswerAtOnce)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->DisablePopups();
    browser->SendStringWebMessage("ask");
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_STREQ(browser->GetWebMessage().GetString(), R"({"answer":false})");
}

namespace
{
// The find bar's text for no match while it lives; the library's own ("0") after.
class NotFoundText
{
public:
    explicit NotFoundText(const char* text) { CsWebBrowser::SetFindNotFoundText(CString(text)); }
    ~NotFoundText() { CsWebBrowser::SetFindNotFoundText(CString("0")); }
    NotFoundText(const NotFoundText&) = delete;
    NotFoundText& operator=(const NotFoundText&) = delete;
};
} // namespace

TEST_F(GuiBrowserCommands, FindShowsTheNumberOfMatches)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->Find();
    auto* bar = wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindBar"), browser);
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(bar && text && count);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(PumpUntil([text] { return wxWindow::FindFocus() == text; }));
    // The page gives up the rest of the browser's rectangle to the bar.
    EXPECT_EQ(GuiTest::GetPageWindow(*browser)->GetSize().GetHeight() + bar->GetSize().GetHeight(), 600);

    // Case and diacritics aside: one rule for the match and the count.
    for (const char* word : {"kůň", "KUN", "kuň", "Kůn"})
    {
        SCOPED_TRACE(word);
        text->SetValue(wxString::FromUTF8(word));
        ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 3"); }))
            << count->GetLabel().utf8_str().data();
        EXPECT_EQ(GuiTest::RunScript(*browser, "window.getSelection().toString()"), "kůň");
    }
    // The current match is marked in a colour of its own, also while the focus stays in the bar; the page's other
    // selections keep theirs.
    const char* matchColour =
        "getComputedStyle(window.getSelection().anchorNode.parentElement, '::selection').backgroundColor";
    EXPECT_EQ(GuiTest::RunScript(*browser, matchColour), "rgb(255, 150, 50)");
    EXPECT_NE(GuiTest::RunScript(*browser, "getComputedStyle(document.body, '::selection').backgroundColor"),
              "rgb(255, 150, 50)");
    // Nothing found: the owner's text in the user's language. The text is the process's: it is given back however the
    // test ends.
    {
        const NotFoundText notFound("Nenalezeno");
        text->SetValue(wxString::FromUTF8("nic takového"));
        ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("Nenalezeno"); }))
            << count->GetLabel().utf8_str().data();
    }

    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    bar->GetEventHandler()->ProcessEvent(escape);
    EXPECT_EQ(GuiTest::GetPageWindow(*browser)->GetSize().GetHeight(), 600);
    EXPECT_TRUE(PumpUntil([bar] { return !bar->IsShown(); }));
    EXPECT_EQ(GuiTest::RunScript(*browser, "window.getSelection().toString()"), "kůň");
    EXPECT_NE(GuiTest::RunScript(*browser, matchColour), "rgb(255, 150, 50)");
}

// A match deep inside one long element (a block of 400 lines, as the source page holds them) is scrolled into the
// middle of the view by its own rectangle, not the element's.
TEST_F(GuiBrowserCommands, FindScrollsTheMatchItselfIntoView)
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>";
    for (int line = 1; line <= 400; ++line)
    {
        page += "line " + std::to_string(line) + "\n";
    }
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_scratch.Write("block.html", page + "</pre></body></html>").c_str()));
    browser->Find();
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(text && count);
    text->SetValue(wxS("line 390"));
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 1"); }))
        << count->GetLabel().utf8_str().data();
    EXPECT_EQ(GuiTest::RunScript(*browser, "var r = getSelection().getRangeAt(0).getBoundingClientRect(); "
                                           "String(r.top >= 0 && r.bottom <= innerHeight)"),
              "true")
        << GuiTest::RunScript(*browser, "String(getSelection().getRangeAt(0).getBoundingClientRect().top)");
}

namespace
{
// The find controller's answers to the page's searches and counts.
struct FindAnswers
{
    int searches = 0;
    int counts = 0;
};

// Connects handlers whose data is shared with the caller: each connection holds the data until it is disconnected or
// its object goes, so that a signal coming after the test returned (an assertion returns early) writes into nothing
// that is gone. Whatever is still connected is disconnected when the guard goes.
template <typename Data> class SharedSignals
{
public:
    explicit SharedSignals(std::shared_ptr<Data> data) : m_pData(std::move(data)) {}
    ~SharedSignals()
    {
        for (auto& [object, id] : m_lstConnections)
        {
            if (object != nullptr && g_signal_handler_is_connected(object, id))
            {
                g_signal_handler_disconnect(object, id);
            }
            g_clear_weak_pointer(&object);
        }
    }
    SharedSignals(const SharedSignals&) = delete;
    SharedSignals& operator=(const SharedSignals&) = delete;

    void Connect(gpointer object, const char* signal, GCallback handler)
    {
        const gulong id = g_signal_connect_data(
            object, signal, handler, new std::shared_ptr<Data>(m_pData),
            [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Data>*>(data); }, GConnectFlags(0));
        m_lstConnections.emplace_back(object, id);
        // Cleared when the object goes first (a page's controller goes with the page).
        g_object_add_weak_pointer(G_OBJECT(object), &m_lstConnections.back().first);
    }

    // The data a handler was connected with.
    static Data& Of(gpointer data) { return **static_cast<std::shared_ptr<Data>*>(data); }

private:
    std::shared_ptr<Data> m_pData;
    std::list<std::pair<gpointer, gulong>> m_lstConnections;
};

extern "C" void OnFoundText(WebKitFindController*, guint, gpointer data)
{
    ++SharedSignals<FindAnswers>::Of(data).searches;
}

extern "C" void OnCountedMatches(WebKitFindController*, guint, gpointer data)
{
    ++SharedSignals<FindAnswers>::Of(data).counts;
}

// A long invoice-like page: 1,500 rows, each holding "ks" once, in groups left unlaid while off screen; before them a
// hidden row, at their end a word split between two elements and a text with quotes and a backslash.
std::string LongPage()
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>div.g { content-visibility: auto; "
                       "contain-intrinsic-size: auto 600px; }</style></head><body><p hidden>Radek 149 skryte</p>";
    for (int group = 0; group < 150; ++group)
    {
        page += "<div class=\"g\"><table>";
        for (int row = 1; row <= 10; ++row)
        {
            const std::string n = std::to_string(group * 10 + row);
            page += "<tr><td id=\"r" + n + "\">Radek " + n + "</td><td>1 ks</td></tr>";
        }
        page += "</table></div>";
    }
    return page + "<p>mezi<b>prvky</b></p><p>cesta \"C:\\data\"</p></body></html>";
}
} // namespace

// Typing searches the page once the keys pause, shows the first match and then the count, capped. Next and previous
// go on from the selection and wrap around; Enter before the pause searches at once and shows the first match, not
// the one after it. The page's text is read without WebKit's search, which lays out the whole page first, also for a
// match across elements.
TEST_F(GuiBrowserCommands, FindOnALongPageSearchesOnceTypingPausesAndCapsTheCount)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_scratch.Write("long.html", LongPage()).c_str()));
    auto* view = static_cast<WebKitWebView*>(GuiTest::GetPageWindow(*browser)->GetNativeBackend());
    WebKitFindController* controller = webkit_web_view_get_find_controller(view);
    const auto shared = std::make_shared<FindAnswers>();
    const FindAnswers& answers = *shared;
    SharedSignals<FindAnswers> signals(shared);
    signals.Connect(controller, "found-text", G_CALLBACK(OnFoundText));
    signals.Connect(controller, "counted-matches", G_CALLBACK(OnCountedMatches));
    const auto selected = [browser] { return GuiTest::RunScript(*browser, "window.getSelection().toString()"); };
    const auto selectedRow = [browser]
    {
        return GuiTest::RunScript(*browser, "window.getSelection().anchorNode.parentElement.closest('tr')"
                                            ".firstChild.id + ' ' + window.getSelection().toString()");
    };

    browser->Find();
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(text && count);
    // Two keys in a row, then the pause: nothing is searched before it (a search would select its match, and this
    // script is answered before any search the pause starts).
    text->AppendText(wxASCII_STR("k"));
    text->AppendText(wxASCII_STR("s"));
    EXPECT_EQ(selected(), "") << "searched while the keys came";
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 1000+"); }))
        << count->GetLabel().utf8_str().data();
    EXPECT_EQ(selectedRow(), "r1 ks");

    wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
    enter.SetEventObject(text);
    wxCommandEvent previous(wxEVT_BUTTON, wxID_UP);
    wxWindow* bar = text->GetParent();
    const struct
    {
        bool next;
        const char* row;
        const char* place;
    } steps[] = {{true, "r2 ks", "2 / 1000+"},  {true, "r3 ks", "3 / 1000+"},        {false, "r2 ks", "2 / 1000+"},
                 {false, "r1 ks", "1 / 1000+"}, {false, "r1500 ks", "1500 / 1000+"}, {true, "r1 ks", "1 / 1000+"}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.row);
        if (step.next)
        {
            text->GetEventHandler()->ProcessEvent(enter);
        }
        else
        {
            bar->GetEventHandler()->ProcessEvent(previous);
        }
        EXPECT_TRUE(PumpUntil([&] { return selectedRow() == step.row; })) << selectedRow();
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == wxString::FromUTF8(step.place); }))
            << count->GetLabel().utf8_str().data();
    }

    text->SetValue(wxS("radek 149"));
    text->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(PumpUntil([&] { return selectedRow() == "r149 Radek 149"; })) << selectedRow();
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 11"); }))
        << count->GetLabel().utf8_str().data();
    Pump(500);
    EXPECT_EQ(selectedRow(), "r149 Radek 149");

    // The text reaches the page's script as it was typed.
    text->SetValue(wxS("\"c:\\DATA\""));
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 1"); }))
        << count->GetLabel().utf8_str().data();
    EXPECT_EQ(selected(), "\"C:\\data\"");
    EXPECT_EQ(answers.searches + answers.counts, 0) << "WebKit's search laid the page out";

    // Hidden text is found neither way.
    text->SetValue(wxS("skryte"));
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("0"); })) << count->GetLabel().utf8_str().data();
    EXPECT_NE(selected(), "skryte");

    text->SetValue(wxS("MEZIPRVKY"));
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 1"); }))
        << count->GetLabel().utf8_str().data();
    EXPECT_EQ(selected(), "meziprvky");
    EXPECT_EQ(answers.searches + answers.counts, 0) << "WebKit's search laid the page out";
}

namespace
{
using FindBarProbe::HeldCount;
using FindBarProbe::MatchColour;
using FindBarProbe::PixelsOnScreen;

// A page of the source page's form: lines in blocks of 200 that the browser lays out only near the screen.
std::string BlockPage(int lines, int firstMatchLine)
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body { white-space: pre-wrap; } "
                       ".b { content-visibility: auto; contain-intrinsic-height: auto 3600px; }</style></head><body>"
                       "<div class=\"b\">";
    for (int line = 1; line <= lines; ++line)
    {
        page += "&lt;Line n=\"" + std::to_string(line) + "\"&gt;" +
                (line >= firstMatchLine ? "<span>hledane slovo</span>" : "<span>jine</span>") + "&lt;/Line&gt;\n";
        if (line % 200 == 0)
        {
            page += "</div><div class=\"b\">";
        }
    }
    return page + "</div></body></html>";
}
} // namespace

// The current match is marked in the bar's colour on the screen as soon as it is found, also in a part of the page
// laid out only once the match brought it in, and whatever the count does: here the count is held in the page until
// the mark has been painted and seen on the screen, and only then let go. Next marks the match it goes to the same
// way.
TEST_F(GuiBrowserCommands, FindMarksItsMatchOnTheScreenBeforeTheCount)
{
    const struct
    {
        const char* name;
        std::string page;
        const char* text;
        const char* counted;
    } cases[] = {
        {"short page", GuiTest::CzechPage, "kůň", "1 / 3"},
        {"long page, first match on the first screen", LongPage(), "ks", "1 / 1000+"},
        {"blocks laid out near the screen, first match far down", BlockPage(3000, 1650), "hledane slovo", "1 / 1000+"},
    };
    int pages = 0;
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.name);
        CsWebBrowser* browser = NewBrowser();
        const int created = m_nCreated;
        ASSERT_TRUE(browser->CreateAsync(0, wxRect(0, 0, 800, 600), m_pFrame, 1, [this] { ++m_nCreated; }));
        ASSERT_TRUE(PumpUntil([&] { return m_nCreated > created; }));
        const std::string file = m_scratch.Write("find-" + std::to_string(++pages) + ".html", item.page);
        ASSERT_TRUE(NavigateAndWait(*browser, file.c_str()));
        wxWebView* page = GuiTest::GetPageWindow(*browser);
        auto* view = static_cast<WebKitWebView*>(page->GetNativeBackend());
        HeldCount held(view, [](const std::function<bool()>& done) { return PumpUntil(done); });
        const long before = PixelsOnScreen(page, MatchColour);

        browser->Find();
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
        auto* count =
            dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
        ASSERT_TRUE(text && count);
        for (const wxUniChar letter : wxString::FromUTF8(item.text))
        {
            text->AppendText(wxString(letter));
        }
        ASSERT_TRUE(PumpUntil([&] { return held.Reached() && held.Marked(); }))
            << "the count did not wait for the painted mark; the bar says " << count->GetLabel().utf8_str().data();
        EXPECT_EQ(GuiTest::RunScript(*browser, "window.getSelection().toString().toLowerCase()"),
                  std::string(wxString::FromUTF8(item.text).Lower().utf8_str()));
        EXPECT_TRUE(PumpUntil([&] { return PixelsOnScreen(page, MatchColour) > before + 40; }))
            << "the match is not marked on the screen: " << PixelsOnScreen(page, MatchColour) << " pixels";
        EXPECT_EQ(count->GetLabel(), wxString::FromUTF8("1 / …")) << "the count came while held";

        held.Release();
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == wxString::FromUTF8(item.counted); }))
            << count->GetLabel().utf8_str().data();

        // Previous wraps round to the last match, in another part of the page, and marks it the same way.
        GuiTest::RunScript(*browser, "window.scrollTo(0, 0); 'top'");
        wxCommandEvent previous(wxEVT_BUTTON, wxID_UP);
        text->GetParent()->GetEventHandler()->ProcessEvent(previous);
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() != wxString::FromUTF8(item.counted); }))
            << count->GetLabel().utf8_str().data();
        EXPECT_TRUE(PumpUntil([&] { return PixelsOnScreen(page, MatchColour) > before + 40; }))
            << "the last match is not marked on the screen: " << count->GetLabel().utf8_str().data();
        browser->Destroy();
        Pump(50);
    }
}

namespace
{
// A long page of accented words in groups left unlaid while off screen: "Káva zrnková" in 1,200 rows, "KAVA mletá" in
// 300 more; before them a "Káva" whose accent is a combining mark in an element of its own, after them a word split
// between elements.
std::string AccentedPage()
{
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>div.g { content-visibility: auto; "
                       "contain-intrinsic-size: auto 600px; }</style></head><body><p>Ka<b>&#x301;</b>va</p>";
    for (int group = 0; group < 150; ++group)
    {
        page += "<div class=\"g\"><table>";
        for (int row = 1; row <= 10; ++row)
        {
            page += std::string("<tr><td>") + (row <= 8 ? "Káva zrnková" : "KAVA mletá") + " " +
                    std::to_string(group * 10 + row) + "</td><td>1 ks</td></tr>";
        }
        page += "</table></div>";
    }
    return page + "<p>čer<i>ve</i>ná kůň</p></body></html>";
}

// Runs scripts in the find bar's world with the tests' limit of a wait, as long as the longest page needs.
FindBarProbe::PumpUntil LongPump()
{
    return [](const std::function<bool()>& done) { return PumpUntil(done); };
}
} // namespace

// One folding rule for finding and counting: a word and its forms with and without diacritics, in either case, give
// the same first match and the same count, also where the accent is a combining mark of its own or the word runs
// across elements; the selection covers the page's own letters.
TEST_F(GuiBrowserCommands, FindFoldsDiacriticsAndCaseForTheMatchAndTheCount)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_scratch.Write("accented.html", AccentedPage()).c_str()));
    browser->Find();
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(text && count);
    const NotFoundText notFound("Nenalezeno");
    const struct
    {
        const char* text;
        const char* counted;
        const char* selected;
    } cases[] = {
        {"kava", "1 / 1000+", "Káva"},
        {"káva", "1 / 1000+", "Káva"},
        {"mleta", "1 / 300", "mletá"},
        {"MLETÁ", "1 / 300", "mletá"},
        {"mlétá", "1 / 300", "mletá"},
        {"kava zrnkova 1498", "1 / 1", "Káva zrnková 1498"},
        {"KÁVA ZRNKOVÁ 1498", "1 / 1", "Káva zrnková 1498"},
        {"cervena", "1 / 1", "červená"},
        {"ČERVENÁ", "1 / 1", "červená"},
        {"kafe", "Nenalezeno", ""},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.text);
        text->SetValue(wxString::FromUTF8(item.text));
        ASSERT_TRUE(PumpUntil([&] { return count->GetLabel() == wxString::FromUTF8(item.counted); }))
            << count->GetLabel().utf8_str().data();
        if (*item.selected != '\0')
        {
            EXPECT_EQ(GuiTest::RunScript(*browser, "window.getSelection().toString().normalize('NFC')"), item.selected);
        }
    }
}

// Next and previous go through the matches the count counts where matches overlap: of "00" in "1 000,00" those are
// the one after "1 " and the one after the comma, never the "00" that begins inside the first, and either way each
// step lands on one of them with its place. Shift+Enter steps back by the Shift the key came with, also when
// Shift has been let go before the key is handled (real key events, all sent before the bar sees the first).
TEST_F(GuiBrowserCommands, FindStepsBothWaysThroughTheMatchesItCounts)
{
    CsWebBrowser* browser = CreateBrowser();
    const std::string page = m_scratch.Write("amount.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                                            "</head><body><p id=\"a\">1&nbsp;000,00</p>"
                                                            "<p id=\"b\">0000</p></body></html>");
    ASSERT_TRUE(NavigateAndWait(*browser, page.c_str()));
    browser->Find();
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(text && count);
    ASSERT_TRUE(PumpUntil([text] { return wxWindow::FindFocus() == text; }));
    // The selected match as paragraph:offset.
    const auto selected = [browser]
    {
        return GuiTest::RunScript(*browser, "var s = window.getSelection(); s.anchorNode.parentElement.id + ':' + "
                                            "s.anchorOffset + '-' + s.focusOffset");
    };
    text->SetValue(wxS("00"));
    ASSERT_TRUE(PumpUntil([count] { return count->GetLabel() == wxS("1 / 4"); }))
        << count->GetLabel().utf8_str().data();
    EXPECT_EQ(selected(), "a:2-4");

    wxCommandEvent next(wxEVT_BUTTON, wxID_DOWN);
    wxCommandEvent previous(wxEVT_BUTTON, wxID_UP);
    wxWindow* bar = text->GetParent();
    wxUIActionSimulator keys;
    enum Way
    {
        Next,
        Previous,
        ShiftEnter,
        Enter
    };
    const struct
    {
        Way way;
        const char* match;
        const char* place;
    } steps[] = {
        {Next, "a:6-8", "2 / 4"},       {Next, "b:0-2", "3 / 4"},       {Next, "b:2-4", "4 / 4"},
        {Next, "a:2-4", "1 / 4"},       {Previous, "b:2-4", "4 / 4"},   {Previous, "b:0-2", "3 / 4"},
        {Previous, "a:6-8", "2 / 4"},   {Previous, "a:2-4", "1 / 4"},   {Previous, "b:2-4", "4 / 4"},
        {ShiftEnter, "b:0-2", "3 / 4"}, {ShiftEnter, "a:6-8", "2 / 4"}, {Enter, "b:0-2", "3 / 4"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.match);
        // Each step starts from the one before it: a step asked before the page answered would start from an older
        // selection.
        const std::string before = selected();
        switch (step.way)
        {
        case Next:
            bar->GetEventHandler()->ProcessEvent(next);
            break;
        case Previous:
            bar->GetEventHandler()->ProcessEvent(previous);
            break;
        case ShiftEnter:
            keys.Char(WXK_RETURN, wxMOD_SHIFT);
            break;
        case Enter:
            keys.Char(WXK_RETURN);
            break;
        }
        EXPECT_TRUE(PumpUntil([&] { return selected() != before; })) << "no step from " << before;
        EXPECT_EQ(selected(), step.match);
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == wxString::FromUTF8(step.place); }))
            << count->GetLabel().utf8_str().data();
    }
}

// A count still running for an earlier text leaves the page as soon as the text changes, without waiting for its
// turn; one asked of a page that was left before it answered leaves nothing waiting: the next page's count shows.
TEST_F(GuiBrowserCommands, FindStopsTheCountOfAnEarlierTextAndOfAPageLeft)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_scratch.Write("accented.html", AccentedPage()).c_str()));
    auto* view = static_cast<WebKitWebView*>(GuiTest::GetPageWindow(*browser)->GetNativeBackend());
    const auto counting = [&] { return FindBarProbe::RunInFindWorld(view, "String(glassbayFind.counting)", LongPump()); };
    browser->Find();
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
    auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
    ASSERT_TRUE(text && count);
    {
        HeldCount held(view, LongPump());
        text->SetValue(wxS("kava"));
        ASSERT_TRUE(PumpUntil([&] { return held.Reached() && held.Marked(); }));
        EXPECT_EQ(counting(), "1");
        EXPECT_EQ(count->GetLabel(), wxString::FromUTF8("1 / …")) << "no sign of the count running";
        // Nothing to count for the new text: the held count is the earlier text's alone, and goes while held.
        text->SetValue(wxS("kafe"));
        EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == wxS("0"); })) << count->GetLabel().utf8_str().data();
        EXPECT_TRUE(PumpUntil([&] { return counting() == "0"; })) << "the earlier count still runs";
        held.Release();
    }

    // A count held on a page left: the next page, searched again for the bar's text, shows its own count.
    HeldCount held(view, LongPump());
    text->SetValue(wxS("kun"));
    ASSERT_TRUE(PumpUntil([&] { return held.Reached() && held.Marked(); }));
    EXPECT_EQ(count->GetLabel(), wxString::FromUTF8("1 / …"));
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    EXPECT_TRUE(PumpUntil([&] { return count->GetLabel() == wxS("1 / 3"); })) << count->GetLabel().utf8_str().data();
}

// Closing the bar gives its strip back to the page without a frame of nothing (black) between the bar and the page:
// the strip is watched on the screen from the key on until the page shows there.
TEST_F(GuiBrowserCommands, ClosingTheFindBarPaintsNoBlackStrip)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_scratch.Write("accented.html", AccentedPage()).c_str()));
    wxWebView* page = GuiTest::GetPageWindow(*browser);
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE(round);
        browser->Find();
        auto* bar = wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindBar"), browser);
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), browser));
        auto* count =
            dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), browser));
        ASSERT_TRUE(bar && text && count);
        text->SetValue(wxS("kava"));
        ASSERT_TRUE(PumpUntil([&] { return count->GetLabel() == wxS("1 / 1000+"); }))
            << count->GetLabel().utf8_str().data();
        const wxRect strip = bar->GetRect();
        // The bar's empty middle, and the page's white once the page lies there.
        const wxPoint spot(strip.x + strip.width * 3 / 4, strip.y + strip.height / 2);
        ASSERT_NE(FindBarProbe::ColourOnScreen(browser, spot), 0x000000u);
        long black = 0;
        long looks = 0;
        const auto watch = [&]
        {
            const unsigned colour = FindBarProbe::ColourOnScreen(browser, spot);
            black += colour == 0x000000 ? 1 : 0;
            ++looks;
            return colour;
        };
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        bar->GetEventHandler()->ProcessEvent(escape);
        watch();
        EXPECT_TRUE(PumpUntil([&] { return watch() == 0xffffff && !bar->IsShown(); }))
            << std::hex << FindBarProbe::ColourOnScreen(browser, spot);
        EXPECT_EQ(page->GetSize().GetHeight(), 600);
        EXPECT_EQ(black, 0) << "black in " << black << " of " << looks << " looks at the strip";
    }
}

TEST_F(GuiBrowserCommands, SelectAllAndCopyFillTheClipboard)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    browser->SelectAll();
    browser->Copy();
    wxString copied;
    const auto readClipboard = [&copied]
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
        return copied.Contains(wxString::FromUTF8("Příliš žluťoučký kůň"));
    };
    ASSERT_TRUE(PumpUntil(readClipboard)) << copied.utf8_str().data();
    EXPECT_NE(GuiTest::RunScript(*browser, "window.getSelection().toString()").find("ďábelské ódy"), std::string::npos);

    browser->ClearSelection();
    EXPECT_EQ(GuiTest::RunScript(*browser, "window.getSelection().toString()"), "");
}

namespace
{
struct PrintJob
{
    std::string uri;
    bool done = false;
    bool failed = false;
};

struct PrintRequest
{
    std::shared_ptr<PrintJob> job;
    // The print operation's signals, which may come after the test (the operation outlives the page).
    std::unique_ptr<SharedSignals<PrintJob>> signals;
};

extern "C" void OnPrintFinished(WebKitPrintOperation*, gpointer data)
{
    SharedSignals<PrintJob>::Of(data).done = true;
}

extern "C" void OnPrintFailed(WebKitPrintOperation*, GError*, gpointer data)
{
    SharedSignals<PrintJob>::Of(data).failed = true;
    SharedSignals<PrintJob>::Of(data).done = true;
}

// Takes the page's print request before WebKit shows its dialog and prints to a PDF file instead.
extern "C" gboolean OnPrintRequested(WebKitWebView*, WebKitPrintOperation* operation, gpointer data)
{
    PrintRequest& request = SharedSignals<PrintRequest>::Of(data);
    const PrintJob* job = request.job.get();
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, job->uri.c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    request.signals = std::make_unique<SharedSignals<PrintJob>>(request.job);
    request.signals->Connect(operation, "finished", G_CALLBACK(OnPrintFinished));
    request.signals->Connect(operation, "failed", G_CALLBACK(OnPrintFailed));
    // The page waits in window.print() until this handler returns; print once it has.
    g_object_ref(operation);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer op) -> gboolean
        {
            webkit_print_operation_print(WEBKIT_PRINT_OPERATION(op));
            return G_SOURCE_REMOVE;
        },
        operation, g_object_unref);
    return TRUE;
}
} // namespace

TEST_F(GuiBrowserCommands, PrintGoesToAPdfFile)
{
    CsWebBrowser* browser = CreateBrowser();
    ASSERT_TRUE(NavigateAndWait(*browser, m_strPage.c_str()));
    const std::string pdf = m_scratch.Path() + "/faktura.pdf";
    const auto request = std::make_shared<PrintRequest>();
    request->job = std::make_shared<PrintJob>();
    request->job->uri = "file://" + pdf;
    const PrintJob& job = *request->job;
    auto* page = static_cast<WebKitWebView*>(GuiTest::GetPageWindow(*browser)->GetNativeBackend());
    SharedSignals<PrintRequest> signals(request);
    signals.Connect(page, "print", G_CALLBACK(OnPrintRequested));

    browser->PrintDocument();
    ASSERT_TRUE(PumpUntil([&job] { return job.done; })) << "the print job did not end";
    EXPECT_FALSE(job.failed);
    std::ifstream file(pdf, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(content.starts_with("%PDF-"));
    EXPECT_GT(content.size(), 1000u);
}
