// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsGDI.h"

#include <gtest/gtest.h>

using namespace CsGDI;

// Checks the placing of an image in a box for each fit mode, including boxes that are tiny,
// mirrored or away from the origin.
TEST(CsGDITest, FitRectPlacesImagesByMode)
{
    struct Case
    {
        const char* name;
        RECT box;
        SIZE image;
        int mode;
        RECT expected;
    };
    // Inside takes the smaller scale: 60/100 = 0.6 gives 60 x 30 with 15 above and below. Fill
    // takes the larger: 60/50 = 1.2 gives 120 x 60, so 30 hangs over on each side. Natural keeps
    // 100 x 50 and centres it: (60 - 100) / 2 = -20. A side that would shrink below one pixel
    // stays at 1, and a box with left and right swapped gives a result swapped the same way.
    const Case cases[] = {
        {"inside", {0, 0, 60, 60}, {100, 50}, FitInside, {0, 15, 60, 45}},
        {"fill", {0, 0, 60, 60}, {100, 50}, FitFill, {-30, 0, 90, 60}},
        {"stretch", {0, 0, 60, 60}, {100, 50}, FitStretch, {0, 0, 60, 60}},
        {"natural", {0, 0, 60, 60}, {100, 50}, FitNatural, {-20, 5, 80, 55}},
        {"below one pixel", {0, 0, 1, 1}, {1000, 10}, FitInside, {0, 0, 1, 1}},
        {"mirrored", {60, 0, 0, 60}, {100, 50}, FitInside, {60, 15, 0, 45}},
        {"offset box", {10, 20, 110, 70}, {50, 50}, FitInside, {35, 20, 85, 70}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RECT out{};
        EXPECT_EQ(FitRect(&out, c.box, c.image, c.mode), &out);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
}

TEST(CsGDITest, ProcessorsChangeColoursPixelByPixel)
{
    // Pixels in the order blue, green, red, alpha.
    BYTE pixels[] = {0, 0, 0, 10, 255, 255, 255, 20, 100, 100, 100, 30, 10, 200, 50, 40};
    // The results fit a move of three tenths of the way towards 127: 0 + 38.1 gives 38 and 255 -
    // 38.4 gives 216, fractions dropped. Alpha stays.
    CenterValueProc centre(0.3);
    ApplyPixelProcs(pixels, 4, {&centre});
    EXPECT_EQ(pixels[0], 38);
    EXPECT_EQ(pixels[4], 216);
    EXPECT_EQ(pixels[3], 10);

    BYTE light[] = {100, 250, 0, 7};
    // 0.1 of 255 is 25.5: 100 becomes 125, 0 becomes 25, and 250 stops at 255 instead of wrapping
    // round.
    LightnessProc lighten(0.1);
    ApplyPixelProcs(light, 1, {&lighten});
    EXPECT_EQ(light[0], 125);
    EXPECT_EQ(light[1], 255);
    EXPECT_EQ(light[2], 25);
    EXPECT_EQ(light[3], 7);

    BYTE grey[] = {10, 200, 50, 40};
    GrayscaleProc grayscale;
    grayscale.Process(grey);
    // With blue first in memory, 200 is green, 50 red and 10 blue: 143.04 + 10.63 + 0.722 =
    // 154.392, stored as 154.
    const BYTE expected = static_cast<BYTE>(0.7152 * 200 + 0.2126 * 50 + 0.0722 * 10);
    EXPECT_EQ(grey[0], expected);
    EXPECT_EQ(grey[1], expected);
    EXPECT_EQ(grey[2], expected);

    // Each colour is multiplied by 128/255: 255 gives 128, 128 gives 64.25 and so 64, 2 gives 1.
    BYTE premultiplied[] = {255, 128, 2, 128};
    PremultiplyAlphaProc premultiply;
    premultiply.Process(premultiplied);
    EXPECT_EQ(premultiplied[0], 128);
    EXPECT_EQ(premultiplied[1], 64);
    EXPECT_EQ(premultiplied[2], 1);

    // The skip colour keeps all four bytes.
    const BYTE skip[] = {1, 2, 3, 4};
    // The second pixel differs from the skip colour in alpha alone, and that is enough for it to
    // be changed: 1 + 127.5 gives 128.
    BYTE kept[] = {1, 2, 3, 4, 1, 2, 3, 5};
    LightnessProc skipping(0.5, skip);
    ApplyPixelProcs(kept, 2, {&skipping});
    EXPECT_EQ(kept[0], 1);
    EXPECT_EQ(kept[4], 128);
}

TEST(CsGDITest, DisabledLookAndPixelImages)
{
    // Two pixels, 24 bits, rows padded to four bytes: blue then red, each row 8 bytes.
    const BYTE rows[] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0};
    // Two pixels take 6 bytes and the padding makes 8, so the green pixel of the second row starts
    // at byte 8. The input has no alpha and comes out opaque.
    const wxImage image = CreateDibFromPixels(2, 2, rows, 24);
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetBlue(0, 0), 255);
    EXPECT_EQ(image.GetRed(1, 0), 255);
    EXPECT_EQ(image.GetGreen(0, 1), 255);
    EXPECT_EQ(image.GetAlpha(0, 0), 255);

    const wxImage disabled = MakeDisabledBitmap(image);
    // Blue: grey 18.41 -> 18, centred 18 + 32.7 -> 50, lightened 50 + 25.5 -> 75.
    EXPECT_EQ(disabled.GetRed(0, 0), 75);
    EXPECT_EQ(disabled.GetGreen(0, 0), 75);
    // Copies of a wxImage share their pixels, so this catches a change made without detaching them
    // first.
    EXPECT_EQ(image.GetBlue(0, 0), 255);

    // Right and bottom are exclusive: columns 1 to 2 are one pixel wide, and the red pixel at (1,
    // 0) moves to (0, 0).
    const wxImage cropped = CropBitmap(image, RECT{1, 0, 2, 2});
    EXPECT_EQ(cropped.GetWidth(), 1);
    EXPECT_EQ(cropped.GetRed(0, 0), 255);
    EXPECT_FALSE(CreateDibFromPixels(2, 2, rows, 16).IsOk());
    EXPECT_TRUE(RectsIntersect(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
    // Rectangles that only touch at x = 10 do not intersect, while the pair above shares the pixel
    // (9, 9).
    EXPECT_FALSE(RectsIntersect(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10}));
}
