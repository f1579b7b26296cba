// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <string>

// What a picture file will cost wx's decoders, read from its headers before anything is decoded, so that a small
// file that would decode into gigabytes is refused first. Plain code without wx, so that the fuzzing can hold it
// against the real decoders.
class CsPictureSize
{
public:
    // The most pixels a picture may have (width times height); a GIF's frames count together, since wx's decoder
    // keeps every frame in memory.
    static constexpr long long MaxPixels = 64LL * 1024 * 1024;
    // What each GIF frame costs the decoder besides its pixels: a palette and its record.
    static constexpr long long GifFrameOverhead = 1024;

    enum class Format
    {
        Unknown,
        Png,
        Gif,
        Bmp,
        Jpeg,
        Tiff
    };

    enum class Verdict
    {
        // Within the limit: the decoder of the format may read it.
        Decodable,
        // Readable headers whose picture is over the limit.
        TooLarge,
        // No format the pane decodes, damaged headers, or a GIF that wx's decoder would read otherwise than its
        // own rules can be followed (see WalkGif).
        Unreadable
    };

    // The frames of a GIF as wx's decoder reads them.
    struct GifFrames
    {
        long long frames = 0;
        // Width times height of every frame, added up.
        long long pixels = 0;
    };

    enum class GifWalk
    {
        Within,
        OverLimit,
        Refused
    };

    // The format by the file's first bytes, and the size its header gives (a JPEG's segments are walked to its
    // frame header, a TIFF's first directory is read: the one wx decodes). FALSE, Unknown, when there is none.
    static bool ReadSize(std::istream& in, Format& format, long long& width, long long& height);
    // TRUE when width x height is positive and at most MaxPixels, computed without overflow.
    static bool IsWithinPixelLimit(long long width, long long height);

    // Walks a GIF (the stream at its start) byte by byte the way wx's decoder reads it, not the way the format
    // says: the decoder skips any byte that starts no block, reads a graphic control extension as six bytes
    // whatever its length says, and leaves an image's data where its LZW codes end (at the end code, or once the
    // frame is full), so whatever follows there is read as blocks again. The walk therefore follows the codes of
    // every frame to find where the decoder leaves them. counted gets each frame the decoder allocates; the walk
    // ends where the decoder does. OverLimit as soon as the frames' pixels and overhead pass limit. Refused for
    // what the decoder's versions read differently or unsafely, and where wx 3.2's decoder fails a picture after
    // allocating a frame (it loses that memory): a frame of no size or outside the logical screen, a code size
    // outside 1 to 8, a code that is not yet in the table, a full table without a clear code, a string longer than
    // the table, or a file that ends inside a frame's colour table, before its code size, or where the decoder would
    // read the length of a data sub-block (wx 3.2's decoder then overruns its buffer).
    static GifWalk WalkGif(std::istream& in, long long limit, GifFrames& counted);

    // The verdict on a picture: its size by ReadSize, and for a GIF every frame by WalkGif, against MaxPixels.
    static Verdict Check(std::istream& in, Format& format);
    // Unreadable also when the file cannot be opened.
    static Verdict CheckFile(const std::string& path, Format& format);
};
