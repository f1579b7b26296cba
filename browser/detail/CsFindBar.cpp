// SPDX-License-Identifier: MIT
#include "browser/detail/CsFindBar.h"

#include <webkit2/webkit2.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constexpr guint32 SearchOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// The first search marks only this many matches; WebKit reports G_MAXUINT when there are more.
constexpr guint FirstSearchMatches = 1;
// The page paints the first match before the count takes it over.
constexpr int CountDelayMs = 100;
// The find scripts run in a script world of their own: they share the page's document but none of its scripts'
// globals, so a page cannot change what they call.
constexpr const char* ScriptWorld = "glassbay-find";
// The current match as browsers mark it: the page's own selection colours would give way to WebKit's pale grey while
// the focus is in the bar.
constexpr const char* SelectionStyle = "::selection { background-color: #ff9632 !important; color: #000 !important; }";

// "0" unless the owner gives a text in the user's language: the library has none of its own.
std::string& NotFoundText()
{
    static std::string text = "0";
    return text;
}

WebKitFindController* GetFindController(WebKitWebView* view)
{
    return webkit_web_view_get_find_controller(view);
}

// The text as a JavaScript string literal (JSON's form).
std::string ScriptString(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += c;
        }
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        }
        else
        {
            out += c;
        }
    }
    return out + "\"";
}

// The page's side of finding. It reads the text nodes alone, so only the part of the page around a match is laid
// out, where WebKit's search lays out the whole page first. It misses what WebKit's search also finds (a match across
// elements, letters whose small form has another length); when it finds nothing, WebKit's search takes over. Script
// and style texts and hidden elements are no page text; no-break spaces match spaces, as in WebKit.
// operation "first" selects the first match and scrolls it to the middle of the view, "next" and "previous" the one
// after or before the selection, wrapping around; they answer the selected match's place among all matches (1 for
// the first), 0 when there was none.
std::string FindScript(const std::string& text, const char* operation)
{
    return std::string(R"js((function (wanted, operation, cap) {
  var fold = function (s) { return s.replace(/\u00a0/g, ' ').toLowerCase(); };
  wanted = fold(wanted);
  var hidden = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TITLE: 1 };
  var root = document.body || document.documentElement;
  if (!root || !wanted) return 0;
  var accept = function (node) {
    return node.parentNode && hidden[node.parentNode.nodeName] ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
  };
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, accept);
  var folded = function (node) { var f = fold(node.data); return f.length === node.data.length ? f : ''; };
  var shown = function (node) {
    var e = node.parentElement;
    return e && (!e.checkVisibility || e.checkVisibility({ visibilityProperty: true }));
  };
  // The matches up to the node before, and then in it up to the offset, without limit; or up to cap + 1 in all.
  var countUpTo = function (end, endOffset, limit) {
    var count = 0;
    walker.currentNode = root;
    for (var node = walker.nextNode(); node && count <= limit; node = walker.nextNode()) {
      var f = folded(node);
      var at = f.indexOf(wanted);
      if (at < 0 || !shown(node)) { if (node === end) break; continue; }
      for (; at >= 0 && count <= limit && (node !== end || at < endOffset); at = f.indexOf(wanted, at + wanted.length))
        ++count;
      if (node === end) break;
    }
    return count;
  };
  // The match's own rectangle is brought to the middle of the view: its element may be a block of hundreds of lines,
  // whose middle lies far from the match. The element is brought into view first, so that a box of its own that
  // scrolls holds the match in sight too.
  // A match in a part of the page not laid out while off screen (content-visibility) is selected before the scroll
  // brings that part in, and WebKit draws no selection where there was no layout when it was set: the match is
  // selected again in the frame after the one that laid the part out, unless the selection moved meanwhile. The
  // count waits until that frame has been painted (window.glassbayFindMarked), so that it never holds the mark back.
  var select = function (node, at) {
    var range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + wanted.length);
    var selection = window.getSelection();
    var mark = function () {
      selection.removeAllRanges();
      selection.addRange(range);
    };
    mark();
    node.parentElement.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    var box = range.getBoundingClientRect();
    var dx = box.left < 0 || box.right > window.innerWidth ? box.left + box.width / 2 - window.innerWidth / 2 : 0;
    window.scrollBy(dx, box.top + box.height / 2 - window.innerHeight / 2);
    window.glassbayFindMarked = new Promise(function (done) {
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          var now = selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
          if (now && now.startContainer === node && now.startOffset === at && now.endContainer === node &&
              now.endOffset === at + wanted.length)
            mark();
          setTimeout(done, 0);
        });
      });
    });
    return countUpTo(node, at, Infinity) + 1;
  };
  var back = operation === 'previous';
  // In the node of the selection, only what lies after it (before it, going back); then the nodes after (before)
  // it, then from the other end of the page round to where it began.
  var selection = window.getSelection();
  var from = null;
  var offset = 0;
  if (operation !== 'first' && selection.rangeCount > 0) {
    var range = selection.getRangeAt(0);
    from = back ? range.startContainer : range.endContainer;
    offset = back ? range.startOffset : range.endOffset;
    if (from.nodeType !== Node.TEXT_NODE || !root.contains(from)) from = null;
  }
  var find = function (node, start, end) {
    var f = folded(node);
    var at = back ? f.lastIndexOf(wanted, end - wanted.length) : f.indexOf(wanted, start);
    if (back && end - wanted.length < 0) at = -1;
    return at >= 0 && at + wanted.length <= end && at >= start && shown(node) ? at : -1;
  };
  if (from) {
    var at = back ? find(from, 0, offset) : find(from, offset, from.data.length);
    if (at >= 0) return select(from, at);
    walker.currentNode = from;
    for (var node = back ? walker.previousNode() : walker.nextNode(); node;
         node = back ? walker.previousNode() : walker.nextNode()) {
      at = find(node, 0, node.data.length);
      if (at >= 0) return select(node, at);
    }
  }
  var node = null;
  if (back) {
    var last = root;
    while (last.lastChild) last = last.lastChild;
    walker.currentNode = last;
    node = last.nodeType === Node.TEXT_NODE && accept(last) === NodeFilter.FILTER_ACCEPT ? last : walker.previousNode();
  } else {
    walker.currentNode = root;
    node = walker.nextNode();
  }
  for (; node; node = back ? walker.previousNode() : walker.nextNode()) {
    if (node === from) {
      var mine = back ? find(node, offset, node.data.length) : find(node, 0, offset);
      return mine >= 0 ? select(node, mine) : 0;
    }
    var at = find(node, 0, node.data.length);
    if (at >= 0) return select(node, at);
  }
  return 0;
})()js") + ScriptString(text) +
           ", \"" + operation + "\", " + std::to_string(CsFindBar::CountCap) + ")";
}

// The body of an async function that counts the matches once the page has marked the current one. It counts in
// slices of a few milliseconds and lets the page run between them: WebKit paints the page in a task of its own, which
// a count of a long page in one piece (seconds) would hold back, the mark with it.
std::string CountScript(const std::string& text)
{
    return std::string(R"js(await window.glassbayFindMarked;
var wanted = )js") +
           ScriptString(text) +
           R"js(;
var cap = )js" +
           std::to_string(CsFindBar::CountCap) +
           R"js(;
var fold = function (s) { return s.replace(/ /g, ' ').toLowerCase(); };
wanted = fold(wanted);
var hidden = { SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, TEMPLATE: 1, TITLE: 1 };
var root = document.body || document.documentElement;
if (!root || !wanted) return 0;
var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, function (node) {
  return node.parentNode && hidden[node.parentNode.nodeName] ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
});
var shown = function (node) {
  var e = node.parentElement;
  return e && (!e.checkVisibility || e.checkVisibility({ visibilityProperty: true }));
};
var channel = new MessageChannel();
var pause = function () {
  return new Promise(function (go) { channel.port1.onmessage = function () { go(); }; channel.port2.postMessage(0); });
};
var count = 0;
var sliceEnd = performance.now() + 8;
for (var node = walker.nextNode(); node && count <= cap; node = walker.nextNode()) {
  var f = fold(node.data);
  if (f.length !== node.data.length) continue;
  var at = f.indexOf(wanted);
  if (at >= 0 && shown(node)) {
    for (; at >= 0 && count <= cap; at = f.indexOf(wanted, at + wanted.length)) ++count;
  }
  if (performance.now() > sliceEnd) {
    await pause();
    sliceEnd = performance.now() + 8;
  }
}
// The match is selected again: where the page was still laying out the part that holds it when it was marked, this
// draws it at the latest now.
var selection = window.getSelection();
if (selection.rangeCount > 0) {
  var range = selection.getRangeAt(0);
  selection.removeAllRanges();
  selection.addRange(range);
}
return count;)js";
}

// The number a find script answered with (0 when it failed or answered something else); false when the bar went, or
// the page the script was asked of was left, before the answer came, so that nothing of it may be touched. awaited:
// the script ran as an async function.
bool FinishNumberScript(void* view, void* result, bool awaited, int& number)
{
    GError* error = nullptr;
    JSCValue* value =
        awaited ? webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), G_ASYNC_RESULT(result),
                                                                        &error)
                : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), G_ASYNC_RESULT(result), &error);
    number = 0;
    if (value == nullptr)
    {
        const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_clear_error(&error);
        return !cancelled;
    }
    if (jsc_value_is_number(value))
    {
        number = jsc_value_to_int32(value);
    }
    g_object_unref(value);
    return true;
}
} // namespace

CsFindBar::CsFindBar(wxWindow* parent, WebKitWebView* view, std::function<void()> onShowHide)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              wxASCII_STR(WindowName)),
      m_pView(view), m_onShowHide(std::move(onShowHide)), m_typingTimer(this), m_countTimer(this)
{
    // Symbols and numbers only: the library has no texts of its own in the user's language; the owner gives the one
    // for no match.
    m_pText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(220), -1),
                             wxTE_PROCESS_ENTER, wxDefaultValidator, wxASCII_STR(TextName));
    auto* previous = new wxButton(this, wxID_UP, wxString::FromUTF8("\xE2\x96\xB2"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    auto* next = new wxButton(this, wxID_DOWN, wxString::FromUTF8("\xE2\x96\xBC"), wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT);
    m_pCount = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(130), -1), 0,
                                wxASCII_STR(CountName));
    auto* close =
        new wxButton(this, wxID_CLOSE, wxString::FromUTF8("\xC3\x97"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_pText, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    sizer->Add(previous, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, FromDIP(3));
    sizer->Add(next, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, FromDIP(3));
    sizer->Add(m_pCount, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(6));
    sizer->AddStretchSpacer();
    sizer->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    SetSizerAndFit(sizer);
    // The bar lies over its owner's window, which may draw there (a focus frame) in colours that change with the
    // focus: the bar and its count are drawn in colours of their own, whatever the state.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_pCount->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    Hide();

    BindEvents();
    WebKitFindController* controller = GetFindController(m_pView);
    g_signal_connect(controller, "found-text", G_CALLBACK(OnFoundText), this);
    g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(OnFailedToFindText), this);
    g_signal_connect(controller, "counted-matches", G_CALLBACK(OnCountedMatches), this);
    g_signal_connect(m_pView, "load-changed", G_CALLBACK(OnLoadChanged), this);
    // The view may go before the bar (the window holding both destroys its children in turn): then nothing of it is
    // touched.
    g_object_add_weak_pointer(G_OBJECT(m_pView), reinterpret_cast<gpointer*>(&m_pView));
    m_pCancellable = g_cancellable_new();
}

CsFindBar::~CsFindBar()
{
    // A script still running answers into the cancelled state and leaves the bar alone.
    g_cancellable_cancel(static_cast<GCancellable*>(m_pCancellable));
    g_object_unref(m_pCancellable);
    if (m_pView == nullptr)
    {
        return;
    }
    MarkSelection(false);
    g_signal_handlers_disconnect_by_data(GetFindController(m_pView), this);
    g_signal_handlers_disconnect_by_data(m_pView, this);
    g_object_remove_weak_pointer(G_OBJECT(m_pView), reinterpret_cast<gpointer*>(&m_pView));
}

void CsFindBar::SetNotFoundText(const std::string& text)
{
    NotFoundText() = text;
}

void CsFindBar::MarkSelection(bool on)
{
    // The style's state is checked before the view is reached.
    if (on == (m_pSelectionStyle != nullptr) || m_pView == nullptr)
    {
        return;
    }
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_pView);
    if (on)
    {
        WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(SelectionStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(content, sheet);
        m_pSelectionStyle = sheet;
    }
    else
    {
        auto* sheet = static_cast<WebKitUserStyleSheet*>(m_pSelectionStyle);
        webkit_user_content_manager_remove_style_sheet(content, sheet);
        webkit_user_style_sheet_unref(sheet);
        m_pSelectionStyle = nullptr;
    }
}

void CsFindBar::BindEvents()
{
    m_pText->Bind(wxEVT_TEXT, &CsFindBar::OnText, this);
    m_pText->Bind(wxEVT_TEXT_ENTER, &CsFindBar::OnNext, this);
    Bind(wxEVT_BUTTON, &CsFindBar::OnNext, this, wxID_DOWN);
    Bind(wxEVT_BUTTON, &CsFindBar::OnPrevious, this, wxID_UP);
    Bind(wxEVT_BUTTON, &CsFindBar::OnClose, this, wxID_CLOSE);
    Bind(wxEVT_CHAR_HOOK, &CsFindBar::OnCharHook, this);
    Bind(wxEVT_TIMER, &CsFindBar::OnTypingPaused, this, m_typingTimer.GetId());
    Bind(wxEVT_TIMER, &CsFindBar::OnCountDue, this, m_countTimer.GetId());
}

void CsFindBar::Open()
{
    if (!IsShown())
    {
        MarkSelection(true);
        Show();
        if (m_onShowHide)
        {
            m_onShowHide();
        }
    }
    m_pText->SetFocus();
    m_pText->SelectAll();
}

void CsFindBar::Close()
{
    if (!IsShown())
    {
        return;
    }
    m_typingTimer.Stop();
    m_countTimer.Stop();
    MarkSelection(false);
    Hide();
    if (m_onShowHide)
    {
        m_onShowHide();
    }
    if (m_pView != nullptr)
    {
        webkit_find_controller_search_finish(GetFindController(m_pView));
        gtk_widget_grab_focus(GTK_WIDGET(m_pView));
    }
}

void CsFindBar::ClearResult()
{
    m_pCount->SetLabel(wxString());
    m_nMatches = 0;
    m_nCurrent = 0;
    m_bCounted = false;
    m_countTimer.Stop();
    m_bWebKitFinds = false;
    m_bScriptFinds = false;
}

void CsFindBar::OnText(wxCommandEvent&)
{
    ClearResult();
    if (m_pText->IsEmpty())
    {
        m_typingTimer.Stop();
        m_bFirstMatchAwaited = false;
        if (m_pView != nullptr)
        {
            webkit_find_controller_search_finish(GetFindController(m_pView));
        }
        return;
    }
    m_typingTimer.StartOnce(TypingPauseMs);
}

// What the bar says belongs to the page it searched: a new page clears it, and the page is searched again once
// loaded while the bar is open. The scripts asked of the page before are cancelled: their answers would speak of it.
void CsFindBar::OnPageChanged()
{
    g_cancellable_cancel(static_cast<GCancellable*>(m_pCancellable));
    g_object_unref(m_pCancellable);
    m_pCancellable = g_cancellable_new();
    m_nScriptsAnswering = 0;
    m_nScriptCountsAnswering = 0;
    m_typingTimer.Stop();
    m_bFirstMatchAwaited = false;
    ClearResult();
}

void CsFindBar::OnPageLoaded()
{
    if (IsShown() && !m_pText->IsEmpty())
    {
        Search();
    }
}

void CsFindBar::OnLoadChanged(void*, int loadEvent, void* self)
{
    if (loadEvent == WEBKIT_LOAD_COMMITTED)
    {
        static_cast<CsFindBar*>(self)->OnPageChanged();
    }
    else if (loadEvent == WEBKIT_LOAD_FINISHED)
    {
        static_cast<CsFindBar*>(self)->OnPageLoaded();
    }
}

void CsFindBar::OnTypingPaused(wxTimerEvent&)
{
    Search();
}

void CsFindBar::OnCountDue(wxTimerEvent&)
{
    if (m_pView == nullptr)
    {
        return;
    }
    // Counting restarts WebKit's search data with the cap; next and previous keep the text and options and do not
    // count, so they stay cheap.
    ++m_nCountsAnswering;
    webkit_find_controller_count_matches(GetFindController(m_pView), m_pText->GetValue().utf8_str(), SearchOptions,
                                         WebKitCountCap);
}

void CsFindBar::OnNext(wxCommandEvent&)
{
    Step(wxGetKeyState(WXK_SHIFT));
}

void CsFindBar::OnPrevious(wxCommandEvent&)
{
    Step(true);
}

void CsFindBar::OnClose(wxCommandEvent&)
{
    Close();
}

void CsFindBar::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Close();
        return;
    }
    event.Skip();
}

bool CsFindBar::SearchPending()
{
    if (!m_typingTimer.IsRunning())
    {
        return false;
    }
    m_typingTimer.Stop();
    Search();
    return true;
}

void CsFindBar::Search()
{
    const wxString text = m_pText->GetValue();
    if (text.empty())
    {
        return;
    }
    m_bScriptFinds = false;
    ++m_nScriptsAnswering;
    RunScript(FindScript(std::string(text.utf8_str()), "first"), OnFirstMatchScript);
}

void CsFindBar::RunScript(const std::string& script, void (*onDone)(void*, void*, void*), bool awaited)
{
    if (m_pView == nullptr)
    {
        return;
    }
    const auto callback = reinterpret_cast<GAsyncReadyCallback>(G_CALLBACK(onDone));
    auto* cancellable = static_cast<GCancellable*>(m_pCancellable);
    if (awaited)
    {
        webkit_web_view_call_async_javascript_function(m_pView, script.c_str(), static_cast<gssize>(script.size()),
                                                       nullptr, ScriptWorld, nullptr, cancellable, callback, this);
        return;
    }
    webkit_web_view_evaluate_javascript(m_pView, script.c_str(), static_cast<gssize>(script.size()), ScriptWorld,
                                        nullptr, cancellable, callback, this);
}

void CsFindBar::OnFirstMatch(int place)
{
    m_nScriptsAnswering = std::max(0, m_nScriptsAnswering - 1);
    if (m_nScriptsAnswering > 0 || m_typingTimer.IsRunning() || m_pText->IsEmpty())
    {
        return;
    }
    if (place > 0)
    {
        m_bScriptFinds = true;
        m_nCurrent = place;
        ShowPosition();
        ++m_nScriptCountsAnswering;
        RunScript(CountScript(std::string(m_pText->GetValue().utf8_str())), OnCountScript, true);
        return;
    }
    if (m_pView == nullptr)
    {
        return;
    }
    m_bFirstMatchAwaited = true;
    m_bWebKitFinds = true;
    ++m_nSearchesAnswering;
    webkit_find_controller_search(GetFindController(m_pView), m_pText->GetValue().utf8_str(), SearchOptions,
                                  FirstSearchMatches);
}

// Enter or a button while the typing pause still runs searches for the text at once: that shows the first match,
// which is where the next one would have been. Next and previous go the way the first match was found.
void CsFindBar::Step(bool backwards)
{
    if (SearchPending() || m_pText->IsEmpty() || m_pView == nullptr)
    {
        return;
    }
    // No search since the page changed: this one is the first.
    if (!m_bScriptFinds && !m_bWebKitFinds && !m_bCounted && !m_bFirstMatchAwaited && m_nScriptsAnswering == 0)
    {
        Search();
        return;
    }
    if (m_bScriptFinds)
    {
        RunScript(FindScript(std::string(m_pText->GetValue().utf8_str()), backwards ? "previous" : "next"),
                  OnStepScript);
        return;
    }
    // Nothing to go on from: the first match is still being looked for, or there is none.
    if (!m_bWebKitFinds)
    {
        return;
    }
    ++m_nSearchesAnswering;
    // WebKit tells no place: it is followed from the first match, and lost where going back wraps past a capped count.
    if (m_nCurrent > 0)
    {
        const bool capped = m_bCounted && m_nMatches > static_cast<int>(WebKitCountCap);
        m_nCurrent += backwards ? -1 : 1;
        if (m_bCounted && !capped && m_nCurrent > m_nMatches)
        {
            m_nCurrent = 1;
        }
        else if (m_nCurrent < 1 || (capped && m_nCurrent > m_nMatches))
        {
            m_nCurrent = m_bCounted && !capped ? m_nMatches : 0;
        }
        ShowPosition();
    }
    WebKitFindController* controller = GetFindController(m_pView);
    if (backwards)
    {
        webkit_find_controller_search_previous(controller);
    }
    else
    {
        webkit_find_controller_search_next(controller);
    }
}

void CsFindBar::ShowCount(unsigned matches, unsigned cap)
{
    m_bCounted = true;
    if (matches > cap)
    {
        m_nMatches = static_cast<int>(cap) + 1;
        m_strTotal = wxString::Format(wxS("%u+"), cap);
    }
    else
    {
        m_nMatches = static_cast<int>(matches);
        m_strTotal = wxString::Format(wxS("%u"), matches);
    }
    ShowPosition();
}

void CsFindBar::ShowPosition()
{
    wxString label;
    if (m_bCounted && m_nMatches == 0)
    {
        label = wxString::FromUTF8(NotFoundText());
    }
    else if (m_bCounted)
    {
        label = m_nCurrent > 0 ? wxString::Format(wxS("%d / "), m_nCurrent) + m_strTotal : m_strTotal;
    }
    else if (m_nCurrent > 0)
    {
        label = wxString::Format(wxS("%d"), m_nCurrent);
    }
    m_pCount->SetLabel(label);
}

void CsFindBar::OnFound(unsigned matches)
{
    m_nSearchesAnswering = std::max(0, m_nSearchesAnswering - 1);
    if (m_nSearchesAnswering > 0 || !m_bFirstMatchAwaited)
    {
        return;
    }
    m_bFirstMatchAwaited = false;
    m_nCurrent = 1;
    if (matches <= FirstSearchMatches)
    {
        ShowCount(matches, WebKitCountCap);
        return;
    }
    m_countTimer.StartOnce(CountDelayMs);
}

void CsFindBar::OnNotFound()
{
    m_nSearchesAnswering = std::max(0, m_nSearchesAnswering - 1);
    if (m_nSearchesAnswering > 0)
    {
        return;
    }
    m_bFirstMatchAwaited = false;
    ShowCount(0, WebKitCountCap);
}

void CsFindBar::OnCounted(unsigned matches)
{
    m_nCountsAnswering = std::max(0, m_nCountsAnswering - 1);
    // A count asked for before the text changed again is stale, and so is one that a newer count follows.
    if (m_nCountsAnswering > 0 || !m_bWebKitFinds || m_bFirstMatchAwaited || m_nScriptsAnswering > 0 ||
        m_typingTimer.IsRunning() || m_pText->IsEmpty())
    {
        return;
    }
    ShowCount(matches, WebKitCountCap);
}

void CsFindBar::OnFoundText(void*, unsigned matches, void* self)
{
    static_cast<CsFindBar*>(self)->OnFound(matches);
}

void CsFindBar::OnFailedToFindText(void*, void* self)
{
    static_cast<CsFindBar*>(self)->OnNotFound();
}

void CsFindBar::OnCountedMatches(void*, unsigned matches, void* self)
{
    static_cast<CsFindBar*>(self)->OnCounted(matches);
}

void CsFindBar::OnFirstMatchScript(void* view, void* result, void* self)
{
    int place = 0;
    if (FinishNumberScript(view, result, false, place))
    {
        static_cast<CsFindBar*>(self)->OnFirstMatch(place);
    }
}

void CsFindBar::OnStepped(int place)
{
    // An answer for a text since replaced says nothing about the one in the bar.
    if (place <= 0 || !m_bScriptFinds || m_nScriptsAnswering > 0 || m_typingTimer.IsRunning())
    {
        return;
    }
    m_nCurrent = place;
    ShowPosition();
}

void CsFindBar::OnStepScript(void* view, void* result, void* self)
{
    int place = 0;
    if (FinishNumberScript(view, result, false, place))
    {
        static_cast<CsFindBar*>(self)->OnStepped(place);
    }
}

void CsFindBar::OnScriptCounted(unsigned matches)
{
    m_nScriptCountsAnswering = std::max(0, m_nScriptCountsAnswering - 1);
    if (m_nScriptCountsAnswering > 0 || m_nScriptsAnswering > 0 || m_typingTimer.IsRunning() || !m_bScriptFinds)
    {
        return;
    }
    ShowCount(matches, CountCap);
}

void CsFindBar::OnCountScript(void* view, void* result, void* self)
{
    int matches = 0;
    if (FinishNumberScript(view, result, true, matches))
    {
        static_cast<CsFindBar*>(self)->OnScriptCounted(static_cast<unsigned>(std::max(0, matches)));
    }
}
