// SPDX-License-Identifier: MIT
#include "viewer/app/CsModalEnder.h"

#include "viewer/app/CsOpenTrace.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/event.h>

#include <algorithm>

namespace
{
// The loops of GTK's own that run, all on the window thread.
int g_iForeignLoops = 0;
// While the open trace is on and such a loop runs, the hook that marks each of its dialogs as it is shown.
gulong g_iShownHook = 0;

gboolean MarkDialogShown(GSignalInvocationHint*, guint count, const GValue* values, gpointer)
{
    if (count > 0 && GTK_IS_DIALOG(g_value_get_object(&values[0])))
    {
        CsOpenTrace::Mark("GTK dialog shown");
    }
    return TRUE;
}

// The outermost shell of a menu that is shown: the menu bar of a dropdown (and of its submenus), the popup menu
// itself otherwise. Cancelling it closes the whole chain and lets go of its grab.
GtkMenuShell* OutermostShell(GtkWidget* menu)
{
    GtkWidget* shell = menu;
    while (GTK_IS_MENU(shell))
    {
        GtkWidget* item = gtk_menu_get_attach_widget(GTK_MENU(shell));
        GtkWidget* parent = item != nullptr && GTK_IS_MENU_ITEM(item) ? gtk_widget_get_parent(item) : nullptr;
        if (parent == nullptr || !GTK_IS_MENU_SHELL(parent))
        {
            break;
        }
        shell = parent;
    }
    return GTK_MENU_SHELL(shell);
}

// Every toplevel GTK window (menus sit in popup windows of their own), each held by a reference: a response or a
// cancel may destroy windows of the list.
std::vector<GtkWidget*> HeldToplevels()
{
    std::vector<GtkWidget*> held;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next)
    {
        held.push_back(static_cast<GtkWidget*>(g_object_ref(item->data)));
    }
    g_list_free(windows);
    return held;
}
} // namespace

CsModalEnder::ForeignLoop::ForeignLoop()
{
    if (g_iForeignLoops++ == 0 && CsOpenTrace::IsOn())
    {
        g_iShownHook =
            g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, MarkDialogShown, nullptr, nullptr);
    }
}

CsModalEnder::ForeignLoop::~ForeignLoop()
{
    if (--g_iForeignLoops == 0 && g_iShownHook != 0)
    {
        g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), g_iShownHook);
        g_iShownHook = 0;
        CsOpenTrace::Mark("GTK dialog ended");
    }
}

CsModalEnder::~CsModalEnder()
{
    if (m_bFiltering)
    {
        wxEvtHandler::RemoveFilter(this);
    }
}

void CsModalEnder::Install()
{
    Register();
    if (!m_bFiltering)
    {
        wxEvtHandler::AddFilter(this);
        m_bFiltering = true;
    }
}

bool CsModalEnder::HasOpen() const
{
    return !m_lstOpen.empty() || g_iForeignLoops > 0;
}

int CsModalEnder::Enter(wxDialog* dialog)
{
    if (m_bEnding)
    {
        return wxID_CANCEL;
    }
    m_lstOpen.push_back(dialog);
    CsOpenTrace::Mark("modal dialog shown");
    return wxID_NONE;
}

void CsModalEnder::Exit(wxDialog* dialog)
{
    m_lstOpen.erase(std::remove(m_lstOpen.begin(), m_lstOpen.end(), dialog), m_lstOpen.end());
}

int CsModalEnder::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU_OPEN)
    {
        CsOpenTrace::Mark("menu shown");
    }
    return Event_Skip;
}

bool CsModalEnder::EndAll()
{
    m_bEnding = true;
    const std::vector<GtkWidget*> windows = HeldToplevels();
    // Menus first: one may be shown over a dialog (a combo box's list), and a popup menu runs a loop of its own
    // (wx's PopupMenu spins GTK's loop until the menu is hidden) that no dialog's end reaches.
    bool menuClosed = false;
    for (GtkWidget* window : windows)
    {
        GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        // A menu's own visibility stays on while it is hidden (wx shows its menus once, when it makes them): its
        // popup window tells whether it is shown.
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_visible(window))
        {
            gtk_menu_shell_cancel(OutermostShell(child));
            menuClosed = true;
        }
    }
    // The innermost first: its loop is the one running.
    for (auto it = m_lstOpen.rbegin(); it != m_lstOpen.rend(); ++it)
    {
        auto* widget = static_cast<GtkWidget*>((*it)->GetHandle());
        if ((*it)->IsModal())
        {
            (*it)->EndModal(wxID_CANCEL);
        }
        else if (widget != nullptr && GTK_IS_DIALOG(widget))
        {
            // wx's native message dialog runs gtk_dialog_run instead of a loop of wx.
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        }
    }
    // Dialogs that GTK runs in a loop of its own (gtk_dialog_run: a print dialog of the browser engine) end on a
    // response; wx's own dialogs were ended above.
    for (GtkWidget* window : windows)
    {
        const bool own = std::any_of(m_lstOpen.begin(), m_lstOpen.end(),
                                     [window](wxDialog* dialog) { return dialog->GetHandle() == window; });
        if (!own && GTK_IS_DIALOG(window) && gtk_widget_get_visible(window) && gtk_window_get_modal(GTK_WINDOW(window)))
        {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
    }
    for (GtkWidget* window : windows)
    {
        g_object_unref(window);
    }
    return menuClosed;
}
