// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace AppTest
{
// Drags the file with the mouse, as a file manager's window would, from a window of its own at the screen's top left
// to the screen point, and lets go there; the toolkit's events are handled meanwhile. Needs the display (Xvfb).
void DragFileTo(const std::string& file, int targetX, int targetY);
} // namespace AppTest
