// SPDX-License-Identifier: MIT
// The X and GTK side of the drop tests, apart from the test framework, whose names clash with X's macros.
#include "AppTestDrag.h"

#include "AppGuiPump.h"

#include <wx/app.h>
// X's headers last: their macros would change the names of the others.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>

namespace
{
void OfferFile(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer file)
{
    gchar* uri = g_filename_to_uri(static_cast<const char*>(file), nullptr, nullptr);
    gchar* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(data, uris);
    g_free(uri);
}

// What the drag source has seen of the drag so far.
struct DragState
{
    bool mapped = false;
    bool pressed = false;
    GdkDragContext* context = nullptr; // from the drag's start on
    bool ended = false;
};

using AppGuiTest::Pump;
using AppGuiTest::PumpUntil;
} // namespace

namespace AppTest
{
bool DragFileTo(const std::string& file, int targetX, int targetY)
{
    // A test that runs the program in a process of its own has not started the toolkit here.
    if (gdk_display_get_default() == nullptr && !gtk_init_check(nullptr, nullptr))
    {
        return false;
    }
    DragState state;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    GtkWidget* source = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), source);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_resize(GTK_WINDOW(window), 40, 40);
    GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(OfferFile), const_cast<char*>(file.c_str()));
    g_signal_connect(window, "map-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean
                                {
                                    static_cast<DragState*>(data)->mapped = true;
                                    return FALSE;
                                }),
                     &state);
    g_signal_connect(source, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean
                                {
                                    static_cast<DragState*>(data)->pressed = true;
                                    return FALSE;
                                }),
                     &state);
    g_signal_connect(source, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer data) {
                         static_cast<DragState*>(data)->context = GDK_DRAG_CONTEXT(g_object_ref(context));
                     }),
                     &state);
    g_signal_connect(source, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer data) {
                         static_cast<DragState*>(data)->ended = true;
                     }),
                     &state);
    gtk_widget_add_events(window, GDK_STRUCTURE_MASK);
    gtk_widget_show_all(window);

    // Each step waits for what the pointer's last move or the button brought about: the window on the screen, the
    // press taken, the drag started past GTK's threshold, the target's answer that it takes the drop, the drag's end.
    Display* display = gdk_x11_get_default_xdisplay();
    const auto moveTo = [&](int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
    };
    bool done = PumpUntil([&] { return state.mapped; });
    if (done)
    {
        moveTo(20, 20);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        done = PumpUntil([&] { return state.pressed; });
    }
    // The pointer goes past GTK's threshold in steps, each given a moment to start the drag; the drag's start is then
    // waited for with the tests' limit, however late a loaded machine sees the moves.
    for (int step = 1; done && state.context == nullptr && step <= 10; ++step)
    {
        moveTo(20 + 4 * step, 20 + 4 * step);
        Pump(50);
    }
    done = done && PumpUntil([&] { return state.context != nullptr; });
    if (done)
    {
        constexpr int steps = 10;
        for (int step = 1; step <= steps; ++step)
        {
            moveTo(60 + (targetX - 60) * step / steps, 60 + (targetY - 60) * step / steps);
            Pump(10);
        }
        // The target answers each position with the action it would take; a move within it asks again.
        int nudge = 0;
        done = PumpUntil(
            [&]
            {
                if (gdk_drag_context_get_selected_action(state.context) != 0)
                {
                    return true;
                }
                moveTo(targetX + (++nudge % 2), targetY + 1);
                Pump(20);
                return false;
            });
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    done = PumpUntil([&] { return state.ended || state.context == nullptr; }) && done;
    if (state.context != nullptr)
    {
        g_object_unref(state.context);
    }
    gtk_widget_destroy(window);
    return done;
}

bool PressKeys(const std::vector<std::string>& keys)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return false;
    }
    XTestFakeMotionEvent(display, -1, WidthOfScreen(DefaultScreenOfDisplay(display)) / 2,
                         HeightOfScreen(DefaultScreenOfDisplay(display)) / 2, CurrentTime);
    std::vector<unsigned> codes;
    for (const std::string& key : keys)
    {
        codes.push_back(XKeysymToKeycode(display, XStringToKeysym(key.c_str())));
        XTestFakeKeyEvent(display, codes.back(), True, 30);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
    {
        XTestFakeKeyEvent(display, *code, False, 30);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ClickAt(int x, int y)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return false;
    }
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, 50);
    XTestFakeButtonEvent(display, 1, False, 50);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
} // namespace AppTest
