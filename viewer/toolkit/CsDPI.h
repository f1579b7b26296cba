// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <functional>

class wxBitmap;
class wxImage;
class wxImageList;

// Converts between the 96-dpi design units of the viewer's layouts and bitmaps and the pixels of the
// screen, and loads bitmaps in the best of up to three variants (100 %, 200 %, 400 %) stretched to the
// screen's exact scale. Everything is static; the screen DPI is read once and kept until Invalidate().
//
// The screen is asked through a DPI source (by default GTK's logical resolution: GTK applies its own
// window scale factor to every size, so that factor is left out) which
// tests replace; until the source answers, or when it cannot (no display), 96 dpi holds.
class CsDPI
{
public:
    // Answers the horizontal and vertical DPI of the screen; false when it cannot be read.
    using DpiSource = std::function<bool(int& dpiX, int& dpiY)>;
    // Answers a system metric (SM_CXSCREEN, SM_CYSCREEN ...) in screen pixels.
    using MetricSource = std::function<int(int index)>;
    // Fills the image of bitmap resource id of module; false when there is no such bitmap.
    using BitmapLoader = std::function<bool(HINSTANCE module, UINT id, wxImage& image)>;

    virtual ~CsDPI();

    static CsDPI& GetInstance();
    // Reads the DPI afresh; the application calls it once its display is open.
    static void Startup();
    static void ReadScreenDpi();
    static void Invalidate();

    // An empty source restores the default one. Both invalidate the DPI read so far.
    static void SetDpiSource(DpiSource source);
    static void SetMetricSource(MetricSource source);
    static void SetBitmapLoader(BitmapLoader loader);

    static int GetDpiX();
    static int GetDpiY();
    static int GetScalePercent();

    static int ScaleX(int value);
    static int ScaleY(int value);
    static int UnscaleX(int value);
    static int UnscaleY(int value);
    static double ScaleX(double value);
    static double ScaleY(double value);
    static double UnscaleX(double value);
    static double UnscaleY(double value);

    // The reference forms scale in place; the const forms (chosen for constants and temporaries) return.
    static void ScaleSize(SIZE& size);
    static SIZE ScaleSize(const SIZE& size);
    static void ScalePoint(POINT& point);
    static POINT ScalePoint(const POINT& point);
    static void ScaleRect(RECT& rect);
    static RECT ScaleRect(const RECT& rect);
    static void UnscaleRect(RECT& rect);

    static int PointsToPixels(int points);
    static int GetSystemMetricUnscaledX(int index);
    static int GetSystemMetricUnscaledY(int index);
    static BOOL IsScreenAtLeast(int width, int height);

    // Records the 200 % and 400 % variants (0 = none) of the bitmap whose 100 % id is id100.
    static void RegisterBitmapVariants(HINSTANCE module, UINT id100, UINT id200, UINT id400);
    // The id to load for bitmap id on this screen, and in *scale the percent it was drawn for.
    static UINT SelectBitmapVariant(HINSTANCE module, UINT id, int* scale);
    // The bitmap id in its best variant, stretched so that each cell of cellWidth design pixels (0 = the
    // whole width) becomes ScaleX(cellWidth) pixels wide and the height ScaleY(height). FALSE when the
    // bitmap cannot be loaded; *out is then unchanged.
    static BOOL LoadImage(HINSTANCE module, wxImage* out, UINT id, int cellWidth);
    static BOOL LoadBitmap(HINSTANCE module, wxBitmap* out, UINT id, int cellWidth = 0);
    // The loaded bitmap cut into cells of ScaleX(cellWidth); mask colour (COLORREF, -1 for none) is
    // transparent. FALSE for a zero cell width or a bitmap that cannot be loaded.
    static BOOL CreateImageList(HINSTANCE module, wxImageList* out, UINT id, int cellWidth, COLORREF mask);

    // Windows' MulDiv: value x numerator / denominator rounded half away from zero; -1 for a zero
    // denominator.
    static int MulDiv(int value, int numerator, int denominator);

private:
    CsDPI() = default;
    static void Ensure();
};

// The system-metric indices the toolkit asks for.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
