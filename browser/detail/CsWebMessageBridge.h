// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

// The page side of web messages. Pages written for the original browser control talk to the program through
// `window.chrome.webview`: `postMessage(value)` sends the value's JSON text, and messages from the program arrive
// as `message` events whose `data` is the string or the parsed JSON. WebKit has no such object, so every top-level
// document gets it from a script injected at document start, carried over a WebKit script message handler.
namespace CsWebMessageBridge
{
// Name of the WebKit script message handler the injected script posts to.
inline constexpr const char* HandlerName = "glassbay";

// The script injected at document start into every top-level document.
std::string GetPageScript();

// The script that hands one message to the page: a JSON text (parsed by the page) or a plain string. The text
// travels as a JavaScript string literal, so no message can become code.
std::string GetDeliveryScript(const std::string& utf8, bool isJson);

// The page posts "j" + JSON text, or "" for a value without a JSON form. The JSON text, or nothing.
std::optional<std::string> DecodePosted(const std::string& posted);

// A double-quoted JavaScript string literal holding the UTF-8 text.
std::string ToJsStringLiteral(const std::string& utf8);
} // namespace CsWebMessageBridge
