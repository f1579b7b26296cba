// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsGDI.h"

#include <wx/dc.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CsGDI
{
namespace
{
BYTE Clamp(double value)
{
    if (value <= 0.0)
    {
        return 0;
    }
    if (value >= 255.0)
    {
        return 255;
    }
    return static_cast<BYTE>(value);
}

int Width(const RECT& rect)
{
    return static_cast<int>(rect.right - rect.left);
}

int Height(const RECT& rect)
{
    return static_cast<int>(rect.bottom - rect.top);
}

// The destination rule of the drawing functions: a zero width or height takes the image's.
wxRect Destination(const RECT& dest, const wxImage& image)
{
    const int width = Width(dest) == 0 ? image.GetWidth() : Width(dest);
    const int height = Height(dest) == 0 ? image.GetHeight() : Height(dest);
    return wxRect(static_cast<int>(dest.left), static_cast<int>(dest.top), width, height);
}
} // namespace

PixelProc::PixelProc(const BYTE* skipColour)
{
    if (skipColour != nullptr)
    {
        std::memcpy(m_skipColour, skipColour, 4);
        m_bHasSkipColour = TRUE;
    }
}

bool PixelProc::IsSkipPixel(const BYTE* pixel) const
{
    return m_bHasSkipColour && std::memcmp(pixel, m_skipColour, 4) == 0;
}

void GrayscaleProc::Process(BYTE* pixel)
{
    if (IsSkipPixel(pixel))
    {
        return;
    }
    const double grey = 0.7152 * pixel[1] + 0.2126 * pixel[2] + 0.0722 * pixel[0];
    pixel[0] = pixel[1] = pixel[2] = Clamp(grey);
}

CenterValueProc::CenterValueProc(double factor, const BYTE* skipColour) : PixelProc(skipColour), m_dFactor(factor) {}

void CenterValueProc::Process(BYTE* pixel)
{
    if (IsSkipPixel(pixel))
    {
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        pixel[i] = Clamp((127.0 - pixel[i]) * m_dFactor + pixel[i]);
    }
}

LightnessProc::LightnessProc(double factor, const BYTE* skipColour) : PixelProc(skipColour), m_dFactor(factor) {}

void LightnessProc::Process(BYTE* pixel)
{
    if (IsSkipPixel(pixel))
    {
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        pixel[i] = Clamp(pixel[i] + m_dFactor * 255.0);
    }
}

void PremultiplyAlphaProc::Process(BYTE* pixel)
{
    for (int i = 0; i < 3; ++i)
    {
        pixel[i] = static_cast<BYTE>(pixel[i] * pixel[3] / 255);
    }
}

void ApplyPixelProcs(BYTE* bgra, int pixelCount, const std::vector<PixelProc*>& procs)
{
    for (int i = 0; i < pixelCount; ++i)
    {
        for (PixelProc* proc : procs)
        {
            proc->Process(bgra + static_cast<std::size_t>(i) * 4);
        }
    }
}

std::vector<BYTE> ToBgra(const wxImage& image)
{
    if (!image.IsOk())
    {
        return {};
    }
    const int count = image.GetWidth() * image.GetHeight();
    std::vector<BYTE> bgra(static_cast<std::size_t>(count) * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int i = 0; i < count; ++i)
    {
        bgra[i * 4 + 0] = rgb[i * 3 + 2];
        bgra[i * 4 + 1] = rgb[i * 3 + 1];
        bgra[i * 4 + 2] = rgb[i * 3 + 0];
        bgra[i * 4 + 3] = alpha != nullptr ? alpha[i] : 255;
    }
    return bgra;
}

wxImage FromBgra(int width, int height, const BYTE* bgra)
{
    if (bgra == nullptr || width <= 0 || height <= 0)
    {
        return wxImage();
    }
    wxImage image(width, height, false);
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    const int count = width * height;
    for (int i = 0; i < count; ++i)
    {
        rgb[i * 3 + 0] = bgra[i * 4 + 2];
        rgb[i * 3 + 1] = bgra[i * 4 + 1];
        rgb[i * 3 + 2] = bgra[i * 4 + 0];
        alpha[i] = bgra[i * 4 + 3];
    }
    return image;
}

wxImage ApplyPixelProcs(const wxImage& source, const std::vector<PixelProc*>& procs)
{
    std::vector<BYTE> bgra = ToBgra(source);
    if (bgra.empty())
    {
        return wxImage();
    }
    ApplyPixelProcs(bgra.data(), source.GetWidth() * source.GetHeight(), procs);
    return FromBgra(source.GetWidth(), source.GetHeight(), bgra.data());
}

wxImage MakeDisabledBitmap(const wxImage& source)
{
    GrayscaleProc grey;
    CenterValueProc centre(0.3);
    LightnessProc light(0.1);
    return ApplyPixelProcs(source, {&grey, &centre, &light});
}

BOOL IsPrinting(const wxDC& dc)
{
    return dc.IsKindOf(wxCLASSINFO(wxPrinterDC)) || dc.IsKindOf(wxCLASSINFO(wxPostScriptDC)) ? TRUE : FALSE;
}

BOOL CanDrawAlpha(const wxDC& dc)
{
    if (IsPrinting(dc))
    {
        return FALSE;
    }
    const int depth = dc.GetDepth();
    return depth > 0 && depth < 32 ? FALSE : TRUE;
}

void DrawAlphaBitmap(const wxImage& image, wxDC& target, const RECT& dest, BOOL premultiply)
{
    if (!image.IsOk())
    {
        return;
    }
    wxImage straight = image;
    if (!premultiply && image.HasAlpha())
    {
        // wx blends straight alpha: undo the multiplication the caller's pixels already carry.
        unsigned char* rgb = straight.GetData();
        const unsigned char* alpha = straight.GetAlpha();
        const int count = straight.GetWidth() * straight.GetHeight();
        for (int i = 0; i < count; ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                rgb[i * 3 + c] = alpha[i] == 0 ? 0 : Clamp(rgb[i * 3 + c] * 255.0 / alpha[i]);
            }
        }
    }
    const wxRect rect = Destination(dest, image);
    if (rect.width <= 0 || rect.height <= 0)
    {
        return;
    }
    if (rect.width != image.GetWidth() || rect.height != image.GetHeight())
    {
        straight.Rescale(rect.width, rect.height, wxIMAGE_QUALITY_HIGH);
    }
    target.DrawBitmap(wxBitmap(straight), rect.x, rect.y, true);
}

void StretchBitmap(const wxImage& image, wxDC& target, const RECT& dest)
{
    if (!image.IsOk())
    {
        return;
    }
    const wxRect rect = Destination(dest, image);
    if (rect.width <= 0 || rect.height <= 0)
    {
        return;
    }
    wxImage opaque = image;
    opaque.ClearAlpha();
    if (rect.width != image.GetWidth() || rect.height != image.GetHeight())
    {
        opaque.Rescale(rect.width, rect.height, wxIMAGE_QUALITY_NORMAL);
    }
    target.DrawBitmap(wxBitmap(opaque), rect.x, rect.y, false);
}

wxImage CreateDibFromPixels(int width, int height, const void* bits, int bitsPerPixel)
{
    if (bits == nullptr || width <= 0 || height <= 0 || (bitsPerPixel != 32 && bitsPerPixel != 24))
    {
        return wxImage();
    }
    const std::size_t stride = static_cast<std::size_t>((width * bitsPerPixel + 31) / 32) * 4;
    const auto* source = static_cast<const BYTE*>(bits);
    std::vector<BYTE> bgra(static_cast<std::size_t>(width) * height * 4);
    const int bytesPerPixel = bitsPerPixel / 8;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const BYTE* from = source + y * stride + static_cast<std::size_t>(x) * bytesPerPixel;
            BYTE* to = bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = bytesPerPixel == 4 ? from[3] : 255;
        }
    }
    return FromBgra(width, height, bgra.data());
}

wxImage CropBitmap(const wxImage& image, const RECT& rect)
{
    if (!image.IsOk())
    {
        return wxImage();
    }
    const wxRect wanted(static_cast<int>(rect.left), static_cast<int>(rect.top), Width(rect), Height(rect));
    const wxRect clipped = wanted.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (clipped.IsEmpty())
    {
        return wxImage();
    }
    return image.GetSubImage(clipped);
}

BOOL GetIconSize(const wxIcon& icon, SIZE* size)
{
    if (!icon.IsOk() || size == nullptr)
    {
        return FALSE;
    }
    size->cx = icon.GetWidth();
    size->cy = icon.GetHeight();
    return TRUE;
}

BOOL DrawThemedCheckBox(wxWindow* window, wxDC& dc, const RECT& rect, int state)
{
    if (window == nullptr)
    {
        return FALSE;
    }
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(window);
    const wxRect area(static_cast<int>(rect.left) + (Width(rect) - box.x) / 2,
                      static_cast<int>(rect.top) + (Height(rect) - box.y) / 2, box.x, box.y);
    wxRendererNative::Get().DrawCheckBox(window, dc, area, state == 5 ? static_cast<int>(wxCONTROL_CHECKED) : 0);
    return TRUE;
}

BOOL DrawCheckBox(wxWindow* window, wxDC& dc, RECT rect, BOOL checked)
{
    return DrawThemedCheckBox(window, dc, rect, checked ? 5 : 1);
}

void CreateCheckBoxImageList(wxWindow* window, wxImageList& list, SIZE cell, const std::vector<int>& states)
{
    const int width = static_cast<int>(cell.cx);
    const int height = static_cast<int>(cell.cy);
    list.RemoveAll();
    list.Create(width, height, false, 0);
    for (int state : states)
    {
        wxBitmap bitmap(width, height, 32);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            DrawThemedCheckBox(window, dc, RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)}, state);
        }
        list.Add(bitmap);
    }
}

BOOL RectsIntersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom ? TRUE : FALSE;
}

RECT* FitRect(RECT* out, const RECT& box, SIZE image, int mode)
{
    RECT normal = box;
    const bool mirroredX = normal.left > normal.right;
    const bool mirroredY = normal.top > normal.bottom;
    if (mirroredX)
    {
        std::swap(normal.left, normal.right);
    }
    if (mirroredY)
    {
        std::swap(normal.top, normal.bottom);
    }
    double sx = image.cx != 0 ? static_cast<double>(Width(normal)) / image.cx : 1.0;
    double sy = image.cy != 0 ? static_cast<double>(Height(normal)) / image.cy : 1.0;
    switch (mode)
    {
    case FitInside:
        sx = sy = std::min(sx, sy);
        break;
    case FitFill:
        sx = sy = std::max(sx, sy);
        break;
    case FitStretch:
        break;
    default:
        sx = sy = 1.0;
        break;
    }
    const LONG w = std::max<LONG>(1, static_cast<LONG>(std::round(image.cx * sx)));
    const LONG h = std::max<LONG>(1, static_cast<LONG>(std::round(image.cy * sy)));
    const LONG x = static_cast<LONG>(std::trunc((normal.left + normal.right) * 0.5 - w * 0.5));
    const LONG y = static_cast<LONG>(std::trunc((normal.top + normal.bottom) * 0.5 - h * 0.5));
    *out = RECT{x, y, x + w, y + h};
    if (mirroredX)
    {
        std::swap(out->left, out->right);
    }
    if (mirroredY)
    {
        std::swap(out->top, out->bottom);
    }
    return out;
}

CsMemDC::CsMemDC(wxDC* target, const RECT* area) : m_pTarget(target)
{
    if (area != nullptr)
    {
        m_area = *area;
    }
    else
    {
        wxCoord x = 0;
        wxCoord y = 0;
        wxCoord w = 0;
        wxCoord h = 0;
        target->GetClippingBox(&x, &y, &w, &h);
        if (w == 0 || h == 0)
        {
            const wxSize size = target->GetSize();
            w = size.x;
            h = size.y;
        }
        m_area = RECT{x, y, x + w, y + h};
    }
    const int width = std::max(1, Width(m_area));
    const int height = std::max(1, Height(m_area));
    m_bitmap.Create(width, height, 24);
    SelectObject(m_bitmap);
    SetDeviceOrigin(-static_cast<int>(m_area.left), -static_cast<int>(m_area.top));
    SetBackground(wxBrush(target->GetTextBackground()));
    SetBrush(wxBrush(target->GetTextBackground()));
    SetPen(*wxTRANSPARENT_PEN);
    DrawRectangle(static_cast<int>(m_area.left), static_cast<int>(m_area.top), width, height);
    SetBrush(wxNullBrush);
    SetPen(wxNullPen);
}

CsMemDC::~CsMemDC()
{
    SetDeviceOrigin(0, 0);
    m_pTarget->Blit(static_cast<int>(m_area.left), static_cast<int>(m_area.top), Width(m_area), Height(m_area), this, 0,
                    0, wxCOPY);
    SelectObject(wxNullBitmap);
}
} // namespace CsGDI
