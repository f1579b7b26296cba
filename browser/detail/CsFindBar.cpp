// SPDX-License-Identifier: MIT
#include "browser/detail/CsFindBar.h"

#include <webkit2/webkit2.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Enough for any page a person reads; WebKit stops counting there.
constexpr guint MaxMatches = 10000;

WebKitFindController* GetFindController(WebKitWebView* view)
{
    return webkit_web_view_get_find_controller(view);
}
} // namespace

CsFindBar::CsFindBar(wxWindow* parent, WebKitWebView* view, std::function<void()> onShowHide)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              wxASCII_STR(WindowName)),
      m_pView(view), m_onShowHide(std::move(onShowHide))
{
    // Symbols and numbers only: the library has no texts of its own in the user's language.
    m_pText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(220), -1),
                             wxTE_PROCESS_ENTER, wxDefaultValidator, wxASCII_STR(TextName));
    auto* previous = new wxButton(this, wxID_UP, wxString::FromUTF8("\xE2\x96\xB2"), wxDefaultPosition, wxDefaultSize,
                                  wxBU_EXACTFIT);
    auto* next = new wxButton(this, wxID_DOWN, wxString::FromUTF8("\xE2\x96\xBC"), wxDefaultPosition, wxDefaultSize,
                              wxBU_EXACTFIT);
    m_pCount = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(60), -1), 0,
                                wxASCII_STR(CountName));
    auto* close =
        new wxButton(this, wxID_CLOSE, wxString::FromUTF8("\xC3\x97"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_pText, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    sizer->Add(previous, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, FromDIP(3));
    sizer->Add(next, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, FromDIP(3));
    sizer->Add(m_pCount, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(6));
    sizer->AddStretchSpacer();
    sizer->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxALL, FromDIP(3));
    SetSizerAndFit(sizer);
    Hide();

    BindEvents();
    WebKitFindController* controller = GetFindController(m_pView);
    g_signal_connect(controller, "found-text", G_CALLBACK(OnFoundText), this);
    g_signal_connect(controller, "failed-to-find-text", G_CALLBACK(OnFailedToFindText), this);
}

CsFindBar::~CsFindBar()
{
    g_signal_handlers_disconnect_by_data(GetFindController(m_pView), this);
}

void CsFindBar::BindEvents()
{
    m_pText->Bind(wxEVT_TEXT, &CsFindBar::OnText, this);
    m_pText->Bind(wxEVT_TEXT_ENTER, &CsFindBar::OnNext, this);
    Bind(wxEVT_BUTTON, &CsFindBar::OnNext, this, wxID_DOWN);
    Bind(wxEVT_BUTTON, &CsFindBar::OnPrevious, this, wxID_UP);
    Bind(wxEVT_BUTTON, &CsFindBar::OnClose, this, wxID_CLOSE);
    Bind(wxEVT_CHAR_HOOK, &CsFindBar::OnCharHook, this);
}

void CsFindBar::Open()
{
    if (!IsShown())
    {
        Show();
        if (m_onShowHide)
        {
            m_onShowHide();
        }
    }
    m_pText->SetFocus();
    m_pText->SelectAll();
}

void CsFindBar::Close()
{
    if (!IsShown())
    {
        return;
    }
    webkit_find_controller_search_finish(GetFindController(m_pView));
    Hide();
    if (m_onShowHide)
    {
        m_onShowHide();
    }
    gtk_widget_grab_focus(GTK_WIDGET(m_pView));
}

void CsFindBar::OnText(wxCommandEvent&)
{
    Search();
}

void CsFindBar::OnNext(wxCommandEvent&)
{
    if (wxGetKeyState(WXK_SHIFT))
    {
        webkit_find_controller_search_previous(GetFindController(m_pView));
        return;
    }
    webkit_find_controller_search_next(GetFindController(m_pView));
}

void CsFindBar::OnPrevious(wxCommandEvent&)
{
    webkit_find_controller_search_previous(GetFindController(m_pView));
}

void CsFindBar::OnClose(wxCommandEvent&)
{
    Close();
}

void CsFindBar::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Close();
        return;
    }
    event.Skip();
}

void CsFindBar::Search()
{
    WebKitFindController* controller = GetFindController(m_pView);
    const wxString text = m_pText->GetValue();
    if (text.empty())
    {
        webkit_find_controller_search_finish(controller);
        ShowCount(0);
        m_pCount->SetLabel(wxString());
        return;
    }
    const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    webkit_find_controller_search(controller, text.utf8_str(), options, MaxMatches);
}

void CsFindBar::ShowCount(int matches)
{
    m_nMatches = matches;
    m_pCount->SetLabel(wxString::Format(wxS("%d"), matches));
}

void CsFindBar::OnFoundText(void*, unsigned matches, void* self)
{
    static_cast<CsFindBar*>(self)->ShowCount(static_cast<int>(matches));
}

void CsFindBar::OnFailedToFindText(void*, void* self)
{
    static_cast<CsFindBar*>(self)->ShowCount(0);
}
