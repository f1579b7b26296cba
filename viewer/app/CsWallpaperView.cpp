// SPDX-License-Identifier: MIT
#include "viewer/app/CsWallpaperView.h"

#include "viewer/app/ReaderResources.h"

#include <wx/dcbuffer.h>

CsWallpaperView::CsWallpaperView(wxWindow* parent) : CsReaderViewBase(parent)
{
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             wxWindow::Refresh();
         });
}

void CsWallpaperView::OnPaintPane(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.GradientFillLinear(wxRect(wxPoint(0, 0), size), wxColour(233, 238, 243), wxColour(206, 216, 226), wxSOUTH);
    wxFont font = wxFontInfo(22).Family(wxFONTFAMILY_SWISS).Light();
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(120, 134, 150));
    dc.DrawLabel(wxString::FromUTF8(LoadResString(ReaderText::AppTitle).GetString()), wxRect(wxPoint(0, 0), size),
                 wxALIGN_CENTER);
}
