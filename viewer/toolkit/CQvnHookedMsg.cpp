// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CQvnHookedMsg.h"

#include "viewer/toolkit/CsLauncher.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>

namespace
{
// The right and bottom edges of a RECT lie just outside it, so plain differences give the size:
// {10, 20, 110, 50} becomes 100 by 30 at (10, 20).
wxRect ToWx(const RECT& rect)
{
    return wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}
} // namespace

// The link's own window: wrapped, underlined text in pure blue, a hand cursor over the painted text and a
// click inside it opening the link.
class CQvnHookedMsg::CsHyperlink::LinkWindow : public wxWindow
{
public:
    LinkWindow(wxWindow* parent, CsHyperlink* owner) : wxWindow(parent, wxID_ANY), m_pOwner(owner)
    {
        wxFont font = parent->GetFont();
        font.SetUnderlined(true);
        SetFont(font);
        // OnPaint fills the whole client area itself; with this style wx does not erase the
        // background first.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &LinkWindow::OnPaint, this);
        Bind(wxEVT_MOTION, &LinkWindow::OnMouseMove, this);
        Bind(wxEVT_LEFT_UP, &LinkWindow::OnLeftUp, this);
    }
    void Detach() { m_pOwner = nullptr; }
    // The text already holds its line breaks. Measure sets it before the control gets its size, so
    // OnPaint draws the same lines that were measured.
    void SetWrapped(const wxString& text) { m_strText = text; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        dc.SetClippingRegion(0, 0, size.x, size.y);
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxColour(0, 0, 255));
        dc.DrawLabel(m_strText, wxRect(0, 0, size.x, size.y), wxALIGN_LEFT | wxALIGN_TOP);
        if (m_pOwner != nullptr)
        {
            // Until the first paint this rectangle is empty, so no point counts as inside the
            // link.
            m_pOwner->m_rcLastPainted = RECT{0, 0, size.x, size.y};
        }
    }
    // The right and bottom edges are excluded: in a link 80 wide, x = 79 is inside and x = 80 is
    // not. OnLeftUp uses the owner without a check of its own and depends on the null test here.
    bool Inside(const wxPoint& point) const
    {
        if (m_pOwner == nullptr)
        {
            return false;
        }
        const RECT& rect = m_pOwner->m_rcLastPainted;
        return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
    }
    void OnMouseMove(wxMouseEvent& event)
    {
        event.Skip();
        SetCursor(wxCursor(Inside(event.GetPosition()) ? wxCURSOR_HAND : wxCURSOR_ARROW));
    }
    void OnLeftUp(wxMouseEvent& event)
    {
        event.Skip();
        if (Inside(event.GetPosition()))
        {
            m_pOwner->Open();
        }
    }

    CsHyperlink* m_pOwner;
    wxString m_strText;
};

// Works for controls that sit below the text and needs Create to have run, since Create sets the
// box and the window. The layout updates the box's geometry in place; the control then takes its
// rectangle from it, and ApplyGeometry moves the box's own parts and resizes the client area.
void CQvnHookedMsg::CsAdditional::Place()
{
    wxWindow* control = GetWnd();
    if (m_pBox == nullptr || control == nullptr)
    {
        return;
    }
    CsMsgBoxGeometry& geometry = m_pBox->GetGeometry();
    CsMsgBoxLayout::PlaceBelowText(
        geometry,
        [this](int width)
        {
            SIZE size{0, 0};
            // Measuring also rewraps the control's text, so the control keeps the line breaks of
            // the last width asked for here.
            Measure(&size, width);
            return size;
        },
        m_pBox->FromDIP(GetSpacing()));
    control->SetSize(ToWx(geometry.extra));
    m_pBox->ApplyGeometry();
}

CQvnHookedMsg::CsButton::CsButton(const CString& caption) : m_strCaption(caption) {}

BOOL CQvnHookedMsg::CsButton::Create(CQvnMsgBox* box)
{
    m_pBox = box;
    // The id ties the button to OnExtraButton, which the box's constructor binds. It is not among
    // the standard ids, so the base class does not count this button as one of its own.
    m_pButton = new wxButton(box, kExtraButtonId, wxString::FromUTF8(m_strCaption.GetString()));
    return TRUE;
}

// The button goes in the button row, not below the text, so the layout places it from the geometry
// alone and Measure is not asked. There is no null check: OnInitMsgBox calls this only after
// Create has succeeded.
void CQvnHookedMsg::CsButton::Place()
{
    CsMsgBoxGeometry& geometry = m_pBox->GetGeometry();
    CsMsgBoxLayout::PlaceButton(geometry);
    m_pButton->SetSize(ToWx(geometry.extra));
    m_pBox->ApplyGeometry();
}

wxWindow* CQvnHookedMsg::CsButton::GetWnd() const
{
    return m_pButton;
}

SIZE* CQvnHookedMsg::CsButton::Measure(SIZE* out, int)
{
    *out = SIZE{0, 0};
    return out;
}

void CQvnHookedMsg::CsButton::Describe(CsMsgBoxRequest& request) const
{
    request.iExtraKind = CsMsgBoxRequest::EXTRA_BUTTON;
    request.strExtraCaption = m_strCaption;
}

void CQvnHookedMsg::CsButton::TakeAnswer(const CsMsgBoxRequest& request)
{
    // An answerer's reply lands in the same field that OnExtraButton sets, so MessageBoxWithButton
    // reads one place either way.
    m_iPressed = request.iPressed;
}

CQvnHookedMsg::CsCheckbox::CsCheckbox(const CString& caption, int state) : m_strCaption(caption), m_iState(state) {}

BOOL CQvnHookedMsg::CsCheckbox::Create(CQvnMsgBox* box)
{
    m_pBox = box;
    m_pCheck = new wxCheckBox(box, wxID_ANY, wxString());
    // Set separately because SetLabelText shows an "&" as written, while a label given to the
    // constructor would take it for a mnemonic: "Save & close" keeps its "&".
    m_pCheck->SetLabelText(wxString::FromUTF8(m_strCaption.GetString()));
    // Any value but 0 shows as checked. The stored number is left alone until the user toggles: a
    // state of 2 that is never touched is handed back as 2.
    m_pCheck->SetValue(m_iState != 0);
    m_pCheck->Bind(wxEVT_CHECKBOX, &CsCheckbox::OnToggle, this);
    return TRUE;
}

wxWindow* CQvnHookedMsg::CsCheckbox::GetWnd() const
{
    return m_pCheck;
}

// Wraps the caption beside the mark and reports the size of both together. It needs the window
// from Create, because the theme and the font are asked through it.
SIZE* CQvnHookedMsg::CsCheckbox::Measure(SIZE* out, int width)
{
    // The mark and the gap to its text as the theme draws them.
    const wxSize mark = wxRendererNative::Get().GetCheckBoxSize(m_pCheck);
    const int markWidth = mark.x + m_pBox->FromDIP(8);
    const int markHeight = mark.y + m_pBox->FromDIP(4);
    const wxString caption = wxString::FromUTF8(m_strCaption.GetString());
    *out = CsMsgBoxLayout::MeasureCheckbox(
        [&](int textWidth)
        {
            SIZE size{0, 0};
            m_pCheck->SetLabelText(CQvnMsgBox::WrapText(m_pCheck, caption, textWidth, m_pCheck->GetFont(), &size));
            return size;
        },
        width, markWidth, markHeight);
    // Never smaller than the theme wants for the wrapped label.
    const wxSize best = m_pCheck->GetBestSize();
    // The best size is read after the label was wrapped, so it belongs to the final lines: 180
    // measured against 196 wanted gives 196.
    out->cx = std::max<LONG>(out->cx, best.x);
    out->cy = std::max<LONG>(out->cy, best.y);
    return out;
}

void CQvnHookedMsg::CsCheckbox::Describe(CsMsgBoxRequest& request) const
{
    request.iExtraKind = CsMsgBoxRequest::EXTRA_CHECKBOX;
    request.strExtraCaption = m_strCaption;
    request.iCheckState = m_iState;
}

void CQvnHookedMsg::CsCheckbox::TakeAnswer(const CsMsgBoxRequest& request)
{
    m_iState = request.iCheckState;
}

void CQvnHookedMsg::CsCheckbox::OnToggle(wxCommandEvent& event)
{
    event.Skip();
    // Copied at each toggle, so the result is in this object and can be read after the box and its
    // windows are gone.
    m_iState = m_pCheck->GetValue() ? 1 : 0;
}

CQvnHookedMsg::CsHyperlink::CsHyperlink(const CString& caption, const CString& target)
    : m_strCaption(caption), m_strTarget(target)
{
}

CQvnHookedMsg::CsHyperlink::CsHyperlink(const CString& caption, std::function<void()> callback)
    : m_strCaption(caption), m_fnCallback(std::move(callback))
{
}

CQvnHookedMsg::CsHyperlink::~CsHyperlink()
{
    // The window belongs to the box, which may outlive this object by a moment.
    if (m_pWindow != nullptr)
    {
        m_pWindow->Detach();
    }
}

BOOL CQvnHookedMsg::CsHyperlink::Create(CQvnMsgBox* box)
{
    m_pBox = box;
    m_pWindow = new LinkWindow(box, this);
    return TRUE;
}

wxWindow* CQvnHookedMsg::CsHyperlink::GetWnd() const
{
    return m_pWindow;
}

SIZE* CQvnHookedMsg::CsHyperlink::Measure(SIZE* out, int width)
{
    // Measured with the link window's own underlined font, the one OnPaint draws with. WrapText
    // writes the size straight into out.
    m_pWindow->SetWrapped(CQvnMsgBox::WrapText(m_pWindow, wxString::FromUTF8(m_strCaption.GetString()), width,
                                               m_pWindow->GetFont(), out));
    return out;
}

void CQvnHookedMsg::CsHyperlink::Describe(CsMsgBoxRequest& request) const
{
    request.iExtraKind = CsMsgBoxRequest::EXTRA_LINK;
    request.strExtraCaption = m_strCaption;
    request.strLinkTarget = m_strTarget;
}

// A link has no state to read back, but DoMessageBox calls this for whichever control it was
// given.
void CQvnHookedMsg::CsHyperlink::TakeAnswer(const CsMsgBoxRequest&) {}

// Does not end the box by itself: the message stays up after the link is followed. A callback
// takes precedence, and the target is then not looked at.
void CQvnHookedMsg::CsHyperlink::Open()
{
    if (m_fnCallback)
    {
        m_fnCallback();
        return;
    }
    // A message's link leads to a web page and nowhere else: no files, no other schemes.
    if (CsLauncher::IsWebUrl(m_strTarget))
    {
        CsLauncher::Get().Open(m_strTarget);
    }
}

CQvnHookedMsg::CQvnHookedMsg()
{
    // Button events travel up from the child to the box, so binding by id here works before the
    // button exists and does nothing for the other controls.
    Bind(wxEVT_BUTTON, &CQvnHookedMsg::OnExtraButton, this, kExtraButtonId);
}

CQvnHookedMsg::~CQvnHookedMsg() = default;

// ShowBox calls this after the basic layout and before it positions the box, so the box is centred
// at its grown size.
void CQvnHookedMsg::OnInitMsgBox()
{
    if (m_pAdditional != nullptr && m_pAdditional->Create(this))
    {
        m_pAdditional->Place();
    }
    // Must come after Place: the base class works out the top of the button band from where the
    // buttons stand now. With a client height of 200 and a button from 160 to 187, 12 pixels
    // remain below it, so the band starts at 148.
    CQvnMsgBox::OnInitMsgBox();
}

void CQvnHookedMsg::OnExtraButton(wxCommandEvent&)
{
    // With no extra control, or one of another kind, the cast gives null and only the box's result
    // is set.
    CsButton* button = dynamic_cast<CsButton*>(m_pAdditional);
    if (button != nullptr)
    {
        button->m_iPressed = 1;
    }
    EndModal(kExtraButtonId);
}

// With an answerer set no window is made: the control describes itself, the answerer replies in
// the request, and the control takes the reply. Otherwise the box runs modally and its event
// handlers write into the control. Callers read the control afterwards in both cases.
int CQvnHookedMsg::DoMessageBox(CsAdditional* additional, const CString& text, UINT type, UINT helpId)
{
    if (GetAnswerer() != nullptr)
    {
        CsMsgBoxRequest request;
        request.strText = text;
        request.uType = type;
        request.uHelpId = helpId;
        if (additional != nullptr)
        {
            additional->Describe(request);
        }
        const int result = GetAnswerer()->Answer(request);
        if (additional != nullptr)
        {
            additional->TakeAnswer(request);
        }
        return result;
    }
    CQvnHookedMsg box;
    // Has to precede ShowBox, which creates and places the control before it starts the modal
    // loop.
    box.SetAdditional(additional);
    return box.ShowBox(text, type, helpId);
}

// A null state starts the box unchecked and drops the outcome. Otherwise the state is written back
// whichever button ended the box, Cancel included.
int CQvnHookedMsg::MessageBoxWithCheck(const CString& text, const CString& caption, int* state, UINT type, UINT helpId)
{
    CsCheckbox check(caption, state != nullptr ? *state : 0);
    const int result = DoMessageBox(&check, text, type, helpId);
    if (state != nullptr)
    {
        *state = check.m_iState;
    }
    return result;
}

// pressed is overwritten with 0 when another button ended the box, so it need not be cleared
// beforehand; null is accepted.
int CQvnHookedMsg::MessageBoxWithButton(const CString& text, const CString& caption, int* pressed, UINT type,
                                        UINT helpId)
{
    CsButton button(caption);
    const int result = DoMessageBox(&button, text, type, helpId);
    if (pressed != nullptr)
    {
        *pressed = button.m_iPressed;
    }
    return result;
}

// The caller tells the extra button from the others by the result alone.
int CQvnHookedMsg::MessageBoxWithButtonNoFlag(const CString& text, const CString& caption, UINT type, UINT helpId)
{
    return MessageBoxWithButton(text, caption, nullptr, type, helpId);
}

int CQvnHookedMsg::MessageBoxWithLink(const CString& text, const CString& linkCaption, const CString& linkTarget,
                                      UINT type, UINT helpId)
{
    CsHyperlink link(linkCaption, linkTarget);
    return DoMessageBox(&link, text, type, helpId);
}

// The callback runs from the click handler while the box is still modal, so whatever it captures
// must live until this call returns.
int CQvnHookedMsg::MessageBoxWithCallbackLink(const CString& text, const CString& linkCaption,
                                              std::function<void()> callback, UINT type, UINT helpId)
{
    CsHyperlink link(linkCaption, std::move(callback));
    return DoMessageBox(&link, text, type, helpId);
}
