// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/toolkit/CsMsgBoxLayout.h"

#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxPaintEvent;
class wxStaticBitmap;
class wxStaticText;

// Message-box types and results, with the values the program's callers pass and compare.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// What a message box would ask, handed to an installed answerer instead of showing a window. The answerer
// returns the box's result and may write the extra control's outcome (check state, pressed flag) back.
struct CsMsgBoxRequest
{
    enum ExtraKind
    {
        EXTRA_NONE = 0,
        EXTRA_BUTTON = 1,
        EXTRA_CHECKBOX = 2,
        EXTRA_LINK = 3
    };
    CString strText;
    UINT uType = MB_OK;
    UINT uHelpId = 0;
    int iExtraKind = EXTRA_NONE;
    CString strExtraCaption;
    CString strLinkTarget;
    int iCheckState = 0;
    int iPressed = 0;
};

class ICsMsgBoxAnswerer
{
public:
    virtual ~ICsMsgBoxAnswerer() = default;
    virtual int Answer(CsMsgBoxRequest& request) = 0;
};

// The program's message box: a dialog of its own with the icon of its type, the wrapped message, the standard
// buttons of its type over a band in the button face colour, and "Storno" on the Cancel button when it is not
// the only button. It lives on its caller's stack for one call; the result is the id of the button that ended
// it (IDOK ... IDCONTINUE, 12 for an extra button). Escape and the close box answer IDCANCEL when there is a
// Cancel button, IDOK for a box with OK alone, and do nothing otherwise.
class CQvnMsgBox : public wxDialog
{
public:
    // The message text's control id (wx ids stop below 32767, so not the system box's 0xFFFF).
    static constexpr int kTextId = 0x7FFE;

    CQvnMsgBox();
    ~CQvnMsgBox() override;

    // Builds the box over the program's top window and shows it modally. The help id is accepted and unused:
    // the program has no context help.
    int ShowBox(const CString& text, UINT type, UINT helpId);
    // A plain box; with an answerer installed, the answerer's result.
    static int ShowAppMessageBox(const CString& text, UINT type, UINT helpId);

    // Not owned; null shows real boxes again. For tests and for programs that run without a display.
    static void SetAnswerer(ICsMsgBoxAnswerer* answerer);
    static ICsMsgBoxAnswerer* GetAnswerer();

    int GetBandTop() const { return m_iBandTop; }
    BOOL IsInitPending() const { return m_iInitPending; }
    CsMsgBoxGeometry& GetGeometry() { return m_geometry; }
    // Moves the controls to the geometry and sizes the box to it, centred where it was.
    void ApplyGeometry();
    wxStaticText* GetTextControl() const { return m_pText; }

    // The text word-wrapped at width (0: no wrapping) in the font, and the size it takes. A word wider than the width
    // is broken between its characters. With maxHeight above 0, only the lines that fit in it are kept (one at the
    // least), the last of them ending in "…" where the text went on.
    static wxString WrapText(const wxWindow* window, const wxString& text, int width, const wxFont& font, SIZE* size,
                             int maxHeight = 0);

protected:
    // Runs once the controls exist, before the box is shown: fits the extra control (in the subclass), then
    // measures the band and relabels Cancel.
    virtual void OnInitMsgBox();
    void OnPaint(wxPaintEvent& event);

private:
    void OnStandardButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    int m_iInitPending = 1;
    int m_iBandTop = 0;
    CsMsgBoxGeometry m_geometry;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticText* m_pText = nullptr;
    std::vector<wxButton*> m_lstButtons;
};
