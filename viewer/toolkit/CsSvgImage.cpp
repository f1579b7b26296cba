// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsSvgImage.h"

#include "viewer/toolkit/CsGDI.h"
#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsResourceData.h"
#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/CsXmlException.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/statbmp.h>
#include <wx/window.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace
{
// Turns SVG text into pixels and then into images. Loading settles a document and its pixel size,
// and for a strip first collects the group ids, whose number divides the sheet into cells.
// Rendering draws the document with cairo into a BGRA buffer, keeps the last result, and hands it
// to a generator that makes and crops a wxImage or wxBitmap. Drawing, image lists and the resource
// helpers all build on this path, so they need a successful load first. The deleters let
// unique_ptr release the C objects on early returns.
struct HandleDeleter
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter
{
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// The SVG namespace of the W3C SVG recommendation.
constexpr const char* SvgNamespace = "http://www.w3.org/2000/svg";

// The largest width or height of a document, in pixels (the largest side of an X11 pixmap).
constexpr double kMaxSide = 32767;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(double value)
{
    return static_cast<int>(std::round(value));
}
} // namespace

// The parsed handle with the size settled at load. The size is kept untruncated, because
// RenderPixels derives its scale from it.
struct CsSvgImage::Document
{
    std::unique_ptr<RsvgHandle, HandleDeleter> handle;
    double width = 0;
    double height = 0;
};

CsSvgImage::CsSvgImage() = default;

// Defined here, where Document is complete; unique_ptr could not delete it from the header's
// forward declaration.
CsSvgImage::~CsSvgImage() = default;

// Drops the document with what was derived from it. The cache has to go too: its key holds size,
// background and alpha but not the document, so a later request of the same size would get the old
// picture. The render count carries on.
void CsSvgImage::Clear()
{
    m_strText.Empty();
    m_pDocument.reset();
    m_bStrip = FALSE;
    m_lstGroupIds.RemoveAll();
    m_pCache.reset();
}

BOOL CsSvgImage::IsLoaded() const
{
    return m_pDocument != nullptr ? TRUE : FALSE;
}

// Truncated to whole pixels for the cell arithmetic: a width of 24.9 counts as 24.
double CsSvgImage::GetDocumentWidth() const
{
    return m_pDocument ? std::trunc(m_pDocument->width) : 0;
}

double CsSvgImage::GetDocumentHeight() const
{
    return m_pDocument ? std::trunc(m_pDocument->height) : 0;
}

// Appends to the list without emptying it, so LoadFromText clears first. The number of ids matters
// as much as their text, since GetCellSize divides the sheet's width by it.
BOOL CsSvgImage::ReadGroupIds(const CString& text)
{
    if (!m_bStrip)
    {
        return TRUE;
    }
    try
    {
        auto doc = CsXml::CreateDocument();
        doc->SetValidateOnParse(FALSE);
        doc->SetProperty("ProhibitDTD", FALSE);
        // XPath matches elements by namespace, so the query needs a prefix bound to the SVG one; a
        // plain "/svg/g" would not find elements in a default namespace.
        doc->AddSelectionNamespace("svgns", SvgNamespace);
        doc->LoadXml(text);
        for (const auto& group : doc->SelectNodes("/svgns:svg/svgns:g"))
        {
            CString id;
            // Every id present that does not start with "#" names a cell, an empty one included.
            if (group->TryGetString("@id", id) && (id.IsEmpty() || id[0] != '#'))
            {
                m_lstGroupIds.Add(id);
            }
        }
    }
    catch (CsXml::CsXmlException* e)
    {
        // The exception arrives as a pointer, so the handler has to dispose of it.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CsSvgImage::LoadFromText(const CString& text, BOOL strip)
{
    Clear();
    if (text.IsEmpty())
    {
        return FALSE;
    }
    // Set before ReadGroupIds runs, which returns at once when the flag is off.
    m_bStrip = strip ? TRUE : FALSE;
    if (m_bStrip && !ReadGroupIds(text))
    {
        Clear();
        return FALSE;
    }
    m_strText = text;
    // No base file: librsvg then loads nothing outside the text (data: URLs only).
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(text.GetString()), static_cast<gsize>(text.GetLength()), &error));
    // The null handle alone decides failure below; the error object is only released, since it
    // belongs to the caller.
    if (error != nullptr)
    {
        g_error_free(error);
    }
    if (!handle)
    {
        return FALSE;
    }
    // Has to come before the size is asked for, because physical units are converted with it: a
    // width of 1in gives 96 pixels.
    rsvg_handle_set_dpi(handle.get(), 96);
    auto document = std::make_unique<Document>();
    gdouble width = 0;
    gdouble height = 0;
    // Fails when the width or height is relative. With width and height of 100% and a viewBox of
    // "0 0 48 16" the size becomes 48 x 16. Without a viewBox it stays 0 x 0, which still loads
    // but draws nothing beyond the background.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height))
    {
        // No absolute size: the viewBox gives it.
        gboolean hasWidth = FALSE;
        gboolean hasHeight = FALSE;
        gboolean hasViewBox = FALSE;
        RsvgLength w{};
        RsvgLength h{};
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
        if (hasViewBox)
        {
            width = viewBox.width;
            height = viewBox.height;
        }
    }
    // A size that is no finite number or lies beyond what any image can have is refused: it would overflow
    // the integer sizes of the cells and the images made from them.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0 || width > kMaxSide ||
        height > kMaxSide)
    {
        // Takes back the text, the strip flag and the ids set above, so a refused document leaves
        // an empty object.
        Clear();
        return FALSE;
    }
    document->width = width;
    document->height = height;
    document->handle = std::move(handle);
    // Assigned last, so a non-null document, which is what IsLoaded tests, has both its handle and
    // its checked size.
    m_pDocument = std::move(document);
    return TRUE;
}

BOOL CsSvgImage::LoadFromFile(const CString& path, BOOL strip)
{
    Clear();
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
    {
        return FALSE;
    }
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LoadFromText(CString(bytes), strip);
}

BOOL CsSvgImage::LoadFromResource(HINSTANCE module, UINT id, LPCSTR type, BOOL strip)
{
    Clear();
    // A resource the module registered comes first; the image's installed loader serves the rest.
    const void* data = nullptr;
    DWORD size = 0;
    // A larger id would be cut by the cast and find another resource: 0x10001 would become 1. Such
    // an id goes straight to the image loader.
    if (id <= 0xFFFF && LoadResourceData(module, static_cast<WORD>(id), type, data, size))
    {
        // The length is passed along because resource bytes need not end in a zero.
        return LoadFromText(CString(std::string_view(static_cast<const char*>(data), size)), strip);
    }
    CByteArray bytes;
    // The number travels as a pointer value, the way MAKEINTRESOURCE passes an id in place of a
    // name.
    if (!CsImage::LoadResourceBytes(module, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)), type, bytes))
    {
        return FALSE;
    }
    return LoadFromText(CString(reinterpret_cast<const char*>(bytes.GetData()), static_cast<int>(bytes.GetSize())),
                        strip);
}

// The strip flag follows cell, so a negative cell treats the sheet as one picture. A given
// background colour also clears the alpha bytes of the result.
wxImage* LoadSvgResourceBitmap(HINSTANCE module, UINT id, int width, int height, int cell, COLORREF background,
                               LPCSTR type)
{
    CsSvgImage image;
    if (!image.LoadFromResource(module, id, type, cell >= 0 ? TRUE : FALSE))
    {
        return nullptr;
    }
    SIZE size{width, height};
    // With height 0 the width is a target for GetCellSize, which keeps the proportions. No window
    // is passed, so the targets -1 and -2 give a 0 x 0 size and the result is null.
    if (height == 0)
    {
        size = image.GetCellSize(width, nullptr);
    }
    return image.RenderHBITMAP(static_cast<int>(size.cx), static_cast<int>(size.cy), cell, background,
                               background != static_cast<COLORREF>(-1) ? TRUE : FALSE);
}

BOOL LoadSvgResourceImageLists(wxImageList* normal, HINSTANCE module, UINT id, int target, wxImageList* disabled,
                               BOOL strip, BOOL clearAlpha, LPCSTR type)
{
    CsSvgImage image;
    // The second call runs only after a successful load, so a failed one leaves both lists as they
    // were.
    return image.LoadFromResource(module, id, type, strip) &&
           image.CreateImageLists(normal, target, disabled, clearAlpha);
}

BOOL SetSvgResourceToStatic(wxWindow* control, HINSTANCE module, UINT id, int target, int cell, COLORREF background,
                            LPCSTR type)
{
    // The cast gives null for a null control as well as for one of another type.
    auto* staticBitmap = dynamic_cast<wxStaticBitmap*>(control);
    if (staticBitmap == nullptr)
    {
        return FALSE;
    }
    CsSvgImage image;
    if (!image.LoadFromResource(module, id, type, cell >= 0 ? TRUE : FALSE))
    {
        return FALSE;
    }
    // The control itself is the window, so the targets -1 and -2 fit the picture to its present
    // width or height.
    const SIZE size = image.GetCellSize(target, control);
    std::unique_ptr<wxImage> rendered(image.RenderHBITMAP(static_cast<int>(size.cx), static_cast<int>(size.cy), cell,
                                                          background, background != static_cast<COLORREF>(-1)));
    if (!rendered)
    {
        return FALSE;
    }
    staticBitmap->SetBitmap(wxBitmap(*rendered));
    return TRUE;
}

SIZE CsSvgImage::GetCellSize(int target, wxWindow* window) const
{
    const int width = static_cast<int>(GetDocumentWidth());
    const int height = static_cast<int>(GetDocumentHeight());
    // Integer division drops the remainder: a sheet 100 wide with 3 ids has cells 33 wide. Outside
    // strip mode, or without ids, the sheet is one cell.
    const int cellWidth =
        (m_bStrip && m_lstGroupIds.GetSize() > 0) ? width / static_cast<int>(m_lstGroupIds.GetSize()) : width;
    if (target == 0)
    {
        return SIZE{cellWidth, height};
    }
    double scale = 0;
    if (target == -1)
    {
        // Without a window or a cell width the scale is 0, and so is the size; rendering then
        // refuses it, and nothing is divided by zero.
        scale = window != nullptr && cellWidth != 0 ? static_cast<double>(window->GetSize().x) / cellWidth : 0;
    }
    else if (target == -2)
    {
        scale = window != nullptr && height != 0 ? static_cast<double>(window->GetSize().y) / height : 0;
    }
    else
    {
        scale = cellWidth != 0 ? static_cast<double>(target) / cellWidth : 0;
    }
    // One scale serves both sides and keeps the proportions: a 16 x 20 cell with target 24 scales
    // by 1.5 to 24 x 30.
    return SIZE{RoundHalfAway(cellWidth * scale), RoundHalfAway(height * scale)};
}

BOOL CsSvgImage::RenderPixels(int w, int h, BYTE** out, DWORD rgba, BOOL clearAlpha)
{
    if (!m_pDocument || out == nullptr || w <= 0 || h <= 0)
    {
        return FALSE;
    }
    // The first factor is widened before multiplying, as the product can exceed an int: 30000 x
    // 30000 x 4 is 3.6 billion.
    const std::size_t size = static_cast<std::size_t>(w) * h * 4;
    // All four parts of the key must agree. A hit still hands out a fresh array, since the caller
    // deletes what it gets and the cache must keep its own bytes.
    if (m_pCache && m_pCache->width == w && m_pCache->height == h && m_pCache->background == rgba &&
        m_pCache->clearAlpha == clearAlpha)
    {
        *out = new BYTE[size];
        std::memcpy(*out, m_pCache->bytes.GetData(), size);
        return TRUE;
    }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    {
        return FALSE;
    }
    {
        // The context lives only in this block, so it is gone before the surface's memory is read.
        std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
        // A new cairo image surface starts fully transparent, so an alpha of 0 needs no painting.
        // Otherwise the bytes are taken from the top as red, green, blue and alpha: 0xFF000080 is
        // red at 128/255.
        if ((rgba & 0xFF) != 0)
        {
            cairo_set_source_rgba(cr.get(), ((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0,
                                  ((rgba >> 8) & 0xFF) / 255.0, (rgba & 0xFF) / 255.0);
            cairo_paint(cr.get());
        }
        // An empty document would divide by zero in the scale; it is left out and the result is
        // the plain background.
        if (m_pDocument->width > 0 && m_pDocument->height > 0)
        {
            // Stretched to w x h on each axis, as the cells of a strip must line up.
            cairo_scale(cr.get(), w / m_pDocument->width, h / m_pDocument->height);
            // The viewport is in document units, because the scale already set on the context maps
            // them to w x h.
            const RsvgRectangle viewport{0, 0, m_pDocument->width, m_pDocument->height};
            GError* error = nullptr;
            const gboolean rendered =
                rsvg_handle_render_document(m_pDocument->handle.get(), cr.get(), &viewport, &error);
            if (error != nullptr)
            {
                g_error_free(error);
            }
            if (!rendered)
            {
                return FALSE;
            }
        }
    }
    // Cairo asks for a flush before the memory of a surface is read directly, so that pending
    // drawing has arrived.
    cairo_surface_flush(surface.get());
    ++m_nRenders;
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The surface's rows may be longer than w x 4 bytes, so they are stepped by stride, while the
    // output rows are packed.
    const int stride = cairo_image_surface_get_stride(surface.get());
    auto* pixels = new BYTE[size];
    for (int y = 0; y < h; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x)
        {
            // cairo's ARGB32 is premultiplied, one native 32-bit word per pixel.
            const std::uint32_t argb = row[x];
            const unsigned alpha = argb >> 24;
            BYTE* to = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            for (int c = 0; c < 3; ++c)
            {
                const unsigned value = (argb >> (8 * c)) & 0xFF;
                // Undoes the premultiplication, rounding to nearest: a stored 64 at alpha 128
                // gives (16320 + 64) / 128 = 128. A fully transparent pixel has no colour to
                // recover and would divide by zero; the cap keeps the result within a byte.
                to[c] = alpha == 0 ? 0 : static_cast<BYTE>(std::min(255u, (value * 255 + alpha / 2) / alpha));
            }
            // Cleared only after the colours were divided by the real alpha, so they keep their
            // straight values.
            to[3] = clearAlpha ? 0 : static_cast<BYTE>(alpha);
        }
    }
    // Replaces the previous entry: one rendering is kept at a time. The bytes are copied because
    // the array itself goes to the caller.
    m_pCache = std::make_unique<Cache>();
    m_pCache->bytes.SetSize(static_cast<INT_PTR>(size));
    std::memcpy(m_pCache->bytes.GetData(), pixels, size);
    m_pCache->width = w;
    m_pCache->height = h;
    m_pCache->background = rgba;
    m_pCache->clearAlpha = clearAlpha;
    *out = pixels;
    return TRUE;
}

wxImage* CsSvgImage::RenderHBITMAP(int w, int h, int cell, COLORREF background, BOOL clearAlpha)
{
    // A COLORREF holds red in its lowest byte, while RenderPixels wants red at the top and alpha
    // at the bottom: red, 0x000000FF, becomes 0xFF0000FF. The colour is made opaque; -1 becomes 0,
    // transparent.
    const DWORD rgba = background == static_cast<COLORREF>(-1)
                           ? 0
                           : (static_cast<DWORD>(GetRValue(background)) << 24) |
                                 (static_cast<DWORD>(GetGValue(background)) << 16) |
                                 (static_cast<DWORD>(GetBValue(background)) << 8) | 0xFF;
    CsHBitmapGenerator generator;
    return RenderCell<wxImage*>(w, h, cell, rgba, clearAlpha, generator);
}

wxBitmap* CsSvgImage::RenderGdiplusBitmap(int w, int h, int cell, DWORD background)
{
    // Rotates the alpha from the top byte to the bottom: 0xFF336699 becomes 0x336699FF. The
    // transparent mark 0xFFFFFF differs from opaque white, which is 0xFFFFFFFF.
    const DWORD rgba = background == 0xFFFFFF ? 0 : ((background << 8) | (background >> 24));
    CsGdiplusBitmapGenerator generator;
    return RenderCell<wxBitmap*>(w, h, cell, rgba, FALSE, generator);
}

BOOL CsSvgImage::Draw(wxDC& dc, const RECT& box, int cell, COLORREF background, BOOL useAlpha, int fitMode)
{
    if (!m_pDocument)
    {
        return FALSE;
    }
    // A target that cannot blend gets a plain stretched copy instead, with the background, if one
    // is given, already mixed into the pixels.
    if (!CsGDI::CanDrawAlpha(dc))
    {
        useAlpha = FALSE;
    }
    const bool hasBackground = background != static_cast<COLORREF>(-1);
    SIZE cellSize = GetCellSize(0, nullptr);
    // GetCellSize measures one cell of a strip, but a negative cell means the whole sheet, so the
    // full width has to be fitted.
    if (cell < 0)
    {
        cellSize.cx = static_cast<LONG>(GetDocumentWidth());
    }
    RECT fitted{};
    CsGDI::FitRect(&fitted, box, cellSize, fitMode);
    // The fitted rectangle may run backwards, and rendering needs positive sizes.
    const int width = std::abs(static_cast<int>(fitted.right - fitted.left));
    const int height = std::abs(static_cast<int>(fitted.bottom - fitted.top));
    // Alpha is cleared only when a colour lies under the picture and no blending follows;
    // DrawAlphaBitmap still needs the real values.
    std::unique_ptr<wxImage> image(RenderHBITMAP(width, height, cell, background, hasBackground && !useAlpha));
    if (!image || !image->IsOk())
    {
        return FALSE;
    }
    // The box is filled before the picture is drawn over it, so only the margins left by the
    // fitting show the colour. A picture that covers the box needs no fill.
    if (hasBackground && (width != box.right - box.left || height != box.bottom - box.top))
    {
        dc.SetBrush(wxBrush(wxColour(GetRValue(background), GetGValue(background), GetBValue(background))));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(
            static_cast<int>(std::min(box.left, box.right)), static_cast<int>(std::min(box.top, box.bottom)),
            std::abs(static_cast<int>(box.right - box.left)), std::abs(static_cast<int>(box.bottom - box.top)));
    }
    // Puts the edges in ascending order to match the positive size rendered above.
    const RECT dest{std::min(fitted.left, fitted.right), std::min(fitted.top, fitted.bottom),
                    std::max(fitted.left, fitted.right), std::max(fitted.top, fitted.bottom)};
    if (useAlpha)
    {
        CsGDI::DrawAlphaBitmap(*image, dc, dest, TRUE);
    }
    else
    {
        CsGDI::StretchBitmap(*image, dc, dest);
    }
    return TRUE;
}

BOOL CsSvgImage::CreateImageLists(wxImageList* normal, int target, wxImageList* disabled, BOOL clearAlpha)
{
    if (!m_pDocument || normal == nullptr || (m_bStrip && m_lstGroupIds.GetSize() == 0))
    {
        return FALSE;
    }
    const SIZE cell = GetCellSize(target, nullptr);
    const int cells = m_bStrip ? static_cast<int>(m_lstGroupIds.GetSize()) : 1;
    // The whole sheet is rendered once at a width that is a multiple of the cell: four ids at 24
    // pixels give 96, with cells starting at 0, 24, 48 and 72. Cell -1 keeps RenderCell from
    // cropping.
    std::unique_ptr<wxImage> image(RenderHBITMAP(static_cast<int>(cell.cx) * cells, static_cast<int>(cell.cy), -1,
                                                 static_cast<COLORREF>(-1), clearAlpha));
    // Checked before either list is emptied, so a failure leaves both unchanged.
    if (!image || !image->IsOk() || cell.cx <= 0 || cell.cy <= 0)
    {
        return FALSE;
    }
    // Empties a list, sets it to the cell size and adds the cells from left to right, so an
    // image's index equals the index of its group id.
    const auto fill = [&](wxImageList* list, const wxImage& source)
    {
        list->RemoveAll();
        list->Create(static_cast<int>(cell.cx), static_cast<int>(cell.cy), true, 0);
        for (int i = 0; i < cells; ++i)
        {
            list->Add(wxBitmap(source.GetSubImage(
                wxRect(i * static_cast<int>(cell.cx), 0, static_cast<int>(cell.cx), static_cast<int>(cell.cy)))));
        }
    };
    fill(normal, *image);
    if (disabled != nullptr)
    {
        // The greyed sheet is cut by the same steps, so both lists share their indexes.
        fill(disabled, CsGDI::MakeDisabledBitmap(*image));
    }
    return TRUE;
}

wxImage* CsHBitmapGenerator::FromPixels(int width, int height, const BYTE* bgra)
{
    wxImage image = CsGDI::FromBgra(width, height, bgra);
    // The caller gets a heap object to give back through Release; an unusable image becomes null,
    // which RenderCell passes on.
    return image.IsOk() ? new wxImage(image) : nullptr;
}

wxImage* CsHBitmapGenerator::Crop(wxImage* bitmap, const RECT& rect)
{
    if (bitmap == nullptr)
    {
        return nullptr;
    }
    wxImage part = CsGDI::CropBitmap(*bitmap, rect);
    return part.IsOk() ? new wxImage(part) : nullptr;
}

void CsHBitmapGenerator::Release(wxImage* bitmap)
{
    delete bitmap;
}

wxBitmap* CsGdiplusBitmapGenerator::FromPixels(int width, int height, const BYTE* bgra)
{
    wxImage image = CsGDI::FromBgra(width, height, bgra);
    // A depth of 32 bits leaves room for the alpha channel beside the colours.
    return image.IsOk() ? new wxBitmap(image, 32) : nullptr;
}

wxBitmap* CsGdiplusBitmapGenerator::Crop(wxBitmap* bitmap, const RECT& rect)
{
    if (bitmap == nullptr)
    {
        return nullptr;
    }
    // RECT holds edges but wxRect wants a width and height, hence the differences.
    const wxRect area(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                      static_cast<int>(rect.bottom - rect.top));
    // The area is limited to the bitmap, because GetSubBitmap requires a rectangle that lies
    // inside it.
    return new wxBitmap(bitmap->GetSubBitmap(area.Intersect(wxRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()))));
}

void CsGdiplusBitmapGenerator::Release(wxBitmap* bitmap)
{
    delete bitmap;
}
