// SPDX-License-Identifier: MIT
#pragma once

#include <wx/image.h>

// The program's own pictures, drawn from SVG texts compiled into it.
namespace ReaderPicture
{
// The background picture of the empty document pane, at its natural size (scaled for the screen).
wxImage Wallpaper();
// The document tree's image at index (CsDocumentTreeImage), size x size pixels, transparent around.
wxImage DocumentTreeImage(int index, int size);
} // namespace ReaderPicture
