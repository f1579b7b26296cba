// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsSvgImage.h"

#include "viewer/toolkit/CsImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Four 16 x 16 cells: red, half-transparent green, blue, and a group that is not a cell; a commented
// sheet with a document type, as drawing programs write them.
const char* const Strip = R"(<?xml version="1.0"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="16" viewBox="0 0 64 16">
  <!-- cells -->
  <g id="red"><rect x="0" y="0" width="16" height="16" fill="#FF0000"/></g>
  <g id="green"><rect x="16" y="0" width="16" height="16" fill="#00FF00" fill-opacity="0.5"/></g>
  <g id="#hidden"/>
  <g><rect x="32" y="0" width="8" height="8" fill="#000000"/></g>
  <g id="blue"><rect x="32" y="0" width="16" height="16" fill="#0000FF"/></g>
  <g id="empty"/>
</svg>)";

struct Pixel
{
    // In the byte order of the rendered buffer. Held as int so that failed checks print numbers,
    // not characters.
    int b, g, r, a;
};

Pixel At(const BYTE* pixels, int width, int x, int y)
{
    // Four bytes a pixel and no padding between rows: (24, 8) in a buffer 64 wide starts at byte
    // (8 * 64 + 24) * 4 = 2144.
    const BYTE* p = pixels + (y * width + x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}
} // namespace

TEST(CsSvgImageTest, ReadsTheCellsOfAStrip)
{
    CsSvgImage image;
    ASSERT_TRUE(image.LoadFromText(Strip, TRUE));
    // The cells are red, green, blue and empty. The group whose id starts with # and the one
    // without an id do not count, but an empty group with an id does.
    ASSERT_EQ(image.GetGroupIds().GetSize(), 4);
    EXPECT_EQ(image.GetGroupIds()[0], "red");
    EXPECT_EQ(image.GetGroupIds()[2], "blue");
    // A height of 0 asks for the sheet's own size; the cell width is the sheet's divided by the
    // number of cells, 64 / 4 = 16.
    const SIZE own = image.GetCellSize(0, nullptr);
    EXPECT_EQ(own.cx, 16);
    EXPECT_EQ(own.cy, 16);
    // The width follows the height in proportion: at 24 high the strip is 96 wide, and a quarter
    // of that is 24.
    const SIZE scaled = image.GetCellSize(24, nullptr);
    EXPECT_EQ(scaled.cx, 24);
    EXPECT_EQ(scaled.cy, 24);

    // Not a strip: the whole sheet is one picture.
    CsSvgImage single;
    ASSERT_TRUE(single.LoadFromText(Strip, FALSE));
    EXPECT_EQ(single.GetCellSize(0, nullptr).cx, 64);
    // Each failed load must also clear the sheet loaded above, which the last check confirms.
    EXPECT_FALSE(single.LoadFromText("", FALSE));
    EXPECT_FALSE(single.LoadFromText("<svg", TRUE));
    EXPECT_FALSE(single.IsLoaded());
}

TEST(CsSvgImageTest, RendersStraightAlphaInBlueGreenRedOrder)
{
    CsSvgImage image;
    ASSERT_TRUE(image.LoadFromText(Strip, TRUE));
    BYTE* pixels = nullptr;
    ASSERT_TRUE(image.RenderPixels(64, 16, &pixels, 0, FALSE));
    // RenderPixels hands over an array that the caller must release with delete[], which this
    // pointer does.
    std::unique_ptr<BYTE[]> owned(pixels);
    const Pixel red = At(pixels, 64, 8, 8);
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(red.a, 255);
    // Half-transparent green keeps its full colour once the premultiplication is undone.
    const Pixel green = At(pixels, 64, 24, 8);
    EXPECT_EQ(green.g, 255);
    EXPECT_NEAR(green.a, 128, 1);
    // x = 60 lies in the fourth cell, 48 to 63, where nothing is drawn, so the background of 0
    // leaves it transparent.
    const Pixel none = At(pixels, 64, 60, 8);
    EXPECT_EQ(none.a, 0);

    // Over an opaque white background, with the alpha cleared.
    BYTE* opaque = nullptr;
    ASSERT_TRUE(image.RenderPixels(64, 16, &opaque, 0xFFFFFFFF, TRUE));
    std::unique_ptr<BYTE[]> ownedOpaque(opaque);
    // Half green over white keeps green at 255 and brings red down to about 127. Alpha is 0
    // because clearing it comes after blending.
    const Pixel blended = At(opaque, 64, 24, 8);
    EXPECT_EQ(blended.g, 255);
    EXPECT_NEAR(blended.r, 127, 1);
    EXPECT_EQ(blended.a, 0);
    EXPECT_EQ(At(opaque, 64, 60, 8).r, 255);
}

TEST(CsSvgImageTest, RendersOneCellAtAnySize)
{
    CsSvgImage image;
    ASSERT_TRUE(image.LoadFromText(Strip, TRUE));
    // Cell 2 at 24 x 24: the strip is rendered 96 x 24 and cut at (48, 0, 72, 24).
    std::unique_ptr<wxImage> blue(image.RenderHBITMAP(24, 24, 2, static_cast<COLORREF>(-1), FALSE));
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->GetWidth(), 24);
    EXPECT_EQ(blue->GetHeight(), 24);
    EXPECT_EQ(blue->GetBlue(12, 12), 255);
    EXPECT_EQ(blue->GetRed(12, 12), 0);
    EXPECT_EQ(blue->GetAlpha(12, 12), 255);

    // Cutting out a cell renders the whole strip once, and the counter counts those renderings,
    // not the calls.
    EXPECT_EQ(image.GetRenderCount(), 1);

    // The same size, background and alpha again come from the cache, drawn once only.
    BYTE* again = nullptr;
    // 96 x 24 is the size the strip had for the cell above, and a colour of -1 there matches a
    // background of 0 here, so the cached pixels serve both. Pixel (60, 12) falls in the blue
    // cell, 48 to 71.
    ASSERT_TRUE(image.RenderPixels(96, 24, &again, 0, FALSE));
    std::unique_ptr<BYTE[]> owned(again);
    EXPECT_EQ(At(again, 96, 60, 12).b, 255);
    EXPECT_EQ(image.GetRenderCount(), 1);
    // Another cell of the same size is cut from the same cached strip, without a new rendering.
    std::unique_ptr<wxImage> red(image.RenderHBITMAP(24, 24, 0, static_cast<COLORREF>(-1), FALSE));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->GetRed(12, 12), 255);
    EXPECT_EQ(image.GetRenderCount(), 1);

    // A change of size, background or alpha clearing draws again and replaces the cache.
    std::unique_ptr<wxImage> whole(image.RenderHBITMAP(32, 8, -1, RGB(0, 0, 0), TRUE));
    // Index -1 gives the whole sheet instead of one cell. At 32 x 8 it is half size, so the red
    // cell covers x = 0 to 7 and (2, 4) is inside it.
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetWidth(), 32);
    EXPECT_EQ(whole->GetRed(2, 4), 255);
    EXPECT_EQ(image.GetRenderCount(), 2);
    // The order matters: after the first entry, each differs from the one before in a single
    // value, so each miss is due to that value. The first entry was cached earlier and must be
    // drawn again, because the 32 x 8 picture replaced it.
    const struct
    {
        int width;
        DWORD background;
        BOOL clearAlpha;
    } misses[] = {{96, 0, FALSE}, {96, 0x000000FF, FALSE}, {96, 0x000000FF, TRUE}, {32, 0x000000FF, TRUE}};
    // Starts from the two renderings already made and rises by one for each miss.
    int expected = 2;
    for (const auto& miss : misses)
    {
        BYTE* pixels = nullptr;
        ASSERT_TRUE(image.RenderPixels(miss.width, 24, &pixels, miss.background, miss.clearAlpha));
        delete[] pixels;
        EXPECT_EQ(image.GetRenderCount(), ++expected) << miss.width << " " << miss.background << " " << miss.clearAlpha;
    }
    // The last one is cached.
    BYTE* last = nullptr;
    ASSERT_TRUE(image.RenderPixels(32, 24, &last, 0x000000FF, TRUE));
    delete[] last;
    EXPECT_EQ(image.GetRenderCount(), expected);
}

TEST(CsSvgImageTest, SizeFromTheViewBoxWithoutAnAbsoluteSize)
{
    CsSvgImage image;
    ASSERT_TRUE(image.LoadFromText(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"/>)", FALSE));
    // With no width or height given, the size is that of the viewBox.
    EXPECT_EQ(image.GetDocumentWidth(), 40);
    EXPECT_EQ(image.GetDocumentHeight(), 20);
}

TEST(CsSvgImageTest, AGroupWithAnEmptyIdIsACell)
{
    CsSvgImage image;
    ASSERT_TRUE(image.LoadFromText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="16">
        <g id="first"/><g id=""/><g id="#skipped"/><g/></svg>)",
                                   TRUE));
    // An empty id still makes a cell, unlike a missing one. The two cells that remain share the 32
    // pixels, which gives the width of 16 below.
    ASSERT_EQ(image.GetGroupIds().GetSize(), 2);
    EXPECT_EQ(image.GetGroupIds()[1], "");
    EXPECT_EQ(image.GetCellSize(0, nullptr).cx, 16);
}

TEST(CsSvgImageTest, ASizeNoImageCanHaveIsRefused)
{
    // Sizes beyond the integer range gave negative cell sizes (a float-to-int overflow).
    const char* const texts[] = {
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e12" height="16"/>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="1e12"/>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1e12 1e12"/>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="32768" height="16"/>)",
    };
    // One side out of range is enough for refusal, whether it comes from an attribute or the
    // viewBox; 32768 is the smallest value refused here.
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CsSvgImage image;
        EXPECT_FALSE(image.LoadFromText(text, FALSE));
        EXPECT_FALSE(image.IsLoaded());
        // The refused size must not be left behind in the object.
        EXPECT_EQ(image.GetDocumentWidth(), 0);
    }
    // The limit is inclusive: 32767 is still accepted.
    CsSvgImage largest;
    ASSERT_TRUE(largest.LoadFromText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32767" height="1"/>)", FALSE));
    EXPECT_EQ(largest.GetCellSize(0, nullptr).cx, 32767);
}

TEST(CsSvgImageTest, LoadsSheetsFromTheProgramsResources)
{
    CsImage::SetResourceLoader([](HINSTANCE, LPCSTR name, LPCSTR, CByteArray& bytes) {
        // A numeric resource arrives as a number in place of a pointer, so the name is compared by
        // value and must not be read as text.
        if (reinterpret_cast<std::uintptr_t>(name) != 4711)
        {
            return FALSE;
        }
        const std::string text = Strip;
        // The array has to be sized before the copy, which writes straight into its storage. No
        // terminating null is added.
        bytes.SetSize(static_cast<INT_PTR>(text.size()));
        std::copy(text.begin(), text.end(), bytes.GetData());
        return TRUE;
    });
    // The cells are 16 x 16 in the sheet, so 32 doubles both sides, and the red cell is the one
    // returned.
    std::unique_ptr<wxImage> cell(LoadSvgResourceBitmap(nullptr, 4711, 32, 0, 0, RGB(255, 255, 255), "SVG"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetWidth(), 32);
    EXPECT_EQ(cell->GetHeight(), 32);
    EXPECT_EQ(cell->GetRed(16, 16), 255);
    EXPECT_EQ(cell->GetGreen(16, 16), 0);
    // The loader above turns down every number but 4711, and the failure comes back as a null
    // image.
    EXPECT_FALSE(LoadSvgResourceBitmap(nullptr, 1, 32, 0, 0, RGB(255, 255, 255), "SVG"));
    // The loader is shared by the whole program, so it is reset to keep this sheet out of later
    // tests.
    CsImage::SetResourceLoader({});
}
