// SPDX-License-Identifier: MIT
#include "viewer/app/CsUnsupportedSupplementView.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/toolkit/CsDPI.h"

#include <wx/artprov.h>
#include <wx/dcmemory.h>

namespace
{
// A sheet with a folded corner, for a type the desktop has no icon for.
wxImage PlainDocumentPicture(int size)
{
    wxBitmap bitmap(size, size, 32);
    {
        // The inner block ends the DC's life before the conversion below: the bitmap must no
        // longer be selected into a DC when its pixels are read.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const int fold = size / 4;
        // With size 48 the fold is 12: the sheet runs from x 8 to 40 and y 1 to 46, and its top
        // right corner is cut from (28, 1) to (40, 13).
        const wxPoint sheet[] = {{size / 6, 1},
                                 {size - size / 6 - fold, 1},
                                 {size - size / 6, 1 + fold},
                                 {size - size / 6, size - 2},
                                 {size / 6, size - 2}};
        dc.SetPen(wxPen(wxColour(110, 120, 135), 2));
        dc.SetBrush(wxBrush(wxColour(236, 240, 246)));
        dc.DrawPolygon(5, sheet);
        // Text lines: for size 48 they run from x 14 to 34 at y 16, 22, 28 and 34. The size must
        // be at least 8, since a smaller one makes the step 0.
        for (int y = size / 3; y < size - size / 6; y += size / 8)
        {
            dc.DrawLine(size / 6 + size / 8, y, size - size / 6 - size / 8, y);
        }
    }
    return bitmap.ConvertToImage();
}
} // namespace

CsUnsupportedSupplementView::CsUnsupportedSupplementView(wxWindow* parent) : CsImageView(parent)
{
    Bind(wxEVT_LEFT_DCLICK, &CsUnsupportedSupplementView::OnLButtonDblClk, this);
}

void CsUnsupportedSupplementView::InitPane()
{
    SetFillBackground(FALSE);
}

wxImage CsUnsupportedSupplementView::LoadShellIcon(const CString& path)
{
    const int size = CsDPI::ScaleX(48);
    // The type is looked up by the file's name alone, without its folder.
    const CString mime = CsFileUtils::GetMimeType(CsFileUtils::GetFileName(path));
    wxBitmap icon;
    if (!mime.IsEmpty())
    {
        // The desktop's icon names are the MIME types with "-" for "/" ("application-pdf").
        CString name = mime;
        name.Replace('/', '-');
        icon = wxArtProvider::GetBitmap(wxString::FromUTF8(name.GetString()), wxString::FromAscii(wxART_OTHER),
                                        wxSize(size, size));
    }
    if (!icon.IsOk())
    {
        icon = wxArtProvider::GetBitmap(wxString::FromAscii(wxART_NORMAL_FILE), wxString::FromAscii(wxART_OTHER),
                                        wxSize(size, size));
    }
    return icon.IsOk() ? icon.ConvertToImage() : PlainDocumentPicture(size);
}

// SetSupplement has to come first, because the tooltip takes the attachment's name from it and
// falls back to the file's own name. Without a usable icon, the earlier path, picture and tooltip
// all stay.
void CsUnsupportedSupplementView::ShowFile(const CString& path)
{
    const wxImage icon = LoadShellIcon(path);
    if (icon.IsOk())
    {
        m_strPath = path;
        SetImage(icon);
        SetToolTip(wxString::FromUTF8(
            CsVisibleText::Shown(m_strSupplementName.IsEmpty() ? CsFileUtils::GetFileName(path) : m_strSupplementName)
                .GetString()));
    }
}

// Does nothing until ShowFile has stored a path and SetSupplement an index; the index starts at
// -1, which counts as no attachment.
void CsUnsupportedSupplementView::OpenAt(int x, int y)
{
    // Only a copy of a known attachment is opened, and only through the gate every other route takes.
    if (!m_strPath.IsEmpty() && m_iSupplement >= 0 && HitTest(x, y) && GetReaderApp() != nullptr)
    {
        GetReaderApp()->OpenSupplement(m_iSupplement, m_strPath);
    }
}

void CsUnsupportedSupplementView::OnLButtonDblClk(wxMouseEvent& event)
{
    // Skipping lets the default handling of the click go on. The position is copied below because
    // the event no longer exists when the deferred call runs.
    event.Skip();
    const wxPoint point = event.GetPosition();
    // After the click has finished: opening may ask the user first.
    CallAfter([this, point]() { OpenAt(point.x, point.y); });
}
