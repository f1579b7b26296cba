// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <vector>

class wxDC;
class wxIcon;
class wxImageList;
class wxWindow;

// The toolkit's drawing helpers: per-pixel processors over 32-bit pixels (blue, green, red, alpha;
// straight alpha), the greyed look of disabled icons, alpha-blended and stretched drawing, small image
// utilities, the check-box painter and the rectangle fitting every image drawn into a box uses.
// Images are wxImage (straight alpha); pixel arithmetic needs no display.
namespace CsGDI
{
// One operation on a pixel of four bytes in the order blue, green, red, alpha. A pixel equal to the
// skip colour in all four bytes is left alone; alpha is never changed.
class PixelProc
{
public:
    explicit PixelProc(const BYTE* skipColour = nullptr);
    virtual ~PixelProc() = default;
    virtual void Process(BYTE* pixel) = 0;

protected:
    bool IsSkipPixel(const BYTE* pixel) const;

    BYTE m_skipColour[4] = {0, 0, 0, 0};
    BOOL m_bHasSkipColour = FALSE;
};

// Blue, green and red all become 0.7152 green + 0.2126 red + 0.0722 blue.
class GrayscaleProc : public PixelProc
{
public:
    using PixelProc::PixelProc;
    void Process(BYTE* pixel) override;
};

// Each channel moves toward (or, for a negative factor, away from) the middle: v + (127 - v) factor.
class CenterValueProc : public PixelProc
{
public:
    explicit CenterValueProc(double factor, const BYTE* skipColour = nullptr);
    void Process(BYTE* pixel) override;

private:
    double m_dFactor;
};

// Each channel gains factor x 255.
class LightnessProc : public PixelProc
{
public:
    explicit LightnessProc(double factor, const BYTE* skipColour = nullptr);
    void Process(BYTE* pixel) override;

private:
    double m_dFactor;
};

// Each channel times alpha / 255; no skip colour.
class PremultiplyAlphaProc : public PixelProc
{
public:
    PremultiplyAlphaProc() = default;
    void Process(BYTE* pixel) override;
};

// Every pixel (rows top down, left to right) through every processor in order.
void ApplyPixelProcs(BYTE* bgra, int pixelCount, const std::vector<PixelProc*>& procs);
// A new image of the source's pixels through the processors; the source is unchanged.
wxImage ApplyPixelProcs(const wxImage& source, const std::vector<PixelProc*>& procs);
// Greyscale, then CenterValueProc(0.3), then LightnessProc(0.1).
wxImage MakeDisabledBitmap(const wxImage& source);

// The image's pixels as blue, green, red, alpha (alpha 255 without an alpha channel), and back.
std::vector<BYTE> ToBgra(const wxImage& image);
// From packed rows of width x 4 bytes; a null bgra gives an empty image.
wxImage FromBgra(int width, int height, const BYTE* bgra);

// Whether dc prints (a printer's or a PostScript context): printers get no alpha blending and no grey
// look. A print preview draws on a memory context and is not printing.
BOOL IsPrinting(const wxDC& dc);
// Whether blending by alpha may be used on dc: not when it prints, nor below 32 bits per pixel.
BOOL CanDrawAlpha(const wxDC& dc);

// Draws the image blended by its alpha into dest (zero width or height: the image's own). With
// premultiply FALSE the pixels are taken as already multiplied by their alpha.
void DrawAlphaBitmap(const wxImage& image, wxDC& target, const RECT& dest, BOOL premultiply);
// Draws the image stretched into dest, alpha ignored.
void StretchBitmap(const wxImage& image, wxDC& target, const RECT& dest);
// An image from top-down pixel rows of 32 (blue, green, red, alpha) or 24 (blue, green, red) bits,
// rows padded to four bytes. Empty for other depths or sizes.
wxImage CreateDibFromPixels(int width, int height, const void* bits, int bitsPerPixel);
// The part of the image inside rect (clipped to the image).
wxImage CropBitmap(const wxImage& image, const RECT& rect);
BOOL GetIconSize(const wxIcon& icon, SIZE* size);

// state 1 unchecked, 5 checked. FALSE without a window to take the theme from.
BOOL DrawThemedCheckBox(wxWindow* window, wxDC& dc, const RECT& rect, int state);
BOOL DrawCheckBox(wxWindow* window, wxDC& dc, RECT rect, BOOL checked);
void CreateCheckBoxImageList(wxWindow* window, wxImageList& list, SIZE cell, const std::vector<int>& states);

// Strict overlap on both axes.
BOOL RectsIntersect(const RECT& a, const RECT& b);

// Fit modes of FitRect.
enum FitMode
{
    FitNatural = 0,
    FitInside = 1,
    FitFill = 2,
    FitStretch = 3
};
// The rectangle of image fitted into box by mode, centred; a mirrored box gives a mirrored result.
RECT* FitRect(RECT* out, const RECT& box, SIZE image, int mode);

// Draws through an off-screen bitmap of area (the target's clip box when null) that is painted onto
// the target, in one step, when this object is destroyed. The area is first filled with the target's
// background colour.
class CsMemDC : public wxMemoryDC
{
public:
    explicit CsMemDC(wxDC* target, const RECT* area = nullptr);
    ~CsMemDC() override;
    CsMemDC(const CsMemDC&) = delete;
    CsMemDC& operator=(const CsMemDC&) = delete;

private:
    wxBitmap m_bitmap;
    wxDC* m_pTarget;
    RECT m_area;
};
} // namespace CsGDI
