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
// Shown while the page is searched or counted.
constexpr const char* Ellipsis = "\xE2\x80\xA6";
// The find scripts run in a script world of their own: they share the page's document but none of its scripts'
// globals, so a page cannot change what they call.
constexpr const char* ScriptWorld = "glassbay-find";
// The current match as browsers mark it: the page's own selection colours would give way to WebKit's pale grey while
// the focus is in the bar. The colour is the selection's in the element holding the match, which the find script
// marks with an attribute: the style sheet is the view's from its start, so that opening the bar makes the page
// resolve no style anew (a second on a long page), only the element marked.
constexpr const char* MatchStyle = "[data-glassbay-found]::selection, [data-glassbay-found] ::selection "
                                   "{ background-color: #ff9632 !important; color: #000 !important; }";

// "0" unless the owner gives a text in the user's language: the library has none of its own.
std::string& NotFoundText()
{
    static std::string text = "0";
    return text;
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

// The page's side of finding, kept in the find world of each document: a folded copy of the page's text, made once
// per document (the bar asks for it as it opens) and made again after the document changed, in which every search
// and count looks. Reading the text nodes alone lays nothing out, where WebKit's search lays out the whole page
// first; only the part around the match marked is laid out when it is scrolled into view.
// One folding rule for the page and the text looked for: decomposed, stripped of combining marks, no-break spaces
// as spaces, in small letters; so "kava" finds "Káva" and counts what "káva" counts. A match may run across inline
// elements but not across a block's edge, where the copy holds a line break the bar's text cannot hold. Script and
// style texts and hidden elements are no page text.
// find(text, operation): "first" selects the first match and scrolls it to the middle of the view, "next" and
// "previous" the one after or before the selection among the matches count counts, wrapping around; the answer is
// the selected match's place among them (1 for the first), 0 when there was none.
// count(text, cap): once the current match is marked (window.glassbayFindMarked), the matches up to cap + 1, counted
// in slices of a few milliseconds between which the page paints; -1 when stop() came first: every change of the
// bar's text stops the count asked before it, which then leaves the page at once.
const char* FindLibrary = R"js(window.glassbayFind = window.glassbayFind || (function () {
  var hidden = {}, blocks = {};
  ['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TITLE'].forEach(function (name) {
    hidden[name] = hidden[name.toLowerCase()] = 1;
  });
  ['ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'BR', 'CAPTION', 'DD', 'DETAILS', 'DIV', 'DL', 'DT', 'FIELDSET',
   'FIGCAPTION', 'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HR', 'LI', 'MAIN', 'NAV',
   'OL', 'P', 'PRE', 'SECTION', 'SUMMARY', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD', 'TR', 'UL'
  ].forEach(function (name) { blocks[name] = blocks[name.toLowerCase()] = 1; });
  var ascii = /^[\x00-\x7f]*$/;
  var mark = /[\u0300-\u036f]/;
  var marks = /[\u0300-\u036f]/g;
  var spaces = /[\u00a0\u2007\u202f]/g;
  var fold = function (s) {
    return ascii.test(s) ? s.toLowerCase() : s.normalize('NFD').replace(marks, '').replace(spaces, ' ').toLowerCase();
  };
  // A text whose folded form has another length, or holds combining marks of its own, is folded letter by letter
  // (a letter with its marks), each folded unit keeping where its letter begins and ends in the text.
  var foldLetters = function (data) {
    var text = '', startOf = [], endOf = [];
    for (var i = 0; i < data.length;) {
      var j = i + 1;
      var unit = data.charCodeAt(i);
      if (unit >= 0xd800 && unit < 0xdc00 && j < data.length) ++j;
      while (j < data.length && mark.test(data[j])) ++j;
      var folded = fold(data.slice(i, j));
      for (var k = 0; k < folded.length; ++k) { startOf.push(i); endOf.push(j); }
      text += folded;
      i = j;
    }
    return { text: text, startOf: startOf, endOf: endOf };
  };
  // Most pages fold letter for letter: then the copy is the folded text content, read in one piece, and the text
  // nodes are walked only as far as a match to be marked lies (walked, below). Their text runs on across blocks
  // there: a match whose ends lie in different blocks is no match.
  var build = function () {
    var root = document.body || document.documentElement;
    var raw = root ? root.textContent : '';
    var text = fold(raw);
    if (text.length === raw.length && (ascii.test(raw) || !mark.test(raw))) {
      return { text: text, nodes: [], starts: [], maps: null, places: null, shown: new Map(), flat: true,
               walker: root ? document.createTreeWalker(root, NodeFilter.SHOW_TEXT) : null, end: 0 };
    }
    return walk();
  };
  var walk = function () {
    var nodes = [], starts = [], maps = [], parts = [], length = 0;
    var add = function (part) { parts.push(part); length += part.length; };
    var visit = function (element) {
      for (var child = element.firstChild; child; child = child.nextSibling) {
        if (child.nodeType === Node.TEXT_NODE) {
          var data = child.data, text = fold(data), map = null;
          if (text.length !== data.length || (!ascii.test(data) && mark.test(data))) {
            map = foldLetters(data);
            text = map.text;
          }
          if (!text.length) continue;
          nodes.push(child);
          starts.push(length);
          maps.push(map);
          add(text);
        } else if (child.nodeType === Node.ELEMENT_NODE && !hidden[child.nodeName]) {
          var block = blocks[child.nodeName] === 1;
          if (block) add('\n');
          visit(child);
          if (block) add('\n');
        }
      }
    };
    var root = document.body || document.documentElement;
    if (root) visit(root);
    return { text: parts.join(''), nodes: nodes, starts: starts, maps: maps, places: null, shown: new Map(),
             flat: false };
  };
  var index = null;
  var observer = null;
  var current = function () {
    if (!observer) {
      observer = new MutationObserver(function () { index = null; });
      observer.observe(document, { childList: true, subtree: true, characterData: true });
    }
    if (!index) index = build();
    return index;
  };
  // The text nodes of a flat copy up to position p (all for -1).
  var walked = function (ix, p) {
    while (ix.walker && (p < 0 || ix.end <= p)) {
      var node = ix.walker.nextNode();
      if (!node) { ix.walker = null; break; }
      ix.nodes.push(node);
      ix.starts.push(ix.end);
      ix.end += node.data.length;
    }
  };
  // The node holding the copy's position p: the last one beginning at or before it.
  var nodeAt = function (ix, p) {
    if (ix.flat) walked(ix, p);
    var low = 0, high = ix.starts.length - 1;
    while (low < high) {
      var middle = (low + high + 1) >> 1;
      if (ix.starts[middle] <= p) low = middle; else high = middle - 1;
    }
    return low;
  };
  var startIn = function (ix, p) {
    var i = nodeAt(ix, p), at = p - ix.starts[i], map = ix.maps ? ix.maps[i] : null;
    return { node: ix.nodes[i], offset: map ? map.startOf[at] : at };
  };
  var endIn = function (ix, end) {
    var i = nodeAt(ix, end - 1), at = end - 1 - ix.starts[i], map = ix.maps ? ix.maps[i] : null;
    return { node: ix.nodes[i], offset: map ? map.endOf[at] : at + 1 };
  };
  // The copy's position of a point in the page; -1 for a point outside the page's text.
  var placeOf = function (ix, node, offset) {
    if (!ix.places) {
      if (ix.flat) walked(ix, -1);
      ix.places = new Map();
      ix.nodes.forEach(function (n, i) { ix.places.set(n, i); });
    }
    var i = ix.places.get(node);
    if (i === undefined) return -1;
    var map = ix.maps ? ix.maps[i] : null;
    if (!map) return ix.starts[i] + Math.min(offset, node.data.length);
    var k = 0;
    while (k < map.startOf.length && map.startOf[k] < offset) ++k;
    return ix.starts[i] + k;
  };
  var shownNode = function (ix, node) {
    var element = node.parentElement;
    if (!element) return false;
    var shown = ix.shown.get(element);
    if (shown === undefined) {
      shown = !element.checkVisibility || element.checkVisibility({ visibilityProperty: true });
      ix.shown.set(element, shown);
    }
    return shown;
  };
  var blockOf = function (node) {
    var element = node.parentElement;
    while (element && !blocks[element.nodeName]) element = element.parentElement;
    return element;
  };
  var shownMatch = function (ix, p, n) {
    var start = startIn(ix, p).node, end = endIn(ix, p + n).node;
    if (ix.flat && start !== end && blockOf(start) !== blockOf(end)) return false;
    return shownNode(ix, start) && shownNode(ix, end);
  };
  var wantedOf = function (text) { return fold(text.replace(/[\r\n]/g, ' ')); };
  // The element holding the current match, whose selection has the bar's colour while the bar is open.
  var marked = null;
  var markElement = function (element) {
    if (marked === element) return;
    if (marked) marked.removeAttribute('data-glassbay-found');
    marked = element;
    if (element) element.setAttribute('data-glassbay-found', '');
  };
  // The match's own rectangle is brought to the middle of the view: its element may be a block of hundreds of lines,
  // whose middle lies far from the match. The element is brought into view first, so that a box of its own that
  // scrolls holds the match in sight too.
  // A match in a part of the page not laid out while off screen (content-visibility) is selected before the scroll
  // brings that part in, and WebKit draws no selection where there was no layout when it was set: the match is
  // selected again in the frame after the one that laid the part out, unless the selection moved meanwhile. The
  // count waits until that frame has been painted (window.glassbayFindMarked), so that it never holds the mark back.
  var select = function (ix, p, n) {
    var start = startIn(ix, p), end = endIn(ix, p + n);
    var range = document.createRange();
    range.setStart(start.node, start.offset);
    range.setEnd(end.node, end.offset);
    var holder = range.commonAncestorContainer;
    markElement(holder.nodeType === Node.ELEMENT_NODE ? holder : holder.parentElement);
    var selection = window.getSelection();
    var markRange = function () {
      selection.removeAllRanges();
      selection.addRange(range);
    };
    markRange();
    start.node.parentElement.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    var box = range.getBoundingClientRect();
    var dx = box.left < 0 || box.right > window.innerWidth ? box.left + box.width / 2 - window.innerWidth / 2 : 0;
    window.scrollBy(dx, box.top + box.height / 2 - window.innerHeight / 2);
    window.glassbayFindMarked = new Promise(function (done) {
      requestAnimationFrame(function () {
        requestAnimationFrame(function () {
          var now = selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
          if (now && now.startContainer === start.node && now.startOffset === start.offset &&
              now.endContainer === end.node && now.endOffset === end.offset)
            markRange();
          setTimeout(done, 0);
        });
      });
    });
  };
  // The matches are the ones the count counts: from the page's start, each match found after the end of the one
  // before (of "00" in "1 000,00" the "00" after "1 " and the one after the comma, never the "00" inside "000"), and
  // of those only the shown ones. A step goes to the next or previous of them from the selection, wrapping around,
  // so that its place is the one the count gives it either way.
  var find = function (text, operation) {
    var ix = current();
    if (operation === 'first') ix.shown = new Map();
    var wanted = wantedOf(text), n = wanted.length, page = ix.text;
    if (!n) return 0;
    var from = -1, to = -1;
    var selection = window.getSelection();
    if (operation !== 'first' && selection.rangeCount > 0) {
      var range = selection.getRangeAt(0);
      from = placeOf(ix, range.startContainer, range.startOffset);
      to = placeOf(ix, range.endContainer, range.endOffset);
    }
    var selected = from >= 0 && to >= 0;
    var at = -1, place = 0, first = -1, count = 0;
    for (var p = page.indexOf(wanted); p >= 0; p = page.indexOf(wanted, p + n)) {
      if (!shownMatch(ix, p, n)) continue;
      ++count;
      if (first < 0) first = p;
      if (operation === 'previous') {
        // The last match before the selection; without one, the last of all.
        if (selected && p >= from && at >= 0 && at < from) break;
        at = p;
        place = count;
      } else if (!selected || p >= to) {
        at = p;
        place = count;
        break;
      }
    }
    if (operation !== 'previous' && at < 0 && first >= 0) {
      at = first;
      place = 1;
    }
    if (at < 0) return 0;
    select(ix, at, n);
    return place;
  };
  var generation = 0;
  var stopSignal = {};
  var arm = function () { stopSignal.promise = new Promise(function (fire) { stopSignal.fire = fire; }); };
  arm();
  var channel = new MessageChannel();
  var pause = function () {
    return new Promise(function (go) { channel.port1.onmessage = function () { go(); }; channel.port2.postMessage(0); });
  };
  var library = {
    counting: 0,
    prepare: function () { current(); return 0; },
    unmark: function () { markElement(null); return 0; },
    find: find,
    stop: function () { ++generation; stopSignal.fire(); arm(); return 0; },
    count: async function (text, cap) {
      var mine = generation, stopped = stopSignal.promise;
      ++library.counting;
      try {
        await Promise.race([Promise.resolve(window.glassbayFindMarked), stopped]);
        if (generation !== mine) return -1;
        var ix = current(), wanted = wantedOf(text), n = wanted.length, count = 0;
        var sliceEnd = performance.now() + 8;
        for (var at = n ? ix.text.indexOf(wanted) : -1; at >= 0 && count <= cap; at = ix.text.indexOf(wanted, at + n)) {
          if (shownMatch(ix, at, n)) ++count;
          if (performance.now() > sliceEnd) {
            await Promise.race([pause(), stopped]);
            if (generation !== mine) return -1;
            sliceEnd = performance.now() + 8;
          }
        }
        // The match is selected again: where the page was still laying out the part that holds it when it was
        // marked, this draws it at the latest now.
        var selection = window.getSelection();
        if (selection.rangeCount > 0) {
          var range = selection.getRangeAt(0);
          selection.removeAllRanges();
          selection.addRange(range);
        }
        return count;
      } finally {
        --library.counting;
      }
    }
  };
  return library;
})();
)js";

// A call of the library, as a script: the library is put into the document's find world first if it is not there.
std::string LibraryCall(const std::string& call)
{
    return std::string(FindLibrary) + call;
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
      m_pView(view), m_onShowHide(std::move(onShowHide)), m_typingTimer(this)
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
    g_signal_handlers_disconnect_by_data(m_pView, this);
    g_object_remove_weak_pointer(G_OBJECT(m_pView), reinterpret_cast<gpointer*>(&m_pView));
}

void CsFindBar::SetNotFoundText(const std::string& text)
{
    NotFoundText() = text;
}

void CsFindBar::AddMatchStyle(WebKitWebView* view)
{
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(MatchStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
    webkit_user_style_sheet_unref(sheet);
}

void CsFindBar::BindEvents()
{
    m_pText->Bind(wxEVT_TEXT, &CsFindBar::OnText, this);
    m_pText->Bind(wxEVT_KEY_DOWN, &CsFindBar::OnTextKeyDown, this);
    m_pText->Bind(wxEVT_TEXT_ENTER, &CsFindBar::OnNext, this);
    Bind(wxEVT_BUTTON, &CsFindBar::OnNext, this, wxID_DOWN);
    Bind(wxEVT_BUTTON, &CsFindBar::OnPrevious, this, wxID_UP);
    Bind(wxEVT_BUTTON, &CsFindBar::OnClose, this, wxID_CLOSE);
    Bind(wxEVT_CHAR_HOOK, &CsFindBar::OnCharHook, this);
    Bind(wxEVT_TIMER, &CsFindBar::OnTypingPaused, this, m_typingTimer.GetId());
}

void CsFindBar::Open()
{
    if (!IsOpen())
    {
        m_bClosing = false;
        Show();
        if (m_onShowHide)
        {
            m_onShowHide();
        }
        PreparePage();
    }
    m_pText->SetFocus();
    m_pText->SelectAll();
}

void CsFindBar::PreparePage()
{
    RunScript(LibraryCall("glassbayFind.prepare()"), nullptr);
}

void CsFindBar::StopCount()
{
    if (m_nCountsAnswering > 0)
    {
        RunScript("window.glassbayFind ? glassbayFind.stop() : 0", nullptr);
    }
}

// The page grows into the bar's strip while the bar still covers it, and the bar goes once the page has painted a
// frame of its new size: hidden at once, the strip would show the grown page's empty surface, black, until the page
// has laid itself out again.
void CsFindBar::Close()
{
    if (!IsOpen())
    {
        return;
    }
    m_typingTimer.Stop();
    StopCount();
    RunScript("window.glassbayFind ? glassbayFind.unmark() : 0", nullptr);
    m_bClosing = true;
    Raise();
    // The page's height with the bar, in the page's own pixels: the page has learnt its new size once it is taller.
    const double zoom = m_pView != nullptr ? webkit_web_view_get_zoom_level(m_pView) : 1.0;
    const double shortHeight =
        m_pView != nullptr ? gtk_widget_get_allocated_height(GTK_WIDGET(m_pView)) / (zoom > 0 ? zoom : 1.0) : 0;
    if (m_onShowHide)
    {
        m_onShowHide();
    }
    if (m_pView == nullptr)
    {
        OnPagePaintedWithoutBar();
        return;
    }
    gtk_widget_grab_focus(GTK_WIDGET(m_pView));
    // The frame after the first one laid out at the new size has been painted; a page that paints no frames (hidden)
    // or never grows lets the bar go after a second.
    RunScript("var shortHeight = " + std::to_string(shortHeight) +
                  ";"
                  "var frame = function () { return new Promise(function (done) { requestAnimationFrame(done); }); };"
                  "var late = new Promise(function (done) { setTimeout(done, 1000); });"
                  "await Promise.race([late, (async function () {"
                  "  while (window.innerHeight < shortHeight + 1) await frame();"
                  "  await frame(); await frame();"
                  "  await new Promise(function (done) { setTimeout(done, 0); });"
                  "})()]);"
                  "return 1;",
              OnPaintedScript, true);
}

void CsFindBar::OnPagePaintedWithoutBar()
{
    if (!m_bClosing)
    {
        return;
    }
    m_bClosing = false;
    Hide();
}

void CsFindBar::OnPaintedScript(void* view, void* result, void* self)
{
    int answer = 0;
    if (FinishNumberScript(view, result, true, answer))
    {
        static_cast<CsFindBar*>(self)->OnPagePaintedWithoutBar();
    }
}

void CsFindBar::ClearResult()
{
    m_pCount->SetLabel(wxString());
    m_nMatches = 0;
    m_nCurrent = 0;
    m_bCounted = false;
    m_bFound = false;
}

void CsFindBar::OnText(wxCommandEvent&)
{
    ClearResult();
    StopCount();
    if (m_pText->IsEmpty())
    {
        m_typingTimer.Stop();
        return;
    }
    m_typingTimer.StartOnce(TypingPauseMs);
}

// What the bar says belongs to the page it searched: a new page clears it, and the page is searched again once
// loaded while the bar is open. The scripts asked of the page before are cancelled: their answers would speak of it,
// and none of them is waited for any more.
void CsFindBar::OnPageChanged()
{
    g_cancellable_cancel(static_cast<GCancellable*>(m_pCancellable));
    g_object_unref(m_pCancellable);
    m_pCancellable = g_cancellable_new();
    m_nScriptsAnswering = 0;
    m_nCountsAnswering = 0;
    m_typingTimer.Stop();
    ClearResult();
    // The page that was to paint the strip went.
    OnPagePaintedWithoutBar();
}

void CsFindBar::OnPageLoaded()
{
    if (!IsOpen())
    {
        return;
    }
    if (m_pText->IsEmpty())
    {
        PreparePage();
        return;
    }
    Search();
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

void CsFindBar::OnNext(wxCommandEvent&)
{
    Step(false);
}

// Enter steps forward and Shift+Enter back, by the Shift the key came with: the keyboard's state when the event is
// handled may be another (a quick Shift+Enter has let Shift go by then).
void CsFindBar::OnTextKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.ControlDown() && !event.AltDown())
    {
        Step(event.ShiftDown());
        return;
    }
    event.Skip();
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
    if (text.empty() || m_pView == nullptr)
    {
        return;
    }
    m_bFound = false;
    ++m_nScriptsAnswering;
    RunScript(LibraryCall("glassbayFind.find(" + ScriptString(std::string(text.utf8_str())) + ", \"first\")"),
              OnFirstMatchScript);
    ShowPosition();
}

void CsFindBar::RunScript(const std::string& script, void (*onDone)(void*, void*, void*), bool awaited)
{
    if (m_pView == nullptr)
    {
        return;
    }
    const auto callback = onDone != nullptr ? reinterpret_cast<GAsyncReadyCallback>(G_CALLBACK(onDone)) : nullptr;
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
    if (place <= 0)
    {
        ShowCount(0);
        return;
    }
    m_bFound = true;
    m_nCurrent = place;
    ++m_nCountsAnswering;
    ShowPosition();
    RunScript(LibraryCall("return await glassbayFind.count(" + ScriptString(std::string(m_pText->GetValue().utf8_str())) +
                          ", " + std::to_string(CountCap) + ");"),
              OnCountScript, true);
}

// Enter or a button while the typing pause still runs searches for the text at once: that shows the first match,
// which is where the next one would have been.
void CsFindBar::Step(bool backwards)
{
    if (SearchPending() || m_pText->IsEmpty() || m_pView == nullptr)
    {
        return;
    }
    // No search since the page changed: this one is the first.
    if (!m_bFound && !m_bCounted && m_nScriptsAnswering == 0)
    {
        Search();
        return;
    }
    // Nothing to go on from: the first match is still being looked for, or there is none.
    if (!m_bFound)
    {
        return;
    }
    RunScript(LibraryCall("glassbayFind.find(" + ScriptString(std::string(m_pText->GetValue().utf8_str())) + ", " +
                          (backwards ? "\"previous\")" : "\"next\")")),
              OnStepScript);
}

void CsFindBar::ShowCount(unsigned matches)
{
    m_bCounted = true;
    if (matches > CountCap)
    {
        m_nMatches = static_cast<int>(CountCap) + 1;
        m_strTotal = wxString::Format(wxS("%u+"), CountCap);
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
        label = wxString::Format(wxS("%d / "), m_nCurrent) + wxString::FromUTF8(Ellipsis);
    }
    else if (m_nScriptsAnswering > 0)
    {
        label = wxString::FromUTF8(Ellipsis);
    }
    m_pCount->SetLabel(label);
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
    if (place <= 0 || !m_bFound || m_nScriptsAnswering > 0 || m_typingTimer.IsRunning())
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

void CsFindBar::OnCounted(int matches)
{
    m_nCountsAnswering = std::max(0, m_nCountsAnswering - 1);
    // A count stopped or asked for before the text changed again is stale, and so is one that a newer count follows.
    if (matches < 0 || m_nCountsAnswering > 0 || m_nScriptsAnswering > 0 || m_typingTimer.IsRunning() || !m_bFound)
    {
        return;
    }
    ShowCount(static_cast<unsigned>(matches));
}

void CsFindBar::OnCountScript(void* view, void* result, void* self)
{
    int matches = 0;
    if (FinishNumberScript(view, result, true, matches))
    {
        static_cast<CsFindBar*>(self)->OnCounted(matches);
    }
}
