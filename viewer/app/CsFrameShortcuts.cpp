// SPDX-License-Identifier: MIT
#include "viewer/app/CsFrameShortcuts.h"

#include "viewer/app/CsMainFrame.h"

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <functional>
#include <memory>

namespace
{
// wx's key code of a key press: letters upper case, digits, the function keys; WXK_NONE for any other key.
int KeyCode(const GdkEventKey& key)
{
    const guint value = gdk_keyval_to_upper(key.keyval);
    if ((value >= GDK_KEY_A && value <= GDK_KEY_Z) || (value >= GDK_KEY_0 && value <= GDK_KEY_9))
    {
        return static_cast<int>(value);
    }
    if (value >= GDK_KEY_F1 && value <= GDK_KEY_F12)
    {
        return WXK_F1 + static_cast<int>(value - GDK_KEY_F1);
    }
    return WXK_NONE;
}

int Flags(const GdkEventKey& key)
{
    int flags = wxACCEL_NORMAL;
    flags |= (key.state & GDK_CONTROL_MASK) != 0 ? wxACCEL_CTRL : 0;
    flags |= (key.state & GDK_SHIFT_MASK) != 0 ? wxACCEL_SHIFT : 0;
    flags |= (key.state & GDK_MOD1_MASK) != 0 ? wxACCEL_ALT : 0;
    return flags;
}

// +1 for a key that moves the focus to the next pane, -1 to the previous one, 0 for any other key.
int PaneStep(const GdkEventKey& key, bool& tab)
{
    if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0)
    {
        return 0;
    }
    const bool shift = (key.state & GDK_SHIFT_MASK) != 0;
    tab = key.keyval == GDK_KEY_Tab || key.keyval == GDK_KEY_ISO_Left_Tab || key.keyval == GDK_KEY_KP_Tab;
    if (tab)
    {
        return shift || key.keyval == GDK_KEY_ISO_Left_Tab ? -1 : 1;
    }
    if (key.keyval == GDK_KEY_F6)
    {
        return shift ? -1 : 1;
    }
    return 0;
}

gboolean OnWindowEvent(GtkWidget*, GdkEvent* event, gpointer data)
{
    if (event->type != GDK_KEY_PRESS)
    {
        return FALSE;
    }
    auto* frame = static_cast<wxFrame*>(data);
    const GdkEventKey& key = event->key;
    bool tab = false;
    if (const int step = PaneStep(key, tab); step != 0)
    {
        // Tab goes through the windows inside the panes as well (the find bar's box and buttons, the source button),
        // and only from inside a pane; F6 goes from pane to pane.
        auto* main = dynamic_cast<CsMainFrame*>(frame);
        if (main != nullptr && (tab ? main->MoveFocusByTab(step > 0) : main->MoveFocusBetweenPanes(step > 0, FALSE)))
        {
            return TRUE;
        }
    }
    const int code = KeyCode(key);
    if (code == WXK_NONE)
    {
        return FALSE;
    }
    const int command = CsFrameShortcuts::FindCommand(*frame, code, Flags(key));
    if (command == wxID_NONE)
    {
        return FALSE;
    }
    // As a menu item sends it: the commands' own rules decide whether it runs.
    wxCommandEvent menu(wxEVT_MENU, command);
    menu.SetEventObject(frame);
    frame->GetEventHandler()->SafelyProcessEvent(menu);
    return TRUE;
}
} // namespace

void CsFrameShortcuts::Attach(wxFrame* frame)
{
    GtkWidget* window = frame != nullptr ? frame->GetHandle() : nullptr;
    if (window == nullptr)
    {
        return;
    }
    // The "event" signal comes before the window hands the key to its focused child.
    g_signal_connect(window, "event", G_CALLBACK(OnWindowEvent), frame);
}

int CsFrameShortcuts::FindCommand(const wxFrame& frame, int keyCode, int flags)
{
    const auto matches = [keyCode, flags](const wxAcceleratorEntry& entry)
    { return entry.GetKeyCode() == keyCode && entry.GetFlags() == flags; };
    for (const wxAcceleratorEntry& entry : CsMainFrame::AcceleratorEntries())
    {
        if (matches(entry))
        {
            return entry.GetCommand();
        }
    }
    int found = wxID_NONE;
    std::function<void(const wxMenu*)> walk = [&](const wxMenu* menu)
    {
        for (const wxMenuItem* item : menu->GetMenuItems())
        {
            if (found != wxID_NONE)
            {
                return;
            }
            if (item->IsSubMenu())
            {
                walk(item->GetSubMenu());
                continue;
            }
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (accel && matches(*accel))
            {
                found = item->GetId();
            }
        }
    };
    if (const wxMenuBar* bar = frame.GetMenuBar())
    {
        for (size_t i = 0; i < bar->GetMenuCount() && found == wxID_NONE; ++i)
        {
            walk(bar->GetMenu(i));
        }
    }
    return found;
}
