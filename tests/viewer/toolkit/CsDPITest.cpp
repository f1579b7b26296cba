// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDPI.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <map>

namespace
{
// Puts the screen at a chosen DPI for one test and restores the default source afterwards.
class ScopedDpi
{
public:
    explicit ScopedDpi(int dpi, int screenWidth = 1920, int screenHeight = 1080)
    {
        // The values are captured by copy because the function is called long after the
        // constructor's parameters are gone.
        CsDPI::SetDpiSource(
            [dpi](int& x, int& y)
            {
                x = dpi;
                y = dpi;
                return true;
            });
        CsDPI::SetMetricSource(
            [screenWidth, screenHeight](int index) {
                return index == SM_CXSCREEN ? screenWidth : index == SM_CYSCREEN ? screenHeight : 0;
            });
    }
    ~ScopedDpi()
    {
        CsDPI::SetDpiSource({});
        CsDPI::SetMetricSource({});
        // The loader is dropped as well, although the constructor sets none: FakeBitmaps::Install
        // must therefore be called anew within each ScopedDpi.
        CsDPI::SetBitmapLoader({});
    }
};

// Bitmap resources made of solid colours: the id is the red channel, so a test sees which was loaded.
struct FakeBitmaps
{
    std::map<UINT, wxSize> sizes;

    void Install() const
    {
        // The loader holds its own copy of the sizes, so it does not depend on this object's
        // lifetime; sizes added after Install are not seen.
        CsDPI::SetBitmapLoader(
            [sizes = sizes](HINSTANCE, UINT id, wxImage& image)
            {
                const auto found = sizes.find(id);
                if (found == sizes.end())
                {
                    return false;
                }
                image = wxImage(found->second.x, found->second.y);
                // The id is cut to one byte, so ids can be told apart by colour only up to 255.
                image.SetRGB(wxRect(0, 0, found->second.x, found->second.y), static_cast<unsigned char>(id), 0, 0);
                return true;
            });
    }
};
} // namespace

TEST(CsDPITest, ScalesAndUnscalesAtCommonDensities)
{
    struct Case
    {
        int dpi;
        int percent;
        int scaled10;
        int scaled7;
        int unscaled100;
        int points9;
    };
    // Results are rounded to the nearest pixel. At 120 DPI, 10 gives 12.5 and so 13, and 7 gives
    // 8.75 and so 9; at 144, unscaling 100 gives 66.67 and so 67. Points count 72 to the inch: 9 *
    // 120 / 72 = 15.
    const Case cases[] = {
        {96, 100, 10, 7, 100, 12},
        {120, 125, 13, 9, 80, 15},
        {144, 150, 15, 11, 67, 18},
        {192, 200, 20, 14, 50, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        ScopedDpi dpi(c.dpi);
        EXPECT_EQ(CsDPI::GetScalePercent(), c.percent);
        EXPECT_EQ(CsDPI::ScaleX(10), c.scaled10);
        EXPECT_EQ(CsDPI::ScaleY(7), c.scaled7);
        EXPECT_EQ(CsDPI::UnscaleX(100), c.unscaled100);
        EXPECT_EQ(CsDPI::PointsToPixels(9), c.points9);
        // The floating-point overload does not round: 2.5 at 120 DPI is 3.125.
        EXPECT_DOUBLE_EQ(CsDPI::ScaleX(2.5), c.dpi * 2.5 / 96.0);

        RECT rect{1, 2, 30, 40};
        CsDPI::ScaleRect(rect);
        EXPECT_EQ(rect.left, CsDPI::ScaleX(1));
        EXPECT_EQ(rect.bottom, CsDPI::ScaleY(40));
        const SIZE size = CsDPI::ScaleSize(SIZE{16, 16});
        EXPECT_EQ(size.cx, CsDPI::ScaleX(16));
    }
}

TEST(CsDPITest, MulDivRoundsHalfAwayFromZeroAndRefusesZeroDivisor)
{
    EXPECT_EQ(CsDPI::MulDiv(1, 3, 2), 2);
    EXPECT_EQ(CsDPI::MulDiv(-1, 3, 2), -2);
    EXPECT_EQ(CsDPI::MulDiv(5, 1, 4), 1);
    // A zero divisor is answered with -1 instead of a division.
    EXPECT_EQ(CsDPI::MulDiv(1, 1, 0), -1);
    // The product of 4000000000 does not fit in 32 bits, so it has to be formed in a wider type
    // before dividing.
    EXPECT_EQ(CsDPI::MulDiv(2000000000, 2, 2), 2000000000);
}

TEST(CsDPITest, ScreenWithoutAnswerStaysAt96)
{
    CsDPI::SetDpiSource([](int&, int&) { return false; });
    EXPECT_EQ(CsDPI::GetDpiX(), 96);
    EXPECT_EQ(CsDPI::GetScalePercent(), 100);
    // No ScopedDpi is used here, so the source is reset by hand for the tests that follow.
    CsDPI::SetDpiSource({});
}

TEST(CsDPITest, ScreenSizeIsComparedInDesignUnits)
{
    // At 200 % these 2560 x 1600 pixels are 1280 x 800 design units, so asking for one unit more
    // must fail.
    ScopedDpi dpi(192, 2560, 1600);
    EXPECT_TRUE(CsDPI::IsScreenAtLeast(1280, 800));
    EXPECT_FALSE(CsDPI::IsScreenAtLeast(1281, 800));
}

TEST(CsDPITest, SelectsTheVariantForTheScreen)
{
    // The ids are the bitmaps for 100, 200 and 400 %, and 0 says there is no such variant.
    CsDPI::RegisterBitmapVariants(nullptr, 100, 200, 0);
    CsDPI::RegisterBitmapVariants(nullptr, 110, 210, 410);
    struct Case
    {
        int dpi;
        UINT id;
        UINT expected;
        int scale;
    };
    // At 150 % the 200 % variant is taken, but at 125 % the base stays. At 300 % the 400 % variant
    // is taken if there is one, else the 200 % one. An unregistered id comes back unchanged with
    // scale 100.
    const Case cases[] = {
        {96, 100, 100, 100},  {144, 100, 200, 200}, {288, 100, 200, 200},
        {288, 110, 410, 400}, {120, 110, 110, 100}, {192, 999, 999, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dpi << " " << c.id);
        ScopedDpi dpi(c.dpi);
        int scale = 0;
        EXPECT_EQ(CsDPI::SelectBitmapVariant(nullptr, c.id, &scale), c.expected);
        EXPECT_EQ(scale, c.scale);
    }
    // A second registration leaves the first one's variants as they were.
    ScopedDpi dpi(144);
    int scale = 0;
    EXPECT_EQ(CsDPI::SelectBitmapVariant(nullptr, 100, &scale), 200u);
}

TEST(CsDPITest, LoadsTheBestVariantStretchedToTheScreen)
{
    FakeBitmaps bitmaps;
    // Each strip holds ten square cells, 16 pixels wide in the base and 32 in the variant.
    bitmaps.sizes = {{120, wxSize(160, 16)}, {220, wxSize(320, 32)}, {130, wxSize(160, 16)}};
    CsDPI::RegisterBitmapVariants(nullptr, 120, 220, 0);

    {
        // 150 %: the 200 % variant shrunk to 10 cells of 24 pixels.
        ScopedDpi dpi(144);
        bitmaps.Install();
        wxImage image;
        ASSERT_TRUE(CsDPI::LoadImage(nullptr, &image, 120, 16));
        EXPECT_EQ(image.GetWidth(), 240);
        EXPECT_EQ(image.GetHeight(), 24);
        // Red 220 shows that the larger variant was the source; the size alone would not tell it
        // from a stretched base.
        EXPECT_EQ(image.GetRed(0, 0), 220);
    }
    {
        // 100 %: the base unchanged.
        ScopedDpi dpi(96);
        bitmaps.Install();
        wxImage image;
        ASSERT_TRUE(CsDPI::LoadImage(nullptr, &image, 120, 16));
        EXPECT_EQ(image.GetWidth(), 160);
        EXPECT_EQ(image.GetRed(0, 0), 120);
    }
    {
        // Without variants at 125 %: a strip of 160 with cells of 16 becomes 10 cells of 20.
        ScopedDpi dpi(120);
        bitmaps.Install();
        wxImage image;
        ASSERT_TRUE(CsDPI::LoadImage(nullptr, &image, 130, 16));
        EXPECT_EQ(image.GetWidth(), 200);
        EXPECT_EQ(image.GetHeight(), 20);
        // The loader does not know this id, and its failure reaches the caller.
        EXPECT_FALSE(CsDPI::LoadImage(nullptr, &image, 4711, 16));
    }
}
