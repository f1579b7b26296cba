// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsImage.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "viewer/toolkit/CsGDI.h"
#include "viewer/toolkit/CsResourceData.h"
#include "viewer/toolkit/CsSvgImage.h"

#include <unistd.h>
#include <webp/decode.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Guards g_iUsers. Every CsImage constructor and destructor, and every IsReady call, takes this
// lock, so it must not be held while creating, destroying or loading an image.
std::mutex g_usersMutex;
// The number of live users. Each CsImage adds one for its lifetime, so inside a constructed
// image's own methods IsReady holds unless extra ShutdownGdiplus calls have lowered the count.
int g_iUsers = 0;
CsImage::ResourceLoader g_resourceLoader;

bool HasExtension(const CString& path, const char* extension)
{
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('/');
    // The dot must come after the last slash, so a dotted directory is not taken for an extension:
    // "/dir.svg/file" has its dot at 4 and its slash at 8 and does not match. Case is ignored.
    return dot > slash && path.Mid(dot + 1).CompareNoCase(extension) == 0;
}

wxBitmapType TypeOfFormat(int format)
{
    switch (format)
    {
    case 0:
    case 5:
        return wxBITMAP_TYPE_PNG;
    case 1:
        return wxBITMAP_TYPE_BMP;
    case 2:
        return wxBITMAP_TYPE_JPEG;
    case 3:
        return wxBITMAP_TYPE_GIF;
    case 4:
        return wxBITMAP_TYPE_TIFF;
    default:
        return wxBITMAP_TYPE_INVALID;
    }
}

// Writes bytes beside path and renames them over it, so a failed save leaves the old file.
BOOL WriteReplacing(const CString& path, const void* data, std::size_t size)
{
    // The temporary file lies in the same directory, because rename replaces a file in one step
    // only within one file system. mkstemp fills in the six X characters in place, so temp then
    // holds the real name.
    std::string temp = std::string(path.GetString()) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        // write may take fewer bytes than asked, hence the loop. A result of 0 counts as failure
        // too, otherwise the loop could spin without progress.
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    // close stands on the left of && so that the descriptor is closed even after a failed write.
    // Its own result counts, since a write error may be reported only there.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.GetString()) != 0)
    {
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

// Decodes to straight-alpha pixels in blue, green, red, alpha order, which is what FromBgra takes.
// The buffer belongs to libwebp, so WebPFree releases it once the image has been built.
wxImage DecodeWebP(const BYTE* data, std::size_t size)
{
    int width = 0;
    int height = 0;
    uint8_t* pixels = WebPDecodeBGRA(data, size, &width, &height);
    if (pixels == nullptr)
    {
        return wxImage();
    }
    wxImage image = CsGDI::FromBgra(width, height, pixels);
    WebPFree(pixels);
    return image;
}
} // namespace

void CsImage::SetResourceLoader(ResourceLoader loader)
{
    // Replaces the loader set before. An empty function uninstalls it, and LoadResourceBytes then
    // answers FALSE.
    g_resourceLoader = std::move(loader);
}

BOOL CsImage::LoadResourceBytes(HINSTANCE module, LPCSTR name, LPCSTR type, CByteArray& bytes)
{
    bytes.RemoveAll();
    // The loader is tested first because calling an empty std::function throws. The bytes are
    // emptied beforehand, so nothing from an earlier call remains when no loader is installed.
    return g_resourceLoader && g_resourceLoader(module, name, type, bytes) ? TRUE : FALSE;
}

bool CsImage::StartupGdiplus()
{
    std::lock_guard<std::mutex> lock(g_usersMutex);
    if (g_iUsers == 0)
    {
        // wx's decoders are registered once per process. Its application start-up registers BMP alone, and a
        // library or test may have added one decoder or another: each missing one is added here, since
        // wxInitAllImageHandlers would add a second copy of those present.
        static const bool handlers = []
        {
            // wxImage keeps a process-wide list of handlers and owns those added to it, so the
            // objects made here are not deleted by this class.
            const auto add = [](wxBitmapType type, auto make)
            {
                if (wxImage::FindHandler(type) == nullptr)
                {
                    wxImage::AddHandler(make());
                }
            };
            add(wxBITMAP_TYPE_BMP, [] { return new wxBMPHandler; });
            add(wxBITMAP_TYPE_PNG, [] { return new wxPNGHandler; });
            add(wxBITMAP_TYPE_JPEG, [] { return new wxJPEGHandler; });
            add(wxBITMAP_TYPE_GIF, [] { return new wxGIFHandler; });
            add(wxBITMAP_TYPE_TIFF, [] { return new wxTIFFHandler; });
            add(wxBITMAP_TYPE_ICO, [] { return new wxICOHandler; });
            return true;
        }();
        (void)handlers;
    }
    // Counted on every call, while the static above runs its registration only once per process. A
    // count that falls to 0 and rises again registers nothing anew.
    ++g_iUsers;
    return true;
}

void CsImage::ShutdownGdiplus()
{
    std::lock_guard<std::mutex> lock(g_usersMutex);
    // Extra calls stop at 0 rather than driving the count negative, which would make later
    // start-ups appear not ready. The handlers stay registered with wx.
    if (g_iUsers > 0)
    {
        --g_iUsers;
    }
}

bool CsImage::IsReady()
{
    std::lock_guard<std::mutex> lock(g_usersMutex);
    return g_iUsers > 0;
}

CsImage::CsImage()
{
    StartupGdiplus();
}

CsImage::~CsImage()
{
    // The picture is released while this object still counts as a user; the members' own
    // destructors would run only after the count had dropped.
    Clear();
    ShutdownGdiplus();
}

CsImage::CsImage(CsImage&& other) noexcept
    : m_bitmap(std::move(other.m_bitmap)), m_pSvg(std::move(other.m_pSvg)), m_iFitMode(other.m_iFitMode),
      m_bHighQuality(other.m_bHighQuality), m_bGrey(other.m_bGrey)
{
    // The new object needs its own count, as the moved-from one keeps its count until its
    // destructor runs.
    StartupGdiplus();
    // wxImage shares reference-counted pixels, so the source is reset explicitly. It ends up empty
    // whether the initialiser moved or merely shared the data.
    other.m_bitmap = wxImage();
}

CsImage& CsImage::operator=(CsImage&& other) noexcept
{
    // Without this test a self-assignment would reset its own picture two lines further on. The
    // user count is untouched, because both objects are already counted.
    if (this != &other)
    {
        m_bitmap = std::move(other.m_bitmap);
        other.m_bitmap = wxImage();
        m_pSvg = std::move(other.m_pSvg);
        m_iFitMode = other.m_iFitMode;
        m_bHighQuality = other.m_bHighQuality;
        // The grey look moves with the picture, like the fit mode and the quality.
        m_bGrey = other.m_bGrey;
    }
    return *this;
}

void CsImage::Clear()
{
    m_bitmap = wxImage();
    m_pSvg.reset();
}

BOOL CsImage::IsEmpty() const
{
    // Either member is enough. An SVG that has been drawn holds both: the document in m_pSvg and
    // its last rendering in m_bitmap.
    return !m_bitmap.IsOk() && !m_pSvg ? TRUE : FALSE;
}

// Common end of the raster loads: passes the result on, and clears the object after a failure so
// that no half-loaded state is left.
BOOL CsImage::Finish(bool loaded)
{
    if (!loaded)
    {
        Clear();
        return FALSE;
    }
    return TRUE;
}

wxImage CsImage::LoadWebPFile(const CString& path)
{
    std::ifstream file(path.GetString(), std::ios::binary | std::ios::ate);
    if (!file)
    {
        return wxImage();
    }
    // The file was opened at its end, so the position is its size. A failed query gives -1, which
    // the test below rejects together with an empty file before the size is used for the buffer.
    const std::streamoff size = file.tellg();
    if (size <= 0)
    {
        return wxImage();
    }
    std::vector<BYTE> bytes(static_cast<std::size_t>(size), 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    return DecodeWebP(bytes.data(), bytes.size());
}

BOOL CsImage::LoadFromFile(const CString& path)
{
    // The old picture goes before anything is tried, so a failed load never leaves the previous
    // one showing.
    Clear();
    if (!IsReady())
    {
        return FALSE;
    }
    // SVG is recognised by the extension alone; SVG text under another name goes to the raster
    // decoders below. WebP needs no matching name, since LoadFromMemory also knows it by its
    // signature.
    if (HasExtension(path, "svg"))
    {
        auto svg = std::make_unique<CsSvgImage>();
        if (!svg->LoadFromFile(path, FALSE))
        {
            return FALSE;
        }
        m_pSvg = std::move(svg);
        return TRUE;
    }
    if (HasExtension(path, "webp"))
    {
        m_bitmap = LoadWebPFile(path);
        return Finish(m_bitmap.IsOk());
    }
    // Read here, so that a name is only ever a local file.
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
    {
        return FALSE;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LoadFromMemory(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), FALSE);
}

BOOL CsImage::LoadFromResource(HINSTANCE module, LPCSTR name, LPCSTR type)
{
    Clear();
    if (!IsReady())
    {
        return FALSE;
    }
    // A type may be a small integer cast to a pointer. IS_INTRESOURCE has to be tested before
    // CString reads it as text, or the read would go to an invalid address.
    const BOOL svg = type != nullptr && !IS_INTRESOURCE(type) && CString(type).CompareNoCase("SVG") == 0 ? TRUE : FALSE;
    // A resource the module registered comes first; the installed loader serves the rest.
    const void* data = nullptr;
    DWORD size = 0;
    if (LoadResourceData(module, name, type, data, size))
    {
        // The bytes are handed on with their size and no copy is made here, unlike the loader's
        // path below, which fills a local array.
        return LoadFromMemory(static_cast<const BYTE*>(data), size, svg);
    }
    CByteArray bytes;
    if (!LoadResourceBytes(module, name, type, bytes))
    {
        return FALSE;
    }
    return LoadFromByteArray(bytes, svg);
}

BOOL CsImage::LoadFromMemory(const BYTE* data, std::size_t size, BOOL svg)
{
    Clear();
    if (!IsReady() || data == nullptr || size == 0)
    {
        return FALSE;
    }
    if (svg)
    {
        auto image = std::make_unique<CsSvgImage>();
        if (!image->LoadFromText(CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), FALSE))
        {
            return FALSE;
        }
        m_pSvg = std::move(image);
        return TRUE;
    }
    // The length test comes first because the second comparison reads bytes 8 to 11. Bytes 4 to 7
    // hold the RIFF chunk size, which varies from file to file and is not compared.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    {
        m_bitmap = DecodeWebP(data, size);
        return Finish(m_bitmap.IsOk());
    }
    // A library never shows or prints: wx's decoder messages are dropped.
    wxLogNull quiet;
    wxMemoryInputStream stream(data, size);
    wxImage image;
    // With wxBITMAP_TYPE_ANY the registered handlers examine the content, so a PNG named .jpg
    // still loads. This depends on the registration in StartupGdiplus.
    const bool loaded = image.LoadFile(stream, wxBITMAP_TYPE_ANY) && image.IsOk();
    m_bitmap = loaded ? image : wxImage();
    return Finish(loaded);
}

BOOL CsImage::LoadFromByteArray(const CByteArray& bytes, BOOL svg)
{
    return LoadFromMemory(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()), svg);
}

BOOL CsImage::LoadFromHBITMAP(const wxBitmap& bitmap)
{
    Clear();
    if (!IsReady() || !bitmap.IsOk())
    {
        return FALSE;
    }
    m_bitmap = bitmap.ConvertToImage();
    return Finish(m_bitmap.IsOk());
}

BOOL CsImage::LoadFromHICON(const wxIcon& icon)
{
    Clear();
    if (!IsReady() || !icon.IsOk())
    {
        return FALSE;
    }
    // The icon is first turned into a bitmap, and LoadFromHBITMAP does the rest, including the
    // second Clear, which is harmless as the icon is the caller's.
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    return LoadFromHBITMAP(bitmap);
}

BOOL CsImage::LoadFromGdiplusBitmap(const wxImage& image)
{
    Clear();
    if (!IsReady() || !image.IsOk())
    {
        return FALSE;
    }
    // A real copy: plain wxImage assignment shares the pixels, and a caller writing through
    // GetData would then change this picture too.
    m_bitmap = image.Copy();
    return TRUE;
}

BOOL CsImage::LoadFromEmf(const void* /*metafile*/, const RECT& /*frame*/, wxDC* /*reference*/, WORD /*dpi*/)
{
    Clear();
    return FALSE;
}

BOOL CsImage::LoadFromOleItem(const void* /*item*/, const RECT& /*frame*/, wxDC* /*reference*/)
{
    Clear();
    return FALSE;
}

BOOL CsImage::SaveToByteArray(CByteArray& bytes, const EncoderParams& params) const
{
    bytes.RemoveAll();
    if (!IsReady() || IsEmpty())
    {
        return FALSE;
    }
    if (m_pSvg)
    {
        // An SVG is saved as its source text and never rasterised, so the scale has no effect on
        // it.
        if (params.format != 0)
        {
            return FALSE;
        }
        const CString& text = m_pSvg->GetText();
        bytes.SetSize(text.GetLength());
        std::memcpy(bytes.GetData(), text.GetString(), static_cast<std::size_t>(text.GetLength()));
        return TRUE;
    }
    const wxBitmapType type = TypeOfFormat(params.format);
    if (type == wxBITMAP_TYPE_INVALID)
    {
        return FALSE;
    }
    wxImage image = m_bitmap;
    if (params.scaleX != 100 || params.scaleY != 100)
    {
        // Integer percentages round down and are held at 1 or more, because wxImage cannot scale
        // to zero. A width of 301 at 50 gives 150, and a width of 3 at 10 gives 0, raised to 1.
        const int width = std::max(1, m_bitmap.GetWidth() * params.scaleX / 100);
        const int height = std::max(1, m_bitmap.GetHeight() * params.scaleY / 100);
        image = m_bitmap.Scale(width, height, wxIMAGE_QUALITY_HIGH);
    }
    if (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_BMP || type == wxBITMAP_TYPE_GIF)
    {
        // Until here image may share its pixels with m_bitmap. The loop below writes through
        // GetData, which does not separate them, so without the copy a const save would alter the
        // stored picture.
        image = image.Copy();
        if (image.HasAlpha())
        {
            // Formats without alpha: over opaque white, as a viewer shows them.
            const int count = image.GetWidth() * image.GetHeight();
            unsigned char* rgb = image.GetData();
            const unsigned char* alpha = image.GetAlpha();
            for (int i = 0; i < count * 3; ++i)
            {
                // i counts channels and i / 3 is the pixel, since wxImage keeps alpha in a
                // separate plane. A channel of 100 with alpha 128 gives (12800 + 32385) / 255 =
                // 177; alpha 0 gives 255 and alpha 255 leaves the channel as it was.
                rgb[i] = static_cast<unsigned char>((rgb[i] * alpha[i / 3] + 255 * (255 - alpha[i / 3])) / 255);
            }
            image.ClearAlpha();
        }
    }
    if (type == wxBITMAP_TYPE_GIF)
    {
        // GIF holds at most 256 colours, named in a palette the encoder insists on.
        wxImage reduced;
        wxPalette* palette = nullptr;
        if (!wxQuantize::Quantize(image, reduced, &palette, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE) ||
            palette == nullptr)
        {
            return FALSE;
        }
        reduced.SetPalette(*palette);
        // Quantize allocates the palette and leaves it to the caller. SetPalette keeps its own
        // reference, so the object can be deleted here.
        delete palette;
        image = reduced;
    }
    wxLogNull quiet;
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, type))
    {
        return FALSE;
    }
    const std::size_t size = static_cast<std::size_t>(stream.GetSize());
    bytes.SetSize(static_cast<INT_PTR>(size));
    stream.CopyTo(bytes.GetData(), size);
    return TRUE;
}

BOOL CsImage::SaveToFile(const CString& path, const EncoderParams& params) const
{
    CByteArray bytes;
    if (!SaveToByteArray(bytes, params))
    {
        return FALSE;
    }
    // Reached only with the whole encoding in memory, so a failed encoding never touches the file.
    return WriteReplacing(path, bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
}

void CsImage::Serialize(CArchive& ar)
{
    try
    {
        if (ar.IsStoring())
        {
            // The order written here, version, SVG flag, bytes, is the order read below; a change
            // of layout needs a new version number.
            ar << static_cast<LONG>(2);
            ar << static_cast<LONG>(m_pSvg ? 1 : 0);
            CByteArray bytes;
            if (!IsEmpty())
            {
                // The default parameters mean format 0 at full scale: an SVG is stored as text, a
                // raster image as PNG with its alpha. An empty image stores an empty array, which
                // LoadFromMemory refuses on loading, so it comes back empty.
                SaveToByteArray(bytes, EncoderParams());
            }
            bytes.Serialize(ar);
            return;
        }
        LONG version = 0;
        ar >> version;
        LONG svg = 0;
        // Only version 2 carries the flag. For other versions svg stays 0 and the bytes go to the
        // raster decoders.
        if (version == 2)
        {
            ar >> svg;
        }
        CByteArray bytes;
        bytes.Serialize(ar);
        if (!LoadFromByteArray(bytes, svg != 0 ? TRUE : FALSE))
        {
            Clear();
        }
    }
    catch (CException* e)
    {
        e->Delete();
        // Storing does not change the picture, so only an interrupted load has to be cleared.
        if (ar.IsLoading())
        {
            Clear();
        }
    }
}

int CsImage::GetWidth() const
{
    // The SVG is asked first because m_bitmap may hold its last rendering, whose size is that of a
    // box and not of the document. The document size is cut to whole pixels.
    if (m_pSvg)
    {
        return static_cast<int>(m_pSvg->GetDocumentWidth());
    }
    return m_bitmap.IsOk() ? m_bitmap.GetWidth() : 0;
}

int CsImage::GetHeight() const
{
    if (m_pSvg)
    {
        return static_cast<int>(m_pSvg->GetDocumentHeight());
    }
    return m_bitmap.IsOk() ? m_bitmap.GetHeight() : 0;
}

wxBitmap CsImage::GetHBITMAP() const
{
    // For an SVG this is the rendering cached by the last RenderForBox; before one has been made
    // the result is an invalid bitmap.
    if (!m_bitmap.IsOk())
    {
        return wxBitmap();
    }
    wxImage opaque = m_bitmap.Copy();
    if (opaque.HasAlpha())
    {
        const int count = opaque.GetWidth() * opaque.GetHeight();
        unsigned char* rgb = opaque.GetData();
        const unsigned char* alpha = opaque.GetAlpha();
        for (int i = 0; i < count * 3; ++i)
        {
            rgb[i] = static_cast<unsigned char>((rgb[i] * alpha[i / 3] + 255 * (255 - alpha[i / 3])) / 255);
        }
        opaque.ClearAlpha();
    }
    return wxBitmap(opaque);
}

wxImage CsImage::RenderForBox(const RECT& box, RECT* placed)
{
    if (IsEmpty())
    {
        return wxImage();
    }
    RECT fitted{};
    CsGDI::FitRect(&fitted, box, SIZE{GetWidth(), GetHeight()}, m_iFitMode);
    // FitRect may return swapped edges for a mirrored box, so sizes are taken as absolute values
    // and *placed is put in order. Edges left 90 and right 10 give a width of 80 placed from 10 to
    // 90; the picture itself is not flipped.
    const int width = std::abs(static_cast<int>(fitted.right - fitted.left));
    const int height = std::abs(static_cast<int>(fitted.bottom - fitted.top));
    if (placed != nullptr)
    {
        *placed = RECT{std::min(fitted.left, fitted.right), std::min(fitted.top, fitted.bottom),
                       std::max(fitted.left, fitted.right), std::max(fitted.top, fitted.bottom)};
    }
    wxImage image;
    if (m_pSvg)
    {
        // The rendering at the fitted size is cached as the raster image.
        std::unique_ptr<wxImage> rendered(m_pSvg->RenderHBITMAP(width, height, -1, static_cast<COLORREF>(-1), FALSE));
        if (!rendered)
        {
            return wxImage();
        }
        // The cache is replaced at every call, so GetImage and GetHBITMAP afterwards see the size
        // last rendered. It is stored before greying and stays in colour.
        m_bitmap = *rendered;
        image = m_bitmap;
    }
    else
    {
        image = m_bitmap;
        if (image.GetWidth() != width || image.GetHeight() != height)
        {
            image = image.Scale(width, height, m_bHighQuality ? wxIMAGE_QUALITY_HIGH : wxIMAGE_QUALITY_NORMAL);
        }
    }
    if (m_bGrey)
    {
        // image may still share its pixels with m_bitmap. Greying without a copy would be
        // permanent, and turning the grey look off would not bring the colours back.
        image = image.Copy();
        // The luminance weights 0.3, 0.59, 0.11 for all three channels; alpha as it is.
        const int count = image.GetWidth() * image.GetHeight();
        unsigned char* rgb = image.GetData();
        for (int i = 0; i < count; ++i)
        {
            const double grey = 0.3 * rgb[i * 3] + 0.59 * rgb[i * 3 + 1] + 0.11 * rgb[i * 3 + 2];
            // The weights add up to 1, but rounding in floating point may land just above 255 for
            // white, hence the limit. Red 200, green 100, blue 50 gives 60 + 59 + 5.5 = 124.5,
            // stored as 124.
            const auto value = static_cast<unsigned char>(std::min(255.0, grey));
            rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = value;
        }
    }
    return image;
}

void CsImage::Draw(wxDC& dc, const RECT& box)
{
    const BOOL grey = m_bGrey;
    if (CsGDI::IsPrinting(dc))
    {
        m_bGrey = FALSE;
    }
    RECT placed{};
    const wxImage image = RenderForBox(box, &placed);
    // RenderForBox reads the grey setting from the member, so it is switched off only around that
    // call. It is restored before the early return, or a failed rendering on a printer would lose
    // the setting.
    m_bGrey = grey;
    if (!image.IsOk())
    {
        return;
    }
    dc.DrawBitmap(wxBitmap(image), static_cast<int>(placed.left), static_cast<int>(placed.top), true);
}

CsImageCtrl::CsImageCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)
{
    // Tells wx that the paint handler draws the whole background. Together with the full repaint
    // on resize this matters because the fitted picture changes place and size with the window.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    BindEvents();
}

CsImageCtrl::~CsImageCtrl()
{
    if (m_bOwnsImage)
    {
        delete m_pImage;
    }
}

void CsImageCtrl::BindEvents()
{
    Bind(wxEVT_PAINT, &CsImageCtrl::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CsImageCtrl::OnEraseBackground, this);
}

void CsImageCtrl::SetImage(CsImage* image, BOOL own)
{
    // Setting the same pointer again must not delete it, as it stays in use; only the ownership is
    // then updated. A null image is allowed and leaves just the background.
    if (m_bOwnsImage && m_pImage != image)
    {
        delete m_pImage;
    }
    m_pImage = image;
    m_bOwnsImage = own;
    Refresh(true);
}

BOOL CsImageCtrl::LoadFromFile(const CString& path)
{
    auto* image = new CsImage();
    const BOOL loaded = image->LoadFromFile(path);
    SetImage(image, TRUE);
    return loaded;
}

BOOL CsImageCtrl::LoadFromResource(UINT id, LPCSTR type)
{
    auto* image = new CsImage();
    const BOOL loaded =
        image->LoadFromResource(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)), type);
    SetImage(image, TRUE);
    return loaded;
}

void CsImageCtrl::SetBackgroundColor(DWORD colour)
{
    // The top byte is dropped, so 0x12FF8000 is kept as 0xFF8000, and any value whose low 24 bits
    // are all set selects the parent's background.
    m_dwBackground = colour & 0xFFFFFF;
    Refresh(true);
}

void CsImageCtrl::OnEraseBackground(wxEraseEvent& /*event*/)
{
    // Painted with the picture in OnPaint, so that nothing flickers.
}

void CsImageCtrl::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Red is the high byte here, the reverse of a COLORREF: 0xFF8000 gives red 255, green 128,
    // blue 0.
    const wxColour background =
        m_dwBackground == 0xFFFFFF
            ? (GetParent() != nullptr ? GetParent()->GetBackgroundColour() : GetBackgroundColour())
            : wxColour((m_dwBackground >> 16) & 0xFF, (m_dwBackground >> 8) & 0xFF, m_dwBackground & 0xFF);
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // Fills the whole client area at each paint, since the erase handler draws nothing. Without
    // it, old content would show beside the fitted picture and through its transparent parts.
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (CsImage::IsReady() && m_pImage != nullptr && !m_pImage->IsEmpty())
    {
        m_pImage->Draw(dc, RECT{0, 0, size.x, size.y});
    }
}
