// SPDX-License-Identifier: MIT
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <string>

class wxStaticText;
class wxTextCtrl;
typedef struct _WebKitWebView WebKitWebView;

// WebKitGTK has no find bar of its own to open with Ctrl+F, so the browser's host window carries this one: the text
// to find, next and previous, where the current match stands among all ("3 / 978", "1 / 1000+" past a cap, or the
// owner's text for none found), and Escape to close it. It searches without regard to case and diacritics ("kava"
// finds "Káva") and wraps around. While it is open the current match, which is the selection, is drawn in a colour of
// its own: WebKit draws an unfocused page's selection pale grey, and the focus stays in the bar's text while the user
// steps through the matches.
//
// WebKit's own search is slow on a long page: its first search lays out the whole page, also the parts left unlaid
// while off screen (seconds on a 10,000-line invoice), and it marks and counts every match before the first one
// shows. So a script in the page finds, selects and counts the matches in a folded copy of the page's text, made once
// per page as the bar opens, without laying the page out; and the bar searches only once the typing pauses. The match
// is marked first: the count waits for the mark and counts in slices, between which the page paints; a new text stops
// the count of the one before. While the page is searched or counted the count shows an ellipsis.
// What the bar shows belongs to the page shown: a new page clears it and, with the bar open, is searched again.
class CsFindBar : public wxPanel
{
public:
    // onShowHide runs after the bar was shown or hidden, so that the owner can lay the browser out again.
    CsFindBar(wxWindow* parent, WebKitWebView* view, std::function<void()> onShowHide);
    ~CsFindBar() override;

    // Shows the bar and puts the keyboard focus into its text, with the text selected.
    void Open();
    // Hides the bar, removes the highlights and gives the focus back to the page. The bar goes from the screen once
    // the page has painted the strip it gives back: a page grown into it shows nothing there (black) until then.
    void Close();
    // Shown, and not closing: the page lies above the bar's strip.
    bool IsOpen() const { return IsShown() && !m_bClosing; }
    // The page loaded while the browser was hidden is shown now: an open bar searches it again, as a page hidden from
    // the screen answers no search.
    void SearchShownPage() { OnPageLoaded(); }
    // Matches of the current text in the page, at most the cap + 1 (shown as "cap+"); 0 when nothing is found or no
    // count has come yet.
    int GetMatchCount() const { return m_nMatches; }
    // The text shown when the page holds no match (UTF-8), in the program's language; for every bar, from its next
    // answer on. Call on the user-interface thread.
    static void SetNotFoundText(const std::string& text);
    // Gives the view the style of the current match, before its first page: the bar's colour for the selection in the
    // element the find script marks.
    static void AddMatchStyle(WebKitWebView* view);

    static constexpr const char* WindowName = "GlassbayFindBar";
    static constexpr const char* TextName = "GlassbayFindText";
    static constexpr const char* CountName = "GlassbayFindCount";
    // How long the typing must pause before the page is searched.
    static constexpr int TypingPauseMs = 200;
    // Counting stops here; past it the number says little.
    static constexpr unsigned CountCap = 1000;

private:
    void BindEvents();
    void OnText(wxCommandEvent& event);
    void OnTypingPaused(wxTimerEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Searches the page for the text now, unless it already was.
    bool SearchPending();
    void Search();
    void Step(bool backwards);
    void ShowCount(unsigned matches);
    // Shows where the current match stands among the counted ones, or that the page is still being searched.
    void ShowPosition();
    // Runs the script in the page; onDone(view, result, this), if given, gets its answer unless the bar or the page
    // went first. awaited: the script is the body of an async function, whose answer is what it returns once awaited.
    void RunScript(const std::string& script, void (*onDone)(void*, void*, void*), bool awaited = false);
    // Has the page make its folded copy of its text ahead of the first search.
    void PreparePage();
    // Stops the page's count of an earlier text.
    void StopCount();
    // Forgets the matches found and the count shown.
    void ClearResult();
    void OnPageChanged();
    void OnPageLoaded();
    // The page shows the frame laid out for the view's new size: the bar, which covered the strip it gives back to
    // the page, goes.
    void OnPagePaintedWithoutBar();

    void OnFirstMatch(int place);
    void OnStepped(int place);
    void OnCounted(int matches);
    static void OnFirstMatchScript(void* view, void* result, void* self);
    static void OnCountScript(void* view, void* result, void* self);
    static void OnStepScript(void* view, void* result, void* self);
    static void OnPaintedScript(void* view, void* result, void* self);
    static void OnLoadChanged(void* view, int loadEvent, void* self);

    WebKitWebView* m_pView; // null once the view went
    std::function<void()> m_onShowHide;
    wxTextCtrl* m_pText = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxTimer m_typingTimer;
    int m_nMatches = 0;
    // The current match's place among all (1 for the first), 0 when unknown; the count came (m_nMatches holds it).
    int m_nCurrent = 0;
    bool m_bCounted = false;
    wxString m_strTotal; // the count as shown
    // The page answers scripts in the order they were asked; only the answer to the latest of a kind says anything
    // about the text in the bar. A page left takes its answers with it: these start again at 0.
    int m_nScriptsAnswering = 0;
    int m_nCountsAnswering = 0;
    // The page's script found the first match of the bar's text: it finds the next ones too, and counts them.
    bool m_bFound = false;
    // Closed, and still covering the strip it gives back until the page has painted it.
    bool m_bClosing = false;
    void* m_pCancellable = nullptr; // GCancellable of the page scripts, cancelled with the bar or the page
};
