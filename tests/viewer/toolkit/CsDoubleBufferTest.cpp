// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDoubleBuffer.h"

#include "viewer/toolkit/CsDPI.h"

#include <gtest/gtest.h>
#include <wx/graphics.h>

namespace
{
// Makes CsDPI report a fixed resolution for as long as the object lives. The destructor sets an
// empty source and does not bring back an earlier one, so these scopes must follow one another and
// not be nested.
class ScopedDpi
{
public:
    explicit ScopedDpi(int dpi)
    {
        CsDPI::SetDpiSource(
            [dpi](int& x, int& y)
            {
                x = dpi;
                y = dpi;
                return true;
            });
    }
    ~ScopedDpi() { CsDPI::SetDpiSource({}); }
};
} // namespace

TEST(CsDoubleBufferTest, DrawsInTheTargetsCoordinates)
{
    // The buffer covers 10 by 10 pixels starting at (100, 50), so a rectangle drawn at that point
    // must land on image pixel (0, 0).
    CsDoubleBuffer buffer(nullptr, RECT{100, 50, 110, 60});
    ASSERT_NE(buffer.GetGraphics(), nullptr);
    buffer->SetBrush(*wxRED_BRUSH);
    // An outline would colour neighbouring pixels and spoil the check that (1, 1) stays
    // transparent.
    buffer->SetPen(*wxTRANSPARENT_PEN);
    buffer->DrawRectangle(100, 50, 1, 1);
    const wxImage& image = buffer.Finish();
    ASSERT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetAlpha(0, 0), 255);
    EXPECT_EQ(image.GetAlpha(1, 1), 0);
    // Finish ends the drawing: the graphics object is gone afterwards.
    EXPECT_EQ(buffer.GetGraphics(), nullptr);
}

TEST(CsDoubleBufferTest, GlyphShapesFollowTheScreenScale)
{
    {
        ScopedDpi dpi(96);
        const std::vector<RECT> triangle = CsGDI::DownTriangleShape(RECT{0, 0, 16, 16});
        ASSERT_EQ(triangle.size(), 3u);
        // Rows narrow by one pixel on each side: 5, 3, then 1 wide.
        EXPECT_EQ(triangle[0].right - triangle[0].left, 5);
        EXPECT_EQ(triangle[1].right - triangle[1].left, 3);
        EXPECT_EQ(triangle[2].right - triangle[2].left, 1);
        EXPECT_EQ(triangle[1].left, triangle[0].left + 1);
        EXPECT_EQ(CsGDI::EllipsisShape(RECT{0, 0, 16, 16}).size(), 3u);
        EXPECT_EQ(CsGDI::DotCrossShape(RECT{0, 0, 16, 16})[0].left, 7);
    }
    {
        ScopedDpi dpi(192);
        const std::vector<RECT> chevron = CsGDI::UpChevronWithBarShape(RECT{0, 0, 32, 32});
        // 14 made odd is 15 wide with a half of 7: 15 columns and a bar.
        ASSERT_EQ(chevron.size(), 16u);
        // The bar is the last rectangle. The first column starts 7 pixels in from its left end,
        // which is the middle of 15.
        const RECT& bar = chevron.back();
        EXPECT_EQ(bar.right - bar.left, 15);
        EXPECT_EQ(chevron[0].left - bar.left, 7);
        EXPECT_EQ(chevron[0].bottom - chevron[0].top, 6);
    }
}
