// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebMessageBridge.h"

#include <cstdio>

namespace CsWebMessageBridge
{
// Builds the scripts and text forms that carry messages between the program and a WebKit page. The
// script made here gives a document window.chrome.webview, whose postMessage sends "j" plus JSON
// text, or "" when there is none, and DecodePosted takes that mark off again. In the other
// direction GetDeliveryScript passes a message through ToJsStringLiteral into a call of
// __glassbayDeliver, so both scripts must agree on that name and its two arguments. The functions
// keep no state.
std::string GetPageScript()
{
    // The handler is taken once, before page scripts run, so a page cannot redirect messages by replacing
    // window.webkit; the object is frozen and its property fixed for the same reason.
    return R"JS((function () {
    if (window.chrome && window.chrome.webview) {
        return;
    }
    const handler = window.webkit.messageHandlers.glassbay;
    const target = new EventTarget();
    const webview = {
        postMessage(value) {
            let json;
            try {
                json = JSON.stringify(value);
            } catch (e) {
                json = undefined;
            }
            handler.postMessage(json === undefined ? "" : "j" + json);
        },
        addEventListener(type, listener, options) {
            target.addEventListener(type, listener, options);
        },
        removeEventListener(type, listener, options) {
            target.removeEventListener(type, listener, options);
        },
    };
    Object.defineProperty(webview, "__glassbayDeliver", {
        value: function (text, isJson) {
            const data = isJson ? JSON.parse(text) : text;
            target.dispatchEvent(new MessageEvent("message", { data: data }));
        },
    });
    Object.freeze(webview);
    if (!window.chrome) {
        window.chrome = {};
    }
    Object.defineProperty(window.chrome, "webview", { value: webview, enumerable: true });
})();
)JS";
}

std::string GetDeliveryScript(const std::string& utf8, bool isJson)
{
    // The && guards make the script do nothing in a document that never got the page side. A plain
    // text hi gives a call ending in __glassbayDeliver("hi", false);
    return "window.chrome && window.chrome.webview && window.chrome.webview.__glassbayDeliver(" +
           ToJsStringLiteral(utf8) + (isJson ? ", true);" : ", false);");
}

std::optional<std::string> DecodePosted(const std::string& posted)
{
    // The mark keeps "no JSON form" apart from real JSON: "" gives nothing, while "jnull" gives
    // the text null.
    if (posted.empty() || posted[0] != 'j')
    {
        return std::nullopt;
    }
    return posted.substr(1);
}

std::string ToJsStringLiteral(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        // Unsigned, because the bytes of multi-byte UTF-8 characters would be negative as signed
        // char and pass the < 0x20 test below.
        const auto ch = static_cast<unsigned char>(utf8[i]);
        if (ch == '"' || ch == '\\')
        {
            out += '\\';
            out += static_cast<char>(ch);
        }
        else if (ch < 0x20 || ch == 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        }
        else if (ch == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9))
        {
            // U+2028 and U+2029 end a line inside older JavaScript string literals.
            out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the other two bytes of the three-byte sequence, together with the loop's own
            // ++i.
            i += 2;
        }
        else
        {
            out += static_cast<char>(ch);
        }
    }
    out += '"';
    return out;
}
} // namespace CsWebMessageBridge
