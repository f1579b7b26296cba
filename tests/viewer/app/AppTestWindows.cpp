// SPDX-License-Identifier: MIT
// The X side of the tests that run the program under a window manager, apart from the test framework, whose names
// clash with X's macros.
#include "AppTestWindows.h"

#include "tests/browser/GuiLimits.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
// X's headers last: their macros would change the names of the others.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace
{
struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The window named by the window property (a WINDOW or CARDINAL list), its items in order.
std::vector<unsigned long> WindowList(Display* display, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data != nullptr)
    {
        if (format == 32)
        {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

std::string Utf8Property(Display* display, Window window, const char* name)
{
    std::string text;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
    {
        if (format == 8)
        {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

// The window manager has taken the display once it names its check window on the root window.
bool HasWindowManager()
{
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
    {
        return false;
    }
    // A manager that ended leaves its property behind: the window it names must still carry the same property.
    const std::vector<unsigned long> check =
        WindowList(display.get(), DefaultRootWindow(display.get()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty())
    {
        return false;
    }
    XSync(display.get(), False);
    auto* old = XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    const std::vector<unsigned long> self = WindowList(display.get(), check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSync(display.get(), False);
    XSetErrorHandler(old);
    return !self.empty() && self[0] == check[0];
}
} // namespace

namespace AppTest
{
WindowManager::WindowManager()
{
    char program[] = "openbox";
    char noSession[] = "--sm-disable";
    char* argv[] = {program, noSession, nullptr};
    if (posix_spawnp(&m_iPid, program, nullptr, nullptr, argv, environ) != 0)
    {
        m_iPid = 0;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(GuiLimits::WaitSeconds);
    while (!(m_bRunning = HasWindowManager()) && std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        if (waitpid(m_iPid, &status, WNOHANG) == m_iPid)
        {
            m_iPid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WindowManager::~WindowManager()
{
    if (m_iPid > 0)
    {
        kill(m_iPid, SIGTERM);
        int status = 0;
        waitpid(m_iPid, &status, 0);
    }
}

std::vector<ClientWindow> StackedClients()
{
    std::vector<ClientWindow> clients;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
    {
        return clients;
    }
    // A window may go between the list's reading and its own: its properties then read as empty.
    auto* old = XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    for (const unsigned long id :
         WindowList(display.get(), DefaultRootWindow(display.get()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
    {
        ClientWindow client;
        client.iId = id;
        Window owner = None;
        if (XGetTransientForHint(display.get(), id, &owner) != 0)
        {
            client.iOwner = owner;
        }
        client.strTitle = Utf8Property(display.get(), id, "_NET_WM_NAME");
        XWindowAttributes attributes;
        Window child = None;
        if (XGetWindowAttributes(display.get(), id, &attributes) != 0 &&
            XTranslateCoordinates(display.get(), id, DefaultRootWindow(display.get()), 0, 0, &client.iX, &client.iY,
                                  &child) != 0)
        {
            client.iWidth = attributes.width;
            client.iHeight = attributes.height;
        }
        clients.push_back(client);
    }
    XSync(display.get(), False);
    XSetErrorHandler(old);
    return clients;
}

unsigned long ActiveClient()
{
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
    {
        return 0;
    }
    const std::vector<unsigned long> active =
        WindowList(display.get(), DefaultRootWindow(display.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}
} // namespace AppTest
