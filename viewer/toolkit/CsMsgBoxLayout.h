// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <vector>

// The geometry of a message box, computed without a window: the base layout (icon, wrapped text, the row of
// standard buttons, the band behind them) and the two ways an extra control is fitted in: below the text
// (check box, link), growing the box by what the control needs, or at the left of the button row (button),
// widening the box when the row would not fit. All rectangles are client coordinates of the box.
struct CsMsgBoxGeometry
{
    SIZE box{0, 0};
    RECT icon{0, 0, 0, 0};
    RECT text{0, 0, 0, 0};
    // The standard buttons in row order.
    std::vector<RECT> buttons;
    RECT extra{0, 0, 0, 0};
    // Client y where the band behind the buttons begins.
    int bandTop = 0;
};

class CsMsgBoxLayout
{
public:
    // Size a text needs when it may wrap at the given width (0 or less: no wrapping).
    using MeasureText = std::function<SIZE(int width)>;

    // Fixed distances of the base layout, in pixels at 96 dpi.
    static constexpr int kMargin = 12;
    static constexpr int kIconGap = 12;
    static constexpr int kButtonGap = 8;
    static constexpr int kMinButtonWidth = 88;
    static constexpr int kTextWidthLimit = 420;

    // The plain box: text measured with MeasureText at textWidthLimit (kTextWidthLimit, or less where the screen
    // has less room), the icon (0 x 0 for none) left of it, the buttons of equal size in a row at the right under
    // both; the band starts one margin above the buttons, as far as they keep from the bottom.
    static CsMsgBoxGeometry Base(const MeasureText& measureText, const SIZE& iconSize, int buttonCount,
                                 const SIZE& buttonSize, int textWidthLimit = kTextWidthLimit);
    // Band top = first button's top - (box bottom - first button's bottom).
    static int MeasureBand(const CsMsgBoxGeometry& geometry);

    // A check box or link below the text: measured at the text's width, the box widened by what the control
    // needs beyond that width and heightened by spacing + its height; the buttons move by both amounts and the
    // control sits at the text's left, spacing below it. Then the band is measured again.
    static void PlaceBelowText(CsMsgBoxGeometry& geometry, const MeasureText& measureControl, int spacing);
    // An extra button at the left of the row, as wide as the first standard button, at the row's margin from
    // the box's left edge; the box widens when the row and the button need more room, and the standard
    // buttons move right when the button would overlap them.
    static void PlaceButton(CsMsgBoxGeometry& geometry);

    // The check box's size: the mark plus the text wrapped at width - mark, at least the mark's height.
    static SIZE MeasureCheckbox(const MeasureText& measureText, int width, int markWidth, int markHeight);
};
