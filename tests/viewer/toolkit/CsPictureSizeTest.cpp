// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsPictureSize.h"

#include "tests/viewer/toolkit/GifBytes.h"
#include "viewer/toolkit/CsImage.h"

#include <gtest/gtest.h>
#include <wx/gifdecod.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using GifBytes::Frame;
using GifBytes::Gif;
using GifBytes::ImageData;
using GifBytes::Le16;

// A frame of width x 1 pixels of colour 0 in codes of three bits, a clear code after every two pixels so that the
// table never grows; the end code last.
std::string Row(unsigned width)
{
    std::vector<int> codes;
    for (unsigned i = 0; i < width; ++i)
    {
        if (i % 2 == 0)
        {
            codes.push_back(4);
        }
        codes.push_back(0);
    }
    codes.push_back(5);
    return Frame(width, 1, ImageData(2, codes));
}

// A tiny frame (one pixel's codes, as the decoder reads a frame that is not filled) of any size.
std::string Tiny(unsigned width, unsigned height)
{
    return Frame(width, height, ImageData(2, {4, 0, 5}));
}

struct DecoderCount
{
    unsigned frames = 0;
    long long pixels = 0;
};

// What wx's own decoder allocates for the bytes: its frames are kept also when it fails further on.
DecoderCount Decode(const std::string& bytes)
{
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxGIFDecoder decoder;
    decoder.LoadGIF(stream);
    DecoderCount count;
    count.frames = decoder.GetFrameCount();
    for (unsigned i = 0; i < count.frames; ++i)
    {
        count.pixels += static_cast<long long>(decoder.GetFrameSize(i).x) * decoder.GetFrameSize(i).y;
    }
    return count;
}
} // namespace

// The walk reads a GIF as wx's decoder does, not as the format says, so frames the decoder would find where the format
// has none are counted too; whatever the walk lets through, the decoder allocates no more frames or pixels than it
// counted.
TEST(CsPictureSize, GifWalkCountsEveryFrameTheDecoderReads)
{
    const std::string hidden = Tiny(10, 10);
    const std::string huge = Tiny(4096, 4096);
    std::string strayByte = Row(4);
    strayByte += '\0';
    for (int i = 0; i < 41; ++i)
    {
        strayByte += huge;
    }
    // A frame whose codes end in its first data sub-block, with frames inside the next ones: the format skips it as
    // data, the decoder reads the sub-block's length as a byte of nothing and then the frame.
    const auto afterEndCode = [](const std::string& inner, int copies)
    {
        std::string more;
        for (int i = 0; i < copies; ++i)
        {
            more += static_cast<char>(inner.size()) + inner;
        }
        return Frame(4, 1, ImageData(2, {4, 0, 5}, more));
    };
    // A graphic control extension whose length says 20: the decoder reads six bytes of it and the rest as blocks.
    const std::string longControl = std::string("\x21\xF9\x14", 3) + std::string(5, '\x01') + hidden + '\0';
    std::vector<int> fullTable{256};
    for (int i = 0; i < 4096 - 258 + 2; ++i)
    {
        fullTable.push_back(0);
    }
    struct Case
    {
        const char* name;
        std::string bytes;
        CsPictureSize::GifWalk walk;
        long long frames;
    };
    const std::vector<Case> cases = {
        {"one row", Gif(7, 1, Row(7)), CsPictureSize::GifWalk::Within, 1},
        {"two frames", Gif(7, 2, Row(7) + Row(3)), CsPictureSize::GifWalk::Within, 2},
        {"frames filled by long strings", Gif(3000, 2000, GifBytes::FilledFrame(3000, 2000) + Row(3)),
         CsPictureSize::GifWalk::Within, 2},
        {"a stray byte before more frames", Gif(20, 20, Row(4) + '\0' + hidden + hidden),
         CsPictureSize::GifWalk::Within, 3},
        {"41 huge frames behind a stray byte", Gif(4096, 4096, strayByte), CsPictureSize::GifWalk::OverLimit, 5},
        {"a frame inside the data after the end code", Gif(20, 20, afterEndCode(hidden, 1)),
         CsPictureSize::GifWalk::Within, 2},
        {"huge frames inside the data after the end code", Gif(4096, 4096, afterEndCode(huge, 5)),
         CsPictureSize::GifWalk::OverLimit, 5},
        {"a frame inside a long graphic control extension", Gif(20, 20, longControl + Row(3)),
         CsPictureSize::GifWalk::Within, 2},
        {"a code defined by a root fills the frame",
         Gif(20, 20, Frame(4, 1, ImageData(2, {4, 3, 6, 0}, "\x0F" + hidden))), CsPictureSize::GifWalk::Within, 2},
        {"a filled frame leaves its data early", Gif(20, 20, Frame(2, 1, ImageData(2, {4, 0, 0, 0}, "\x0F" + hidden))),
         CsPictureSize::GifWalk::Within, 2},
        {"a picture of 1987 stops after its first frame", Gif(7, 1, Row(7) + Row(7), "87a"),
         CsPictureSize::GifWalk::Within, 1},
        {"cut inside the data", Gif(7, 1, Row(7)).substr(0, 39), CsPictureSize::GifWalk::Within, 1},
        {"cut before the code size", Gif(7, 1, Row(7)).substr(0, 35), CsPictureSize::GifWalk::Refused, 1},
        {"cut where the decoder reads a sub-block's length",
         Gif(8, 8, Frame(8, 1, ImageData(2, {4, 0, 0}))).substr(0, 39), CsPictureSize::GifWalk::Refused, 1},
        {"cut inside a frame's colour table", Gif(7, 1, Frame(7, 1, "").replace(9, 1, "\x81")),
         CsPictureSize::GifWalk::Refused, 1},
        {"code size 0", Gif(4, 4, Frame(4, 4, std::string(1, '\0') + std::string(2, '\0'))),
         CsPictureSize::GifWalk::Refused, 1},
        {"code size 12", Gif(4, 4, Frame(4, 4, std::string("\x0C\x01\x00\x00", 4))), CsPictureSize::GifWalk::Refused,
         1},
        {"a code not yet in the table", Gif(4, 4, Frame(4, 4, ImageData(2, {4, 0, 7, 5}))),
         CsPictureSize::GifWalk::Refused, 1},
        {"the code being defined right after a clear", Gif(4, 4, Frame(4, 4, ImageData(2, {4, 6, 5}))),
         CsPictureSize::GifWalk::Refused, 1},
        {"a full table without a clear code", Gif(100, 100, Frame(100, 100, ImageData(8, fullTable))),
         CsPictureSize::GifWalk::Refused, 1},
        {"a frame of no width", Gif(4, 4, Tiny(0, 4)), CsPictureSize::GifWalk::Refused, 0},
        {"a frame beyond the screen", Gif(20, 20, Tiny(10, 10) + Frame(10, 10, ImageData(2, {4, 0, 5}), 15)),
         CsPictureSize::GifWalk::Refused, 1},
        {"a screen of no size", Gif(0, 0, Row(1)), CsPictureSize::GifWalk::Refused, 0},
        {"a screen over the limit", Gif(65535, 65535, Row(1)), CsPictureSize::GifWalk::OverLimit, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        CsPictureSize::GifFrames counted;
        EXPECT_EQ(c.walk, CsPictureSize::WalkGif(in, CsPictureSize::MaxPixels, counted));
        EXPECT_EQ(c.frames, counted.frames);
        if (c.walk == CsPictureSize::GifWalk::Within)
        {
            const DecoderCount decoded = Decode(c.bytes);
            EXPECT_EQ(c.frames, decoded.frames);
            EXPECT_LE(decoded.pixels, counted.pixels);
        }
    }
}

// A real GIF, written by wx's encoder, goes through whole, and the picture's verdict follows the walk.
TEST(CsPictureSize, VerdictOnAPictureFollowsItsHeadersAndFrames)
{
    CsImage::StartupGdiplus();
    wxImage picture(120, 80);
    picture.SetRGB(wxRect(0, 0, 60, 80), 200, 30, 30);
    const unsigned char r[] = {200, 0};
    const unsigned char g[] = {30, 0};
    const unsigned char b[] = {30, 0};
    picture.SetPalette(wxPalette(2, r, g, b));
    wxMemoryOutputStream out;
    ASSERT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_GIF));
    std::string encoded(out.GetLength(), '\0');
    out.CopyTo(encoded.data(), encoded.size());
    std::string manyFrames;
    for (int i = 0; i < 5; ++i)
    {
        manyFrames += Tiny(4096, 4096);
    }
    struct Case
    {
        const char* name;
        std::string bytes;
        CsPictureSize::Verdict verdict;
    };
    const std::vector<Case> cases = {
        {"encoded by wx", encoded, CsPictureSize::Verdict::Decodable},
        {"frames over the limit", Gif(4096, 4096, manyFrames), CsPictureSize::Verdict::TooLarge},
        {"refused by the walk", Gif(4, 4, Frame(4, 4, ImageData(2, {4, 0, 7, 5}))), CsPictureSize::Verdict::Unreadable},
        {"no frame at all", Gif(4, 4, ""), CsPictureSize::Verdict::Unreadable},
        {"no picture", "GIF", CsPictureSize::Verdict::Unreadable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        CsPictureSize::Format format = CsPictureSize::Format::Unknown;
        EXPECT_EQ(c.verdict, CsPictureSize::Check(in, format));
    }
    CsImage::ShutdownGdiplus();
}

// A TIFF's size comes from its first directory, the one wx decodes, in either byte order and in BigTIFF; a
// directory that gives the size twice or in an unusual form is not trusted.
TEST(CsPictureSize, TiffSizeComesFromTheFirstDirectory)
{
    CsImage::StartupGdiplus();
    wxImage picture(30, 20);
    wxMemoryOutputStream out;
    ASSERT_TRUE(picture.SaveFile(out, wxBITMAP_TYPE_TIFF));
    std::string encoded(out.GetLength(), '\0');
    out.CopyTo(encoded.data(), encoded.size());
    CsImage::ShutdownGdiplus();
    const auto le32 = [](unsigned value) { return Le16(value & 0xFFFF) + Le16(value >> 16); };
    const auto entry = [&](unsigned tag, unsigned type, unsigned value)
    { return Le16(tag) + Le16(type) + le32(1) + (type == 3 ? Le16(value) + Le16(0) : le32(value)); };
    const auto little = [&](const std::vector<std::string>& entries)
    {
        std::string bytes = std::string("II*\0", 4) + le32(8) + Le16(static_cast<unsigned>(entries.size()));
        for (const std::string& e : entries)
        {
            bytes += e;
        }
        return bytes + le32(0);
    };
    // Big-endian: "MM", 42, directory at 8, two entries, width 70000 as LONG and height 3 as SHORT.
    const std::string motorola = std::string("MM\0\x2A\0\0\0\x08\0\x02"
                                             "\x01\x00\0\x04\0\0\0\x01\0\x01\x11\x70"
                                             "\x01\x01\0\x03\0\0\0\x01\0\x03\0\0",
                                             34);
    // BigTIFF: 43, offsets of 8 bytes, directory at 16, width and height as LONG8.
    std::string big = std::string("II+\0\x08\0\0\0", 8) + le32(16) + le32(0) + le32(2) + le32(0);
    big += Le16(256) + Le16(16) + le32(1) + le32(0) + le32(640) + le32(0);
    big += Le16(257) + Le16(16) + le32(1) + le32(0) + le32(480) + le32(0);
    struct Case
    {
        const char* name;
        std::string bytes;
        bool sized;
        long long width;
        long long height;
    };
    const std::vector<Case> cases = {
        {"encoded by wx", encoded, true, 30, 20},
        {"big-endian", motorola, true, 70000, 3},
        {"BigTIFF", big, true, 640, 480},
        {"width twice", little({entry(256, 3, 10), entry(256, 4, 100000), entry(257, 3, 10)}), false, 0, 0},
        {"width as a rational", little({entry(256, 5, 10), entry(257, 3, 10)}), false, 0, 0},
        {"no height", little({entry(256, 3, 10)}), false, 0, 0},
        {"directory beyond the end", std::string("II*\0", 4) + le32(4000), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.bytes);
        CsPictureSize::Format format = CsPictureSize::Format::Unknown;
        long long width = 0;
        long long height = 0;
        EXPECT_EQ(c.sized, CsPictureSize::ReadSize(in, format, width, height));
        EXPECT_EQ(CsPictureSize::Format::Tiff, format);
        if (c.sized)
        {
            EXPECT_EQ(c.width, width);
            EXPECT_EQ(c.height, height);
        }
    }
}

// A JPEG whose metadata segments (EXIF with a thumbnail, an ICC profile in parts) come before its frame header and
// take far more than a first block of the file; the picture is still sized from its frame header and decodes.
TEST(CsPictureSize, PictureSizeComesFromTheHeaderWhateverMetadataComesFirst)
{
    const bool addJpeg = wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr;
    if (addJpeg)
    {
        wxImage::AddHandler(new wxJPEGHandler);
    }
    wxImage picture(167, 117);
    picture.SetRGB(wxRect(0, 0, 80, 117), 200, 30, 30);
    wxMemoryOutputStream encoded;
    ASSERT_TRUE(picture.SaveFile(encoded, wxBITMAP_TYPE_JPEG));
    std::string jpeg(encoded.GetLength(), '\0');
    encoded.CopyTo(jpeg.data(), jpeg.size());
    const auto segment = [](unsigned char marker, const std::string& tag, std::size_t size)
    {
        std::string body = tag + std::string(size - tag.size(), '\x5A');
        const std::size_t length = body.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)} +
               body;
    };
    std::string metadata = segment(0xE1, std::string("Exif\0\0", 6), 65000) + "\xFF\xFF" +
                           segment(0xE1, "http://ns.adobe.com/xap/1.0/", 60000);
    for (int part = 0; part < 3; ++part)
    {
        metadata += segment(0xE2, "ICC_PROFILE", 65000);
    }
    const std::string large = jpeg.substr(0, 2) + metadata + jpeg.substr(2);
    ASSERT_GT(large.size(), 256u * 1024);

    const auto png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\x2C\0\0\0\xC8", 24) + std::string(16, '\0');
    const auto gif = std::string("GIF89a\x40\x01\xF0\x00", 10) + std::string(16, '\0');
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[18] = '\x20'; // width 800
    bmp[19] = '\x03';
    bmp.replace(22, 4, "\x38\xFF\xFF\xFF"); // height -200: stored top down
    struct Case
    {
        const char* name;
        std::string content;
        bool sized;
        long long width;
        long long height;
    };
    const std::vector<Case> cases = {
        {"plain.jpg", jpeg, true, 167, 117},
        {"metadata.jpg", large, true, 167, 117},
        {"cut.jpg", large.substr(0, 200000), false, 0, 0},
        {"bad-length.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + std::string(32, '\0'), false, 0, 0},
        {"picture.png", png, true, 300, 200},
        {"picture.gif", gif, true, 320, 240},
        {"picture.bmp", bmp, true, 800, 200},
        {"text.png", "not a picture at all", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        long long width = 0;
        long long height = 0;
        std::istringstream in(c.content);
        CsPictureSize::Format format = CsPictureSize::Format::Unknown;
        EXPECT_EQ(c.sized, CsPictureSize::ReadSize(in, format, width, height)) << c.name;
        if (c.sized)
        {
            EXPECT_EQ(c.width, width) << c.name;
            EXPECT_EQ(c.height, height) << c.name;
        }
    }
    // What the pane decodes after the size check.
    wxImage decoded;
    wxMemoryInputStream stream(large.data(), large.size());
    EXPECT_TRUE(decoded.LoadFile(stream, wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(wxSize(167, 117), decoded.GetSize());
    if (addJpeg)
    {
        wxImage::RemoveHandler(wxS("JPEG file"));
    }
}

// A picture is refused before decoding when its size is over the limit: a GIF by each of its frames, not only by its
// logical screen (the decoder keeps every frame at its own size), and any format's width x height without overflow.
TEST(CsPictureSize, PicturesOverThePixelLimitAreRefusedBeforeDecoding)
{
    const auto le16 = [](unsigned value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    };
    struct Frame
    {
        unsigned left, top, width, height;
    };
    // A GIF with a two-colour table whose frames each hold one pixel's worth of image data.
    const auto gif = [&](unsigned width, unsigned height, const std::vector<Frame>& frames)
    {
        std::string bytes = "GIF89a" + le16(width) + le16(height) + std::string("\x80\0\0\0\0\0\xFF\xFF\xFF", 9);
        bytes += std::string("\x21\xF9\x04\0\0\0\0\0", 8);
        for (const Frame& frame : frames)
        {
            bytes += "\x2C" + le16(frame.left) + le16(frame.top) + le16(frame.width) + le16(frame.height) +
                     std::string("\0\x02\x02\x44\x01\0", 6);
        }
        return bytes + "\x3B";
    };
    const auto png = [](const std::string& width, const std::string& height)
    { return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + width + height + std::string(16, '\0'); };
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp.replace(18, 8, std::string("\0\0\0\x80\0\0\0\x80", 8)); // width and height -2^31
    struct Case
    {
        const char* name;
        std::string content;
        bool decodable;
    };
    const std::vector<Case> cases = {
        {"one-pixel.gif", gif(1, 1, {{0, 0, 1, 1}}), true},
        {"frames-inside.gif", gif(300, 200, {{0, 0, 300, 200}, {10, 10, 100, 50}}), true},
        {"huge-frame.gif", gif(1, 1, {{0, 0, 16000, 16000}}), false},
        {"frame-beyond-screen.gif", gif(300, 200, {{250, 0, 100, 50}}), false},
        {"many-frames.gif", gif(4096, 4096, std::vector<Frame>(5, Frame{0, 0, 4096, 4096})), false},
        {"screen-over-limit.gif", gif(16000, 16000, {}), false},
        {"plain.png", png(std::string("\0\0\x01\x2C", 4), std::string("\0\0\0\xC8", 4)), true},
        {"overflowing.png", png("\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF"), false},
        {"over-limit.png", png(std::string("\0\x01\0\0", 4), std::string("\0\0\x04\x01", 4)), false},
        {"overflowing.bmp", bmp, false},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.content);
        CsPictureSize::Format format = CsPictureSize::Format::Unknown;
        EXPECT_EQ(c.decodable, CsPictureSize::Check(in, format) == CsPictureSize::Verdict::Decodable) << c.name;
    }
    EXPECT_FALSE(CsPictureSize::IsWithinPixelLimit(0xFFFFFFFFLL, 0xFFFFFFFFLL));
    EXPECT_TRUE(CsPictureSize::IsWithinPixelLimit(8192, 8192));
    EXPECT_FALSE(CsPictureSize::IsWithinPixelLimit(8192, 8193));
}
