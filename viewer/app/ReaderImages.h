// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

// The program's compiled-in pictures, loaded by identifier through CsImage's resource loader. The pictures are SVG
// drawings: load them with the type "SVG".
namespace ReaderImages
{
constexpr UINT AboutPicture = 143;

// Starts the image decoders once and installs the loader of the program's pictures; harmless to call again.
void Install();
} // namespace ReaderImages
