// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsMsgBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A text of length characters, 7 pixels each, 15 pixels a line, wrapped at whole characters.
CsMsgBoxLayout::MeasureText Chars(int length)
{
    // The length is captured by value, so the returned function can outlive this call.
    return [length](int width)
    {
        // A width of zero or less means no wrapping, so all characters go on one line. A positive
        // width below 7 still fits one character, which keeps the divisor below from being zero.
        const int perLine = width > 0 ? std::max(1, width / 7) : length;
        // Rounds up: 200 characters at 60 a line give 4 lines, 60 pixels high.
        const int lines = (length + perLine - 1) / perLine;
        return SIZE{std::min(length, perLine) * 7, lines * 15};
    };
}

CsMsgBoxLayout::MeasureText Fixed(SIZE size)
{
    // Ignores the width, for a control whose size does not change with wrapping.
    return [size](int) { return size; };
}

void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}
} // namespace

TEST(CsMsgBoxLayoutTest, BoxSizesWithEachExtraControl)
{
    enum Extra
    {
        None,
        Check,
        Link,
        Button
    };
    struct Case
    {
        const char* name;
        int textLength;
        int buttons;
        Extra extra;
        // Null where PlaceBelowText is not called, since only the Check and Link cases measure a
        // control.
        CsMsgBoxLayout::MeasureText control;
        SIZE box;
        // All zero where nothing is placed below the text. In the wrapping check box case, 210
        // pixels less 20 for the mark leave 190, or 27 characters a line. The 60 characters then
        // take 3 lines of 189 x 45, and the rectangle is 209 x 45.
        RECT extraRect;
        // In the plain case the box is 278 wide, so the last button ends at 266 and starts at 178.
        // A gap of 8 puts the first at 82 to 170.
        RECT firstButton;
        // In the plain case the icon sets the height: 12 + 32 + 12 = 56. Four lines of text
        // outgrow it: 12 + 60 + 12 = 84.
        int bandTop;
    };
    const SIZE icon{32, 32};
    const SIZE button{88, 28};
    const Case cases[] = {
        {"plain box, two buttons at the right", 30, 2, None, nullptr, {278, 108}, {0, 0, 0, 0}, {82, 68, 170, 96}, 56},
        {"long text wraps at the limit", 200, 1, None, nullptr, {488, 136}, {0, 0, 0, 0}, {388, 96, 476, 124}, 84},
        {"check box wraps at the text width",
         30,
         2,
         Check,
         [](int width) { return CsMsgBoxLayout::MeasureCheckbox(Chars(60), width, 20, 16); },
         {278, 173},
         {56, 47, 265, 92},
         {82, 133, 170, 161},
         121},
        {"check box mark taller than its text",
         30,
         1,
         Check,
         [](int width) { return CsMsgBoxLayout::MeasureCheckbox(Chars(3), width, 20, 16); },
         {278, 144},
         {56, 47, 97, 63},
         {178, 104, 266, 132},
         92},
        {"link wider than the text widens the box",
         2,
         1,
         Link,
         Fixed({300, 15}),
         {398, 133},
         {56, 37, 356, 52},
         {298, 93, 386, 121},
         81},
        {"extra button widens the row", 30, 2, Button, nullptr, {308, 108}, {12, 68, 100, 96}, {112, 68, 200, 96}, 56},
        {"extra button with room to spare",
         60,
         1,
         Button,
         nullptr,
         {488, 108},
         {12, 68, 100, 96},
         {388, 68, 476, 96},
         56},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The base layout comes first because the Place calls change it in place, moving the
        // buttons and widening the box where needed.
        CsMsgBoxGeometry geometry = CsMsgBoxLayout::Base(Chars(c.textLength), icon, c.buttons, button);
        switch (c.extra)
        {
        case Check:
            CsMsgBoxLayout::PlaceBelowText(geometry, c.control, 20);
            break;
        case Link:
            CsMsgBoxLayout::PlaceBelowText(geometry, c.control, 10);
            break;
        case Button:
            CsMsgBoxLayout::PlaceButton(geometry);
            break;
        default:
            break;
        }
        EXPECT_EQ(c.box.cx, geometry.box.cx);
        EXPECT_EQ(c.box.cy, geometry.box.cy);
        ExpectRect(c.extraRect, geometry.extra);
        // Has to stop the test here, as front() and back() are undefined on an empty list.
        ASSERT_FALSE(geometry.buttons.empty());
        ExpectRect(c.firstButton, geometry.buttons.front());
        EXPECT_EQ(c.bandTop, geometry.bandTop);
        // Every button stays inside the box, and the last keeps the row's margin from the right edge.
        EXPECT_LE(geometry.buttons.back().right, geometry.box.cx - CsMsgBoxLayout::kMargin);
    }
}
