// SPDX-License-Identifier: MIT
#include "viewer/app/CsImageView.h"

#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsPictureSize.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// Maps the format CsPictureSize::CheckFile found to the one wxWidgets decoder LoadFromFile may
// use. The switch has no default, so a compiler that warns of unhandled enumerators points here
// when a format is added. Unknown gives the invalid type, not wxBITMAP_TYPE_ANY, which would let
// wxWidgets try its handlers in turn.
wxBitmapType HandlerFor(CsPictureSize::Format format)
{
    switch (format)
    {
    case CsPictureSize::Format::Png:
        return wxBITMAP_TYPE_PNG;
    case CsPictureSize::Format::Gif:
        return wxBITMAP_TYPE_GIF;
    case CsPictureSize::Format::Bmp:
        return wxBITMAP_TYPE_BMP;
    case CsPictureSize::Format::Jpeg:
        return wxBITMAP_TYPE_JPEG;
    case CsPictureSize::Format::Tiff:
        return wxBITMAP_TYPE_TIFF;
    case CsPictureSize::Format::Unknown:
        break;
    }
    return wxBITMAP_TYPE_INVALID;
}
} // namespace

CsImageView::CsImageView(wxWindow* parent) : CsReaderViewBase(parent)
{
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // Skipped so that the other handlers of the size event still run.
             event.Skip();
             m_scaled = wxBitmap();
             PlaceMessage();
             Refresh();
         });
}

void CsImageView::InitPane()
{
    // The decoders stay registered while the program runs; the start-up has normally done this already.
    CsImage::StartupGdiplus();
    m_bFillBackground = FALSE;
}

void CsImageView::ShowFile(const CString& path)
{
    LoadFromFile(path);
    Refresh();
}

// LoadFromFile comes through here twice: first with an invalid image to clear the pane, then with
// the decoded one.
void CsImageView::SetImage(const wxImage& image)
{
    SetMessage(CString());
    m_image = image.IsOk() ? image : wxImage();
    // DrawImage compares only sizes, so without this a new picture that fits to the same size
    // would be drawn as the old one.
    m_scaled = wxBitmap();
    Refresh();
}

BOOL CsImageView::LoadFromFile(const CString& path)
{
    // Cleared before anything can fail, so both failure returns leave a message and no picture.
    SetImage(wxImage());
    CsPictureSize::Format format = CsPictureSize::Format::Unknown;
    // The check comes before decoding: a picture that is too large is refused here and never
    // reaches LoadFile.
    const CsPictureSize::Verdict verdict = CsPictureSize::CheckFile(path.GetString(), format);
    if (verdict == CsPictureSize::Verdict::TooLarge)
    {
        SetMessage(LoadResString(ReaderText::PictureTooLarge));
        return FALSE;
    }
    // Silences wxWidgets' own log messages until the method returns; the pane tells the failure
    // itself.
    wxLogNull quiet;
    wxImage image;
    // Decoded by the handler of the format that was checked, never by whichever handler claims the content.
    if (verdict != CsPictureSize::Verdict::Decodable ||
        !image.LoadFile(wxString::FromUTF8(path.GetString()), HandlerFor(format)) || !image.IsOk())
    {
        SetMessage(LoadResString(ReaderText::PictureUnreadable));
        return FALSE;
    }
    SetImage(image);
    return TRUE;
}

// The label is made only when there is a first text to show; from then on it is kept and hidden
// while the text is empty. It is shown before PlaceMessage runs, because that method leaves a
// hidden label alone.
void CsImageView::SetMessage(const CString& text)
{
    m_strMessage = text;
    if (m_pMessage == nullptr)
    {
        if (text.IsEmpty())
        {
            return;
        }
        m_pMessage = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    }
    m_pMessage->Show(!text.IsEmpty());
    PlaceMessage();
}

void CsImageView::PlaceMessage()
{
    if (m_pMessage == nullptr || !m_pMessage->IsShown())
    {
        return;
    }
    // Wrapped to the pane's width and centred in its content, where the picture would be.
    const wxRect content = GetContentRect();
    const int margin = CsDPI::ScaleX(16);
    // With a margin of 16, content 300 wide gives a text width of 268; in a very narrow pane the
    // scaled 40 is the least.
    const int width = std::max(content.width - 2 * margin, CsDPI::ScaleX(40));
    // Wrap puts line breaks into the label itself, so the whole text is set again each time;
    // otherwise the breaks of an earlier width would remain. SetLabelText also keeps an ampersand
    // from being read as a mnemonic.
    m_pMessage->SetLabelText(wxString::FromUTF8(m_strMessage.GetString()));
    m_pMessage->Wrap(width);
    const wxSize best = m_pMessage->GetBestSize();
    // A text taller than the content starts at its top instead of rising above it.
    m_pMessage->SetSize(content.x + (content.width - width) / 2, content.y + std::max(0, (content.height - best.y) / 2),
                        width, best.y);
}

void CsImageView::OnBandResized()
{
    // m_scaled may stay: DrawImage makes it anew if the changed content rectangle gives the
    // picture another size.
    PlaceMessage();
    Refresh();
}

void CsImageView::SetBackground(const wxColour& colour, BOOL fill)
{
    m_background = colour;
    m_bFillBackground = fill;
    Refresh();
}

wxRect CsImageView::FitImage(int width, int height, const wxRect& content)
{
    if (width <= 0 || height <= 0)
    {
        return wxRect();
    }
    const int areaWidth = content.width;
    const int areaHeight = content.height;
    const double ratio = static_cast<double>(width) / height;
    int drawnWidth = 0;
    // Fits by width first, then checks the height. A picture of 400 x 200 in 200 x 300 gets height
    // 200 / 2 = 100 and is drawn 200 x 100.
    int drawnHeight = width < areaWidth ? height : static_cast<int>(areaWidth / ratio);
    if (drawnHeight < areaHeight)
    {
        drawnWidth = width < areaWidth ? width : areaWidth;
    }
    else
    {
        // The height is the tighter limit, so the width follows from it. For 800 x 400 in 200 x
        // 50, the first step gives height 100, which is too tall; the result is 50 high and 50 * 2
        // = 100 wide.
        drawnHeight = areaHeight;
        drawnWidth = static_cast<int>(areaHeight * ratio);
    }
    return wxRect((areaWidth - drawnWidth) / 2, content.y + (areaHeight - drawnHeight) / 2, drawnWidth, drawnHeight);
}

wxRect CsImageView::GetImageRect() const
{
    return m_image.IsOk() ? FitImage(m_image.GetWidth(), m_image.GetHeight(), GetContentRect()) : wxRect();
}

BOOL CsImageView::HitTest(int x, int y) const
{
    const wxRect rect = GetImageRect();
    // wxRect::GetRight is x + width - 1, so the added 1 takes in the far edge: a rectangle at x =
    // 10, 100 wide, accepts 10 to 110. The width test rejects the zero rectangle of a pane without
    // a picture, which would otherwise accept the point (0, 0).
    return rect.width > 0 && x >= rect.x && x <= rect.GetRight() + 1 && y >= rect.y && y <= rect.GetBottom() + 1
               ? TRUE
               : FALSE;
}

void CsImageView::OnPaintPane(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    const wxRect content = GetContentRect();
    if (m_image.IsOk())
    {
        DrawImage(dc, content);
    }
    // Drawn last so that the picture and its background fill do not cover it.
    DrawFocusOutline(dc, content);
}

void CsImageView::DrawImage(wxDC& dc, const wxRect& content)
{
    if (m_bFillBackground)
    {
        dc.SetBrush(wxBrush(m_background));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(content);
    }
    const wxRect rect = GetImageRect();
    // Rounding down can leave a very long, thin picture with a side of 0, and there is nothing to
    // scale to then.
    if (rect.width <= 0 || rect.height <= 0)
    {
        return;
    }
    // High-quality scaling is slow, so its result is kept between paints and made again only when
    // dropped or when the size differs. A picture shown at natural size is converted without
    // scaling.
    if (!m_scaled.IsOk() || m_scaled.GetWidth() != rect.width || m_scaled.GetHeight() != rect.height)
    {
        m_scaled = wxBitmap(rect.width == m_image.GetWidth() && rect.height == m_image.GetHeight()
                                ? m_image
                                : m_image.Scale(rect.width, rect.height, wxIMAGE_QUALITY_HIGH));
    }
    dc.DrawBitmap(m_scaled, rect.x, rect.y, true);
}
