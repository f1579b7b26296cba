// SPDX-License-Identifier: MIT
#include "viewer/app/ReaderImages.h"

#include "viewer/toolkit/CsImage.h"

#include <cstdint>
#include <cstring>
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

BOOL LoadPicture(HINSTANCE, LPCSTR name, LPCSTR, CByteArray& bytes)
{
    // Pictures are asked for by number, as resources are.
    if (reinterpret_cast<std::uintptr_t>(name) != ReaderImages::AboutPicture)
    {
        return FALSE;
    }
    bytes.SetSize(static_cast<INT_PTR>(AboutSvg.size()));
    std::memcpy(bytes.GetData(), AboutSvg.data(), AboutSvg.size());
    return TRUE;
}
} // namespace

void ReaderImages::Install()
{
    static const bool started = CsImage::StartupGdiplus();
    (void)started;
    CsImage::SetResourceLoader(&LoadPicture);
}
