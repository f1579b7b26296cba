// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CQvnMsgBox.h"

#include "viewer/toolkit/CsDialogTexts.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <chrono>

namespace
{
ICsMsgBoxAnswerer* g_pAnswerer = nullptr;

// The standard button ids a box is searched for, in this order.
constexpr int kStandardIds[] = {IDOK, IDCANCEL, IDABORT, IDRETRY,    IDIGNORE,   IDYES,
                                IDNO, IDCLOSE,  IDHELP,  IDTRYAGAIN, IDCONTINUE, 32000};

std::vector<int> ButtonsOfType(UINT type)
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

wxString ButtonLabel(int id)
{
    // The program's language first; the toolkit's stock labels where the program set none.
    if (const CString own = CsDialogTexts::ButtonLabel(id); !own.IsEmpty())
    {
        return wxString::FromUTF8(own.GetString());
    }
    switch (id)
    {
    case IDOK:
        return wxGetStockLabel(wxID_OK);
    case IDCANCEL:
        return wxGetStockLabel(wxID_CANCEL);
    case IDABORT:
        return wxGetStockLabel(wxID_ABORT);
    case IDRETRY:
        return wxGetStockLabel(wxID_RETRY);
    case IDIGNORE:
        return wxGetStockLabel(wxID_IGNORE);
    case IDYES:
        return wxGetStockLabel(wxID_YES);
    case IDNO:
        return wxGetStockLabel(wxID_NO);
    case IDTRYAGAIN:
        return wxString::FromUTF8("&Try Again");
    default:
        return wxString::FromUTF8("&Continue");
    }
}

// The wx message-box icon flag of the type; 0 for none.
int IconOfType(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONERROR:
        return wxICON_ERROR;
    case MB_ICONQUESTION:
        return wxICON_QUESTION;
    case MB_ICONWARNING:
        return wxICON_WARNING;
    case MB_ICONINFORMATION:
        return wxICON_INFORMATION;
    default:
        return 0;
    }
}

// Where the box is centred: on its owner, or where the owner is to stand once the window manager has maximised it.
// The boxes of a file refused at start-up come before the window manager has answered the main window's maximising:
// GTK already counts the window as maximised while it still has its first size. A window manager that maximises
// windows (the _NET_WM_STATE hints) puts such a window over the work area of its monitor; without one the window keeps
// its size.
wxRect OwnerPlace(wxWindow* owner)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(owner);
    GtkWidget* widget = top != nullptr ? top->GetHandle() : nullptr;
    GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
    if (window == nullptr || !top->IsMaximized())
    {
        return owner != nullptr ? owner->GetScreenRect() : wxRect();
    }
    GdkDisplay* display = gdk_window_get_display(window);
    if (GDK_IS_X11_DISPLAY(display) &&
        gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                            gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_HORZ")) == FALSE)
    {
        return owner->GetScreenRect();
    }
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
    if (monitor == nullptr)
    {
        return owner->GetScreenRect();
    }
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    return wxRect(area.x, area.y, area.width, area.height);
}

wxRect ToWx(const RECT& rect)
{
    return wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// FALSE while the window is shown but not yet on the screen: a window manager maps a window only once it has taken
// it, and wxGTK holds the first showing of a window not realized back until the window manager has told the size of
// its frame.
bool IsOnScreenOrHidden(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    if (!window->IsShown() || widget == nullptr)
    {
        return true;
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (gdkWindow == nullptr || !gtk_widget_get_mapped(widget))
    {
        return false;
    }
    // Withdrawn until the server has mapped it, which it does once the window manager has taken it; a minimised
    // window is not waited for.
    const GdkWindowState state = gdk_window_get_state(gdkWindow);
    return (state & GDK_WINDOW_STATE_ICONIFIED) != 0 || (state & GDK_WINDOW_STATE_WITHDRAWN) == 0;
}

// A box must reach the window manager after its owner: one mapped first is stacked as a window of its own (openbox
// then puts the owner, which comes later, above it, and the modal box leaves the owner frozen before the user with
// the box hidden behind it). A box asked for right after its owner was shown (a file refused at start-up) waits,
// the events running as in its own modal loop, until the owner is on the screen, at most a few seconds for a
// window manager that never answers.
void WaitUntilOnScreen(wxWindow* owner)
{
    if (owner == nullptr || IsOnScreenOrHidden(owner))
    {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const wxWeakRef<wxWindow> watched(owner);
    wxGUIEventLoop loop;
    wxTimer look;
    look.Bind(wxEVT_TIMER,
              [&](wxTimerEvent&)
              {
                  if (!watched || IsOnScreenOrHidden(watched) || std::chrono::steady_clock::now() >= deadline)
                  {
                      loop.Exit();
                  }
              });
    look.Start(10);
    loop.Run();
}
} // namespace

CQvnMsgBox::CQvnMsgBox() = default;

CQvnMsgBox::~CQvnMsgBox() = default;

void CQvnMsgBox::SetAnswerer(ICsMsgBoxAnswerer* answerer)
{
    g_pAnswerer = answerer;
}

ICsMsgBoxAnswerer* CQvnMsgBox::GetAnswerer()
{
    return g_pAnswerer;
}

int CQvnMsgBox::ShowAppMessageBox(const CString& text, UINT type, UINT helpId)
{
    if (g_pAnswerer != nullptr)
    {
        CsMsgBoxRequest request;
        request.strText = text;
        request.uType = type;
        request.uHelpId = helpId;
        return g_pAnswerer->Answer(request);
    }
    CQvnMsgBox box;
    return box.ShowBox(text, type, helpId);
}

wxString CQvnMsgBox::WrapText(const wxWindow* window, const wxString& text, int width, const wxFont& font, SIZE* size)
{
    wxString wrapped;
    int widest = 0;
    int lines = 0;
    int lineHeight = 0;
    auto measure = [&](const wxString& piece)
    {
        int w = 0;
        int h = 0;
        window->GetTextExtent(piece.empty() ? wxString(wxS(" ")) : piece, &w, &h, nullptr, nullptr, &font);
        lineHeight = std::max(lineHeight, h);
        return piece.empty() ? 0 : w;
    };
    auto addLine = [&](const wxString& line)
    {
        if (lines > 0)
        {
            wrapped += '\n';
        }
        wrapped += line;
        widest = std::max(widest, measure(line));
        ++lines;
    };
    wxStringTokenizer paragraphs(text, wxS("\n"), wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens())
    {
        const wxString paragraph = paragraphs.GetNextToken();
        if (width <= 0)
        {
            addLine(paragraph);
            continue;
        }
        wxString line;
        wxStringTokenizer words(paragraph, wxS(" "), wxTOKEN_STRTOK);
        if (!words.HasMoreTokens())
        {
            addLine(wxString());
        }
        while (words.HasMoreTokens())
        {
            const wxString word = words.GetNextToken();
            const wxString candidate = line.empty() ? word : line + wxS(" ") + word;
            if (!line.empty() && measure(candidate) > width)
            {
                addLine(line);
                line = word;
            }
            else
            {
                line = candidate;
            }
        }
        if (!line.empty())
        {
            addLine(line);
        }
    }
    if (size != nullptr)
    {
        *size = SIZE{widest, lines * lineHeight};
    }
    return wrapped;
}

int CQvnMsgBox::ShowBox(const CString& text, UINT type, UINT helpId)
{
    (void)helpId;
    const std::vector<int> ids = ButtonsOfType(type);
    const bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    const int escapeId = hasCancel ? IDCANCEL : (ids.size() == 1 && ids[0] == IDOK ? IDOK : wxID_NONE);
    long style = wxCAPTION | wxSYSTEM_MENU;
    if (escapeId != wxID_NONE)
    {
        style |= wxCLOSE_BOX;
    }
    WaitUntilOnScreen(wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
    // Read again: the events run while waiting.
    wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    const CString& caption = CsDialogTexts::Get().strCaption;
    const wxString title = !caption.IsEmpty()       ? wxString::FromUTF8(caption.GetString())
                           : wxTheApp != nullptr ? wxTheApp->GetAppDisplayName()
                                                 : wxString();
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style);
    SetEscapeId(escapeId);

    SIZE iconSize{0, 0};
    const int iconFlag = IconOfType(type);
    if (iconFlag != 0)
    {
        const wxBitmap bitmap(wxArtProvider::GetMessageBoxIcon(iconFlag));
        if (bitmap.IsOk())
        {
            m_pIcon = new wxStaticBitmap(this, wxID_ANY, bitmap);
            iconSize = SIZE{bitmap.GetWidth(), bitmap.GetHeight()};
        }
    }
    m_pText = new wxStaticText(this, kTextId, wxString());
    const wxString message = wxString::FromUTF8(text.GetString());
    const wxFont font = GetFont();
    auto measureText = [&](int width)
    {
        SIZE size{0, 0};
        // The message is shown as written: a GTK label would take its "&" for a mnemonic and drop it, and a
        // refusal's reason quotes the "&" the file holds.
        m_pText->SetLabelText(WrapText(this, message, FromDIP(width), font, &size));
        return size;
    };

    SIZE buttonSize{FromDIP(CsMsgBoxLayout::kMinButtonWidth), 0};
    for (int id : ids)
    {
        wxButton* button = new wxButton(this, id, ButtonLabel(id));
        const wxSize best = button->GetBestSize();
        buttonSize.cx = std::max<LONG>(buttonSize.cx, best.x);
        buttonSize.cy = std::max<LONG>(buttonSize.cy, best.y);
        button->Bind(wxEVT_BUTTON, &CQvnMsgBox::OnStandardButton, this);
        m_lstButtons.push_back(button);
    }
    const size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    if (defaultIndex < m_lstButtons.size())
    {
        m_lstButtons[defaultIndex]->SetDefault();
        m_lstButtons[defaultIndex]->SetFocus();
    }

    m_geometry = CsMsgBoxLayout::Base(measureText, iconSize, static_cast<int>(ids.size()), buttonSize);
    ApplyGeometry();
    Bind(wxEVT_PAINT, &CQvnMsgBox::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CQvnMsgBox::OnClose, this);

    if (m_iInitPending)
    {
        m_iInitPending = 0;
        OnInitMsgBox();
    }
    const wxRect place = OwnerPlace(parent);
    if (place.IsEmpty())
    {
        Centre();
    }
    else
    {
        // Centred on its owner, and kept on the owner's display as wx's centring keeps it: an owner partly off the
        // screen, or smaller than the box, must not put the box's title or buttons out of reach.
        const wxSize size = GetSize();
        const wxPoint centre(place.x + place.width / 2, place.y + place.height / 2);
        const int display = wxDisplay::GetFromPoint(centre);
        const wxRect area = wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
        const int x = std::max(area.x, std::min(place.x + (place.width - size.x) / 2, area.GetRight() + 1 - size.x));
        const int y = std::max(area.y, std::min(place.y + (place.height - size.y) / 2, area.GetBottom() + 1 - size.y));
        Move(x, y);
    }
    return ShowModal();
}

void CQvnMsgBox::ApplyGeometry()
{
    if (m_pIcon != nullptr)
    {
        m_pIcon->SetSize(ToWx(m_geometry.icon));
    }
    if (m_pText != nullptr)
    {
        m_pText->SetSize(ToWx(m_geometry.text));
    }
    for (size_t i = 0; i < m_lstButtons.size() && i < m_geometry.buttons.size(); ++i)
    {
        m_lstButtons[i]->SetSize(ToWx(m_geometry.buttons[i]));
    }
    SetClientSize(wxSize(m_geometry.box.cx, m_geometry.box.cy));
}

void CQvnMsgBox::OnInitMsgBox()
{
    int count = 0;
    wxWindow* cancel = nullptr;
    for (int id : kStandardIds)
    {
        wxWindow* button = FindWindow(id);
        if (button == nullptr || button == this || button->GetParent() != this)
        {
            continue;
        }
        ++count;
        if (id == IDCANCEL)
        {
            cancel = button;
        }
        if (m_iBandTop == 0)
        {
            const wxRect rect = button->GetRect();
            m_iBandTop = rect.GetTop() - (GetClientSize().y - rect.GetBottom() - 1);
        }
    }
    if (cancel != nullptr && count > 1)
    {
        const CString own = CsDialogTexts::ButtonLabel(IDCANCEL);
        cancel->SetLabel(wxString::FromUTF8(own.IsEmpty() ? "Storno" : own.GetString()));
    }
}

void CQvnMsgBox::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(face));
    const wxSize size = GetSize();
    dc.DrawRectangle(0, m_iBandTop, size.x, size.y);
    event.Skip();
}

void CQvnMsgBox::OnStandardButton(wxCommandEvent& event)
{
    EndModal(event.GetId());
}

void CQvnMsgBox::OnClose(wxCloseEvent& event)
{
    if (GetEscapeId() != wxID_NONE && IsModal())
    {
        EndModal(GetEscapeId());
        return;
    }
    event.Veto();
}
