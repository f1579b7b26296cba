// SPDX-License-Identifier: MIT
#pragma once

#include "AppGuiPump.h"
#include "browser/CsWebBrowser.h"
#include "viewer/app/CsWebView.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include <memory>
#include <optional>
#include <string>

namespace AppGuiTest
{
// The page window WebKit draws in the pane's browser, or none while the browser has none.
inline wxWebView* PageWindow(CsWebView& pane)
{
    CsWebBrowser* browser = pane.GetBrowser();
    return browser != nullptr && !browser->GetChildren().empty()
               ? dynamic_cast<wxWebView*>(browser->GetChildren().front())
               : nullptr;
}

// The text of a script's value, run by WebKit itself in the page's own world: wx's RunScript wraps the script in
// eval(), which the invoice page's content security policy refuses. No answer within the time, or a script that
// throws, fails the test and gives nothing. The answer's state belongs to WebKit's callback as much as to this call,
// and the call is cancelled when the wait runs out: an answer that comes later writes into nothing that is gone.
inline std::optional<std::string> RunPageScript(wxWebView& page, const std::string& script,
                                                int timeoutMs = GuiPump::WaitLimitMs)
{
    struct Answer
    {
        bool done = false;
        std::optional<std::string> text;
        std::string error;
    };
    const auto answer = std::make_shared<Answer>();
    const std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancel(g_cancellable_new(), g_object_unref);
    webkit_web_view_evaluate_javascript(
        static_cast<WebKitWebView*>(page.GetNativeBackend()), script.c_str(), static_cast<gssize>(script.size()),
        nullptr, nullptr, cancel.get(),
        [](GObject* view, GAsyncResult* async, gpointer data)
        {
            const std::unique_ptr<std::shared_ptr<Answer>> owner(static_cast<std::shared_ptr<Answer>*>(data));
            Answer& out = **owner;
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), async, &error))
            {
                char* text = jsc_value_to_string(value);
                out.text = text != nullptr ? text : "";
                g_free(text);
                g_object_unref(value);
            }
            else
            {
                out.error = error != nullptr ? error->message : "no value";
                g_clear_error(&error);
            }
            out.done = true;
        },
        new std::shared_ptr<Answer>(answer));
    if (!PumpUntil([&] { return answer->done; }, timeoutMs))
    {
        g_cancellable_cancel(cancel.get());
        ADD_FAILURE() << "the page gave no answer within " << timeoutMs << " ms to the script " << script.substr(0, 80);
        return std::nullopt;
    }
    if (!answer->text)
    {
        ADD_FAILURE() << "the script failed (" << answer->error << "): " << script.substr(0, 80);
    }
    return answer->text;
}
} // namespace AppGuiTest
