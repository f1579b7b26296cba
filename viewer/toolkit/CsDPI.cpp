// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDPI.h"

#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <cmath>
#include <cstdint>
#include <map>

namespace
{
// Turns 96-dpi design units into screen pixels and back, and picks, loads and stretches bitmaps to
// match. One lazily built state holds the DPI, the replaceable sources, the bitmap loader and the
// table of variants. The DPI getters read the screen on first need and then answer from the state,
// until an invalidation makes the next getter read again. Bitmap loading goes from the variant
// table through the loader to a stretch that uses the same rounding as the layout, so pictures and
// controls stay in step.
struct Variants
{
    HINSTANCE module = nullptr;
    UINT id100 = 0;
    UINT id200 = 0;
    UINT id400 = 0;
};

struct DpiState
{
    bool initialised = false;
    int dpiX = 96;
    int dpiY = 96;
    int percent = 100;
    CsDPI::DpiSource source;
    CsDPI::MetricSource metrics;
    CsDPI::BitmapLoader loader;
    std::map<UINT, Variants> variants;
};

// Built on first use, so the static setters can be called at any time, even before GetInstance.
DpiState& State()
{
    static DpiState state;
    return state;
}

// wx can answer only once its GUI is up (an application object exists and GTK has a display).
bool ReadDpiFromWx(int& dpiX, int& dpiY)
{
    if (wxTheApp == nullptr || !wxTheApp->IsGUI())
    {
        return false;
    }
    // wx sizes are GTK's logical pixels: GTK itself multiplies every window by its scale factor (2 on
    // a doubled screen), so that factor must not be applied again here. What is left to meet is GTK's
    // logical resolution, which follows the text scaling (a scale of 1.5 is 144 logical dpi at a factor
    // of 1, or 72 under a factor of 2). wx's screen density counts device pixels, the factor included.
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr)
    {
        return false;
    }
    const double resolution = gdk_screen_get_resolution(screen);
    // GTK answers -1 when no resolution is set. The negated test catches that and a NaN as well;
    // values above 1536 are taken as unusable too.
    if (!(resolution > 0) || resolution > 96.0 * 16)
    {
        // No text scaling set: 96 logical dpi.
        dpiX = dpiY = 96;
        return true;
    }
    dpiX = dpiY = static_cast<int>(std::lround(resolution));
    return true;
}

int MetricFromWx(int index)
{
    if (wxTheApp == nullptr || !wxTheApp->IsGUI())
    {
        return 0;
    }
    switch (index)
    {
    case SM_CXSCREEN:
        return wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    case SM_CYSCREEN:
        return wxSystemSettings::GetMetric(wxSYS_SCREEN_Y);
    case SM_CXVSCROLL:
        return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    case SM_CYHSCROLL:
        return wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y);
    case SM_CYCAPTION:
        return wxSystemSettings::GetMetric(wxSYS_CAPTION_Y);
    case SM_CXBORDER:
        return wxSystemSettings::GetMetric(wxSYS_BORDER_X);
    case SM_CYBORDER:
        return wxSystemSettings::GetMetric(wxSYS_BORDER_Y);
    case SM_CXICON:
        return wxSystemSettings::GetMetric(wxSYS_ICON_X);
    case SM_CYICON:
        return wxSystemSettings::GetMetric(wxSYS_ICON_Y);
    case SM_CXSMICON:
        return wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    case SM_CYSMICON:
        return wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    default:
        return 0;
    }
}

// An installed source replaces wx altogether. wx answers -1 for a metric it does not know, which
// becomes 0 here so that no negative size reaches the conversions.
int Metric(int index)
{
    const DpiState& state = State();
    const int value = state.metrics ? state.metrics(index) : MetricFromWx(index);
    return value < 0 ? 0 : value;
}
} // namespace

CsDPI::~CsDPI()
{
    State().variants.clear();
}

CsDPI& CsDPI::GetInstance()
{
    static CsDPI instance;
    return instance;
}

void CsDPI::Startup()
{
    Invalidate();
    ReadScreenDpi();
}

// Does nothing while a reading is held. A failed reading is held too, as 96 dpi, so a call made
// before the display is open settles the scale until the next Invalidate; Startup therefore
// invalidates first.
void CsDPI::ReadScreenDpi()
{
    DpiState& state = State();
    if (state.initialised)
    {
        return;
    }
    int dpiX = 96;
    int dpiY = 96;
    const bool read = state.source ? state.source(dpiX, dpiY) : ReadDpiFromWx(dpiX, dpiY);
    // Both values must be positive, because the Unscale functions divide by them. If either is
    // not, both axes fall back to 96 rather than mixing a read value with a default.
    if (read && dpiX > 0 && dpiY > 0)
    {
        state.dpiX = dpiX;
        state.dpiY = dpiY;
    }
    else
    {
        state.dpiX = 96;
        state.dpiY = 96;
    }
    // The percentage follows the horizontal DPI alone: 144 dpi gives 150, 120 dpi gives 125.
    state.percent = MulDiv(state.dpiX, 100, 96);
    state.initialised = true;
}

void CsDPI::Invalidate()
{
    State().initialised = false;
}

void CsDPI::SetDpiSource(DpiSource source)
{
    // An empty source is valid and brings back the GTK reading. Invalidating makes the next getter
    // ask the new source.
    State().source = std::move(source);
    Invalidate();
}

void CsDPI::SetMetricSource(MetricSource source)
{
    State().metrics = std::move(source);
}

void CsDPI::SetBitmapLoader(BitmapLoader loader)
{
    State().loader = std::move(loader);
}

void CsDPI::Ensure()
{
    if (!State().initialised)
    {
        ReadScreenDpi();
    }
}

int CsDPI::GetDpiX()
{
    Ensure();
    return State().dpiX;
}

int CsDPI::GetDpiY()
{
    Ensure();
    return State().dpiY;
}

int CsDPI::GetScalePercent()
{
    Ensure();
    return State().percent;
}

int CsDPI::MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
    {
        return -1;
    }
    // The product of two ints always fits in 64 bits, so only the final quotient can be out of
    // range; that case answers -1 as well.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    std::int64_t quotient = product / denominator;
    // Division truncates toward zero and leaves the rest here. ScaleX(5) at 144 dpi: 720 / 96 is
    // 7, rest 48; twice 48 reaches 96, so the result is 8. For -5 the rest is -48 and the result
    // -8.
    const std::int64_t remainder = product % denominator;
    // Half away from zero: compare twice the remainder with the divisor, signs taken apart.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<std::int64_t>(denominator)))
    {
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    }
    if (quotient > INT32_MAX || quotient < INT32_MIN)
    {
        return -1;
    }
    return static_cast<int>(quotient);
}

int CsDPI::ScaleX(int value)
{
    return MulDiv(value, GetDpiX(), 96);
}

int CsDPI::ScaleY(int value)
{
    return MulDiv(value, GetDpiY(), 96);
}

int CsDPI::UnscaleX(int value)
{
    return MulDiv(value, 96, GetDpiX());
}

int CsDPI::UnscaleY(int value)
{
    return MulDiv(value, 96, GetDpiY());
}

// The floating-point forms do not round, so they suit sums whose parts would otherwise each gain
// or lose a fraction of a pixel.
double CsDPI::ScaleX(double value)
{
    return GetDpiX() * value / 96.0;
}

double CsDPI::ScaleY(double value)
{
    return GetDpiY() * value / 96.0;
}

double CsDPI::UnscaleX(double value)
{
    return value * 96.0 / GetDpiX();
}

double CsDPI::UnscaleY(double value)
{
    return value * 96.0 / GetDpiY();
}

void CsDPI::ScaleSize(SIZE& size)
{
    size.cx = ScaleX(static_cast<int>(size.cx));
    size.cy = ScaleY(static_cast<int>(size.cy));
}

SIZE CsDPI::ScaleSize(const SIZE& size)
{
    SIZE copy = size;
    ScaleSize(copy);
    return copy;
}

void CsDPI::ScalePoint(POINT& point)
{
    point.x = ScaleX(static_cast<int>(point.x));
    point.y = ScaleY(static_cast<int>(point.y));
}

POINT CsDPI::ScalePoint(const POINT& point)
{
    POINT copy = point;
    ScalePoint(copy);
    return copy;
}

// Scales the edges, not the width and height, so rectangles that share an edge still share it
// afterwards. The width can differ by a pixel from a scaled width: at 144 dpi, edges 1 and 4
// become 2 and 6, 4 apart, while ScaleX(3) is 5.
void CsDPI::ScaleRect(RECT& rect)
{
    rect.left = ScaleX(static_cast<int>(rect.left));
    rect.right = ScaleX(static_cast<int>(rect.right));
    rect.top = ScaleY(static_cast<int>(rect.top));
    rect.bottom = ScaleY(static_cast<int>(rect.bottom));
}

RECT CsDPI::ScaleRect(const RECT& rect)
{
    RECT copy = rect;
    ScaleRect(copy);
    return copy;
}

void CsDPI::UnscaleRect(RECT& rect)
{
    rect.left = UnscaleX(static_cast<int>(rect.left));
    rect.right = UnscaleX(static_cast<int>(rect.right));
    rect.top = UnscaleY(static_cast<int>(rect.top));
    rect.bottom = UnscaleY(static_cast<int>(rect.bottom));
}

int CsDPI::PointsToPixels(int points)
{
    return MulDiv(points, State().dpiY, 72);
}

int CsDPI::GetSystemMetricUnscaledX(int index)
{
    return MulDiv(Metric(index), 96, GetDpiX());
}

int CsDPI::GetSystemMetricUnscaledY(int index)
{
    return MulDiv(Metric(index), 96, GetDpiY());
}

// Compares in design units: a screen 1920 pixels wide at 144 dpi counts as 1280. When no metric
// can be read the size is 0, and any positive demand fails.
BOOL CsDPI::IsScreenAtLeast(int width, int height)
{
    return GetSystemMetricUnscaledX(SM_CXSCREEN) >= width && GetSystemMetricUnscaledY(SM_CYSCREEN) >= height;
}

void CsDPI::RegisterBitmapVariants(HINSTANCE module, UINT id100, UINT id200, UINT id400)
{
    // Keyed by the 100 % id, the one callers ask for. Registering the same id again replaces its
    // variants.
    Variants& node = State().variants[id100];
    node.module = module;
    node.id100 = id100;
    node.id200 = id200;
    node.id400 = id400;
}

UINT CsDPI::SelectBitmapVariant(HINSTANCE /*module*/, UINT id, int* scale)
{
    int chosenScale = 100;
    UINT chosen = id;
    const auto& variants = State().variants;
    const auto found = variants.find(id);
    if (found != variants.end())
    {
        const Variants& node = found->second;
        const int percent = GetScalePercent();
        // From 300 % the 400 % drawing is used if there is one, below 150 % the base drawing, and
        // in between the 200 % one. At 350 % without a 400 % drawing the choice falls to the 200 %
        // one, and without that to the base.
        if (percent >= 300 && node.id400 != 0)
        {
            chosen = node.id400;
            chosenScale = 400;
        }
        else if (percent < 150)
        {
            chosen = node.id100;
        }
        else if (node.id200 != 0)
        {
            chosen = node.id200;
            chosenScale = 200;
        }
        else
        {
            chosen = node.id100;
        }
        if (chosen == 0)
        {
            chosen = id;
        }
    }
    if (scale != nullptr)
    {
        *scale = chosenScale;
    }
    return chosen;
}

BOOL CsDPI::LoadImage(HINSTANCE module, wxImage* out, UINT id, int cellWidth)
{
    const BitmapLoader& loader = State().loader;
    if (!loader || out == nullptr)
    {
        return FALSE;
    }
    int scale = 100;
    const UINT variant = SelectBitmapVariant(module, id, &scale);
    // The variant was drawn for exactly this scale, so it is used pixel for pixel, with no
    // stretching.
    if (scale == GetScalePercent())
    {
        wxImage image;
        if (!loader(module, variant, image) || !image.IsOk())
        {
            return FALSE;
        }
        *out = image;
        return TRUE;
    }
    // The base bitmap fixes the design size; a larger variant only lends its sharper pixels.
    wxImage source;
    if (!loader(module, id, source) || !source.IsOk())
    {
        return FALSE;
    }
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    if (variant != id)
    {
        wxImage better;
        // A variant that fails to load is no error: the base bitmap already in hand is stretched
        // instead.
        if (loader(module, variant, better) && better.IsOk())
        {
            source = better;
        }
    }
    const int cell = cellWidth == 0 ? width : cellWidth;
    const int cells = cell > 0 ? width / cell : 0;
    // Each cell is rounded first and then multiplied, so that all cells get the same whole width.
    // Four cells of 15 at 120 dpi become 4 x 19 = 76 pixels; scaling the strip of 60 at once would
    // give 75 and put the cell borders between pixels.
    const int targetWidth = ScaleX(cell) * cells;
    const int targetHeight = ScaleY(height);
    // Happens, for example, when the cell is wider than the bitmap and no whole cell fits. Scaling
    // needs a positive size, so the pixels are handed over as loaded.
    if (targetWidth <= 0 || targetHeight <= 0)
    {
        *out = source;
        return TRUE;
    }
    *out = source.Scale(targetWidth, targetHeight, wxIMAGE_QUALITY_NORMAL);
    return TRUE;
}

BOOL CsDPI::LoadBitmap(HINSTANCE module, wxBitmap* out, UINT id, int cellWidth)
{
    wxImage image;
    if (out == nullptr || !LoadImage(module, &image, id, cellWidth))
    {
        return FALSE;
    }
    *out = wxBitmap(image);
    return out->IsOk() ? TRUE : FALSE;
}

BOOL CsDPI::CreateImageList(HINSTANCE module, wxImageList* out, UINT id, int cellWidth, COLORREF mask)
{
    wxImage image;
    // A zero width is refused here because LoadImage would take it to mean the whole bitmap, which
    // leaves no cell size to cut by.
    if (out == nullptr || cellWidth <= 0 || !LoadImage(module, &image, id, cellWidth))
    {
        return FALSE;
    }
    const int cell = ScaleX(cellWidth);
    if (mask != static_cast<COLORREF>(-1))
    {
        // The mask is set after stretching. That works because the normal quality copies nearest
        // pixels and blends no colours, so the mask colour is still exact.
        image.SetMaskColour(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    }
    out->Create(cell, image.GetHeight(), mask != static_cast<COLORREF>(-1), 0);
    // Cuts only full cells, using the rounded width LoadImage stretched them to; a narrower rest
    // at the right edge is left out.
    for (int x = 0; x + cell <= image.GetWidth(); x += cell)
    {
        out->Add(wxBitmap(image.GetSubImage(wxRect(x, 0, cell, image.GetHeight()))));
    }
    return TRUE;
}
