// SPDX-License-Identifier: MIT
#pragma once

// GIF files built byte by byte for the tests: the frames, codes and blocks that wx's decoder and the frame walk must
// agree on.
#include <string>
#include <vector>

namespace GifBytes
{
inline std::string Le16(unsigned value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// LZW codes packed least significant bit first into data sub-blocks, with the code size in front and the empty
// sub-block behind (GIF89a, section 22 and appendix F): each code as wide as the decoder's table is at that point.
inline std::string ImageData(int rootBits, const std::vector<int>& codes,
                             const std::string& moreSubBlocks = std::string())
{
    const int clear = 1 << rootBits;
    int bits = rootBits + 1;
    int next = clear + 2;
    bool first = true;
    std::string packed;
    unsigned int buffer = 0;
    int filled = 0;
    for (int code : codes)
    {
        buffer |= static_cast<unsigned int>(code) << filled;
        filled += bits;
        while (filled >= 8)
        {
            packed += static_cast<char>(buffer & 0xFF);
            buffer >>= 8;
            filled -= 8;
        }
        if (code == clear)
        {
            bits = rootBits + 1;
            next = clear + 2;
            first = true;
        }
        else if (first)
        {
            first = false;
        }
        else if (next <= (1 << bits) - 1)
        {
            ++next;
            if (next > (1 << bits) - 1 && bits < 12)
            {
                ++bits;
            }
        }
    }
    if (filled > 0)
    {
        packed += static_cast<char>(buffer & 0xFF);
    }
    std::string data(1, static_cast<char>(rootBits));
    for (std::size_t at = 0; at < packed.size(); at += 255)
    {
        const std::string part = packed.substr(at, 255);
        data += static_cast<char>(part.size()) + part;
    }
    return data + moreSubBlocks + std::string(1, '\0');
}

// An image descriptor at the screen's corner, without a colour table of its own.
inline std::string Frame(unsigned width, unsigned height, const std::string& data, unsigned left = 0)
{
    return "\x2C" + Le16(left) + Le16(0) + Le16(width) + Le16(height) + std::string(1, '\0') + data;
}

// A frame of one colour whose every pixel the decoder writes, in few bytes: after a clear code each code is the one
// being defined, so the strings grow by one pixel a code, until the table is full and a clear code starts again.
inline std::string FilledFrame(unsigned width, unsigned height)
{
    const long long pixels = static_cast<long long>(width) * height;
    std::vector<int> codes;
    long long written = 0;
    while (written < pixels)
    {
        codes.push_back(256);
        codes.push_back(0);
        ++written;
        for (int code = 258; code < 4096 && written < pixels; ++code)
        {
            codes.push_back(code);
            written += code - 256;
        }
    }
    codes.push_back(257);
    return Frame(width, height, ImageData(8, codes));
}

// A GIF with a global table of four colours (black, white, grey, dark grey).
inline std::string Gif(unsigned width, unsigned height, const std::string& body, const char* version = "89a")
{
    return std::string("GIF") + version + Le16(width) + Le16(height) + std::string("\x81\0\0", 3) +
           std::string("\0\0\0\xFF\xFF\xFF\x80\x80\x80\x40\x40\x40", 12) + body + "\x3B";
}

} // namespace GifBytes
