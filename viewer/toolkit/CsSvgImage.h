// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/image.h>

#include <memory>

class wxBitmap;
class wxDC;
class wxImageList;
class wxWindow;

// Makes images from BGRA pixels (blue, green, red, alpha; straight alpha; rows of width x 4 bytes) and
// crops them, so that one rendering serves every kind of image the toolkit draws. T is a pointer the
// caller frees with Release.
template <class T> class CsBitmapFromDataGenerator
{
public:
    virtual ~CsBitmapFromDataGenerator() = default;
    virtual T FromPixels(int width, int height, const BYTE* bgra) = 0;
    virtual T Crop(T bitmap, const RECT& rect) = 0;
    virtual void Release(T bitmap) = 0;
};

// Images as wxImage, the toolkit's device-independent bitmap.
class CsHBitmapGenerator : public CsBitmapFromDataGenerator<wxImage*>
{
public:
    wxImage* FromPixels(int width, int height, const BYTE* bgra) override;
    wxImage* Crop(wxImage* bitmap, const RECT& rect) override;
    void Release(wxImage* bitmap) override;
};

// Images as wxBitmap, ready to draw (needs the GUI to be up).
class CsGdiplusBitmapGenerator : public CsBitmapFromDataGenerator<wxBitmap*>
{
public:
    wxBitmap* FromPixels(int width, int height, const BYTE* bgra) override;
    wxBitmap* Crop(wxBitmap* bitmap, const RECT& rect) override;
    void Release(wxBitmap* bitmap) override;
};

// SVG text turned into bitmaps of any size. An SVG is a single picture or an icon strip: a sheet whose
// top-level groups (g elements with an id) are equal cells side by side; a strip yields one cell or a
// whole image list with a greyed twin for the disabled state. Rendering is librsvg's; the strip's group
// ids are read with the viewer's XML classes. Every operation answers FALSE or null on a missing
// document, a parse failure or an XML error; nothing is reported further.
class CsSvgImage
{
public:
    CsSvgImage();
    ~CsSvgImage();
    CsSvgImage(const CsSvgImage&) = delete;
    CsSvgImage& operator=(const CsSvgImage&) = delete;

    // FALSE for an empty text, a strip without readable ids, a text librsvg cannot load, or a document whose
    // width or height is not a number from 0 to 32767 pixels.
    BOOL LoadFromText(const CString& text, BOOL strip);
    BOOL LoadFromFile(const CString& path, BOOL strip);
    // The resource's bytes as SVG text (through CsImage's resource loader; null module: the program).
    BOOL LoadFromResource(HINSTANCE module, UINT id, LPCSTR type, BOOL strip);
    // The ids of the sheet's top-level groups, in order, without those starting with "#"; TRUE at once
    // outside strip mode.
    BOOL ReadGroupIds(const CString& text);

    BOOL IsLoaded() const;
    BOOL IsStrip() const { return m_bStrip; }
    const CString& GetText() const { return m_strText; }
    const CsList<CString>& GetGroupIds() const { return m_lstGroupIds; }
    // The document's size in pixels at 96 dpi, truncated; 0 without a document.
    double GetDocumentWidth() const;
    double GetDocumentHeight() const;

    // target 0: one cell at its own size; -1: scaled to the window's width; -2: to the window's height;
    // any other: scaled to that cell width. Rounded half away from zero.
    SIZE GetCellSize(int target, wxWindow* window) const;

    // The document rendered at w x h over background rgba (0xRRGGBBAA, 0 transparent), as BGRA with
    // straight alpha (alpha cleared to 0 with clearAlpha). *out is a new array the caller frees with
    // delete[]. The last rendering is cached.
    BOOL RenderPixels(int w, int h, BYTE** out, DWORD rgba, BOOL clearAlpha);
    // How many times this object has drawn its document, a copy from the cache not counted.
    int GetRenderCount() const { return m_nRenders; }
    // Cell cell (-1: the whole image) at w x h per cell.
    template <class T>
    T RenderCell(int w, int h, int cell, DWORD rgba, BOOL clearAlpha, CsBitmapFromDataGenerator<T>& generator);
    // background: a COLORREF, or -1 for transparent.
    wxImage* RenderHBITMAP(int w, int h, int cell, COLORREF background, BOOL clearAlpha);
    // background 0xAARRGGBB, 0xFFFFFF for transparent.
    wxBitmap* RenderGdiplusBitmap(int w, int h, int cell, DWORD background);

    // Draws cell (or the whole image for -1) fitted into box by fitMode. background -1 draws with
    // alpha over what is there; another colour fills the rest of the box.
    BOOL Draw(wxDC& dc, const RECT& box, int cell, COLORREF background, BOOL useAlpha, int fitMode);
    // All cells side by side cut into cells of the target's size (GetCellSize); disabled (may be null)
    // gets their greyed look. FALSE, lists untouched, without a document or without ids in strip mode.
    BOOL CreateImageLists(wxImageList* normal, int target, wxImageList* disabled, BOOL clearAlpha);

private:
    void Clear();

    struct Document;
    struct Cache
    {
        CByteArray bytes;
        int width = 0;
        int height = 0;
        DWORD background = 0;
        BOOL clearAlpha = FALSE;
    };

    CString m_strText;
    std::unique_ptr<Document> m_pDocument;
    BOOL m_bStrip = FALSE;
    CsList<CString> m_lstGroupIds;
    std::unique_ptr<Cache> m_pCache;
    int m_nRenders = 0;
};

// Helpers over a temporary CsSvgImage loaded from a resource (a strip when cell >= 0).
// The bitmap at width x height (height 0: GetCellSize(width)); the caller deletes it; null on failure.
wxImage* LoadSvgResourceBitmap(HINSTANCE module, UINT id, int width, int height, int cell, COLORREF background,
                               LPCSTR type);
BOOL LoadSvgResourceImageLists(wxImageList* normal, HINSTANCE module, UINT id, int target, wxImageList* disabled,
                               BOOL strip, BOOL clearAlpha, LPCSTR type);
// Shows the cell in a wxStaticBitmap sized for target (see GetCellSize); FALSE when it is none.
BOOL SetSvgResourceToStatic(wxWindow* control, HINSTANCE module, UINT id, int target, int cell, COLORREF background,
                            LPCSTR type);

template <class T>
T CsSvgImage::RenderCell(int w, int h, int cell, DWORD rgba, BOOL clearAlpha, CsBitmapFromDataGenerator<T>& generator)
{
    if (!IsLoaded() || w <= 0 || h <= 0)
    {
        return T();
    }
    const bool crop = cell >= 0 && m_bStrip && m_lstGroupIds.GetSize() > 0;
    const int fullWidth = crop ? w * static_cast<int>(m_lstGroupIds.GetSize()) : w;
    BYTE* pixels = nullptr;
    if (!RenderPixels(fullWidth, h, &pixels, rgba, clearAlpha))
    {
        return T();
    }
    T bitmap = generator.FromPixels(fullWidth, h, pixels);
    delete[] pixels;
    if (!crop || !bitmap)
    {
        return bitmap;
    }
    const RECT rect{static_cast<LONG>(cell * w), 0, static_cast<LONG>(cell * w + w), static_cast<LONG>(h)};
    T part = generator.Crop(bitmap, rect);
    generator.Release(bitmap);
    return part;
}
