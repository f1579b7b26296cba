// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDialogButton.h"

#include <gtk/gtk.h>

CsDialogButton::CsDialogButton(wxWindow* parent, wxWindowID id, const wxString& label)
{
    // Made here rather than by the base's constructor, so that the label is set through this class.
    Create(parent, id, label);
}

void CsDialogButton::SetLabel(const wxString& label)
{
    wxButton::SetLabel(label);
    auto* button = GTK_BUTTON(GetHandle());
    if (button == nullptr)
    {
        return;
    }
    // Stock items are deprecated in GTK 3, but wx still uses them.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (gtk_button_get_use_stock(button))
    {
        gtk_button_set_use_stock(button, FALSE);
        gtk_button_set_use_underline(button, TRUE);
        gtk_button_set_label(button, GTKConvertMnemonics(label).utf8_str());
        InvalidateBestSize();
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
}
