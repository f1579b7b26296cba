// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsReaderViewBase.h"

#include <wx/bitmap.h>
#include <wx/image.h>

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

    // Takes the picture (an invalid image clears it).
    void SetImage(const wxImage& image);
    // FALSE, and no picture, when the file cannot be read as an image or is larger than the pane will decode.
    BOOL LoadFromFile(const CString& path);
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
    // The most pixels a picture may have (width times height), read from its header before it is decoded.
    static constexpr long long MaxPixels = 64LL * 1024 * 1024;
    // The size a PNG, GIF, BMP or JPEG file's header gives (a JPEG's segments are walked to its frame header,
    // however much metadata comes first); FALSE when the file has no such header.
    static bool ReadPictureSize(const CString& path, long long& width, long long& height);
    // TRUE when width x height is positive and at most MaxPixels, computed without overflow.
    static bool IsWithinPixelLimit(long long width, long long height);
    // TRUE when the file's header gives a size within the limit and, for a GIF, every frame lies within its
    // logical screen and all frames together stay within the limit (the decoder keeps every frame).
    static bool IsDecodableSize(const CString& path);

protected:
    void OnPaintPane(wxPaintEvent& event) override;

private:
    wxImage m_image;
    wxBitmap m_scaled;
    BOOL m_bFillBackground = FALSE;
    wxColour m_background{0, 0, 0};
};
