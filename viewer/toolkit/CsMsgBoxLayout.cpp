// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsMsgBoxLayout.h"

#include <algorithm>

namespace
{
void Offset(RECT& rect, int dx, int dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}
} // namespace

CsMsgBoxGeometry CsMsgBoxLayout::Base(const MeasureText& measureText, const SIZE& iconSize, int buttonCount,
                                      const SIZE& buttonSize, int textWidthLimit)
{
    CsMsgBoxGeometry geometry;
    const SIZE text = measureText(textWidthLimit);
    // The gap belongs to the icon, so without one the text starts at the margin; a 32-pixel icon
    // puts it at 12 + 32 + 12 = 56.
    const int textLeft = kMargin + (iconSize.cx > 0 ? iconSize.cx + kIconGap : 0);
    geometry.icon = RECT{kMargin, kMargin, kMargin + iconSize.cx, kMargin + iconSize.cy};
    geometry.text = RECT{textLeft, kMargin, textLeft + text.cx, kMargin + text.cy};
    const int contentHeight = std::max<int>(text.cy, iconSize.cy);

    // Zero buttons need their own case, since the formula would give a width of -kButtonGap.
    const int rowWidth = buttonCount > 0 ? buttonCount * buttonSize.cx + (buttonCount - 1) * kButtonGap : 0;
    geometry.box.cx = std::max(textLeft + text.cx + kMargin, rowWidth + 2 * kMargin);
    // One margin separates the content from the band, the other the band from the buttons: content
    // 40 high gives buttons at 12 + 40 + 24 = 76 and a band at 64.
    const int buttonsTop = kMargin + contentHeight + 2 * kMargin;
    geometry.box.cy = buttonsTop + buttonSize.cy + kMargin;
    int x = geometry.box.cx - kMargin - rowWidth;
    for (int i = 0; i < buttonCount; ++i)
    {
        geometry.buttons.push_back(RECT{x, buttonsTop, x + buttonSize.cx, buttonsTop + buttonSize.cy});
        x += buttonSize.cx + kButtonGap;
    }
    geometry.bandTop = MeasureBand(geometry);
    return geometry;
}

int CsMsgBoxLayout::MeasureBand(const CsMsgBoxGeometry& geometry)
{
    // Without buttons the band begins at the box's bottom edge and so has no height.
    if (geometry.buttons.empty())
    {
        return geometry.box.cy;
    }
    const RECT& first = geometry.buttons.front();
    return first.top - (geometry.box.cy - first.bottom);
}

void CsMsgBoxLayout::PlaceBelowText(CsMsgBoxGeometry& geometry, const MeasureText& measureControl, int spacing)
{
    const int textWidth = geometry.text.right - geometry.text.left;
    // An empty text has width 0, which asks for no wrapping; the box then widens by the control's
    // whole width.
    const SIZE size = measureControl(textWidth);
    const int extraWidth = std::max(0, static_cast<int>(size.cx) - textWidth);
    const int grow = spacing + size.cy;
    geometry.box.cx += extraWidth;
    geometry.box.cy += grow;
    for (RECT& button : geometry.buttons)
    {
        // Only what lies below the text makes room; a button or icon beside it keeps its place.
        if (button.top > geometry.text.bottom)
        {
            Offset(button, extraWidth, grow);
        }
    }
    if (geometry.icon.top > geometry.text.bottom)
    {
        Offset(geometry.icon, extraWidth, grow);
    }
    const int top = geometry.text.bottom + spacing;
    geometry.extra = RECT{geometry.text.left, top, geometry.text.left + size.cx, top + size.cy};
    geometry.bandTop = MeasureBand(geometry);
}

void CsMsgBoxLayout::PlaceButton(CsMsgBoxGeometry& geometry)
{
    if (geometry.buttons.empty())
    {
        return;
    }
    const RECT first = geometry.buttons.front();
    int rowLeft = first.left;
    int rowRight = first.right;
    for (const RECT& button : geometry.buttons)
    {
        rowLeft = std::min<int>(rowLeft, button.left);
        rowRight = std::max<int>(rowRight, button.right);
    }
    // The row's distance from the bottom also serves as the horizontal margin.
    const int margin = geometry.box.cy - first.bottom;
    const int width = first.right - first.left;
    // Three margins: left of the extra button, between it and the row, and right of the row. With
    // margin 12, width 88 and a row of 184 that is 308.
    const int needed = 3 * margin + width + (rowRight - rowLeft);
    if (needed > geometry.box.cx)
    {
        geometry.box.cx = needed;
    }
    geometry.extra = RECT{margin, first.top, margin + width, first.bottom};
    if (width + 2 * margin > rowLeft)
    {
        // In a 268-wide box that row starts at 72 and must start at 112, so it moves by 40, just
        // what the box gained, and keeps its right margin.
        const int shift = width + 2 * margin - rowLeft;
        for (RECT& button : geometry.buttons)
        {
            Offset(button, shift, 0);
        }
    }
    geometry.bandTop = MeasureBand(geometry);
}

SIZE CsMsgBoxLayout::MeasureCheckbox(const MeasureText& measureText, int width, int markWidth, int markHeight)
{
    // A width no larger than the mark's becomes 0, so the text is measured unwrapped.
    const SIZE text = measureText(std::max(0, width - markWidth));
    return SIZE{text.cx + markWidth, std::max<LONG>(text.cy, markHeight)};
}
