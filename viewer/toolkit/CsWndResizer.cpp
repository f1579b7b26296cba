// SPDX-License-Identifier: MIT
// CsWndResizer's binding to a wx window: the pushed event handler, moving the controls, split-bar dragging and
// the sizing rules.
#include "viewer/toolkit/CsWndResizer.h"

#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cmath>
#include <functional>

namespace
{
// Keeps a dialog's controls laid out through a tree of panels under m_root, in which a control is
// represented by a panel named after its decimal id. Attach reads the client area and pushes the
// event handler; controls can be added only after that, since their rectangles come from the
// host's child windows. A size or scroll event leads to OnSize, which fits the root to the client
// area, lets the panels arrange themselves and has ApplyLayout move the real windows. Mouse events
// drag split bars, with m_pCapturedSplitter holding the bar from hover to release. Detach ends all
// this and deletes the panels.
bool Contains(const RECT& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Rectangles that merely touch do not intersect: one ending at x = 100 and one starting at 100
// count as neighbours, which AddSplitContainer needs for panels without a gap.
bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

wxRect ToWx(const RECT& rect)
{
    return wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Pre-order walk of a subtree; the visitor returns false to stop.
bool Walk(CsWndResizer::CsPanel* panel, const std::function<bool(CsWndResizer::CsPanel*)>& visit)
{
    // The parent is visited before its children, and a false result travels up through all levels,
    // so nothing after the stopping panel is seen. The visitor must not add or remove panels, as
    // the child list is being iterated.
    if (!visit(panel))
    {
        return false;
    }
    for (CsWndResizer::CsPanel* child : panel->GetChildren())
    {
        if (!Walk(child, visit))
        {
            return false;
        }
    }
    return true;
}

// Halves go away from zero, for negative coordinates too: 2.5 gives 3 and -2.5 gives -3.
LONG RoundHalfAway(double value)
{
    return static_cast<LONG>(std::lround(value));
}
} // namespace

// Forwards the dialog's events to the resizer and lets every one of them go on to the dialog.
class CsWndResizer::EventHandler : public wxEvtHandler
{
public:
    explicit EventHandler(CsWndResizer* resizer) : m_pResizer(resizer)
    {
        Bind(wxEVT_SIZE, &EventHandler::OnSize, this);
        Bind(wxEVT_PAINT, &EventHandler::OnPaint, this);
        Bind(wxEVT_MOTION, &EventHandler::OnMouse, this);
        Bind(wxEVT_LEFT_DOWN, &EventHandler::OnMouse, this);
        Bind(wxEVT_LEFT_UP, &EventHandler::OnMouse, this);
        Bind(wxEVT_MOUSE_CAPTURE_LOST, &EventHandler::OnCaptureLost, this);
        Bind(wxEVT_DESTROY, &EventHandler::OnDestroy, this);
        // Scrolling shifts the origin that GetScrolledClientRect computes, so these events need a
        // new layout just as a resize does.
        Bind(wxEVT_SCROLLWIN_TOP, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_BOTTOM, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_LINEUP, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_LINEDOWN, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_PAGEUP, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_PAGEDOWN, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_THUMBTRACK, &EventHandler::OnScroll, this);
        Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &EventHandler::OnScroll, this);
    }

private:
    void OnSize(wxSizeEvent& event)
    {
        // The client size is asked from the host because the size in the event is that of the
        // whole window.
        const wxSize client = m_pResizer->m_pHost->GetClientSize();
        m_pResizer->OnSize(client.x, client.y);
        event.Skip();
    }
    void OnScroll(wxScrollWinEvent& event)
    {
        event.Skip();
        const wxSize client = m_pResizer->m_pHost->GetClientSize();
        m_pResizer->OnSize(client.x, client.y);
    }
    void OnPaint(wxPaintEvent& event)
    {
        // wxWidgets wants a wxPaintDC created while a paint event is handled; it also limits
        // drawing to the damaged region.
        wxPaintDC dc(m_pResizer->m_pHost);
        m_pResizer->OnPaint(&dc);
        event.Skip();
    }
    void OnMouse(wxMouseEvent& event)
    {
        const wxPoint point = event.GetPosition();
        if (event.GetEventType() == wxEVT_LEFT_DOWN)
        {
            m_pResizer->OnLeftDown(point.x, point.y);
        }
        else if (event.GetEventType() == wxEVT_LEFT_UP)
        {
            // Press and release are told apart first, so what remains for the last branch is
            // motion.
            m_pResizer->OnLeftUp(point.x, point.y);
        }
        else if (event.LeftIsDown() ||
                 !(event.ButtonIsDown(wxMOUSE_BTN_ANY) || event.ShiftDown() || event.ControlDown()))
        {
            // Motion counts as a drag with the left button down, or as a hover when no button,
            // Shift or Ctrl is held. A hover with Shift held, for example, neither captures nor
            // releases a bar.
            m_pResizer->OnMouseMove(point.x, point.y, event.LeftIsDown());
        }
        event.Skip();
    }
    void OnCaptureLost(wxMouseCaptureLostEvent&) { m_pResizer->OnCaptureLost(); }
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        event.Skip();
        // Destroy events of child windows can travel up to the dialog, so only the host's own one
        // may end the binding.
        if (event.GetEventObject() == m_pResizer->m_pHost)
        {
            // Detach takes this handler off the window but does not delete it, which matters as
            // the handler is still running here; the resizer's destructor deletes it.
            m_pResizer->Detach();
        }
    }

    // Not owned. The resizer owns this handler and outlives it.
    CsWndResizer* m_pResizer;
};

// Kind 0 refers to a control by id. FindOrCreatePanel may create its panel on first use, under the
// decimal name: id 1001 is "1001".
CsWndResizer::MemberRef::MemberRef(UINT controlId)
    : m_strName(GetControlPanelName(controlId)), m_iKind(0), m_uControlId(controlId)
{
}

// Kind 1 refers to a panel by name and can only find one that exists already; nothing is created
// for it.
CsWndResizer::MemberRef::MemberRef(const CString& panelName) : m_strName(panelName), m_iKind(1), m_uControlId(0) {}

CsWndResizer::CsWndResizer()
{
    // The root takes part in name searches, so "_root" finds it and CreatePanel refuses that name
    // for another panel.
    m_root.SetName("_root");
}

CsWndResizer::~CsWndResizer()
{
    // A dialog's members die before its window: the handler must leave the window's chain first.
    Detach();
    // Deleted only after Detach has removed it from the window's chain; deleting a null handler,
    // when Attach never ran, does nothing.
    delete m_pHandler;
}

CString CsWndResizer::GetControlPanelName(UINT id)
{
    CString name;
    name.Format("%d", static_cast<int>(id));
    return name;
}

// The dialog must not be null. The root gets its rectangle before any panel is added, so the tree
// starts from the present client area.
BOOL CsWndResizer::Attach(wxWindow* dialog)
{
    m_pHost = dialog;
    m_root.SetRect(GetScrolledClientRect());
    m_root.SetHostWindow(dialog);
    // Detach leaves the handler object in place, so attaching again after it pushes the same one.
    if (m_pHandler == nullptr)
    {
        m_pHandler = new EventHandler(this);
    }
    dialog->PushEventHandler(m_pHandler);
    return TRUE;
}

void CsWndResizer::Detach()
{
    // Makes a second call harmless, as when the window is destroyed first and the destructor calls
    // Detach again afterwards.
    if (m_pHost == nullptr)
    {
        return;
    }
    // Has to run while m_pHost and the panels still exist: it gives back mouse and cursor through
    // the host, and m_pCapturedSplitter points at one of the panels deleted below.
    ReleaseSplitter();
    m_pHost->RemoveEventHandler(m_pHandler);
    m_pHost = nullptr;
    m_root.SetHostWindow(nullptr);
    while (m_root.GetChildren().GetCount() > 0)
    {
        // The first child is taken each time because the list shrinks with every removal.
        // Unlinking it before the delete keeps the root from holding a dead pointer.
        CsPanel* child = m_root.GetChildren()[0];
        m_root.RemoveChild(child);
        delete child;
    }
}

// Gives the whole scrollable area in client coordinates, so its origin is negative once scrolled.
// With a horizontal range of 500 and a position of 40, left is -40 and right is 460. Without a
// scroll bar in a direction, the client size is used there.
RECT CsWndResizer::GetScrolledClientRect() const
{
    if (m_pHost == nullptr)
    {
        return RECT{0, 0, 0, 0};
    }
    const wxSize client = m_pHost->GetClientSize();
    RECT rect{0, 0, client.x, client.y};
    if (m_pHost->HasScrollbar(wxHORIZONTAL))
    {
        rect.right = rect.left + m_pHost->GetScrollRange(wxHORIZONTAL);
        const int position = m_pHost->GetScrollPos(wxHORIZONTAL);
        rect.left -= position;
        rect.right -= position;
    }
    if (m_pHost->HasScrollbar(wxVERTICAL))
    {
        rect.bottom = rect.top + m_pHost->GetScrollRange(wxVERTICAL);
        const int position = m_pHost->GetScrollPos(wxVERTICAL);
        rect.top -= position;
        rect.bottom -= position;
    }
    return rect;
}

// Names compare without regard to case, and the first match in pre-order wins. An empty name finds
// nothing, so an unnamed panel cannot be reached this way.
CsWndResizer::CsPanel* CsWndResizer::FindPanel(const CString& name) const
{
    if (name.IsEmpty())
    {
        return nullptr;
    }
    CsPanel* found = nullptr;
    // Walk takes a non-const panel; the cast is for that alone, as this visitor changes nothing.
    Walk(const_cast<CsRootPanel*>(&m_root),
         [&](CsPanel* panel)
         {
             if (panel->GetName().CompareNoCase(name) == 0)
             {
                 found = panel;
                 return false;
             }
             return true;
         });
    return found;
}

BOOL CsWndResizer::GetControlRect(UINT id, RECT& rect) const
{
    wxWindow* control = m_pHost != nullptr ? m_pHost->FindWindow(static_cast<long>(id)) : nullptr;
    // wxWindow::FindWindow also considers the window it is called on, so a host that has the
    // wanted id itself must be ruled out.
    if (control == nullptr || control == m_pHost)
    {
        return FALSE;
    }
    const wxRect r = control->GetRect();
    rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    return TRUE;
}

// An existing panel is returned wherever it sits in the tree. Otherwise a control gets a new panel
// with its present rectangle, placed under the root so that the tree owns it from the start. Null
// means an unknown panel name or a control the host does not have.
CsWndResizer::CsPanel* CsWndResizer::FindOrCreatePanel(const MemberRef& member)
{
    CsPanel* panel = FindPanel(member.m_strName);
    if (panel != nullptr || member.m_iKind != 0)
    {
        return panel;
    }
    RECT rect{};
    if (!GetControlRect(member.m_uControlId, rect))
    {
        return nullptr;
    }
    panel = new CsUIPanel(rect, member.m_uControlId);
    m_root.AddChild(panel);
    return panel;
}

// Only reads: a control without a panel contributes its window's rectangle and gets no panel here.
// Members that cannot be resolved are skipped. Rectangles {10,10,50,30} and {60,5,90,25} give
// {10,5,90,30}; with no usable member the result stays untouched and FALSE is returned.
BOOL CsWndResizer::UnionOfMembers(const CsList<MemberRef>& members, RECT& result) const
{
    bool any = false;
    for (const MemberRef& member : members)
    {
        RECT rect{};
        const CsPanel* panel = FindPanel(member.m_strName);
        if (panel != nullptr)
        {
            rect = panel->GetRect();
        }
        else if (member.m_iKind != 0 || !GetControlRect(member.m_uControlId, rect))
        {
            continue;
        }
        // The first rectangle is taken as it is; a union with the caller's initial {0,0,0,0} would
        // stretch the result to the origin.
        result = any ? RECT{std::min(result.left, rect.left), std::min(result.top, rect.top),
                            std::max(result.right, rect.right), std::max(result.bottom, rect.bottom)}
                     : rect;
        any = true;
    }
    return any ? TRUE : FALSE;
}

BOOL CsWndResizer::AddControl(UINT id)
{
    RECT rect{};
    if (FindPanel(GetControlPanelName(id)) != nullptr || !GetControlRect(id, rect))
    {
        return FALSE;
    }
    return m_root.AddChild(new CsUIPanel(rect, id));
}

BOOL CsWndResizer::CreatePanel(const CString& name, const RECT& rect)
{
    // Lookup returns the first match only, so a second panel of the same name could never be
    // addressed.
    if (FindPanel(name) != nullptr)
    {
        return FALSE;
    }
    CsPanel* panel = new CsPanel(rect);
    panel->SetName(name);
    return m_root.AddChild(panel);
}

// The new panel covers the union of its members. With move FALSE the members keep their places in
// the tree and serve only to measure that rectangle.
BOOL CsWndResizer::AddPanel(const CString& name, const CsList<MemberRef>& members, BOOL move)
{
    RECT rect{};
    if (!UnionOfMembers(members, rect) || !CreatePanel(name, rect))
    {
        return FALSE;
    }
    if (move)
    {
        CsPanel* panel = FindPanel(name);
        for (const MemberRef& member : members)
        {
            CsPanel* child = FindOrCreatePanel(member);
            // A control member can resolve to the new panel itself: if the panel is named "5" and
            // control 5 had no panel yet, the search for "5" now finds the new one, which must not
            // become its own child.
            if (child != nullptr && child != panel)
            {
                panel->AddChild(child);
            }
        }
    }
    return TRUE;
}

// The rectangle is measured before any member is attached, so the container starts at the size its
// members cover together. Members that cannot be resolved are left out.
BOOL CsWndResizer::AddSharedContainer(const CString& name, const CsList<MemberRef>& members, int orientation)
{
    RECT rect{};
    if (!UnionOfMembers(members, rect))
    {
        return FALSE;
    }
    CsSharedContainer* container = new CsSharedContainer(rect, orientation);
    container->SetName(name);
    for (const MemberRef& member : members)
    {
        CsPanel* child = FindOrCreatePanel(member);
        if (child != nullptr)
        {
            container->AddChild(child);
        }
    }
    return m_root.AddChild(container);
}

// The order of the members counts: the second must lie wholly to the right of the first or wholly
// below it. The orientation follows from that position, not from an argument.
BOOL CsWndResizer::AddSplitContainer(const CString& name, const MemberRef& first, const MemberRef& second)
{
    if (FindPanel(name) != nullptr)
    {
        return FALSE;
    }
    CsPanel* a = FindOrCreatePanel(first);
    CsPanel* b = FindOrCreatePanel(second);
    if (a == nullptr || b == nullptr || a == b || Intersect(a->GetRect(), b->GetRect()))
    {
        return FALSE;
    }
    int orientation = 0;
    // Tested first, so a second panel that is both to the right and below gives a horizontal
    // split. With the first ending at x = 100 and the second starting at 104, the two are side by
    // side.
    if (b->left >= a->right)
    {
        orientation = ORIENTATION_HORIZONTAL;
    }
    else if (b->top >= a->bottom)
    {
        orientation = ORIENTATION_VERTICAL;
    }
    else
    {
        return FALSE;
    }
    CsSplitContainer* container = new CsSplitContainer(a, b, orientation);
    container->SetName(name);
    return m_root.AddChild(container);
}

BOOL CsWndResizer::SetAnchor(const MemberRef& member, UINT anchor)
{
    CsPanel* panel = FindOrCreatePanel(member);
    return panel != nullptr ? panel->SetAnchor(anchor) : FALSE;
}

BOOL CsWndResizer::GetAnchor(const CString& name, UINT* anchor) const
{
    const CsPanel* panel = FindPanel(name);
    if (panel == nullptr)
    {
        return FALSE;
    }
    *anchor = panel->GetAnchor();
    return TRUE;
}

// Sizes are client sizes. With scale they are converted from DPI-independent units first, so the
// root and the host get the same pixel values; the host is changed only if the root accepts them.
BOOL CsWndResizer::SetMinimumSize(const SIZE& size, BOOL scale)
{
    SIZE applied = size;
    if (scale && m_pHost != nullptr)
    {
        const wxSize scaled = m_pHost->FromDIP(wxSize(size.cx, size.cy));
        applied = SIZE{scaled.x, scaled.y};
    }
    if (!m_root.SetMinSize(applied))
    {
        return FALSE;
    }
    if (m_pHost != nullptr)
    {
        m_pHost->SetMinClientSize(wxSize(applied.cx, applied.cy));
    }
    return TRUE;
}

BOOL CsWndResizer::SetMaximumSize(const SIZE& size, BOOL scale)
{
    SIZE applied = size;
    if (scale && m_pHost != nullptr)
    {
        const wxSize scaled = m_pHost->FromDIP(wxSize(size.cx, size.cy));
        applied = SIZE{scaled.x, scaled.y};
    }
    if (!m_root.SetMaxSize(applied))
    {
        return FALSE;
    }
    if (m_pHost != nullptr)
    {
        m_pHost->SetMaxClientSize(wxSize(applied.cx, applied.cy));
    }
    return TRUE;
}

BOOL CsWndResizer::SetMinimumToCurrentSize()
{
    if (m_pHost == nullptr)
    {
        return FALSE;
    }
    const wxSize client = m_pHost->GetClientSize();
    // The client size is in pixels already, so scaling it again would enlarge it on a high-DPI
    // display.
    return SetMinimumSize(SIZE{client.x, client.y}, FALSE);
}

BOOL CsWndResizer::SetMaximumToCurrentSize()
{
    if (m_pHost == nullptr)
    {
        return FALSE;
    }
    const wxSize client = m_pHost->GetClientSize();
    // Unscaled for the same reason as in SetMinimumToCurrentSize.
    return SetMaximumSize(SIZE{client.x, client.y}, FALSE);
}

namespace
{
// Null covers both an unknown name and a panel of another type, so the callers need one test to
// answer FALSE for either.
template <typename T> T* PanelAs(const CsWndResizer& resizer, const CString& name)
{
    return dynamic_cast<T*>(resizer.FindPanel(name));
}
} // namespace

BOOL CsWndResizer::SetSplitMode(const CString& name, short mode)
{
    CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    split->SetMode(mode);
    return TRUE;
}

BOOL CsWndResizer::GetSplitMode(const CString& name, short* mode) const
{
    const CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    *mode = split->GetMode();
    return TRUE;
}

BOOL CsWndResizer::SetSplitterLocked(const CString& name, BOOL locked)
{
    CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    split->SetLocked(locked);
    return TRUE;
}

BOOL CsWndResizer::IsSplitterLocked(const CString& name, BOOL* locked) const
{
    const CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    *locked = split->IsLocked();
    return TRUE;
}

BOOL CsWndResizer::ShowSplitterGripper(const CString& name, BOOL show)
{
    CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    split->ShowGripper(show);
    return TRUE;
}

BOOL CsWndResizer::IsSplitterGripperShown(const CString& name, BOOL* shown) const
{
    const CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    *shown = split->IsGripperShown();
    return TRUE;
}

BOOL CsWndResizer::SetSplitPosition(const CString& name, int position)
{
    CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    split->SetSplitPosition(position);
    // The split position changes panel rectangles only; this call moves the windows inside the
    // container at once, without a layout of the whole dialog.
    ApplyLayout(split);
    return TRUE;
}

BOOL CsWndResizer::GetSplitPosition(const CString& name, int* position) const
{
    const CsSplitContainer* split = PanelAs<CsSplitContainer>(*this, name);
    if (split == nullptr)
    {
        return FALSE;
    }
    *position = split->GetSplitPosition();
    return TRUE;
}

BOOL CsWndResizer::SetSharedPercentages(const CString& name, const CsList<UINT>& percentages)
{
    CsSharedContainer* shared = PanelAs<CsSharedContainer>(*this, name);
    if (shared == nullptr)
    {
        return FALSE;
    }
    // Unlike SetSplitPosition, this does not move the windows. They follow at the next layout,
    // which Relayout can start; the same holds for SetSharedGap.
    shared->SetPercentages(percentages);
    return TRUE;
}

BOOL CsWndResizer::GetSharedPercentages(const CString& name, CsList<UINT>& percentages) const
{
    const CsSharedContainer* shared = PanelAs<CsSharedContainer>(*this, name);
    if (shared == nullptr)
    {
        return FALSE;
    }
    percentages = shared->GetPercentages();
    return TRUE;
}

BOOL CsWndResizer::SetSharedGap(const CString& name, int gap, BOOL scale)
{
    CsSharedContainer* shared = PanelAs<CsSharedContainer>(*this, name);
    if (shared == nullptr)
    {
        return FALSE;
    }
    if (scale && m_pHost != nullptr)
    {
        const wxSize scaled = m_pHost->FromDIP(wxSize(gap, gap));
        // The gap lies along the container's orientation, so it takes the scale factor of that
        // axis.
        gap = shared->GetOrientation() == ORIENTATION_HORIZONTAL ? scaled.x : scaled.y;
    }
    shared->SetGap(gap);
    return TRUE;
}

BOOL CsWndResizer::GetSharedGap(const CString& name, int* gap) const
{
    const CsSharedContainer* shared = PanelAs<CsSharedContainer>(*this, name);
    if (shared == nullptr)
    {
        return FALSE;
    }
    *gap = shared->GetGap();
    return TRUE;
}

BOOL CsWndResizer::Relayout()
{
    if (m_pHost == nullptr)
    {
        return FALSE;
    }
    const wxSize client = m_pHost->GetClientSize();
    // OnSize ignores its arguments and measures the host itself; they only fit the signature.
    OnSize(client.x, client.y);
    return TRUE;
}

BOOL CsWndResizer::LockAspectRatio(BOOL lock)
{
    if (m_pHost == nullptr)
    {
        return FALSE;
    }
    if (!lock)
    {
        m_bAspectLock = FALSE;
        m_dAspectRatio = 0;
        return TRUE;
    }
    // The ratio is that of the whole window with its frame, matching the window rectangles that
    // ApplySizingRules works on: 800 by 600 gives about 1.333.
    const wxSize size = m_pHost->GetSize();
    // A zero height would be a division by zero, and a zero width a ratio that AspectEdge later
    // divides by.
    if (size.x == 0 || size.y == 0)
    {
        m_bAspectLock = FALSE;
        return FALSE;
    }
    m_dAspectRatio = static_cast<double>(size.x) / size.y;
    m_bAspectLock = TRUE;
    return TRUE;
}

// Adds the frame, the difference between window and client size. For a frame of 10 by 40, a client
// size of 300 by 200 becomes 310 by 240. Without a host there is no frame to add.
SIZE CsWndResizer::ClientToWindowSize(const SIZE& client) const
{
    if (m_pHost == nullptr)
    {
        return client;
    }
    const wxSize frame = m_pHost->GetSize() - m_pHost->GetClientSize();
    return SIZE{client.cx + frame.x, client.cy + frame.y};
}

BOOL CsWndResizer::IsWithinLimits(const RECT& window) const
{
    RECT clamped = window;
    const SIZE minWindow = ClientToWindowSize(m_root.GetMinSize());
    const SIZE maxWindow = ClientToWindowSize(m_root.GetMaxSize());
    // Clamping a copy and comparing it finds a violation: an edge that had to move means the size
    // was outside the limits. A size equal to a limit passes.
    ClampEdge(2, clamped, minWindow, maxWindow);
    ClampEdge(6, clamped, minWindow, maxWindow);
    return clamped.right == window.right && clamped.bottom == window.bottom;
}

// Moves just the named edge (1 left, 2 right, 3 top, 6 bottom) and leaves the opposite one in
// place, so the window does not wander while being sized. Other codes change nothing; corners have
// to be split into two edges first, as ApplySizingRules does.
void CsWndResizer::ClampEdge(int edge, RECT& window, const SIZE& minWindow, const SIZE& maxWindow)
{
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    switch (edge)
    {
    case 1:
        if (width < minWindow.cx)
        {
            window.left = window.right - minWindow.cx;
        }
        else if (width > maxWindow.cx)
        {
            window.left = window.right - maxWindow.cx;
        }
        break;
    case 2:
        if (width < minWindow.cx)
        {
            window.right = window.left + minWindow.cx;
        }
        else if (width > maxWindow.cx)
        {
            window.right = window.left + maxWindow.cx;
        }
        break;
    case 3:
        if (height < minWindow.cy)
        {
            window.top = window.bottom - minWindow.cy;
        }
        else if (height > maxWindow.cy)
        {
            window.top = window.bottom - maxWindow.cy;
        }
        break;
    case 6:
        if (height < minWindow.cy)
        {
            window.bottom = window.top + minWindow.cy;
        }
        else if (height > maxWindow.cy)
        {
            window.bottom = window.top + maxWindow.cy;
        }
        break;
    default:
        break;
    }
}

// Computes the named edge from the other dimension, with the opposite edge fixed. For edge 2, a
// height of 300 and a ratio of 1.5 put right at left + 450. The ratio is width by height and must
// not be 0, since edges 3 and 6 divide by it.
void CsWndResizer::AspectEdge(int edge, RECT& window, double ratio)
{
    const double width = window.right - window.left;
    const double height = window.bottom - window.top;
    switch (edge)
    {
    case 1:
        window.left = RoundHalfAway(window.right - height * ratio);
        break;
    case 2:
        window.right = RoundHalfAway(window.left + height * ratio);
        break;
    case 3:
        window.top = RoundHalfAway(window.bottom - width / ratio);
        break;
    case 6:
        window.bottom = RoundHalfAway(window.top + width / ratio);
        break;
    default:
        break;
    }
}

// The primary edge leads and the secondary one follows it under an aspect lock. A side drag leads
// with the dragged side and adjusts the bottom or right edge. Corner 8 from 400 by 300 to 460 by
// 310 at ratio 4:3 has dw = 60 and dh = 10, so the right edge leads and the height becomes 345.
void CsWndResizer::ApplySizingRules(int edge, RECT& window, const SIZE& minWindow, const SIZE& maxWindow,
                                    BOOL aspectLock, double ratio, int startWidth, int startHeight)
{
    int primary = edge;
    int secondary = 6;
    switch (edge)
    {
    case 3:
    case 6:
        secondary = 2;
        break;
    case 4:
    case 5:
    case 7:
    case 8:
    {
        // Corners 4 and 5 contain the top edge, 7 and 8 the bottom one; 4 and 7 lie on the left, 5
        // and 8 on the right.
        const int vertical = (edge == 4 || edge == 5) ? 3 : 6;
        const int horizontal = (edge == 4 || edge == 7) ? 1 : 2;
        const int dw = (window.right - window.left) - startWidth;
        const int dh = (window.bottom - window.top) - startHeight;
        // The axis with the larger signed change leads; on a tie it is the horizontal one.
        if (dw < dh)
        {
            primary = vertical;
            secondary = horizontal;
        }
        else
        {
            primary = horizontal;
            secondary = vertical;
        }
        break;
    }
    default:
        break;
    }
    RECT copy = window;
    ClampEdge(primary, copy, minWindow, maxWindow);
    if (aspectLock)
    {
        AspectEdge(secondary, copy, ratio);
    }
    ClampEdge(secondary, copy, minWindow, maxWindow);
    if (aspectLock)
    {
        // Clamping the secondary edge can break the ratio again. In the example above a maximum
        // height of 330 cuts 345 down, and the width then follows to 440.
        AspectEdge(primary, copy, ratio);
    }
    window = copy;
}

void CsWndResizer::OnSizing(int edge, RECT* window)
{
    // The limits are kept as client sizes while the rectangle is a window's, hence the conversion.
    ApplySizingRules(edge, *window, ClientToWindowSize(m_root.GetMinSize()), ClientToWindowSize(m_root.GetMaxSize()),
                     m_bAspectLock, m_dAspectRatio, m_iStartWidth, m_iStartHeight);
}

void CsWndResizer::OnSize(int cx, int cy)
{
    (void)cx;
    (void)cy;
    if (m_pHost == nullptr)
    {
        return;
    }
    RECT rect = GetScrolledClientRect();
    const SIZE minSize = m_root.GetMinSize();
    const SIZE maxSize = m_root.GetMaxSize();
    // The maximum is applied last and therefore wins over a larger minimum. A client area of 150
    // with a minimum of 200 gives a root 200 wide, which then reaches beyond the visible part.
    rect.right = std::min(std::max(rect.right, rect.left + minSize.cx), rect.left + maxSize.cx);
    rect.bottom = std::min(std::max(rect.bottom, rect.top + minSize.cy), rect.top + maxSize.cy);
    m_root.SetRect(rect);
    // The panels must have their new rectangles before ApplyLayout copies them to the windows.
    m_root.ArrangeChildren();
    ApplyLayout(&m_root);

    // GTK has no sizing message: the window manager resizes first and the aspect rule follows here, taking
    // the drag as one of the bottom-right corner from the last size.
    const wxSize window = m_pHost->GetSize();
    // On the first layout no earlier size exists to compare with, so it is only recorded below.
    if (m_bAspectLock && m_pHost->IsTopLevel() && m_iStartWidth > 0)
    {
        const wxPoint position = m_pHost->GetPosition();
        RECT proposed{position.x, position.y, position.x + window.x, position.y + window.y};
        OnSizing(8, &proposed);
        // Stored before SetSize, whose size event may enter this method again; storing afterwards
        // would overwrite the newer size recorded by that inner call.
        m_iStartWidth = window.x;
        m_iStartHeight = window.y;
        // Resizing only on a difference lets the chain of size events end once the window fits the
        // rules.
        if (proposed.right - proposed.left != window.x || proposed.bottom - proposed.top != window.y)
        {
            m_pHost->SetSize(proposed.right - proposed.left, proposed.bottom - proposed.top);
        }
        return;
    }
    m_iStartWidth = window.x;
    m_iStartHeight = window.y;
}

// Copies the rectangles of all control panels in the subtree to their windows. A control whose
// window is no longer found is passed over, and the area is redrawn only if at least one window
// was set.
void CsWndResizer::ApplyLayout(CsPanel* panel)
{
    if (m_pHost == nullptr || panel == nullptr)
    {
        return;
    }
    bool any = false;
    Walk(panel,
         [&](CsPanel* node)
         {
             const CsUIPanel* control = dynamic_cast<CsUIPanel*>(node);
             if (control != nullptr)
             {
                 wxWindow* window = m_pHost->FindWindow(static_cast<long>(control->GetControlId()));
                 if (window != nullptr && window != m_pHost)
                 {
                     window->SetSize(ToWx(control->GetRect()));
                     any = true;
                 }
             }
             return true;
         });
    if (any)
    {
        m_pHost->RefreshRect(ToWx(panel->GetRect()), false);
    }
}

// Parents are painted before their children, so a nested panel draws over the one around it.
void CsWndResizer::OnPaint(wxDC* dc)
{
    Walk(&m_root,
         [&](CsPanel* node)
         {
             CsVisualPanel* visual = dynamic_cast<CsVisualPanel*>(node);
             if (visual != nullptr && visual->IsVisible())
             {
                 visual->Paint(dc);
             }
             return true;
         });
}

// Needs an attached host. A bar counts only if its parent is a split container that is not locked,
// and if the host itself is the window at that point: a control or another window lying over the
// bar hides it.
CsWndResizer::CsSplitterPanel* CsWndResizer::HitTestSplitter(CsPanel* panel, int x, int y) const
{
    CsSplitterPanel* found = nullptr;
    Walk(panel,
         [&](CsPanel* node)
         {
             CsSplitterPanel* bar = dynamic_cast<CsSplitterPanel*>(node);
             const CsSplitContainer* container =
                 bar != nullptr ? dynamic_cast<CsSplitContainer*>(bar->GetParent()) : nullptr;
             if (container != nullptr && !container->IsLocked() && Contains(bar->GetRect(), x, y) &&
                 wxFindWindowAtPoint(m_pHost->ClientToScreen(wxPoint(x, y))) == m_pHost)
             {
                 found = bar;
                 return false;
             }
             return true;
         });
    return found;
}

void CsWndResizer::ReleaseSplitter()
{
    if (m_pCapturedSplitter == nullptr)
    {
        return;
    }
    // Cleared before the mouse is released, so a call arriving in the meantime finds no bar and
    // returns.
    m_pCapturedSplitter = nullptr;
    if (m_pHost != nullptr)
    {
        // wxWidgets asserts when a window releases a mouse it has not captured.
        if (m_pHost->HasCapture())
        {
            m_pHost->ReleaseMouse();
        }
        m_pHost->SetCursor(m_pSavedCursor ? *m_pSavedCursor : wxNullCursor);
    }
    m_pSavedCursor.reset();
}

// Does the same as ReleaseSplitter except for ReleaseMouse, because the capture is already gone
// when this event arrives.
void CsWndResizer::OnCaptureLost()
{
    m_pCapturedSplitter = nullptr;
    if (m_pHost != nullptr)
    {
        m_pHost->SetCursor(m_pSavedCursor ? *m_pSavedCursor : wxNullCursor);
    }
    m_pSavedCursor.reset();
}

// The bar is captured while the pointer hovers over it, before any click, so that leaving it is
// noticed too. Captured without a button, it is released once the pointer is off it; with the left
// button down it is dragged. A press that began elsewhere has no captured bar and does nothing.
void CsWndResizer::OnMouseMove(int x, int y, BOOL leftDown)
{
    if (m_pHost == nullptr)
    {
        return;
    }
    if (m_pCapturedSplitter != nullptr && !leftDown)
    {
        if (!Contains(m_pCapturedSplitter->GetRect(), x, y) ||
            wxFindWindowAtPoint(m_pHost->ClientToScreen(wxPoint(x, y))) != m_pHost)
        {
            ReleaseSplitter();
        }
        return;
    }
    if (m_pCapturedSplitter == nullptr && !leftDown)
    {
        CsSplitterPanel* bar = HitTestSplitter(&m_root, x, y);
        if (bar != nullptr)
        {
            m_pCapturedSplitter = bar;
            // Kept so that ReleaseSplitter and OnCaptureLost can put back the cursor the dialog
            // had before.
            m_pSavedCursor = std::make_unique<wxCursor>(m_pHost->GetCursor());
            if (!m_pHost->HasCapture())
            {
                m_pHost->CaptureMouse();
            }
            m_pHost->SetCursor(
                wxCursor(bar->GetOrientation() == ORIENTATION_HORIZONTAL ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
        }
        return;
    }
    if (m_pCapturedSplitter != nullptr && leftDown)
    {
        // The cast rests on HitTestSplitter, which returns only bars whose parent is a split
        // container.
        CsSplitContainer* container = static_cast<CsSplitContainer*>(m_pCapturedSplitter->GetParent());
        const bool sideBySide = container->GetOrientation() == ORIENTATION_HORIZONTAL;
        const int before = container->GetSplitPosition();
        // Subtracting the grab offset keeps the bar from jumping under the pointer: grabbed at x =
        // 203 with its left edge at 200, the offset is 3, and moving to 250 asks for position 247.
        container->SetSplitPosition((sideBySide ? x : y) - m_iGrabOffset);
        // Measures the offset anew from where the bar now is, since the container may not have
        // taken the wanted position.
        OnLeftDown(x, y);
        // Controls are moved only when the position really changed, which spares a redraw for each
        // small mouse move.
        if (container->GetSplitPosition() != before)
        {
            ApplyLayout(container);
        }
    }
}

void CsWndResizer::OnLeftDown(int x, int y)
{
    if (m_pCapturedSplitter == nullptr)
    {
        return;
    }
    const bool sideBySide = m_pCapturedSplitter->GetOrientation() == ORIENTATION_HORIZONTAL;
    const int point = sideBySide ? x : y;
    const int low = sideBySide ? m_pCapturedSplitter->left : m_pCapturedSplitter->top;
    const int high = sideBySide ? m_pCapturedSplitter->right : m_pCapturedSplitter->bottom;
    // Stays between 0 and the bar's thickness. For a bar from 230 to 236, a pointer at 250 gives 6
    // and one at 220 gives 0.
    m_iGrabOffset = point < low ? 0 : std::min(point, high) - low;
}

void CsWndResizer::OnLeftUp(int x, int y)
{
    // Handled as a hover: off the bar the capture ends, on the bar it stays ready for another
    // drag.
    OnMouseMove(x, y, FALSE);
}

// Has no children to place; it marks the old and the new area for redrawing. The old one is needed
// to remove the image left behind, so m_rcLastPainted is updated last.
void CsWndResizer::CsVisualPanel::ArrangeChildren()
{
    wxWindow* host = GetHostWindow();
    if (host != nullptr)
    {
        host->RefreshRect(ToWx(m_rcLastPainted), false);
        host->RefreshRect(ToWx(GetRect()), false);
    }
    m_rcLastPainted = GetRect();
}

void CsWndResizer::CsVisualPanel::Paint(wxDC*) {}

void CsWndResizer::CsSplitterGripperPanel::Paint(wxDC* dc)
{
    const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1);
    const wxPen white(*wxWHITE, 1);
    const wxPen previous = dc->GetPen();
    // Panels side by side have an upright bar between them, so the dots then run from top to
    // bottom.
    const bool vertical = m_iOrientation == ORIENTATION_HORIZONTAL;
    for (int pass = 0; pass < 2; ++pass)
    {
        // White goes first, one pixel lower and further right; the shadow dots drawn over it leave
        // a light edge that makes them look raised.
        dc->SetPen(pass == 0 ? white : shadow);
        const int offset = pass == 0 ? 1 : 0;
        int x = left + offset;
        int y = top + offset;
        // A dot is drawn only if its 2 pixels fit. From top 10 to bottom 20 the shadow pass draws
        // at 10, 14 and 18, the white one at 11 and 15.
        while (vertical ? y + 2 <= bottom : x + 2 <= right)
        {
            dc->DrawRectangle(x, y, 2, 2);
            if (vertical)
            {
                y += 4;
            }
            else
            {
                x += 4;
            }
        }
    }
    // The device context is shared by all visible panels in OnPaint, so the next one gets the pen
    // back unchanged.
    dc->SetPen(previous);
}
