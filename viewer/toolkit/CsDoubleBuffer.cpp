// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDoubleBuffer.h"

#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsImage.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/graphics.h>

// Provides an off-screen drawing buffer and the small glyphs drawn through it. The constructor
// opens a graphics context over a transparent image; Finish deletes the context, which completes
// the image, and the destructor paints that image onto the target. The image must therefore not be
// read before Finish, and nothing can be drawn after it. For the glyphs, a shape function computes
// rectangles and Fill paints them through a buffer that lives for that one call. An empty or
// reversed rectangle still gives an image of at least one pixel each way.
CsDoubleBuffer::CsDoubleBuffer(wxDC* target, const RECT& rect)
    : m_pTarget(target), m_x(static_cast<int>(rect.left)), m_y(static_cast<int>(rect.top)),
      m_width(std::max(1, static_cast<int>(rect.right - rect.left))),
      m_height(std::max(1, static_cast<int>(rect.bottom - rect.top))), m_image(m_width, m_height, true)
{
    m_image.InitAlpha();
    // InitAlpha makes the image opaque; zero alpha lets the target show through where nothing is
    // drawn. The cast comes before the product so that it is not computed in int.
    std::fill_n(m_image.GetAlpha(), static_cast<std::size_t>(m_width) * m_height, 0);
    // A context over an image needs no display; the image receives the drawing when it is deleted.
    m_pGraphics.reset(wxGraphicsContext::Create(m_image));
    if (m_pGraphics)
    {
        // For a rectangle starting at (100, 50), the target point (103, 52) lands on image pixel
        // (3, 2).
        m_pGraphics->Translate(-m_x, -m_y);
        m_pGraphics->SetAntialiasMode(wxANTIALIAS_NONE);
    }
}

CsDoubleBuffer::~CsDoubleBuffer()
{
    Finish();
    if (m_pTarget != nullptr && m_image.IsOk())
    {
        // The last argument turns transparency on; without it the undrawn part would cover the
        // target.
        m_pTarget->DrawBitmap(wxBitmap(m_image), m_x, m_y, true);
    }
}

wxGraphicsContext* CsDoubleBuffer::GetGraphics()
{
    return m_pGraphics.get();
}

const wxImage& CsDoubleBuffer::Finish()
{
    // Calling this again is harmless, as resetting an empty pointer does nothing.
    m_pGraphics.reset();
    return m_image;
}

void CsDoubleBuffer::FlipVertically()
{
    // The context must be gone before the image is replaced, or its drawing would miss the
    // mirrored copy. A second flip restores the first state.
    Finish();
    m_image = m_image.Mirror(false);
}

// Paired with the one ShutdownGdiplus call in the destructor; copying is deleted so that the calls
// stay balanced.
CsGdiplusUser::CsGdiplusUser()
{
    CsImage::StartupGdiplus();
}

CsGdiplusUser::~CsGdiplusUser()
{
    CsImage::ShutdownGdiplus();
}

namespace CsGDI
{
namespace
{
// An odd width has a middle column for the tip of a glyph: 7 stays 7, 14 becomes 15.
int OddUp(int value)
{
    return value % 2 == 0 ? value + 1 : value;
}

int Width(const RECT& box)
{
    return static_cast<int>(box.right - box.left);
}

int Height(const RECT& box)
{
    return static_cast<int>(box.bottom - box.top);
}

RECT Rect(int x, int y, int w, int h)
{
    return RECT{x, y, x + w, y + h};
}

void Fill(wxDC* dc, const RECT& box, COLORREF colour, const std::vector<RECT>& shape, bool flip)
{
    CsDoubleBuffer buffer(dc, box);
    if (wxGraphicsContext* gc = buffer.GetGraphics())
    {
        gc->SetBrush(wxBrush(wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour), 255)));
        // Without an outline the rectangles keep exactly the size the shape gives.
        gc->SetPen(*wxTRANSPARENT_PEN);
        for (const RECT& r : shape)
        {
            gc->DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
    // Flipping ends the drawing, so it has to follow the last rectangle.
    if (flip)
    {
        buffer.FlipVertically();
    }
}
} // namespace

// With unscaled sizes and a 16 by 16 box at (0, 0), w is 7, half 3 and t 3, so top is 5 and left
// is 4, raised to 5 for the odd spare pixel. The tip is at column 8, rows 5 to 7, and the arms end
// at columns 5 and 11, rows 8 to 10.
std::vector<RECT> UpChevronWithBarShape(const RECT& box)
{
    const int w = OddUp(CsDPI::ScaleX(7));
    const int half = w / 2;
    const int t = static_cast<int>(CsDPI::ScaleY(3.0));
    const int top = static_cast<int>(box.top) + (Height(box) - half - t) / 2;
    int left = static_cast<int>(box.left) + (Width(box) - w) / 2;
    if ((Width(box) - w) % 2 != 0)
    {
        ++left;
    }
    std::vector<RECT> shape;
    for (int k = 0; k <= half; ++k)
    {
        shape.push_back(Rect(left + half + k, top + k, 1, t));
        // The tip column has no mirror image and is added once.
        if (k > 0)
        {
            shape.push_back(Rect(left + half - k, top + k, 1, t));
        }
    }
    const int bar = CsDPI::ScaleY(1);
    // The bar's last row is the tip's first row; a thicker bar grows upwards.
    shape.push_back(Rect(left, top - bar + 1, w, bar));
    return shape;
}

// The offsets equal the dot size, so the outer four touch the centre dot at its corners.
std::vector<RECT> DotCrossShape(const RECT& box)
{
    const int sx = CsDPI::ScaleX(2);
    const int sy = CsDPI::ScaleY(2);
    const int x = static_cast<int>(box.left) + (Width(box) - sx) / 2;
    const int y = static_cast<int>(box.top) + (Height(box) - sy) / 2;
    return {Rect(x, y, sx, sy), Rect(x - sx, y - sy, sx, sy), Rect(x - sx, y + sy, sx, sy),
            Rect(x + sx, y + sy, sx, sy), Rect(x + sx, y - sy, sx, sy)};
}

// An unscaled width of 5 gives rows 5, 3 and 1 wide. In a box 16 high, 13 rows are free and the
// odd one goes above, so top is 7.
std::vector<RECT> DownTriangleShape(const RECT& box)
{
    const int w = OddUp(CsDPI::ScaleX(5));
    const int rows = w / 2 + 1;
    const int left = static_cast<int>(box.left) + (Width(box) - w) / 2;
    const int free = Height(box) - rows;
    const int top = static_cast<int>(box.top) + free / 2 + (free % 2 != 0 ? 1 : 0);
    std::vector<RECT> shape;
    for (int k = 0; k < rows; ++k)
    {
        shape.push_back(Rect(left + k, top + k, w - 2 * k, 1));
    }
    return shape;
}

// Both directions use the vertical scale, which keeps the dots square. Unscaled, the glyph is 8
// wide, with dots at 4, 7 and 10 in a box 16 wide.
std::vector<RECT> EllipsisShape(const RECT& box)
{
    const int s = CsDPI::ScaleY(2);
    const int g = CsDPI::ScaleY(1);
    const int left = static_cast<int>(box.left) + (Width(box) - (3 * s + 2 * g)) / 2;
    const int top = static_cast<int>(box.top) + (Height(box) - s) / 2;
    return {Rect(left, top, s, s), Rect(left + s + g, top, s, s), Rect(left + 2 * (s + g), top, s, s)};
}

void DrawUpChevronWithBar(wxDC& dc, const RECT& box, COLORREF colour)
{
    Fill(&dc, box, colour, UpChevronWithBarShape(box), false);
}

void DrawDownChevronWithBar(wxDC& dc, const RECT& box, COLORREF colour)
{
    Fill(&dc, box, colour, UpChevronWithBarShape(box), true);
}

void DrawDotCross(wxDC& dc, const RECT& box, COLORREF colour)
{
    Fill(&dc, box, colour, DotCrossShape(box), false);
}

void DrawDownTriangle(wxDC& dc, const RECT& box, COLORREF colour)
{
    Fill(&dc, box, colour, DownTriangleShape(box), false);
}

void DrawEllipsis(wxDC& dc, const RECT& box, COLORREF colour)
{
    Fill(&dc, box, colour, EllipsisShape(box), false);
}
} // namespace CsGDI
