// SPDX-License-Identifier: MIT
#include "ScreenPaint.h"

#include "BenchTools.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>

namespace
{
// WebKit's colour conversion moves a CSS colour by a step or two per channel, by page and by what lies below it.
constexpr int ChannelSlack = 3;

bool Near(std::uint32_t pixel, unsigned colour)
{
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int a = static_cast<int>((pixel >> shift) & 0xffu);
        const int b = static_cast<int>((colour >> shift) & 0xffu);
        if (a - b > ChannelSlack || b - a > ChannelSlack)
        {
            return false;
        }
    }
    return true;
}

// Pixels of about the colour in a screen image of 32 bits per pixel with 8-bit channels; other layouts count none.
long CountColour(const XImage& image, unsigned colour)
{
    if (image.bits_per_pixel != 32 || image.red_mask != 0xff0000 || image.green_mask != 0xff00 ||
        image.blue_mask != 0xff)
    {
        return 0;
    }
    long count = 0;
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.data + static_cast<long>(y) * image.bytes_per_line);
        for (int x = 0; x < image.width; ++x)
        {
            count += Near(row[x], colour) ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the colour on the whole screen of the display now.
long CountOnDisplay(Display* display, unsigned colour)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        return 0;
    }
    const long count = CountColour(*image, colour);
    XDestroyImage(image);
    return count;
}
} // namespace

ScreenPaint::ScreenPaint(unsigned colour, long minPixels) : m_uColour(colour), m_nMinPixels(minPixels)
{
    m_thread = std::thread([this] { Run(); });
}

ScreenPaint::~ScreenPaint()
{
    Stop();
}

void ScreenPaint::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

long ScreenPaint::CountOnScreen(unsigned colour)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return 0;
    }
    const long count = CountOnDisplay(display, colour);
    XCloseDisplay(display);
    return count;
}

void ScreenPaint::Run()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return;
    }
    while (!m_bStop)
    {
        const double at = BenchTools::MonotonicSeconds();
        if (CountOnDisplay(display, m_uColour) >= m_nMinPixels)
        {
            m_dPaintedAt = at;
            break;
        }
        // Each look copies the whole screen through the display server, which also draws the page: not too often.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    XCloseDisplay(display);
}
