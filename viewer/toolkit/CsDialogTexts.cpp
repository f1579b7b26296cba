// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDialogTexts.h"

#include "viewer/toolkit/CQvnMsgBox.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

namespace
{
// The longest name a button of the path bar shows, and the longest part of a path in the replace question, in
// characters: within a dialog on a screen 1024 pixels wide at any usual font size.
constexpr int LongestShownName = 40;
constexpr int LongestTitle = 80;

// A name that fits is shown whole; only a long one is cut in its middle, at the width of the longest name shown, which
// is also the least width it asks for. GTK's path bar gives each button its least width: a label cut short at will
// asks for no more than the width of "…", which is what the bar would show of every name.
void FitName(GtkLabel* label)
{
    const char* name = gtk_label_get_text(label);
    const bool cut = name != nullptr && g_utf8_strlen(name, -1) > LongestShownName;
    gtk_label_set_ellipsize(label, cut ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_NONE);
    gtk_label_set_width_chars(label, cut ? LongestShownName : -1);
    gtk_label_set_max_width_chars(label, cut ? LongestShownName : -1);
}

void ShortenLabels(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget))
    {
        FitName(GTK_LABEL(widget));
        // The bar names a button's folder anew as it moves (a button may stand for another folder then).
        if (g_object_get_data(G_OBJECT(widget), "velmora-fitted") == nullptr)
        {
            g_object_set_data(G_OBJECT(widget), "velmora-fitted", widget);
            g_signal_connect(widget, "notify::label",
                             G_CALLBACK(+[](GtkLabel* label, GParamSpec*, gpointer) { FitName(label); }), nullptr);
        }
    }
    else if (GTK_IS_CONTAINER(widget))
    {
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { ShortenLabels(child); }, nullptr);
    }
}

// The path bars inside the widget (GTK's file chooser keeps its own class private): their buttons now, and those
// they are given for each folder the dialog moves to.
void ShortenPathBars(GtkWidget* widget)
{
    if (std::string(G_OBJECT_TYPE_NAME(widget)) == "GtkPathBar")
    {

        ShortenLabels(widget);
        g_signal_connect_after(widget, "add", G_CALLBACK(+[](GtkContainer*, GtkWidget* button, gpointer)
                                                         { ShortenLabels(button); }),
                               nullptr);
        return;
    }
    if (GTK_IS_CONTAINER(widget))
    {
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { ShortenPathBars(child); }, nullptr);
    }
}

// GTK sizes its file dialog from the font (and from the size the user last left it at), not from the screen: on a
// small screen the dialog is made as large as the screen's work area at most, whenever GTK gives it a size (as it is
// shown, and again as its content settles).
void KeepWithinScreen(GtkWidget* widget, gpointer)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkMonitor* monitor = window != nullptr ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (monitor == nullptr)
    {
        monitor = gdk_display_get_primary_monitor(display);
    }
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor == nullptr)
    {
        return;
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    if (width > area.width || height > area.height)
    {
        gtk_window_resize(GTK_WINDOW(widget), std::min(width, area.width), std::min(height, area.height));
    }
}

// The path with each of its long parts cut.
CString ShortenedPath(const CString& path)
{
    std::string shown;
    const std::string source = path.GetString();
    for (std::size_t start = 0; start <= source.size();)
    {
        const std::size_t end = std::min(source.find('/', start), source.size());
        shown += CsDialogTexts::Shortened(CString(source.substr(start, end - start).c_str()), LongestShownName).Str();
        if (end < source.size())
        {
            shown += '/';
        }
        start = end + 1;
    }
    return CString(shown.c_str());
}

GtkFileChooserConfirmation AskBeforeReplacing(GtkFileChooser* chooser, gpointer)
{
    const CString& question = CsDialogTexts::Get().strReplace;
    char* file = gtk_file_chooser_get_filename(chooser);
    if (question.IsEmpty() || file == nullptr)
    {
        g_free(file);
        return GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
    }
    CString text;
    text.Format(question.GetString(), ShortenedPath(CString(file)).GetString());
    g_free(file);
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(chooser),
                                            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.GetString());
    const CString& caption = CsDialogTexts::Get().strCaption;
    if (!caption.IsEmpty())
    {
        gtk_window_set_title(GTK_WINDOW(box), caption.GetString());
    }
    const CString no = CsDialogTexts::ButtonLabel(IDNO);
    const CString yes = CsDialogTexts::ButtonLabel(IDYES);
    gtk_dialog_add_button(GTK_DIALOG(box), no.IsEmpty() ? "_No" : GtkMnemonic(no).c_str(), GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(box), yes.IsEmpty() ? "_Yes" : GtkMnemonic(yes).c_str(), GTK_RESPONSE_YES);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    const int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return answer == GTK_RESPONSE_YES ? GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME
                                      : GTK_FILE_CHOOSER_CONFIRMATION_SELECT_AGAIN;
}
} // namespace

CString CsDialogTexts::Shortened(const CString& text, int maxChars)
{
    // Counted in characters: UTF-8 continuation bytes start none.
    const std::string source = text.GetString();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < source.size(); ++i)
    {
        if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80)
        {
            starts.push_back(i);
        }
    }
    const auto count = static_cast<int>(starts.size());
    if (maxChars < 3 || count <= maxChars)
    {
        return text;
    }
    const int kept = maxChars - 1;
    const std::size_t headEnd = starts[static_cast<std::size_t>((kept + 1) / 2)];
    const std::size_t tailStart = starts[static_cast<std::size_t>(count - kept / 2)];
    return CString((source.substr(0, headEnd) + "…" + source.substr(tailStart)).c_str());
}

void CsDialogTexts::FitFileDialog(wxDialog& dialog)
{
    GtkWidget* widget = static_cast<GtkWidget*>(dialog.GetHandle());
    if (widget == nullptr)
    {
        return;
    }
    dialog.SetTitle(wxString::FromUTF8(
        Shortened(CString(dialog.GetTitle().utf8_str().data()), LongestTitle).GetString()));
    ShortenPathBars(widget);
    if (GTK_IS_WINDOW(widget))
    {
        g_signal_connect_after(widget, "map", G_CALLBACK(KeepWithinScreen), nullptr);
        g_signal_connect_after(widget, "size-allocate",
                               G_CALLBACK(+[](GtkWidget* window, GdkRectangle*, gpointer) { KeepWithinScreen(window, nullptr); }),
                               nullptr);
    }
    if (GTK_IS_FILE_CHOOSER(widget) && gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(widget)))
    {
        g_signal_connect(widget, "confirm-overwrite", G_CALLBACK(AskBeforeReplacing), nullptr);
    }
}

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
