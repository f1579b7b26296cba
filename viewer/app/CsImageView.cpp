// SPDX-License-Identifier: MIT
#include "viewer/app/CsImageView.h"

#include "viewer/toolkit/CsImage.h"

#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace
{
std::uint32_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        value = (value << 8) | p[i];
    }
    return value;
}

std::uint32_t LittleEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
    {
        value = (value << 8) | p[i];
    }
    return value;
}

// A JPEG's size from its frame header. The segments before it (EXIF with a thumbnail, ICC profiles, XMP) may take
// far more than a first block of the file, so the walk reads each segment's marker and length and skips its body,
// up to a bounded number of segments. FALSE when no frame header comes.
bool ReadJpegSize(std::ifstream& in, long long& width, long long& height)
{
    // A real file has a few dozen segments before its frame header; ICC profiles use at most 255.
    constexpr int MaxSegments = 4096;
    in.clear();
    in.seekg(2);
    for (int segment = 0; segment < MaxSegments; ++segment)
    {
        int byte = in.get();
        if (byte != 0xFF)
        {
            return false;
        }
        // Any number of fill bytes may come before a marker.
        int fill = 0;
        do
        {
            byte = in.get();
        } while (byte == 0xFF && ++fill < 64 * 1024);
        if (byte == std::char_traits<char>::eof() || byte == 0xFF)
        {
            return false;
        }
        const auto marker = static_cast<unsigned char>(byte);
        // Markers without a length: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
        {
            // Another image start, the end or the scan before any frame header.
            return false;
        }
        std::array<unsigned char, 7> field{};
        if (!in.read(reinterpret_cast<char*>(field.data()), 2))
        {
            return false;
        }
        const std::uint32_t length = BigEndian(field.data(), 2);
        if (length < 2)
        {
            return false;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        {
            // Precision, height, width.
            if (length < 7 || !in.read(reinterpret_cast<char*>(field.data()), 5))
            {
                return false;
            }
            height = BigEndian(field.data() + 1, 2);
            width = BigEndian(field.data() + 3, 2);
            return true;
        }
        if (!in.seekg(static_cast<std::streamoff>(length) - 2, std::ios::cur))
        {
            return false;
        }
    }
    return false;
}
// The frames of a GIF after its logical screen descriptor (GIF89a, sections 18 to 27): wx's decoder reads every frame
// into memory at its own size, so a file whose screen is small may still hold a huge frame, or very many. Adds each
// frame's pixels to pixels; FALSE when a frame does not lie within the screen. The walk stops at the trailer, at
// the end of the file or at anything that is no block, where the decoder stops too.
bool ReadGifFrames(std::ifstream& in, long long screenWidth, long long screenHeight, long long& pixels)
{
    // A frame costs the decoder its pixels and a palette besides.
    constexpr long long FrameOverhead = 1024;
    const auto skipSubBlocks = [&in]()
    {
        for (int size = in.get(); size > 0; size = in.get())
        {
            if (!in.seekg(size, std::ios::cur))
            {
                return false;
            }
        }
        return in.good();
    };
    const auto skipColourTable = [&in](int packed)
    { return (packed & 0x80) == 0 || static_cast<bool>(in.seekg(3LL << ((packed & 0x07) + 1), std::ios::cur)); };
    in.clear();
    in.seekg(10);
    const int screenPacked = in.get();
    if (screenPacked < 0 || !in.seekg(2, std::ios::cur) || !skipColourTable(screenPacked))
    {
        return true;
    }
    pixels = 0;
    for (;;)
    {
        const int block = in.get();
        if (block == 0x21)
        {
            in.get();
            if (!skipSubBlocks())
            {
                return true;
            }
            continue;
        }
        if (block != 0x2C)
        {
            return true;
        }
        std::array<unsigned char, 9> descriptor{};
        if (!in.read(reinterpret_cast<char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size())))
        {
            return true;
        }
        const long long left = LittleEndian(descriptor.data(), 2);
        const long long top = LittleEndian(descriptor.data() + 2, 2);
        const long long width = LittleEndian(descriptor.data() + 4, 2);
        const long long height = LittleEndian(descriptor.data() + 6, 2);
        if (left + width > screenWidth || top + height > screenHeight)
        {
            return false;
        }
        // Every frame counts, and the sum cannot overflow before it is compared: each term is below 2^33.
        pixels += width * height + FrameOverhead;
        if (pixels > CsImageView::MaxPixels)
        {
            return true;
        }
        if (!skipColourTable(descriptor[8]) || in.get() < 0 || !skipSubBlocks())
        {
            return true;
        }
    }
}
} // namespace

bool CsImageView::IsWithinPixelLimit(long long width, long long height)
{
    // Divided, not multiplied: a PNG's 32-bit width and height would overflow the product.
    return width > 0 && height > 0 && width <= MaxPixels / height;
}

bool CsImageView::IsDecodableSize(const CString& path)
{
    long long width = 0;
    long long height = 0;
    if (!ReadPictureSize(path, width, height) || !IsWithinPixelLimit(width, height))
    {
        return false;
    }
    std::ifstream in(path.GetString(), std::ios::binary);
    std::array<char, 3> magic{};
    if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) ||
        std::string_view(magic.data(), 3) != "GIF")
    {
        return true;
    }
    long long framePixels = 0;
    return ReadGifFrames(in, width, height, framePixels) && framePixels <= MaxPixels;
}

// The picture's size from its header (PNG, GIF, BMP, JPEG), so that a small file that would decode into gigabytes is
// refused before it is decoded. FALSE when the header gives no size.
bool CsImageView::ReadPictureSize(const CString& path, long long& width, long long& height)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    std::array<unsigned char, 26> head{};
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const unsigned char* p = head.data();
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n >= 24 && BigEndian(p, 4) == 0x89504E47u)
    {
        width = BigEndian(p + 16, 4);
        height = BigEndian(p + 20, 4);
        return true;
    }
    if (n >= 10 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
    {
        width = LittleEndian(p + 6, 2);
        height = LittleEndian(p + 8, 2);
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M')
    {
        width = static_cast<std::int32_t>(LittleEndian(p + 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(p + 22, 4));
        width = width < 0 ? -width : width;
        height = height < 0 ? -height : height;
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8)
    {
        return ReadJpegSize(in, width, height);
    }
    return false;
}

CsImageView::CsImageView(wxWindow* parent) : CsReaderViewBase(parent)
{
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             m_scaled = wxBitmap();
             Refresh();
         });
}

void CsImageView::InitPane()
{
    // The decoders stay registered while the program runs; the start-up has normally done this already.
    CsImage::StartupGdiplus();
    m_bFillBackground = FALSE;
}

void CsImageView::ShowFile(const CString& path)
{
    LoadFromFile(path);
    Refresh();
}

void CsImageView::SetImage(const wxImage& image)
{
    m_image = image.IsOk() ? image : wxImage();
    m_scaled = wxBitmap();
    Refresh();
}

BOOL CsImageView::LoadFromFile(const CString& path)
{
    SetImage(wxImage());
    if (!IsDecodableSize(path))
    {
        return FALSE;
    }
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.GetString()), wxBITMAP_TYPE_ANY) || !image.IsOk())
    {
        return FALSE;
    }
    SetImage(image);
    return TRUE;
}

void CsImageView::SetBackground(const wxColour& colour, BOOL fill)
{
    m_background = colour;
    m_bFillBackground = fill;
    Refresh();
}

wxRect CsImageView::FitImage(int width, int height, const wxRect& content)
{
    if (width <= 0 || height <= 0)
    {
        return wxRect();
    }
    const int areaWidth = content.width;
    const int areaHeight = content.height;
    const double ratio = static_cast<double>(width) / height;
    int drawnWidth = 0;
    int drawnHeight = width < areaWidth ? height : static_cast<int>(areaWidth / ratio);
    if (drawnHeight < areaHeight)
    {
        drawnWidth = width < areaWidth ? width : areaWidth;
    }
    else
    {
        drawnHeight = areaHeight;
        drawnWidth = static_cast<int>(areaHeight * ratio);
    }
    return wxRect((areaWidth - drawnWidth) / 2, content.y + (areaHeight - drawnHeight) / 2, drawnWidth, drawnHeight);
}

wxRect CsImageView::GetImageRect() const
{
    return m_image.IsOk() ? FitImage(m_image.GetWidth(), m_image.GetHeight(), GetContentRect()) : wxRect();
}

BOOL CsImageView::HitTest(int x, int y) const
{
    const wxRect rect = GetImageRect();
    return rect.width > 0 && x >= rect.x && x <= rect.GetRight() + 1 && y >= rect.y && y <= rect.GetBottom() + 1
               ? TRUE
               : FALSE;
}

void CsImageView::OnPaintPane(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (!m_image.IsOk())
    {
        return;
    }
    const wxRect content = GetContentRect();
    if (m_bFillBackground)
    {
        dc.SetBrush(wxBrush(m_background));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(content);
    }
    const wxRect rect = GetImageRect();
    if (rect.width <= 0 || rect.height <= 0)
    {
        return;
    }
    if (!m_scaled.IsOk() || m_scaled.GetWidth() != rect.width || m_scaled.GetHeight() != rect.height)
    {
        m_scaled = wxBitmap(rect.width == m_image.GetWidth() && rect.height == m_image.GetHeight()
                                ? m_image
                                : m_image.Scale(rect.width, rect.height, wxIMAGE_QUALITY_HIGH));
    }
    dc.DrawBitmap(m_scaled, rect.x, rect.y, true);
}
