// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace AppTest
{
// Drags the file with the mouse, as a file manager's window would, from a window of its own at the screen's top left
// to the screen point, and lets go there once the window under the point has said it takes the file; the toolkit's
// events are handled meanwhile. False when the drag did not start, was not taken or did not end. Needs the display
// (Xvfb).
bool DragFileTo(const std::string& file, int targetX, int targetY);
// Presses the keys (X key names: "Control_L", "o", "F10") one after another and lets them go in reverse order, as a
// user typing a chord, with the pointer over the middle of the screen, where the focus follows it while no window
// manager runs. For windows of another process on the display; false when the display cannot be opened.
bool PressKeys(const std::vector<std::string>& keys);
// Clicks the left mouse button at the screen point, for windows of another process on the display; false when the
// display cannot be opened.
bool ClickAt(int x, int y);
} // namespace AppTest
