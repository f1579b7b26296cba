// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/image.h>
#include <wx/window.h>

#include <functional>
#include <memory>

class CArchive;
class CsSvgImage;
class wxBitmap;
class wxDC;
class wxIcon;

// The toolkit's one image object: a raster image or an SVG image. Loads by extension (SVG through
// librsvg, WebP through libwebp, PNG, JPEG, BMP, GIF and TIFF through wx's handlers), saves through wx's
// encoders, persists in an archive, and draws into a rectangle with a fit mode, an optional
// high-quality filter and an optional grey look. Loads answer FALSE and leave the image empty.
class CsImage
{
public:
    // Output format and scale of a save: format 0 and 5 PNG, 1 BMP, 2 JPEG, 3 GIF, 4 TIFF.
    struct EncoderParams
    {
        int format = 0;
        unsigned short scaleX = 100;
        unsigned short scaleY = 100;
    };

    // Fills bytes with resource name of type from module; the program installs it for its own
    // resources. FALSE when there is no such resource.
    using ResourceLoader = std::function<BOOL(HINSTANCE module, LPCSTR name, LPCSTR type, CByteArray& bytes)>;
    static void SetResourceLoader(ResourceLoader loader);
    // The installed loader; FALSE for every resource when none is installed.
    static BOOL LoadResourceBytes(HINSTANCE module, LPCSTR name, LPCSTR type, CByteArray& bytes);

    CsImage();
    ~CsImage();
    CsImage(const CsImage&) = delete;
    CsImage& operator=(const CsImage&) = delete;
    // Takes the other's image and copies its fit mode, quality and grey setting.
    CsImage(CsImage&& other) noexcept;
    CsImage& operator=(CsImage&& other) noexcept;

    // The image decoders are set up by the first user and counted; IsReady says whether they are.
    static bool StartupGdiplus();
    static void ShutdownGdiplus();
    static bool IsReady();

    BOOL LoadFromFile(const CString& path);
    // type "SVG": the bytes are SVG text; RT_BITMAP or any other type: the bytes are decoded.
    BOOL LoadFromResource(HINSTANCE module, LPCSTR name, LPCSTR type);
    BOOL LoadFromMemory(const BYTE* data, std::size_t size, BOOL svg);
    BOOL LoadFromByteArray(const CByteArray& bytes, BOOL svg);
    BOOL LoadFromHBITMAP(const wxBitmap& bitmap);
    BOOL LoadFromHICON(const wxIcon& icon);
    BOOL LoadFromGdiplusBitmap(const wxImage& image);
    // Enhanced metafiles and embedded objects have no loader here: always FALSE (the image is cleared).
    BOOL LoadFromEmf(const void* metafile, const RECT& frame, wxDC* reference, WORD dpi);
    BOOL LoadFromOleItem(const void* item, const RECT& frame, wxDC* reference);
    // The WebP file decoded, or an empty image for a missing file or a failed decode.
    static wxImage LoadWebPFile(const CString& path);

    // FALSE for an empty image, an unknown format, or an SVG asked for another format than 0.
    BOOL SaveToByteArray(CByteArray& bytes, const EncoderParams& params) const;
    // Written beside path and renamed over it; an SVG with format 0 writes its text.
    BOOL SaveToFile(const CString& path, const EncoderParams& params) const;
    // Version 2: an SVG flag, then the bytes of SaveToByteArray as a byte array. Version 1 archives (no
    // flag) load too. Archive errors leave the image empty.
    void Serialize(CArchive& ar);

    // The image as drawn into box: fitted by the fit mode, an SVG rendered at that size, grey when set.
    // *placed receives the rectangle it goes to. Empty for an empty image.
    wxImage RenderForBox(const RECT& box, RECT* placed);
    // A printer gets the image without the grey look.
    void Draw(wxDC& dc, const RECT& box);

    int GetWidth() const;
    int GetHeight() const;
    BOOL IsEmpty() const;
    void Clear();
    // Over opaque white; an invalid bitmap without a raster image.
    wxBitmap GetHBITMAP() const;
    const wxImage& GetImage() const { return m_bitmap; }
    int GetFitMode() const { return m_iFitMode; }
    void SetFitMode(int mode) { m_iFitMode = mode; }
    BOOL GetHighQuality() const { return m_bHighQuality; }
    void SetHighQuality(BOOL value) { m_bHighQuality = value; }
    BOOL GetGrey() const { return m_bGrey; }
    void SetGrey(BOOL value) { m_bGrey = value; }

private:
    BOOL Finish(bool loaded);

    wxImage m_bitmap;
    std::unique_ptr<CsSvgImage> m_pSvg;
    int m_iFitMode = 1;
    BOOL m_bHighQuality = FALSE;
    BOOL m_bGrey = FALSE;
};

// A control that shows one CsImage fitted into its client area over its background.
class CsImageCtrl : public wxWindow
{
public:
    CsImageCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~CsImageCtrl() override;

    // An owned image is deleted when another is set and with the control.
    void SetImage(CsImage* image, BOOL own);
    // The control keeps the new image also when the load failed (and then paints nothing).
    BOOL LoadFromFile(const CString& path);
    BOOL LoadFromResource(UINT id, LPCSTR type);
    CsImage* GetImage() const { return m_pImage; }
    // 0xRRGGBB; 0xFFFFFF shows the parent's background.
    void SetBackgroundColor(DWORD colour);
    DWORD GetBackgroundColor() const { return m_dwBackground; }

private:
    void BindEvents();
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    BOOL m_bOwnsImage = FALSE;
    CsImage* m_pImage = nullptr;
    DWORD m_dwBackground = 0xFFFFFF;
};
