// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/image.h>

#include <memory>
#include <vector>

class wxDC;
class wxGraphicsContext;

// Lets code draw with a graphics context into an off-screen image in the target's own coordinates,
// and paints the result onto the target in one step when it is destroyed.
class CsDoubleBuffer
{
public:
    // target may be null: the drawing is then only kept (GetImage).
    CsDoubleBuffer(wxDC* target, const RECT& rect);
    virtual ~CsDoubleBuffer();
    CsDoubleBuffer(const CsDoubleBuffer&) = delete;
    CsDoubleBuffer& operator=(const CsDoubleBuffer&) = delete;

    // Null once the drawing was finished.
    virtual wxGraphicsContext* GetGraphics();
    virtual wxGraphicsContext* operator->() { return GetGraphics(); }
    // Ends the drawing; the image of the buffer's rectangle, transparent where nothing was drawn.
    const wxImage& Finish();
    // Turns the finished image upside down before it is painted.
    void FlipVertically();

private:
    wxDC* m_pTarget;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    wxImage m_image;
    std::unique_ptr<wxGraphicsContext> m_pGraphics;
};

// Registers the toolkit as an image user for its lifetime.
class CsGdiplusUser
{
public:
    CsGdiplusUser();
    ~CsGdiplusUser();
    CsGdiplusUser(const CsGdiplusUser&) = delete;
    CsGdiplusUser& operator=(const CsGdiplusUser&) = delete;
};

namespace CsGDI
{
// The small glyphs, sized in DPI-scaled pixels and drawn through a double buffer over the box in the
// colour made opaque. The shape functions give the filled rectangles (pixels, target coordinates).
std::vector<RECT> UpChevronWithBarShape(const RECT& box);
std::vector<RECT> DotCrossShape(const RECT& box);
std::vector<RECT> DownTriangleShape(const RECT& box);
std::vector<RECT> EllipsisShape(const RECT& box);

void DrawUpChevronWithBar(wxDC& dc, const RECT& box, COLORREF colour);
// The up glyph turned upside down within the box.
void DrawDownChevronWithBar(wxDC& dc, const RECT& box, COLORREF colour);
void DrawDotCross(wxDC& dc, const RECT& box, COLORREF colour);
void DrawDownTriangle(wxDC& dc, const RECT& box, COLORREF colour);
void DrawEllipsis(wxDC& dc, const RECT& box, COLORREF colour);
} // namespace CsGDI
