// SPDX-License-Identifier: MIT
#include "viewer/app/ReaderPictures.h"

#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsSvgImage.h"

#include <iterator>
#include <memory>

namespace
{
// A blank invoice sheet over the program's light blue. It stands beside a refused file's records too, so it carries no
// mark that would read as a verdict (a tick, a seal).
const char WallpaperSvg[] =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="360" viewBox="0 0 520 360">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/>
<stop offset="1" stop-color="#eef3fb"/></linearGradient></defs>
<g transform="translate(150,28)">
<path d="M6 8 h168 l40 40 v276 h-208 z" fill="#b7c9e6"/>
<path d="M0 0 h168 l40 40 v276 h-208 z" fill="url(#g)" stroke="#7d95bd" stroke-width="2"/>
<path d="M168 0 v40 h40" fill="#dbe5f5" stroke="#7d95bd" stroke-width="2"/>
<rect x="22" y="26" width="96" height="14" rx="3" fill="#4f6fa3"/>
<rect x="22" y="56" width="120" height="6" rx="3" fill="#a9bbd9"/>
<rect x="22" y="70" width="90" height="6" rx="3" fill="#a9bbd9"/>
<rect x="22" y="104" width="164" height="1.5" fill="#7d95bd"/>
<g fill="#c3d1e8"><rect x="22" y="118" width="110" height="6" rx="3"/><rect x="150" y="118" width="36" height="6" rx="3"/>
<rect x="22" y="134" width="94" height="6" rx="3"/><rect x="150" y="134" width="36" height="6" rx="3"/>
<rect x="22" y="150" width="120" height="6" rx="3"/><rect x="150" y="150" width="36" height="6" rx="3"/>
<rect x="22" y="166" width="80" height="6" rx="3"/><rect x="150" y="166" width="36" height="6" rx="3"/></g>
<rect x="22" y="190" width="164" height="1.5" fill="#7d95bd"/>
<rect x="112" y="202" width="74" height="12" rx="3" fill="#4f6fa3"/>
</g></svg>)svg";

// The position in this array is the index DocumentTreeImage takes, so reordering the entries or
// inserting one in the middle changes the picture behind every later index; a new drawing belongs
// at the end. The comma after each literal matters as well: without it the compiler joins two
// neighbouring texts into one entry and the later ones move down by one.
const char* const TreeSvgs[] = {
    // 0 folder
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M1 3.5h5l1.5 1.5H15v8.5H1z"
 fill="#f2c45a" stroke="#b58a1c"/></svg>)svg",
    // 1 present, digest valid
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="8" cy="8" r="7" fill="#2e9d46"/>
<path d="M4.5 8.2l2.4 2.4 4.6-5" fill="none" stroke="#fff" stroke-width="2" stroke-linecap="round"/></svg>)svg",
    // 2 present, digest not valid
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><circle cx="8" cy="8" r="7" fill="#cf2a2a"/>
<path d="M5 5l6 6M11 5l-6 6" stroke="#fff" stroke-width="2" stroke-linecap="round"/></svg>)svg",
    // 3 named in the document, missing from the package
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M8 1.2l7 13H1z" fill="#f4c21b"
 stroke="#a07c00" stroke-linejoin="round"/><path d="M8 5.5v4.5" stroke="#3a3000" stroke-width="1.8"
 stroke-linecap="round"/><circle cx="8" cy="12.2" r="1" fill="#3a3000"/></svg>)svg",
    // 4 signature valid
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M8 1l6 2.2v4.3c0 3.6-2.6 6.2-6 7.5
 C4.6 13.7 2 11.1 2 7.5V3.2z" fill="#2e9d46"/><path d="M5 8l2.2 2.2L11 6" fill="none" stroke="#fff"
 stroke-width="1.8" stroke-linecap="round"/></svg>)svg",
    // 5 signature not valid
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M8 1l6 2.2v4.3c0 3.6-2.6 6.2-6 7.5
 C4.6 13.7 2 11.1 2 7.5V3.2z" fill="#cf2a2a"/><path d="M5.5 5.5l5 5M10.5 5.5l-5 5" stroke="#fff"
 stroke-width="1.8" stroke-linecap="round"/></svg>)svg",
    // 6 no signature, or a certificate outside its validity
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M8 1l6 2.2v4.3c0 3.6-2.6 6.2-6 7.5
 C4.6 13.7 2 11.1 2 7.5V3.2z" fill="#f08a1c"/><path d="M8 4.5v4.5" stroke="#fff" stroke-width="2"
 stroke-linecap="round"/><circle cx="8" cy="11.5" r="1.1" fill="#fff"/></svg>)svg",
};

// Parses the text and draws it anew on each call; nothing is kept between calls, so a caller that
// paints often should hold on to the result. Width and height are in pixels and go to the renderer
// unchecked. A failure at either step comes back as an empty wxImage, which the caller can tell by
// IsOk().
wxImage Render(const char* svg, int width, int height)
{
    CsSvgImage image;
    if (!image.LoadFromText(CString(svg), FALSE))
    {
        return wxImage();
    }
    // The renderer hands over a heap image that the caller must free; the unique_ptr does so on
    // every way out.
    std::unique_ptr<wxImage> rendered(image.RenderHBITMAP(width, height, -1, static_cast<COLORREF>(-1), FALSE));
    // Copying a wxImage shares its reference-counted pixels, so the returned image stays valid
    // after the unique_ptr deletes its own. A null result becomes an empty image.
    return rendered ? *rendered : wxImage();
}
} // namespace

namespace ReaderPicture
{
wxImage Wallpaper()
{
    // 520 and 360 repeat the width, height and viewBox of WallpaperSvg; change them together, or
    // the sheet is drawn at other proportions than it was designed in.
    return Render(WallpaperSvg, CsDPI::ScaleX(520), CsDPI::ScaleY(360));
}

// The size is taken as it is, without the CsDPI scaling that Wallpaper applies, so the caller
// passes a size already scaled for its screen.
wxImage DocumentTreeImage(int index, int size)
{
    // The upper bound follows the array: with six drawings 5 passes, while 6 and -1 give an empty
    // image. The cast to int keeps the comparison signed.
    if (index < 0 || index >= static_cast<int>(std::size(TreeSvgs)))
    {
        return wxImage();
    }
    return Render(TreeSvgs[index], size, size);
}
} // namespace ReaderPicture
