// SPDX-License-Identifier: MIT
// The header checks that guard the image pane, and the GIF frame walk held against wx's own GIF decoder: for any
// input the walk lets through, the decoder allocates no more frames and no more pixels than the walk counted. The
// walk runs with a small limit here, so the decoder is called only on what stays small.
#include "viewer/toolkit/CsPictureSize.h"

#include <wx/gifdecod.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{
constexpr long long FuzzLimit = 4LL * 1024 * 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // wx's decoder reports damaged files through wxLog; nothing is to be shown here.
    static wxLogNull quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    CsPictureSize::Format format = CsPictureSize::Format::Unknown;
    CsPictureSize::Check(in, format);

    CsPictureSize::GifFrames counted;
    if (CsPictureSize::WalkGif(in, FuzzLimit, counted) != CsPictureSize::GifWalk::Within)
    {
        return 0;
    }
    wxMemoryInputStream stream(data, size);
    wxGIFDecoder decoder;
    decoder.LoadGIF(stream);
    // Frames the decoder keeps after a failure are still allocated, so they count too.
    const long long frames = decoder.GetFrameCount();
    long long pixels = 0;
    for (unsigned int i = 0; i < decoder.GetFrameCount(); ++i)
    {
        pixels += static_cast<long long>(decoder.GetFrameSize(i).x) * decoder.GetFrameSize(i).y;
    }
    if (frames > counted.frames || pixels > counted.pixels)
    {
        std::fprintf(stderr, "the walk counted %lld frames of %lld pixels, the decoder read %lld of %lld\n",
                     counted.frames, counted.pixels, frames, pixels);
        std::abort();
    }
    return 0;
}
