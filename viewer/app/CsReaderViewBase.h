// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/colour.h>
#include <wx/panel.h>

#include <vector>

class CsLectorix;

// The base of every pane of the document window: the file it last showed and the coloured band at its top that
// states the validation and signature result of the document the pane shows (drawn while the pane's band reader
// holds one).
class CsReaderViewBase : public wxPanel
{
public:
    CsReaderViewBase(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual void SetCurrentPath(const CString& path) { m_strCurrentPath = path; }
    // The client rectangle below the band.
    virtual wxRect GetContentRect() const;
    virtual BOOL HasHeader() const;
    virtual void DrawHeader(wxDC& dc);
    virtual void GetHeaderColors(wxColour& start, wxColour& end) const;
    // The start and end colour of a band (CsSignaturePresentation::Band).
    static void BandColors(int band, wxColour& start, wxColour& end);
    virtual CString GetValidationText() const;
    virtual CString GetSignatureText() const;
    virtual void InitPane() {}
    virtual int GetViewKind() const { return 0; }
    // Shows the file (named ShowFile: wxWindow::Show(bool) would take a text argument through a pointer-to-bool
    // conversion).
    virtual void ShowFile(const CString& path);
    const CString& GetCurrentPath() const { return m_strCurrentPath; }

    // The band's rows at a width of the pane: the validation text's, then the signature text's, each broken between
    // words where it is wider than the band (a word wider than the band stands alone), and at least one row each.
    struct BandRows
    {
        std::vector<wxString> lstValidation;
        std::vector<wxString> lstSignature;
    };
    BandRows GetBandRows(int paneWidth) const;
    // The band's height at the pane's width: its rows and their margins for the window's resolution (42 pixels at
    // 96 DPI for one row each).
    int GetHeaderHeight() const;
    // Draws the band again, and nothing below it: a window inside the pane (a browser's long page) is not drawn
    // again with it. A band whose rows changed in number lays the pane out anew.
    void RefreshBand();
    // The application's reader: the band of a pane that reads no document of its own shows its state.
    static void SetHeaderReader(const CsLectorix* reader);
    static const CsLectorix* GetHeaderReader();
    // The reader of the document the pane shows, whose verdict its band tells: the application's by default; null
    // for none.
    virtual const CsLectorix* GetBandReader() const { return GetHeaderReader(); }
    // TRUE while the band tells a verdict: the band reader's signature and business rules have both been checked
    // (and the pane's page of that document is on the screen). Until then the band is drawn without one.
    virtual BOOL IsVerdictShown() const;
    // The name of the package's attachment the pane shows as a document, which the band names; empty for the
    // package's own document or a plain one.
    virtual CString GetBandSupplementName() const { return CString(); }

    // TRUE while the pane or a window inside it has the keyboard's focus.
    BOOL HoldsFocus() const;
    // TRUE while the keyboard's focus is on the window or on one inside it, as the toolkit has it: wx's own record
    // misses a click into a browser's page, which takes the focus without telling wx.
    static BOOL HasFocusWithin(const wxWindow* window);
    // TRUE when the pane was last painted with its focus frame (or outline) in the selection's colour.
    BOOL IsFocusDrawn() const { return m_bFocusDrawn; }
    // The windows inside the pane that Tab stops at, in order; the first is the one the pane's focus goes to (F6).
    // The pane itself by default.
    virtual std::vector<wxWindow*> GetTabStops();

protected:
    virtual void OnPaintPane(wxPaintEvent& event);
    // The band's height changed (its texts, or the pane's width): the content below it is placed anew.
    virtual void OnBandResized() { Refresh(); }
    // The rectangle whose edge the pane draws in the selection's colour while it holds the focus, so that the focus
    // can be seen where the window inside shows none (a browser's page); empty for a pane that draws none.
    virtual wxRect GetFocusFrameRect() const { return wxRect(); }
    // For a pane that draws its content itself: the edge of the rectangle in the selection's colour while the pane
    // holds the focus.
    void DrawFocusOutline(wxDC& dc, const wxRect& rect);
    // The width of the focus frame and outline.
    static int FocusFrameWidth();
    // Repaints the pane when the window (the pane or one inside it) gains or loses the focus.
    void RepaintOnFocusChange(wxWindow* window);

private:
    // Lays the pane out again, once the events that changed the band have run, when its height is not the one the
    // content was placed for.
    void FollowBandHeight();

    CString m_strCurrentPath;
    BOOL m_bFocusDrawn = FALSE;
    int m_iPlacedBandHeight = 0;
    bool m_bBandFollowPending = false;
};
