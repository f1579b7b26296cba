// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsImage.h"

#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Gives a test its own temporary folder and deletes it with everything inside when the object goes
// out of scope. Each test that needs files declares it first, so it is destroyed after the images
// declared later.
class Sandbox
{
public:
    Sandbox()
    {
        // An array and not a pointer to a literal, because mkdtemp overwrites the X characters in
        // place.
        char pattern[] = "/tmp/velmoraimage-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~Sandbox() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// 200 x 100: left half red, right half blue.
wxImage TwoColours()
{
    wxImage image(200, 100);
    image.SetRGB(wxRect(0, 0, 100, 100), 255, 0, 0);
    // wxRect takes a corner and a size, so this covers columns 100 to 199.
    image.SetRGB(wxRect(100, 0, 100, 100), 0, 0, 255);
    return image;
}

// Takes an explicit size and opens in binary mode so that zero bytes and line ends are written
// unchanged. The stream is closed on return, so the file can be loaded at once.
void WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

TEST(CsImageTest, LoadsEachFormatByItsExtensionAndSavesItBack)
{
    Sandbox box;
    CsImage image;
    ASSERT_TRUE(image.LoadFromGdiplusBitmap(TwoColours()));
    struct Case
    {
        const char* name;
        int format;
        // How far a colour may be off after the round trip: nothing for PNG, BMP and TIFF, some
        // for JPEG, which is lossy, and for GIF with its palette.
        int tolerance;
    };
    // Saving is told the format by number while loading gets only the file name, so name and
    // number in a row must belong together.
    const Case cases[] = {{"picture.png", 0, 0},
                          {"picture.bmp", 1, 0},
                          {"picture.jpeg", 2, 40},
                          {"picture.gif", 3, 8},
                          {"picture.tiff", 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsImage::EncoderParams params;
        params.format = c.format;
        ASSERT_TRUE(image.SaveToFile(box.File(c.name).c_str(), params));
        CsImage loaded;
        ASSERT_TRUE(loaded.LoadFromFile(box.File(c.name).c_str()));
        EXPECT_EQ(loaded.GetWidth(), 200);
        EXPECT_EQ(loaded.GetHeight(), 100);
        // The samples lie far from the colour border at column 100, where JPEG would blend red and
        // blue.
        EXPECT_NEAR(loaded.GetImage().GetRed(20, 50), 255, c.tolerance);
        EXPECT_NEAR(loaded.GetImage().GetBlue(180, 50), 255, c.tolerance);
    }

    // WebP through libwebp, also under an upper-case extension.
    const std::vector<BYTE> bgra = {0, 0, 255, 255, 255, 0, 0, 128};
    uint8_t* encoded = nullptr;
    // The stride is 8 because a row holds 2 pixels of 4 bytes. The encoder allocates the output,
    // which has to be released with WebPFree once it is written out.
    const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), 2, 1, 8, &encoded);
    ASSERT_GT(size, 0u);
    WriteFile(box.File("picture.WEBP"), encoded, size);
    WebPFree(encoded);
    CsImage webp;
    ASSERT_TRUE(webp.LoadFromFile(box.File("picture.WEBP").c_str()));
    // In blue, green, red, alpha order the input is an opaque red pixel and a half-transparent
    // blue one. Blue must still be 255 at alpha 128, so the colours are not left multiplied by
    // alpha.
    EXPECT_EQ(webp.GetImage().GetRed(0, 0), 255);
    EXPECT_EQ(webp.GetImage().GetBlue(1, 0), 255);
    EXPECT_EQ(webp.GetImage().GetAlpha(1, 0), 128);

    // SVG by extension, in any case.
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"/>)";
    WriteFile(box.File("picture.SVG"), svg.data(), svg.size());
    CsImage vector;
    ASSERT_TRUE(vector.LoadFromFile(box.File("picture.SVG").c_str()));
    EXPECT_EQ(vector.GetWidth(), 30);
    CByteArray text;
    EXPECT_TRUE(vector.SaveToByteArray(text, CsImage::EncoderParams()));
    // An SVG saved with default parameters comes back with the length of its source text; the
    // request for format 2 below is refused.
    EXPECT_EQ(text.GetSize(), static_cast<INT_PTR>(svg.size()));
    CsImage::EncoderParams jpeg;
    jpeg.format = 2;
    EXPECT_FALSE(vector.SaveToByteArray(text, jpeg));
}

TEST(CsImageTest, CorruptOrMissingFilesLeaveTheImageEmpty)
{
    Sandbox box;
    // Starts with the genuine PNG signature, so the file looks like a PNG and fails only when the
    // rest is decoded.
    const std::string corrupt = "\x89PNG\r\n\x1A\nnot really";
    WriteFile(box.File("broken.png"), corrupt.data(), corrupt.size());
    CsImage image;
    // Filled first, to show that a failed load drops the old picture and does not keep it.
    ASSERT_TRUE(image.LoadFromGdiplusBitmap(TwoColours()));
    EXPECT_FALSE(image.LoadFromFile(box.File("broken.png").c_str()));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_FALSE(image.LoadFromFile(box.File("missing.webp").c_str()));
    EXPECT_FALSE(image.LoadFromMemory(nullptr, 0, FALSE));
    EXPECT_FALSE(image.LoadFromEmf(nullptr, RECT{0, 0, 10, 10}, nullptr, 96));
    CByteArray bytes;
    // The image is still empty at this point, and an empty image cannot be saved.
    EXPECT_FALSE(image.SaveToByteArray(bytes, CsImage::EncoderParams()));
}

TEST(CsImageTest, SavesScaledCopiesAndPersistsInArchives)
{
    Sandbox box;
    CsImage image;
    ASSERT_TRUE(image.LoadFromGdiplusBitmap(TwoColours()));
    CsImage::EncoderParams half;
    // Scales are percentages: 50 turns 200 x 100 into 100 x 50.
    half.scaleX = 50;
    half.scaleY = 50;
    CByteArray bytes;
    ASSERT_TRUE(image.SaveToByteArray(bytes, half));
    CsImage scaled;
    ASSERT_TRUE(scaled.LoadFromByteArray(bytes, FALSE));
    EXPECT_EQ(scaled.GetWidth(), 100);
    EXPECT_EQ(scaled.GetHeight(), 50);

    // Version 2 round trip, then a version 1 archive (no SVG flag) of raster bytes.
    const std::string path = box.File("image.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        image.Serialize(ar);
        // Closing writes out what the archive still buffers while the file is open. The archive is
        // declared after the file, so it is also destroyed before the file it points to. The block
        // ends before the path is opened again for reading.
        ar.Close();
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsImage loaded;
        loaded.Serialize(ar);
        EXPECT_EQ(loaded.GetWidth(), 200);
    }
    CByteArray png;
    ASSERT_TRUE(image.SaveToByteArray(png, CsImage::EncoderParams()));
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // Builds the older layout by hand: the version number and then the image bytes, with
        // nothing in between.
        ar << static_cast<LONG>(1);
        png.Serialize(ar);
        ar.Close();
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsImage loaded;
        loaded.Serialize(ar);
        EXPECT_EQ(loaded.GetHeight(), 100);
    }
    {
        // A cut archive leaves the image empty and throws nothing.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // Only the version number is written, so loading runs out of data at the very next field.
        ar << static_cast<LONG>(2);
        ar.Close();
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CsImage loaded;
        // The image holds a picture before the load, so IsEmpty below shows that the failure
        // cleared it.
        ASSERT_TRUE(loaded.LoadFromGdiplusBitmap(TwoColours()));
        loaded.Serialize(ar);
        EXPECT_TRUE(loaded.IsEmpty());
    }
}

TEST(CsImageTest, RendersFittedAndGrey)
{
    CsImage image;
    ASSERT_TRUE(image.LoadFromGdiplusBitmap(TwoColours()));
    RECT placed{};
    // The scale is 60/200 = 0.3, which gives 60 x 30 and a top of (60 - 30) / 2 = 15. The returned
    // image has the size of the fitted picture and not of the box, so pixels are read in its own
    // coordinates.
    const wxImage fitted = image.RenderForBox(RECT{0, 0, 60, 60}, &placed);
    EXPECT_EQ(fitted.GetWidth(), 60);
    EXPECT_EQ(fitted.GetHeight(), 30);
    EXPECT_EQ(placed.top, 15);
    EXPECT_EQ(fitted.GetRed(5, 15), 255);

    image.SetGrey(TRUE);
    const wxImage grey = image.RenderForBox(RECT{0, 0, 200, 100}, nullptr);
    // Pure red gives 76 and pure blue 28, which fits weights of 0.30 and 0.11. GrayscaleProc
    // weighs differently and would give 54 and 18, so the two ways to grey cannot be exchanged
    // without changing these numbers.
    EXPECT_EQ(grey.GetRed(20, 50), 76);
    EXPECT_EQ(grey.GetGreen(20, 50), 76);
    EXPECT_EQ(grey.GetBlue(180, 50), 28);

    // Moving keeps the grey setting with the fit mode and quality.
    image.SetFitMode(3);
    CsImage moved(std::move(image));
    EXPECT_TRUE(moved.GetGrey());
    EXPECT_EQ(moved.GetFitMode(), 3);
    CsImage assigned;
    // Assigning to an image that already exists must take over the picture as well as the
    // settings, as the last check shows.
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.GetGrey());
    EXPECT_FALSE(assigned.IsEmpty());
}
