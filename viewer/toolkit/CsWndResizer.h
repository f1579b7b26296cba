// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <memory>

class wxDC;
class wxWindow;
class wxEvtHandler;
class wxCursor;

// Makes an existing dialog resizable. The dialog's controls and groups of them are described as a tree of
// panels in client coordinates under a root panel that always covers the client area; when the size changes
// the tree is arranged top-down (anchors, margins, minimum and maximum sizes, shared rows and split panes) and
// the controls are moved to their panels. The resizer binds to the dialog by pushing an event handler of its
// own (size, paint, mouse, capture lost, destroy) and pops it again on destroy; one dialog owns one resizer.
//
// The panel classes are plain: they arrange rectangles and need no window, so the arithmetic is tested
// without a display. Panels are owned by their parent; deleting a panel deletes its subtree.
class CsWndResizer
{
public:
    // Anchor flags of a panel inside its parent.
    enum Anchor : UINT
    {
        ANCHOR_LEFT = 0x01,
        ANCHOR_TOP = 0x02,
        ANCHOR_RIGHT = 0x04,
        ANCHOR_BOTTOM = 0x08,
        ANCHOR_HCENTER = 0x10,
        ANCHOR_VCENTER = 0x20,
        // With left and right: the left edge gives way when the width is clamped.
        ANCHOR_LEFT_YIELDS = 0x40,
        // With top and bottom: the top edge gives way when the height is clamped.
        ANCHOR_TOP_YIELDS = 0x80,
        ANCHOR_ALL = 0x0F
    };

    // Orientation of split containers (1 side by side, 2 stacked) and shared containers (1 row, 2 column).
    enum Orientation
    {
        ORIENTATION_HORIZONTAL = 1,
        ORIENTATION_VERTICAL = 2
    };

    // Split container modes: 0 proportional, 1 first pane keeps its size, 2 second pane keeps its size.
    enum SplitMode : short
    {
        SPLIT_PROPORTIONAL = 0,
        SPLIT_FIRST_FIXED = 1,
        SPLIT_SECOND_FIXED = 2
    };

    class CsPanel : public RECT
    {
    public:
        CsPanel();
        explicit CsPanel(const RECT& rect);
        virtual ~CsPanel();
        CsPanel(const CsPanel&) = delete;
        CsPanel& operator=(const CsPanel&) = delete;

        // Places every child with non-zero anchor flags inside this panel, depth first.
        virtual void ArrangeChildren();
        // Takes ownership. A child with a parent is first removed from it (FALSE when that parent refuses);
        // its margins are measured against this panel's rectangle as it is now.
        virtual BOOL AddChild(CsPanel* child);
        // Hands ownership back to the caller; FALSE when it is not a child.
        virtual BOOL RemoveChild(CsPanel* child);
        // Adds the top flag when no vertical rule is set and the left flag when no horizontal rule is set.
        virtual BOOL SetAnchor(UINT anchor);
        // FALSE when the size exceeds the maximum (or, for SetMaxSize, lies below the minimum) either way.
        virtual BOOL SetMinSize(const SIZE& size);
        virtual BOOL SetMaxSize(const SIZE& size);
        // The window the tree is bound to; null for a tree that is not bound.
        virtual wxWindow* GetHostWindow() const;

        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
        void SetRect(const RECT& rect);
        RECT GetRect() const { return RECT{left, top, right, bottom}; }

        UINT GetAnchor() const { return m_uAnchor; }
        const CString& GetName() const { return m_strName; }
        void SetName(const CString& name) { m_strName = name; }
        CsPanel* GetParent() const { return m_pParent; }
        const CsList<CsPanel*>& GetChildren() const { return m_lstChildren; }
        SIZE GetMinSize() const { return SIZE{m_iMinWidth, m_iMinHeight}; }
        SIZE GetMaxSize() const { return SIZE{m_iMaxWidth, m_iMaxHeight}; }

    protected:
        UINT m_uAnchor = ANCHOR_LEFT | ANCHOR_TOP;
        CString m_strName;
        CsPanel* m_pParent = nullptr;
        CsList<CsPanel*> m_lstChildren;
        int m_iLeftMargin = 0;
        int m_iTopMargin = 0;
        int m_iRightMargin = 0;
        int m_iBottomMargin = 0;
        int m_iMinWidth = 1;
        int m_iMinHeight = 1;
        int m_iMaxWidth = 100000;
        int m_iMaxHeight = 100000;
    };

    class CsRootPanel : public CsPanel
    {
    public:
        CsRootPanel();
        wxWindow* GetHostWindow() const override { return m_pHostWindow; }
        void SetHostWindow(wxWindow* host) { m_pHostWindow = host; }

    private:
        wxWindow* m_pHostWindow = nullptr;
    };

    // A panel bound to one dialog control; its name is the control's id in decimal.
    class CsUIPanel : public CsPanel
    {
    public:
        CsUIPanel(const RECT& rect, UINT controlId);
        UINT GetControlId() const { return m_uControlId; }

    private:
        UINT m_uControlId;
    };

    // A panel the engine draws itself; it invalidates its old and new rectangles when it moves.
    class CsVisualPanel : public CsPanel
    {
    public:
        explicit CsVisualPanel(const RECT& rect);
        void ArrangeChildren() override;
        virtual void Paint(wxDC* dc);
        BOOL IsVisible() const { return m_bVisible; }
        void SetVisible(BOOL visible) { m_bVisible = visible; }

    protected:
        BOOL m_bVisible = FALSE;
        RECT m_rcLastPainted;
    };

    // The dotted grip in the middle of a split bar: orientation 1 a vertical bar, 2 a horizontal one.
    class CsSplitterGripperPanel : public CsVisualPanel
    {
    public:
        explicit CsSplitterGripperPanel(int orientation);
        void Paint(wxDC* dc) override;
        int GetOrientation() const { return m_iOrientation; }

    private:
        int m_iOrientation;
    };

    // The bar between the two panes of a split container.
    class CsSplitterPanel : public CsPanel
    {
    public:
        CsSplitterPanel(const RECT& rect, int orientation);
        CsSplitterGripperPanel* GetGripper() const { return m_pGripper; }
        int GetOrientation() const { return m_iOrientation; }

    private:
        CsSplitterGripperPanel* m_pGripper;
        int m_iOrientation;
    };

    // Two panes and a draggable bar between them. The panes' current rectangles set the bar's thickness and
    // the first pane's share of the space.
    class CsSplitContainer : public CsPanel
    {
    public:
        CsSplitContainer(CsPanel* first, CsPanel* second, int orientation);
        void ArrangeChildren() override;
        // Refused once it holds both panes and the bar.
        BOOL AddChild(CsPanel* child) override;
        // Always refused: the panes stay for the container's life.
        BOOL RemoveChild(CsPanel* child) override;

        // First pane extent / (container extent - thickness); returns container extent - thickness.
        int UpdateRatio();
        void SetSplitPosition(int position);
        // The first pane's right edge (side by side) or bottom edge (stacked).
        int GetSplitPosition() const;
        void SetMode(short mode) { m_sMode = mode; }
        short GetMode() const { return m_sMode; }
        void SetLocked(BOOL locked) { m_bLocked = locked; }
        BOOL IsLocked() const { return m_bLocked; }
        void SetThickness(int thickness) { m_iThickness = thickness; }
        int GetThickness() const { return m_iThickness; }
        void ShowGripper(BOOL show);
        BOOL IsGripperShown() const;
        int GetOrientation() const { return m_iOrientation; }
        double GetRatio() const { return m_dRatio; }
        CsPanel* GetFirstPane() const { return m_pFirst; }
        CsPanel* GetSecondPane() const { return m_pSecond; }
        CsSplitterPanel* GetBar() const { return m_pBar; }

    private:
        int m_iOrientation;
        BOOL m_bLocked = FALSE;
        short m_sMode = SPLIT_PROPORTIONAL;
        double m_dRatio = 0;
        int m_iThickness = 0;
        CsPanel* m_pFirst;
        CsPanel* m_pSecond;
        CsSplitterPanel* m_pBar = nullptr;
    };

    // Children side by side (row) or one above the other (column), sized by stored percentages of the free
    // space; children beyond the percentages share what is left equally, the last one takes the remainder.
    class CsSharedContainer : public CsPanel
    {
    public:
        CsSharedContainer(const RECT& rect, int orientation);
        void ArrangeChildren() override;
        void SetPercentages(const CsList<UINT>& percentages) { m_lstPercentages = percentages; }
        const CsList<UINT>& GetPercentages() const { return m_lstPercentages; }
        void SetGap(int gap) { m_iGap = gap; }
        int GetGap() const { return m_iGap; }
        int GetOrientation() const { return m_iOrientation; }

    private:
        int m_iOrientation;
        CsList<UINT> m_lstPercentages;
        int m_iGap = 0;
    };

    // Names one member of a group: a dialog control (kind 0, named by its id) or an existing panel.
    struct MemberRef
    {
        MemberRef(UINT controlId);
        MemberRef(const CString& panelName);
        CString m_strName;
        int m_iKind;
        UINT m_uControlId;
    };

    CsWndResizer();
    ~CsWndResizer();
    CsWndResizer(const CsWndResizer&) = delete;
    CsWndResizer& operator=(const CsWndResizer&) = delete;

    // Binds to the dialog (always TRUE); the binding ends when the dialog is destroyed.
    BOOL Attach(wxWindow* dialog);
    void Detach();
    BOOL IsAttached() const { return m_pHost != nullptr; }

    // Building the tree. All FALSE when the name is taken, unless said otherwise.
    BOOL AddControl(UINT id);
    BOOL CreatePanel(const CString& name, const RECT& rect);
    BOOL AddPanel(const CString& name, const CsList<MemberRef>& members, BOOL move);
    // The name is not checked: a later search finds the first panel of that name.
    BOOL AddSharedContainer(const CString& name, const CsList<MemberRef>& members, int orientation);
    BOOL AddSplitContainer(const CString& name, const MemberRef& first, const MemberRef& second);

    // Settings by name: FALSE when no panel of that name and class exists.
    BOOL SetAnchor(const MemberRef& member, UINT anchor);
    BOOL GetAnchor(const CString& name, UINT* anchor) const;
    BOOL SetMinimumSize(const SIZE& size, BOOL scale);
    BOOL SetMaximumSize(const SIZE& size, BOOL scale);
    BOOL SetMinimumToCurrentSize();
    BOOL SetMaximumToCurrentSize();
    BOOL SetSplitMode(const CString& name, short mode);
    BOOL GetSplitMode(const CString& name, short* mode) const;
    BOOL SetSplitterLocked(const CString& name, BOOL locked);
    BOOL IsSplitterLocked(const CString& name, BOOL* locked) const;
    BOOL ShowSplitterGripper(const CString& name, BOOL show);
    BOOL IsSplitterGripperShown(const CString& name, BOOL* shown) const;
    BOOL SetSplitPosition(const CString& name, int position);
    BOOL GetSplitPosition(const CString& name, int* position) const;
    BOOL SetSharedPercentages(const CString& name, const CsList<UINT>& percentages);
    BOOL GetSharedPercentages(const CString& name, CsList<UINT>& percentages) const;
    BOOL SetSharedGap(const CString& name, int gap, BOOL scale);
    BOOL GetSharedGap(const CString& name, int* gap) const;
    BOOL Relayout();
    // On: the ratio is the window's width / height now (FALSE, and off, when either is 0).
    BOOL LockAspectRatio(BOOL lock);
    // TRUE when the size clamp would move neither the bottom nor the right edge of this window rectangle.
    BOOL IsWithinLimits(const RECT& window) const;

    CsRootPanel& GetRoot() { return m_root; }
    CsPanel* FindPanel(const CString& name) const;
    static CString GetControlPanelName(UINT id);

    // Sizing rules on a proposed window rectangle, edges numbered as the system's sizing edges (1 left, 2 right,
    // 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right). minWindow and maxWindow are
    // window (not client) sizes; startWidth and startHeight the window size when the drag began.
    static void ClampEdge(int edge, RECT& window, const SIZE& minWindow, const SIZE& maxWindow);
    static void AspectEdge(int edge, RECT& window, double ratio);
    static void ApplySizingRules(int edge, RECT& window, const SIZE& minWindow, const SIZE& maxWindow, BOOL aspectLock,
                                 double ratio, int startWidth, int startHeight);

    // Event handling, public so that the bound handler forwards to them.
    void OnSize(int cx, int cy);
    void OnSizing(int edge, RECT* window);
    void OnPaint(wxDC* dc);
    void OnMouseMove(int x, int y, BOOL leftDown);
    void OnLeftDown(int x, int y);
    void OnLeftUp(int x, int y);
    void OnCaptureLost();
    void ApplyLayout(CsPanel* panel);

private:
    class EventHandler;

    RECT GetScrolledClientRect() const;
    CsPanel* FindOrCreatePanel(const MemberRef& member);
    BOOL UnionOfMembers(const CsList<MemberRef>& members, RECT& result) const;
    BOOL GetControlRect(UINT id, RECT& rect) const;
    CsSplitterPanel* HitTestSplitter(CsPanel* panel, int x, int y) const;
    void ReleaseSplitter();
    SIZE ClientToWindowSize(const SIZE& client) const;

    wxWindow* m_pHost = nullptr;
    CsRootPanel m_root;
    CsSplitterPanel* m_pCapturedSplitter = nullptr;
    std::unique_ptr<wxCursor> m_pSavedCursor;
    int m_iGrabOffset = 0;
    // GTK's window manager draws its own resize handles: no grip control is made.
    BOOL m_bShowSizeGrip = TRUE;
    BOOL m_bAspectLock = FALSE;
    double m_dAspectRatio = 0;
    int m_iStartWidth = 0;
    int m_iStartHeight = 0;
    EventHandler* m_pHandler = nullptr;
};
