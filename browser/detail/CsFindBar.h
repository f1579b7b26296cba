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
// owner's text for none found), and Escape to close it. It searches case-insensitively and wraps around. While it is
// open the selection, which marks the current match, is drawn in a colour of its own: WebKit draws an unfocused
// page's selection pale grey, and the focus stays in the bar's text while the user steps through the matches.
//
// On a long page WebKit's own search is slow to show anything: its first search lays out the whole page, also the
// parts left unlaid while off screen (seconds on a 10,000-line invoice), and it marks and counts every match (a few
// milliseconds each) before the first one shows. So the bar searches only once the typing pauses, and a script in
// the page finds, selects and counts the matches from the page's text without laying the page out. Where that script
// finds nothing (a match across elements), WebKit's search takes over, asked for its first match alone, and its count
// follows up to a lower cap. The match is marked first: the page's count waits for the mark and counts in slices,
// between which the page paints.
// What the bar shows belongs to the page shown: a new page clears it and, with the bar open, is searched again.
class CsFindBar : public wxPanel
{
public:
    // onShowHide runs after the bar was shown or hidden, so that the owner can lay the browser out again.
    CsFindBar(wxWindow* parent, WebKitWebView* view, std::function<void()> onShowHide);
    ~CsFindBar() override;

    // Shows the bar and puts the keyboard focus into its text, with the text selected.
    void Open();
    // Hides the bar, removes the highlights and gives the focus back to the page.
    void Close();
    // Matches of the current text in the page, at most the cap + 1 (shown as "cap+"); 0 when nothing is found or no
    // count has come yet.
    int GetMatchCount() const { return m_nMatches; }
    // The text shown when the page holds no match (UTF-8), in the program's language; for every bar, from its next
    // answer on. Call on the user-interface thread.
    static void SetNotFoundText(const std::string& text);

    static constexpr const char* WindowName = "GlassbayFindBar";
    static constexpr const char* TextName = "GlassbayFindText";
    static constexpr const char* CountName = "GlassbayFindCount";
    // How long the typing must pause before the page is searched.
    static constexpr int TypingPauseMs = 200;
    // Counting stops here; past it the number says little. WebKit's count, used when the page's script found nothing,
    // keeps the page busy (no scrolling, no next match) for a few milliseconds per match on a long page: it stops
    // sooner.
    static constexpr unsigned CountCap = 1000;
    static constexpr unsigned WebKitCountCap = 100;

private:
    void BindEvents();
    void OnText(wxCommandEvent& event);
    void OnTypingPaused(wxTimerEvent& event);
    void OnCountDue(wxTimerEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Searches the page for the text now, unless it already was.
    bool SearchPending();
    void Search();
    void Step(bool backwards);
    void ShowCount(unsigned matches, unsigned cap);
    // Shows where the current match stands among the counted ones.
    void ShowPosition();
    // The selection's colour is the bar's while it is open.
    void MarkSelection(bool on);
    // Runs the script in the page; onDone(view, result, this) gets its answer unless the bar went first. awaited: the
    // script is the body of an async function, whose answer is what it returns once awaited.
    void RunScript(const std::string& script, void (*onDone)(void*, void*, void*), bool awaited = false);
    // Forgets the matches found and the count shown.
    void ClearResult();
    void OnPageChanged();
    void OnPageLoaded();

    void OnFirstMatch(int place);
    void OnStepped(int place);
    void OnFound(unsigned matches);
    void OnNotFound();
    void OnCounted(unsigned matches);
    void OnScriptCounted(unsigned matches);
    static void OnFoundText(void* controller, unsigned matches, void* self);
    static void OnFailedToFindText(void* controller, void* self);
    static void OnCountedMatches(void* controller, unsigned matches, void* self);
    static void OnFirstMatchScript(void* view, void* result, void* self);
    static void OnCountScript(void* view, void* result, void* self);
    static void OnStepScript(void* view, void* result, void* self);
    static void OnLoadChanged(void* view, int loadEvent, void* self);

    WebKitWebView* m_pView; // null once the view went
    std::function<void()> m_onShowHide;
    wxTextCtrl* m_pText = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxTimer m_typingTimer;
    wxTimer m_countTimer;
    int m_nMatches = 0;
    // The current match's place among all (1 for the first), 0 when unknown; the count came (m_nMatches holds it).
    int m_nCurrent = 0;
    bool m_bCounted = false;
    wxString m_strTotal;               // the count as shown
    void* m_pSelectionStyle = nullptr; // WebKitUserStyleSheet while the bar is shown
    // The page answers scripts, and WebKit searches and counts, in the order they were asked; only the answer to the
    // latest of a kind says anything about the text in the bar.
    int m_nScriptsAnswering = 0;
    int m_nScriptCountsAnswering = 0;
    int m_nSearchesAnswering = 0;
    int m_nCountsAnswering = 0;
    // The latest WebKit search was for a new text (not next or previous) and its answer decides whether to count.
    bool m_bFirstMatchAwaited = false;
    // The page's script found the first match of the bar's text: it finds the next ones too, and counts them.
    bool m_bScriptFinds = false;
    // The script found nothing and WebKit's search was asked for the text: WebKit finds the next ones.
    bool m_bWebKitFinds = false;
    void* m_pCancellable = nullptr; // GCancellable of the page scripts, cancelled with the bar
};
