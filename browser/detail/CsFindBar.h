// SPDX-License-Identifier: MIT
#pragma once

#include <wx/panel.h>

#include <functional>

class wxStaticText;
class wxTextCtrl;
typedef struct _WebKitWebView WebKitWebView;

// WebKitGTK has no find bar of its own to open with Ctrl+F, so the browser's host window carries this one: the text
// to find, next and previous, the number of matches, and Escape to close it. It searches through WebKit's find
// controller, case-insensitively and wrapping around.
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
    // Matches of the current text in the page; 0 when nothing is found or no search ran.
    int GetMatchCount() const { return m_nMatches; }

    static constexpr const char* WindowName = "GlassbayFindBar";
    static constexpr const char* TextName = "GlassbayFindText";
    static constexpr const char* CountName = "GlassbayFindCount";

private:
    void BindEvents();
    void OnText(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void Search();
    void ShowCount(int matches);

    static void OnFoundText(void* controller, unsigned matches, void* self);
    static void OnFailedToFindText(void* controller, void* self);

    WebKitWebView* m_pView;
    std::function<void()> m_onShowHide;
    wxTextCtrl* m_pText = nullptr;
    wxStaticText* m_pCount = nullptr;
    int m_nMatches = 0;
};
