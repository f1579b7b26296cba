// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/iconbndl.h>

// The program's compiled-in pictures, loaded by identifier through CsImage's resource loader. The pictures are SVG
// drawings: load them with the type "SVG".
namespace ReaderImages
{
constexpr UINT AppIcon = 138;
constexpr UINT AboutPicture = 143;

// Starts the image decoders once and installs the loader of the program's pictures; harmless to call again.
void Install();
// The program's icon at 16, 32 and 48 pixels, for the title bars of its windows; empty when it cannot be drawn.
wxIconBundle AppIcons();
} // namespace ReaderImages
