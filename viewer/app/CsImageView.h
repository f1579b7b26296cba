// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsReaderViewBase.h"

#include <wx/bitmap.h>
#include <wx/image.h>

class wxStaticText;

// The pane of an image attachment (kind 3): one picture fitted into the content rectangle without enlarging it,
// keeping its proportions, centred; the base of the unsupported-attachment and wallpaper panes. It draws no header
// band, but its content still starts below the band while a document is open.
class CsImageView : public CsReaderViewBase
{
public:
    explicit CsImageView(wxWindow* parent);

    int GetViewKind() const override { return 3; }
    void InitPane() override;
    // Loads the picture file; the pane's current path is not changed.
    void ShowFile(const CString& path) override;

    // Takes the picture (an invalid image clears it) and drops the message.
    void SetImage(const wxImage& image);
    // FALSE, and no picture, when the file cannot be read as an image or is larger than the pane will decode; the
    // pane then says which of the two in place of the picture.
    BOOL LoadFromFile(const CString& path);
    // The text shown in place of a picture; empty while there is none.
    const CString& GetMessage() const { return m_strMessage; }
    const wxImage& GetImage() const { return m_image; }
    void SetBackground(const wxColour& colour, BOOL fill);
    void SetFillBackground(BOOL fill) { m_bFillBackground = fill; }
    BOOL GetFillBackground() const { return m_bFillBackground; }
    const wxColour& GetBackground() const { return m_background; }

    // Where the picture is drawn; all zero without a picture.
    wxRect GetImageRect() const;
    // TRUE when the point lies in that rectangle, edges included.
    BOOL HitTest(int x, int y) const;
    // The rectangle of a w x h picture in the content rectangle: natural size when it fits, else scaled down to fit,
    // always centred.
    static wxRect FitImage(int width, int height, const wxRect& content);

protected:
    void OnPaintPane(wxPaintEvent& event) override;
    void OnBandResized() override;
    // The picture (or whatever stands for it) in the content rectangle.
    void DrawImage(wxDC& dc, const wxRect& content);

private:
    void SetMessage(const CString& text);
    void PlaceMessage();

    wxImage m_image;
    wxBitmap m_scaled;
    BOOL m_bFillBackground = FALSE;
    wxColour m_background{0, 0, 0};
    CString m_strMessage;
    wxStaticText* m_pMessage = nullptr;
};
