// SPDX-License-Identifier: MIT
#include "viewer/app/ReaderImages.h"

#include "viewer/toolkit/CsImage.h"
#include "viewer/toolkit/CsSvgImage.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace
{
// The about box's picture: a tall band in the program's blue with a sheet of an invoice on it.
constexpr std::string_view AboutSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="84" height="212" viewBox="0 0 84 212">
<defs><linearGradient id="band" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#1c3f8c"/><stop offset="1" stop-color="#4f86d9"/></linearGradient></defs>
<rect width="84" height="212" rx="4" fill="url(#band)"/>
<g transform="translate(14 58)">
<path d="M0 0h42l14 14v66H0z" fill="#ffffff"/><path d="M42 0v14h14z" fill="#c9d8f2"/>
<rect x="7" y="10" width="26" height="4" fill="#1c3f8c"/>
<rect x="7" y="24" width="42" height="2" fill="#8aa5d6"/><rect x="7" y="31" width="42" height="2" fill="#8aa5d6"/>
<rect x="7" y="38" width="42" height="2" fill="#8aa5d6"/><rect x="7" y="45" width="30" height="2" fill="#8aa5d6"/>
<rect x="29" y="60" width="20" height="8" fill="#e2a000"/>
</g>
<text x="42" y="180" font-family="DejaVu Sans, sans-serif" font-size="15" font-weight="bold" fill="#ffffff"
 text-anchor="middle">ISDOC</text>
</svg>)svg";

// The program's icon: a sheet of an invoice with the blue band of its title.
constexpr std::string_view IconSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M9 3h22l9 9v33H9z" fill="#ffffff" stroke="#1c3f8c" stroke-width="2" stroke-linejoin="round"/>
<path d="M31 3v9h9" fill="#c9d8f2" stroke="#1c3f8c" stroke-width="2" stroke-linejoin="round"/>
<rect x="14" y="11" width="13" height="5" fill="#1c3f8c"/>
<rect x="14" y="21" width="21" height="2.5" fill="#4f86d9"/><rect x="14" y="27" width="21" height="2.5" fill="#4f86d9"/>
<rect x="14" y="33" width="14" height="2.5" fill="#4f86d9"/><rect x="26" y="38" width="9" height="4" fill="#e2a000"/>
</svg>)svg";

// The loader that Install hands to CsImage. It copies the drawing's SVG text into bytes and
// ignores the module and the resource type. For an unknown number it returns FALSE and leaves
// bytes as they were.
BOOL LoadPicture(HINSTANCE, LPCSTR name, LPCSTR, CByteArray& bytes)
{
    // Pictures are asked for by number, as resources are.
    std::string_view svg;
    // The pointer's own value is the number and is never dereferenced. A pointer to a textual name
    // would be compared by its address, not by its letters.
    switch (reinterpret_cast<std::uintptr_t>(name))
    {
    case ReaderImages::AboutPicture:
        svg = AboutSvg;
        break;
    case ReaderImages::AppIcon:
        svg = IconSvg;
        break;
    default:
        return FALSE;
    }
    // The array must have its full size before the copy, as memcpy does not grow it. The size
    // leaves out the literal's closing NUL, so a reader has to go by the array's length.
    bytes.SetSize(static_cast<INT_PTR>(svg.size()));
    std::memcpy(bytes.GetData(), svg.data(), svg.size());
    return TRUE;
}
} // namespace

// Has to run before a picture is asked for by number through CsImage. AppIcons does not depend on
// the loader set here, since it reads IconSvg directly.
void ReaderImages::Install()
{
    // A local static is initialised once, so further calls do not repeat the startup. Its result
    // is not acted on: the loader is set either way.
    static const bool started = CsImage::StartupGdiplus();
    (void)started;
    CsImage::SetResourceLoader(&LoadPicture);
}

// Draws the icon anew from the SVG at each size. The bundle is empty when the drawing cannot be
// read, and lacks any size that could not be rendered.
wxIconBundle ReaderImages::AppIcons()
{
    wxIconBundle icons;
    CsSvgImage image;
    if (!image.LoadFromText(CString(std::string(IconSvg)), FALSE))
    {
        return icons;
    }
    // The drawing's view box is 48 units wide, so at 16 pixels the scale is one third and the
    // outline of 2 units comes out about 0.67 pixel wide.
    for (int size : {16, 32, 48})
    {
        // The rendered image belongs to this pass of the loop and is freed at its end; the bitmap
        // made from it below holds its own pixels.
        std::unique_ptr<wxImage> rendered(image.RenderHBITMAP(size, size, -1, static_cast<COLORREF>(-1), FALSE));
        if (rendered && rendered->IsOk())
        {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(*rendered));
            icons.AddIcon(icon);
        }
    }
    return icons;
}
