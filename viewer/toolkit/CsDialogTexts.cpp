// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDialogTexts.h"

#include "viewer/toolkit/CQvnMsgBox.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <iterator>
#include <string>

namespace
{
CsDialogTexts g_texts;

// "&" marks the key in the program's labels, "_" in GTK's; a literal "_" is doubled there.
std::string GtkMnemonic(const CString& label)
{
    std::string text;
    const std::string source = label.GetString();
    for (std::size_t i = 0; i < source.size(); ++i)
    {
        if (source[i] == '&' && i + 1 < source.size() && source[i + 1] == '&')
        {
            text += '&';
            ++i;
        }
        else if (source[i] == '&')
        {
            text += '_';
        }
        else if (source[i] == '_')
        {
            text += "__";
        }
        else
        {
            text += source[i];
        }
    }
    return text;
}

void Relabel(GtkDialog* dialog, int response, const CString& label)
{
    if (label.IsEmpty())
    {
        return;
    }
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response); button != nullptr && GTK_IS_BUTTON(button))
    {
        gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
        gtk_button_set_label(GTK_BUTTON(button), GtkMnemonic(label).c_str());
    }
}
} // namespace

void CsDialogTexts::Set(const CsDialogTexts& texts)
{
    g_texts = texts;
}

const CsDialogTexts& CsDialogTexts::Get()
{
    return g_texts;
}

CString CsDialogTexts::ButtonLabel(int id)
{
    return id >= 0 && id < static_cast<int>(std::size(g_texts.strButtons)) ? g_texts.strButtons[id] : CString();
}

void CsDialogTexts::LabelFileDialog(wxDialog& dialog, const CString& accept)
{
    GtkWidget* widget = static_cast<GtkWidget*>(dialog.GetHandle());
    if (widget == nullptr || !GTK_IS_DIALOG(widget))
    {
        return;
    }
    Relabel(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL, ButtonLabel(IDCANCEL));
    Relabel(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT, accept);
}
