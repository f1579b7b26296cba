// SPDX-License-Identifier: MIT
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>

#include <deque>
#include <functional>

class wxStaticText;
class wxTextCtrl;
typedef struct _WebKitWebView WebKitWebView;

// WebKitGTK has no find bar of its own to open with Ctrl+F, so the browser's host window carries this one: the text
// to find, next and previous, the number of matches, and Escape to close it. It searches through WebKit's find
// controller, case-insensitively and wrapping around.
//
// On a long page WebKit's own search is slow to show anything: its first search lays out the whole page, also the
// parts left unlaid while off screen (seconds on a 10,000-line invoice), and it marks and counts every match (a few
// milliseconds each) before the first one shows. So the bar searches only once the typing pauses, selects the first
// match through a script that reads the page's text without laying it out, and then lets WebKit count the matches
// up to a cap ("N+" past it); that count also readies WebKit's search, which next and previous use.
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
    // Matches of the current text in the page, at most CountCap + 1 (shown as "CountCap+"); 0 when nothing is found
    // or no count has come yet.
    int GetMatchCount() const { return m_nMatches; }

    static constexpr const char* WindowName = "GlassbayFindBar";
    static constexpr const char* TextName = "GlassbayFindText";
    static constexpr const char* CountName = "GlassbayFindCount";
    // How long the typing must pause before the page is searched.
    static constexpr int TypingPauseMs = 200;
    // Counting stops here. WebKit's count keeps the page busy (no scrolling, no next match) for a few milliseconds
    // per match on a long page; past this the number says little anyway.
    static constexpr unsigned CountCap = 100;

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
    void ShowCount(unsigned matches);

    void OnFirstMatch(bool found);
    void OnFound(unsigned matches);
    void OnNotFound();
    void OnCounted(unsigned matches);
    static void OnFoundText(void* controller, unsigned matches, void* self);
    static void OnFailedToFindText(void* controller, void* self);
    static void OnCountedMatches(void* controller, unsigned matches, void* self);
    static void OnFirstMatchScript(void* view, void* result, void* self);

    WebKitWebView* m_pView;
    std::function<void()> m_onShowHide;
    wxTextCtrl* m_pText = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxTimer m_typingTimer;
    int m_nMatches = 0;
    // WebKit answers searches and counts in the order they were asked; only the answer to the latest search or
    // count says anything about the text in the bar.
    int m_nScriptsAnswering = 0;
    int m_nSearchesAnswering = 0;
    std::deque<bool> m_countsAnswering; // per count asked for: whether its answer is for the bar
    wxTimer m_countTimer;
    // The latest search was for a new text (not next or previous) and its answer decides whether to count.
    bool m_bFirstMatchAwaited = false;
    // WebKit's controller holds the bar's text (a search or count of it was asked for), so next and previous go on
    // from there.
    bool m_bControllerHasText = false;
    void* m_pCancellable = nullptr; // GCancellable of the page scripts, cancelled with the bar
};
