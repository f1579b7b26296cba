// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderViewBase.h"

#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsSignaturePresentation.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDPI.h"

#include <gtk/gtk.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace
{
// Paints a pane's coloured result band and its focus frame, and keeps the content below the band.
// The band's height is worked out from its wrapped texts at the current width, while
// m_iPlacedBandHeight remembers the height the content was last placed for; painting and
// RefreshBand compare the two and queue a new layout when they differ. Texts and colours come from
// GetBandReader, by default the one pointer shared by all panes. That pointer is not owned here,
// so it must be replaced or set to null before its reader is destroyed.
const CsLectorix* g_pHeaderReader = nullptr;

wxString FromCString(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

// The band's margin left and right of its texts.
int BandLeft()
{
    return CsDPI::ScaleX(2);
}

} // namespace

CsReaderViewBase::CsReaderViewBase(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    // wxAutoBufferedPaintDC needs this style; the background is then not erased separately, and
    // OnPaintPane must fill the whole pane.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CsReaderViewBase::OnPaintPane, this);
    RepaintOnFocusChange(this);
}

void CsReaderViewBase::RepaintOnFocusChange(wxWindow* window)
{
    const auto focusChanged = [this](wxFocusEvent& event)
    {
        // Without Skip the window's own focus handling would not run after this handler.
        event.Skip();
        Refresh();
    };
    // The handlers keep a pointer to this pane, so the window must not outlive it.
    window->Bind(wxEVT_SET_FOCUS, focusChanged);
    window->Bind(wxEVT_KILL_FOCUS, focusChanged);
}

int CsReaderViewBase::FocusFrameWidth()
{
    return CsDPI::ScaleX(2);
}

void CsReaderViewBase::SetHeaderReader(const CsLectorix* reader)
{
    g_pHeaderReader = reader;
}

const CsLectorix* CsReaderViewBase::GetHeaderReader()
{
    return g_pHeaderReader;
}

CsReaderViewBase::BandRows CsReaderViewBase::GetBandRows(int paneWidth) const
{
    // DrawHeader uses the same margins and font; if they differed, rows measured here would not
    // fit where they are drawn.
    const int width = paneWidth - 2 * BandLeft();
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const auto rows = [&](const CString& text)
    {
        std::vector<wxString> lines;
        // A pane not laid out yet can be narrower than the margins; its text is then left
        // unwrapped.
        const wxString wrapped =
            width > 0 ? CQvnMsgBox::WrapText(this, FromCString(text), width, font, nullptr) : FromCString(text);
        // The '\0' turns off wxSplit's escape character, by default a backslash, which would
        // otherwise act on backslashes in the text.
        for (const wxString& line : wxSplit(wrapped, '\n', '\0'))
        {
            lines.push_back(line);
        }
        // An empty text still takes a row, so the band does not grow from nothing when the verdict
        // arrives.
        if (lines.empty())
        {
            lines.emplace_back();
        }
        return lines;
    };
    return BandRows{rows(GetValidationText()), rows(GetSignatureText())};
}

int CsReaderViewBase::GetHeaderHeight() const
{
    // Each text in a block of its rows of 19 with margins of 1 above and below: 42 at 96 DPI for a row each.
    const BandRows rows = GetBandRows(GetClientSize().x);
    const int count = static_cast<int>(rows.lstValidation.size() + rows.lstSignature.size());
    // With the validation text wrapped to two rows and one signature row, 96 DPI gives 3 * 19 + 4
    // * 1 = 61.
    return count * CsDPI::ScaleY(19) + 4 * CsDPI::ScaleY(1);
}

void CsReaderViewBase::RefreshBand()
{
    const int band = GetHeaderHeight();
    if (band != m_iPlacedBandHeight)
    {
        FollowBandHeight();
    }
    RefreshRect(wxRect(0, 0, GetClientSize().x, band), false);
}

void CsReaderViewBase::FollowBandHeight()
{
    // Several changes before the callback runs share one layout.
    if (m_bBandFollowPending)
    {
        return;
    }
    m_bBandFollowPending = true;
    CallAfter(
        [this]()
        {
            m_bBandFollowPending = false;
            // Measured again, because texts or width may have changed since the call was queued; a
            // band back at its old height needs no layout.
            const int band = GetHeaderHeight();
            if (band != m_iPlacedBandHeight)
            {
                // Recorded before the layout, so that a repaint it causes finds equal heights and
                // does not queue another.
                m_iPlacedBandHeight = band;
                OnBandResized();
            }
        });
}

wxRect CsReaderViewBase::GetContentRect() const
{
    wxRect rect(wxPoint(0, 0), GetClientSize());
    if (HasHeader())
    {
        const int band = GetHeaderHeight();
        rect.y = band;
        // A pane 30 high under a band of 42 gets an empty rectangle, not a negative height.
        rect.height = std::max(0, rect.height - band);
    }
    return rect;
}

BOOL CsReaderViewBase::HasHeader() const
{
    const CsLectorix* reader = GetBandReader();
    return reader != nullptr && reader->IsLoaded();
}

// GetHeaderColors, GetValidationText and GetSignatureText use the band reader unchecked once this
// is TRUE, so an override may return TRUE only while GetBandReader is not null.
BOOL CsReaderViewBase::IsVerdictShown() const
{
    const CsLectorix* reader = GetBandReader();
    return reader != nullptr && reader->IsVerdictKnown();
}

void CsReaderViewBase::GetHeaderColors(wxColour& start, wxColour& end) const
{
    // A verdict not known yet is no verdict: neither green nor the red or orange of errors.
    if (!IsVerdictShown())
    {
        start = wxColour(200, 200, 200);
        end = wxColour(240, 240, 240);
        return;
    }
    const CsLectorix* reader = GetBandReader();
    BandColors(CsSignaturePresentation::BandOf(reader->GetSignatureVerdict(), reader->IsValid()), start, end);
}

void CsReaderViewBase::BandColors(int band, wxColour& start, wxColour& end)
{
    switch (band)
    {
    case CsSignaturePresentation::BandGreen:
        start = wxColour(0, 160, 0);
        end = wxColour(125, 250, 125);
        break;
    case CsSignaturePresentation::BandOrange:
        start = wxColour(255, 128, 64);
        end = wxColour(255, 247, 114);
        break;
    // Any value other than green or orange is drawn red, so an unknown one cannot look like a
    // success.
    default:
        start = wxColour(160, 0, 0);
        end = wxColour(250, 125, 125);
        break;
    }
}

CString CsReaderViewBase::GetValidationText() const
{
    if (!IsVerdictShown())
    {
        return CString();
    }
    const CString text =
        LoadResString(GetBandReader()->IsValid() == 1 ? ReaderText::ValidationOk : ReaderText::ValidationFailed);
    const CString supplement = GetBandSupplementName();
    if (supplement.IsEmpty())
    {
        return text;
    }
    // The attachment's name comes from the document.
    CString line;
    // The resource text is the format and must take two strings, the attachment's name first and
    // the result second.
    line.Format(LoadResString(ReaderText::BandSupplement).GetString(), CsVisibleText::Isolated(supplement).GetString(),
                text.GetString());
    return line;
}

CString CsReaderViewBase::GetSignatureText() const
{
    return IsVerdictShown() ? CsSignaturePresentation::BandText(GetBandReader()->GetSignatureVerdict()) : CString();
}

void CsReaderViewBase::ShowFile(const CString&) {}

void CsReaderViewBase::DrawHeader(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int band = GetHeaderHeight();
    wxColour start;
    wxColour end;
    GetHeaderColors(start, end);
    dc.GradientFillLinear(wxRect(0, 0, size.x, band), start, end, wxEAST);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int left = BandLeft();
    const int line = CsDPI::ScaleY(19);
    const int top = CsDPI::ScaleY(1);
    const int width = std::max(0, size.x - 2 * left);
    const BandRows rows = GetBandRows(size.x);
    int y = top;
    for (const std::vector<wxString>* block : {&rows.lstValidation, &rows.lstSignature})
    {
        for (const wxString& row : *block)
        {
            dc.DrawLabel(row, wxRect(left, y, width, line), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
            y += line;
        }
        // The lower margin of this block plus the upper one of the next: at 96 DPI the rows start
        // at 1 and 22, and the second ends at 41, one short of the 42 measured.
        y += 2 * top;
    }
}

void CsReaderViewBase::OnPaintPane(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (HasHeader())
    {
        DrawHeader(dc);
        // Whatever changed the band's texts or the pane's width, the content follows the band's height.
        if (GetHeaderHeight() != m_iPlacedBandHeight)
        {
            // Only queued, so the content is not moved in the middle of painting.
            FollowBandHeight();
        }
    }
    // The window inside covers the frame's inner part; its edge stays.
    const wxRect frame = GetFocusFrameRect();
    m_bFocusDrawn = !frame.IsEmpty() && HoldsFocus();
    if (m_bFocusDrawn)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(frame);
    }
}

void CsReaderViewBase::DrawFocusOutline(wxDC& dc, const wxRect& rect)
{
    const int width = FocusFrameWidth();
    // With a frame width of 2 the rectangle must be over 4 each way, or opposite strips would
    // leave nothing between them.
    m_bFocusDrawn = rect.width > 2 * width && rect.height > 2 * width && HoldsFocus();
    if (!m_bFocusDrawn)
    {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(rect.x, rect.y, rect.width, width);
    // GetBottom is the last row inside the rectangle: for y 0, height 100 and width 2 the strip
    // starts at 99 + 1 - 2 = 98 and covers rows 98 and 99.
    dc.DrawRectangle(rect.x, rect.GetBottom() + 1 - width, rect.width, width);
    dc.DrawRectangle(rect.x, rect.y, width, rect.height);
    dc.DrawRectangle(rect.GetRight() + 1 - width, rect.y, width, rect.height);
}

std::vector<wxWindow*> CsReaderViewBase::GetTabStops()
{
    return {this};
}

BOOL CsReaderViewBase::HoldsFocus() const
{
    return HasFocusWithin(this);
}

BOOL CsReaderViewBase::HasFocusWithin(const wxWindow* window)
{
    GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
    if (widget == nullptr)
    {
        return FALSE;
    }
    // The focus widget of the window's top-level window, while that window has the keyboard (not while a dialog
    // above it has).
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    // A widget not yet placed in a window has a top level that is no GtkWindow; it counts as
    // unfocused.
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    return focus != nullptr && gtk_widget_has_focus(focus) && (focus == widget || gtk_widget_is_ancestor(focus, widget))
               ? TRUE
               : FALSE;
}
