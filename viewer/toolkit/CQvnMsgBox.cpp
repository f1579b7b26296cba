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
#include <climits>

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

// The work area of the display where a box centred on place stands: the display of place's centre, or the first.
wxRect WorkAreaOf(const wxRect& place)
{
    const int display = place.IsEmpty()
                            ? wxNOT_FOUND
                            : wxDisplay::GetFromPoint(wxPoint(place.x + place.width / 2, place.y + place.height / 2));
    return wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
}

// What a window manager's frame may add to a box, in pixels at 96 dpi: the title bar and the borders. The box is laid
// out before the frame exists, so the frame's size is not known yet.
const wxSize kFrameReserve(16, 48);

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

wxString CQvnMsgBox::WrapText(const wxWindow* window, const wxString& text, int width, const wxFont& font, SIZE* size,
                              int maxHeight)
{
    int lineHeight = 0;
    auto measure = [&](const wxString& piece)
    {
        int w = 0;
        int h = 0;
        window->GetTextExtent(piece.empty() ? wxString(wxS(" ")) : piece, &w, &h, nullptr, nullptr, &font);
        lineHeight = std::max(lineHeight, h);
        return piece.empty() ? 0 : w;
    };
    // A piece of more characters than the width has pixels is taken as too wide without being measured: a quoted
    // value may be a word of millions of characters, which would be laid out whole only to be cut.
    auto fits = [&](const wxString& piece)
    { return width <= 0 || (piece.length() <= static_cast<std::size_t>(width) && measure(piece) <= width); };
    // The longest start of the word, at least one character, that fits the width, looked for among its first width
    // characters only, which keeps each measurement short: a word of characters that draw nothing merely breaks
    // sooner.
    auto fittingStart = [&](const wxString& word)
    {
        std::size_t low = 1;
        std::size_t high = std::min(word.length(), static_cast<std::size_t>(width));
        while (low < high)
        {
            const std::size_t middle = (low + high + 1) / 2;
            if (measure(word.Left(middle)) <= width)
            {
                low = middle;
            }
            else
            {
                high = middle - 1;
            }
        }
        return low;
    };
    measure(wxString());
    const int maxLines = maxHeight > 0 && lineHeight > 0 ? std::max(1, maxHeight / lineHeight) : INT_MAX;
    std::vector<wxString> lines;
    bool cut = false;
    // False once no more lines may be added: the rest of the text is cut.
    auto addLine = [&](const wxString& line)
    {
        if (static_cast<int>(lines.size()) >= maxLines)
        {
            cut = true;
            return false;
        }
        lines.push_back(line);
        return true;
    };
    // A word wider than the width is broken between its characters, so that no line is wider than the width.
    auto addWord = [&](wxString& line)
    {
        while (!fits(line))
        {
            const std::size_t count = fittingStart(line);
            if (!addLine(line.Left(count)))
            {
                return false;
            }
            line = line.Mid(count);
        }
        return true;
    };
    wxStringTokenizer paragraphs(text, wxS("\n"), wxTOKEN_RET_EMPTY_ALL);
    while (!cut && paragraphs.HasMoreTokens())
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
        while (!cut && words.HasMoreTokens())
        {
            wxString word = words.GetNextToken();
            if (!line.empty() && fits(line + wxS(" ") + word))
            {
                line += wxS(" ") + word;
                continue;
            }
            if (!line.empty() && !addLine(line))
            {
                break;
            }
            line = word;
            if (!addWord(line))
            {
                line.clear();
            }
        }
        if (!cut && !line.empty())
        {
            addLine(line);
        }
    }
    if (cut && !lines.empty())
    {
        // The last line shown says that the text goes on.
        wxString& last = lines.back();
        const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
        while (!last.empty() && !fits(last + ellipsis))
        {
            last.RemoveLast();
        }
        last += ellipsis;
    }
    wxString wrapped;
    int widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
        {
            wrapped += '\n';
        }
        wrapped += lines[i];
        widest = std::max(widest, measure(lines[i]));
    }
    if (size != nullptr)
    {
        *size = SIZE{widest, static_cast<LONG>(lines.size()) * lineHeight};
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
    const wxString title = !caption.IsEmpty()    ? wxString::FromUTF8(caption.GetString())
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
    // Nothing may leave the box: the text fits between the other parts (measured once the buttons are known).
    int textHeightLimit = 0;
    auto measureText = [&](int width)
    {
        SIZE size{0, 0};
        // The message is shown as written: a GTK label would take its "&" for a mnemonic and drop it, and a
        // refusal's reason quotes the "&" the file holds.
        m_pText->SetLabelText(WrapText(this, message, FromDIP(width), font, &size, textHeightLimit));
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

    // The box, its frame included, never takes more than the work area of the display it goes on, whatever the
    // text: the text wraps narrower than usual on a small screen, and keeps only the lines that fit.
    const wxRect place = OwnerPlace(parent);
    const wxRect area = WorkAreaOf(place);
    const wxSize frame(FromDIP(kFrameReserve.x), FromDIP(kFrameReserve.y));
    const int margin = FromDIP(CsMsgBoxLayout::kMargin);
    const int textLeft = margin + (iconSize.cx > 0 ? iconSize.cx + FromDIP(CsMsgBoxLayout::kIconGap) : 0);
    const int textWidthLimit =
        std::max(1, std::min(CsMsgBoxLayout::kTextWidthLimit, ToDIP(area.width - frame.x - textLeft - margin)));
    textHeightLimit = std::max<int>(1, area.height - frame.y - 4 * margin - buttonSize.cy);
    m_geometry = CsMsgBoxLayout::Base(measureText, iconSize, static_cast<int>(ids.size()), buttonSize, textWidthLimit);
    ApplyGeometry();
    Bind(wxEVT_PAINT, &CQvnMsgBox::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &CQvnMsgBox::OnClose, this);

    if (m_iInitPending)
    {
        m_iInitPending = 0;
        OnInitMsgBox();
    }
    if (place.IsEmpty())
    {
        Centre();
    }
    else
    {
        // Centred on its owner, and kept on the owner's display as wx's centring keeps it: an owner partly off the
        // screen, or smaller than the box, must not put the box's title or buttons out of reach.
        const wxSize size = GetSize();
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
