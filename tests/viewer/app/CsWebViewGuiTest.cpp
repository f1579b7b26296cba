// SPDX-License-Identifier: MIT
// The invoice pane's page where the user meets it, on a display (run under Xvfb): a page that commits before its
// browser's queued "created" callback has run is shown.
#include "AppGuiFixture.h"
#include "AppGuiPump.h"
#include "AppTestSupport.h"
#include "browser/CsWebBrowser.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/ReaderResources.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using AppGuiTest::g_messages;
using AppGuiTest::g_pApp;
using AppGuiTest::g_pFolder;
using AppGuiTest::PumpUntil;

std::string g_strFirst;
const char* const kFirstId = "FV-STRANKA-1";

std::string Invoice(const std::string& id)
{
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::string from = "<ID>FV-1/2021</ID>";
    xml.replace(xml.find(from), from.size(), "<ID>" + id + "</ID>");
    return xml;
}

class GuiInvoicePage : public AppGuiTest::AppGuiFixture
{
protected:
    static void SetUpTestSuite()
    {
        BeginSuite();
        g_strFirst = g_pFolder->Write("a-faktura.isdoc", Invoice(kFirstId));
        ASSERT_NO_FATAL_FAILURE(StartApp(g_strFirst));
        ASSERT_TRUE(PumpUntil([] { return PageShows(kFirstId); }));
    }

    void TearDown() override
    {
        CsWebBrowser::SetCreatedHold(nullptr);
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
        if (pane == nullptr || pane->IsPageCovered() || pane->IsPreparingPage() || pane->GetBrowser() == nullptr ||
            !pane->GetBrowser()->IsShownOnScreen())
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
