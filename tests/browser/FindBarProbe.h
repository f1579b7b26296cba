// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>

// The GUI tests' view of the find bar's work in the page: its script world, its count held in the page, and its
// mark on the screen.
namespace FindBarProbe
{
// Runs the event loop until the condition holds; false when its time ran out first.
using PumpUntil = std::function<bool(const std::function<bool()>&)>;

// The bar's colour of the current match.
constexpr unsigned MatchColour = 0xff9632;

// The answer of a script run in the find bar's own script world, as text; empty when it failed or did not answer.
inline std::string RunInFindWorld(WebKitWebView* view, const std::string& script, const PumpUntil& pumpUntil)
{
    struct Answer
    {
        bool done = false;
        std::string text;
    };
    auto* answer = new std::shared_ptr<Answer>(std::make_shared<Answer>());
    const std::shared_ptr<Answer> mine = *answer;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), static_cast<gssize>(script.size()), "glassbay-find", nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data)
        {
            std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
            if (value != nullptr)
            {
                char* text = jsc_value_to_string(value);
                (*held)->text = text != nullptr ? text : "";
                g_free(text);
                g_object_unref(value);
            }
            (*held)->done = true;
        },
        answer);
    EXPECT_TRUE(pumpUntil([mine] { return mine->done; })) << "no answer to " << script;
    return mine->text;
}

// Holds the find bar's count in the page until Release: the count waits for the promise of the painted mark
// (glassbayFindMarked in the bar's script world), and here that promise is followed by one the test keeps. Reached:
// the count waits; Marked: the frame after the latest mark has been painted. For the page shown when it is made.
class HeldCount
{
public:
    HeldCount(WebKitWebView* view, PumpUntil pumpUntil) : m_pView(view), m_pumpUntil(std::move(pumpUntil))
    {
        EXPECT_EQ(Run(R"js((function () {
  var hold = {};
  var gate = new Promise(function (open) { hold.open = open; });
  var marked = null;
  window.heldCount = { reached: false, marked: false, release: function () { hold.open(); } };
  Object.defineProperty(window, 'glassbayFindMarked', {
    configurable: true,
    set: function (promise) {
      marked = promise;
      window.heldCount.marked = false;
      promise.then(function () { if (marked === promise) window.heldCount.marked = true; });
    },
    get: function () {
      window.heldCount.reached = true;
      return Promise.resolve(marked).then(function () { return gate; });
    }
  });
  return 'held';
})())js"),
                  "held");
    }
    ~HeldCount() = default;
    HeldCount(const HeldCount&) = delete;
    HeldCount& operator=(const HeldCount&) = delete;

    bool Reached() const { return Run("String(window.heldCount.reached)") == "true"; }
    bool Marked() const { return Run("String(window.heldCount.marked)") == "true"; }
    void Release() const { Run("window.heldCount && window.heldCount.release(), 'released'"); }

private:
    std::string Run(const std::string& script) const { return RunInFindWorld(m_pView, script, m_pumpUntil); }

    WebKitWebView* m_pView;
    PumpUntil m_pumpUntil;
};

// Pixels of the colour 0xRRGGBB on the screen inside the window, as the X server shows them. WebKit's colour
// conversion may move each channel by a step or two on the way to the screen: those count too.
inline long PixelsOnScreen(wxWindow* window, unsigned colour)
{
    const wxPoint origin = window->GetScreenPosition();
    const wxSize size = window->GetSize();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, size.x, size.y);
    if (shot == nullptr)
    {
        return 0;
    }
    long found = 0;
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
    {
        for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            const auto near = [](unsigned channel, unsigned wanted)
            { return channel + 2 >= wanted && channel <= wanted + 2; };
            found += near(p[0], colour >> 16) && near(p[1], (colour >> 8) & 0xff) && near(p[2], colour & 0xff) ? 1 : 0;
        }
    }
    g_object_unref(shot);
    return found;
}
// The colour 0xRRGGBB on the screen at the point of the window, as the X server shows it; 0xffffffff when it cannot
// be read.
inline unsigned ColourOnScreen(wxWindow* window, const wxPoint& point)
{
    const wxPoint at = window->ClientToScreen(point);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (shot == nullptr)
    {
        return 0xffffffff;
    }
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    const unsigned colour = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    g_object_unref(shot);
    return colour;
}
} // namespace FindBarProbe
