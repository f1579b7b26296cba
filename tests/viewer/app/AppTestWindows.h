// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace AppTest
{
// A window manager (openbox, a light one Debian ships) on the display for the scope: started, and waited for until it
// has taken the display; ended with the scope. IsRunning is false when it could not be started or did not take the
// display within a minute.
class WindowManager
{
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool IsRunning() const { return m_bRunning; }

private:
    pid_t m_iPid = 0;
    bool m_bRunning = false;
};

// A window the window manager manages, as its properties describe it.
struct ClientWindow
{
    unsigned long iId = 0;
    // WM_TRANSIENT_FOR: the window that owns it, 0 for none.
    unsigned long iOwner = 0;
    std::string strTitle;
    // Its place on the screen and its size, without the window manager's frame.
    int iX = 0;
    int iY = 0;
    int iWidth = 0;
    int iHeight = 0;
};

// The managed windows from the bottom to the top, as the window manager stacks them (_NET_CLIENT_LIST_STACKING);
// empty when the display cannot be opened.
std::vector<ClientWindow> StackedClients();
// The window the window manager has made active (_NET_ACTIVE_WINDOW), which takes the keys; 0 for none.
unsigned long ActiveClient();
} // namespace AppTest
