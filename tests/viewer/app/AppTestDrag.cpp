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

using AppGuiTest::Pump;
} // namespace

namespace AppTest
{
void DragFileTo(const std::string& file, int targetX, int targetY)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    GtkWidget* source = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), source);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_resize(GTK_WINDOW(window), 40, 40);
    GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(OfferFile), const_cast<char*>(file.c_str()));
    gtk_widget_show_all(window);
    Pump(300);

    Display* display = gdk_x11_get_default_xdisplay();
    const auto moveTo = [&](int x, int y, int waitMs)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XFlush(display);
        Pump(waitMs);
    };
    moveTo(20, 20, 100);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    Pump(100);
    constexpr int steps = 20;
    for (int step = 1; step <= steps; ++step)
    {
        moveTo(20 + (targetX - 20) * step / steps, 20 + (targetY - 20) * step / steps, 40);
    }
    moveTo(targetX + 1, targetY + 1, 300);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    Pump(500);
    gtk_widget_destroy(window);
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
