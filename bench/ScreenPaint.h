// SPDX-License-Identifier: MIT
// Watches the X display for a colour: the time at which a page drawn in that colour first shows on the screen, as
// the user sees it (not when the browser reports the page loaded).
#pragma once

#include <atomic>
#include <thread>

class ScreenPaint
{
public:
    // Starts polling the default display (its own connection, from a thread of its own) for at least minPixels
    // pixels of the colour 0xRRGGBB.
    ScreenPaint(unsigned colour, long minPixels);
    ~ScreenPaint();
    ScreenPaint(const ScreenPaint&) = delete;
    ScreenPaint& operator=(const ScreenPaint&) = delete;

    // Pixels of the colour on the default display now (0 without a display).
    static long CountOnScreen(unsigned colour);

    // The CLOCK_MONOTONIC time in seconds of the first poll that found the colour, or -1 (not yet, or no display).
    double PaintedAt() const { return m_dPaintedAt.load(); }
    void Stop();

private:
    void Run();

    unsigned m_uColour;
    long m_nMinPixels;
    std::atomic<bool> m_bStop{false};
    std::atomic<double> m_dPaintedAt{-1.0};
    std::thread m_thread;
};
