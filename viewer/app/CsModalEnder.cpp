// SPDX-License-Identifier: MIT
#include "viewer/app/CsModalEnder.h"

#include "viewer/app/CsOpenTrace.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <algorithm>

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

void CsModalEnder::EndAll()
{
    m_bEnding = true;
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
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next)
    {
        auto* window = static_cast<GtkWidget*>(item->data);
        const bool own = std::any_of(m_lstOpen.begin(), m_lstOpen.end(),
                                     [window](wxDialog* dialog) { return dialog->GetHandle() == window; });
        if (!own && GTK_IS_DIALOG(window) && gtk_widget_get_visible(window) && gtk_window_get_modal(GTK_WINDOW(window)))
        {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        }
    }
    g_list_free(windows);
}
