// SPDX-License-Identifier: MIT
// The panel tree of CsWndResizer: anchoring, shared rows and columns, split containers. Pure rectangle
// arithmetic; every halving truncates toward zero, as the integer division does.
#include "viewer/toolkit/CsWndResizer.h"

#include <algorithm>

using CsPanel = CsWndResizer::CsPanel;

namespace
{
// One axis of a child inside its parent. lo and hi are the parent's edges, size the child's current extent.
struct AxisRule
{
    // The fields hold anchor flag bits, so one routine serves both axes. lowYields counts only
    // when low and high are both set.
    UINT centre;
    UINT low;
    UINT high;
    UINT lowYields;
};

// The centre flag is tested first and overrides the edge flags and margins. Clamping applies the
// minimum before the maximum, so the maximum would win if they crossed; SetMinSize and SetMaxSize
// keep them from crossing. With none of the three placing flags set for the axis, both outputs are
// 0.
void ArrangeAxis(const AxisRule& rule, UINT anchor, int parentLow, int parentHigh, int size, int lowMargin,
                 int highMargin, int minSize, int maxSize, LONG& outLow, LONG& outHigh)
{
    const int parentSize = parentHigh - parentLow;
    int a = 0;
    int b = 0;
    if (anchor & rule.centre)
    {
        // With a parent of 0 to 100 and a size of 31, the start is 69 / 2 = 34 and the end 65. A
        // child larger than its parent gets a negative offset and sticks out on both sides.
        a = parentLow + (parentSize - size) / 2;
        int clamped = std::max(size, minSize);
        if (clamped > maxSize)
        {
            clamped = maxSize;
        }
        // A clamped size needs a new start, or the child would grow or shrink from its low edge
        // and sit off centre.
        if (clamped != size)
        {
            a = parentLow + (parentSize - clamped) / 2;
        }
        b = a + clamped;
    }
    else if ((anchor & rule.low) && (anchor & rule.high))
    {
        // Both margins hold, so the extent follows the parent and the current size is ignored.
        // Parent 0 to 50 with margins of 10 gives 10 to 40; a minimum of 40 then makes it 10 to
        // 50, or 0 to 40 when the low edge yields.
        a = parentLow + lowMargin;
        b = parentHigh - highMargin;
        if (anchor & rule.lowYields)
        {
            if (b - a < minSize)
            {
                a = b - minSize;
            }
            if (b - a > maxSize)
            {
                a = b - maxSize;
            }
        }
        else
        {
            if (b - a < minSize)
            {
                b = a + minSize;
            }
            if (b - a > maxSize)
            {
                b = a + maxSize;
            }
        }
    }
    else if (anchor & rule.high)
    {
        // The high edge keeps its margin and the low edge absorbs any clamping. The size comes
        // from the child's present rectangle, so an extent changed by a clamp becomes the starting
        // size of the next pass.
        b = parentHigh - highMargin;
        a = b - std::max(size, minSize);
        if (b - a > maxSize)
        {
            a = b - maxSize;
        }
    }
    else if (anchor & rule.low)
    {
        a = parentLow + lowMargin;
        b = a + std::max(size, minSize);
        if (b - a > maxSize)
        {
            b = a + maxSize;
        }
    }
    outLow = a;
    outHigh = b;
}

constexpr AxisRule kHorizontal{CsWndResizer::ANCHOR_HCENTER, CsWndResizer::ANCHOR_LEFT, CsWndResizer::ANCHOR_RIGHT,
                               CsWndResizer::ANCHOR_LEFT_YIELDS};
constexpr AxisRule kVertical{CsWndResizer::ANCHOR_VCENTER, CsWndResizer::ANCHOR_TOP, CsWndResizer::ANCHOR_BOTTOM,
                             CsWndResizer::ANCHOR_TOP_YIELDS};

// Empty rectangles get no special treatment: one at 0,0,0,0 stretches the result to the origin.
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
} // namespace

CsPanel::CsPanel() : RECT{0, 0, 0, 0} {}

CsPanel::CsPanel(const RECT& rect) : RECT(rect) {}

// Children are deleted directly, without RemoveChild, so a container that refuses removal still
// frees its panes. The parent is not told, so a panel must be taken out of its parent's list
// before it is deleted on its own.
CsPanel::~CsPanel()
{
    for (CsPanel* child : m_lstChildren)
    {
        delete child;
    }
}

void CsPanel::SetRect(const RECT& rect)
{
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;
}

void CsPanel::ArrangeChildren()
{
    for (CsPanel* child : m_lstChildren)
    {
        const UINT anchor = child->m_uAnchor;
        // Zero flags mean that the parent's own code places this child; its whole subtree is
        // skipped here as well.
        if (anchor == 0)
        {
            continue;
        }
        RECT placed{};
        ArrangeAxis(kHorizontal, anchor, left, right, child->Width(), child->m_iLeftMargin, child->m_iRightMargin,
                    child->m_iMinWidth, child->m_iMaxWidth, placed.left, placed.right);
        ArrangeAxis(kVertical, anchor, top, bottom, child->Height(), child->m_iTopMargin, child->m_iBottomMargin,
                    child->m_iMinHeight, child->m_iMaxHeight, placed.top, placed.bottom);
        // The rectangle must be set before the recursion, because the child places its own
        // children against it.
        child->SetRect(placed);
        child->ArrangeChildren();
    }
}

BOOL CsPanel::AddChild(CsPanel* child)
{
    if (child == nullptr)
    {
        return FALSE;
    }
    // This runs before anything is changed, so a refusal, such as that of a split container,
    // leaves the child with its old parent and margins.
    if (child->m_pParent != nullptr && !child->m_pParent->RemoveChild(child))
    {
        return FALSE;
    }
    // Margins are captured once, here, and arranging does not update them. Both rectangles must
    // therefore be in their design positions: a child ending at 180 in a parent ending at 200
    // keeps a right margin of 20. A child that sticks out gets a negative margin.
    child->m_iLeftMargin = child->left - left;
    child->m_iTopMargin = child->top - top;
    child->m_iRightMargin = right - child->right;
    child->m_iBottomMargin = bottom - child->bottom;
    child->m_pParent = this;
    m_lstChildren.Add(child);
    return TRUE;
}

BOOL CsPanel::RemoveChild(CsPanel* child)
{
    if (!m_lstChildren.Remove(child))
    {
        return FALSE;
    }
    child->m_pParent = nullptr;
    return TRUE;
}

// Each axis ends up with a placing rule, which ArrangeAxis needs: ANCHOR_RIGHT alone becomes right
// and top, and 0 becomes left and top. Zero flags can therefore not be set through this method.
BOOL CsPanel::SetAnchor(UINT anchor)
{
    if ((anchor & (ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_VCENTER)) == 0)
    {
        anchor |= ANCHOR_TOP;
    }
    if ((anchor & (ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_HCENTER)) == 0)
    {
        anchor |= ANCHOR_LEFT;
    }
    m_uAnchor = anchor;
    return TRUE;
}

// One failing dimension rejects both, leaving the old limits untouched. A new limit takes effect
// at the next arrangement, not here.
BOOL CsPanel::SetMinSize(const SIZE& size)
{
    if (size.cx > m_iMaxWidth || size.cy > m_iMaxHeight)
    {
        return FALSE;
    }
    m_iMinWidth = size.cx;
    m_iMinHeight = size.cy;
    return TRUE;
}

BOOL CsPanel::SetMaxSize(const SIZE& size)
{
    if (size.cx < m_iMinWidth || size.cy < m_iMinHeight)
    {
        return FALSE;
    }
    m_iMaxWidth = size.cx;
    m_iMaxHeight = size.cy;
    return TRUE;
}

// The question climbs the parent chain until the root panel's override answers it; a chain that
// ends in an ordinary panel gives null.
wxWindow* CsPanel::GetHostWindow() const
{
    return m_pParent != nullptr ? m_pParent->GetHostWindow() : nullptr;
}

CsWndResizer::CsRootPanel::CsRootPanel() = default;

CsWndResizer::CsUIPanel::CsUIPanel(const RECT& rect, UINT controlId) : CsPanel(rect), m_uControlId(controlId)
{
    m_strName = GetControlPanelName(controlId);
}

CsWndResizer::CsVisualPanel::CsVisualPanel(const RECT& rect) : CsPanel(rect), m_rcLastPainted(rect) {}

// The origin is a placeholder, since the bar centres the grip; only the 3 by 12 or 12 by 3 extent
// matters, because centring keeps the current size.
CsWndResizer::CsSplitterGripperPanel::CsSplitterGripperPanel(int orientation)
    : CsVisualPanel(orientation == ORIENTATION_HORIZONTAL ? RECT{0, 0, 3, 12} : RECT{0, 0, 12, 3}),
      m_iOrientation(orientation)
{
}

CsWndResizer::CsSplitterPanel::CsSplitterPanel(const RECT& rect, int orientation)
    : CsPanel(rect), m_pGripper(new CsSplitterGripperPanel(orientation)), m_iOrientation(orientation)
{
    // Flags 0: the split container places its bar itself.
    m_uAnchor = 0;
    m_pGripper->SetAnchor(ANCHOR_HCENTER | ANCHOR_VCENTER);
    m_pGripper->SetMinSize(SIZE{2, 2});
    AddChild(m_pGripper);
    // Centres the grip at once: in a bar spanning 100 to 106 by 0 to 200, the 3 by 12 grip lands
    // at 101 to 104 by 94 to 106.
    ArrangeChildren();
}

CsWndResizer::CsSplitContainer::CsSplitContainer(CsPanel* first, CsPanel* second, int orientation)
    : CsPanel(Union(first->GetRect(), second->GetRect())), m_iOrientation(orientation), m_pFirst(first),
      m_pSecond(second)
{
    RECT bar{};
    if (orientation == ORIENTATION_HORIZONTAL)
    {
        // The gap between the panes becomes the bar, so the first pane must lie before the second.
        // Each pane is anchored to its outer edge and stretched across the split; ArrangeChildren
        // sets the inner edges afterwards.
        m_iThickness = second->left - first->right;
        bar = RECT{first->right, top, second->left, bottom};
        first->SetAnchor(ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM);
        second->SetAnchor(ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM);
    }
    else
    {
        m_iThickness = second->top - first->bottom;
        bar = RECT{left, first->bottom, right, second->top};
        first->SetAnchor(ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT);
        second->SetAnchor(ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM);
    }
    m_pBar = new CsSplitterPanel(bar, orientation);
    m_pBar->GetGripper()->SetVisible(TRUE);
    // The base version is named explicitly to bypass this class's limit on children. Margins are
    // measured against the union, so a pane shorter than its neighbour keeps that difference as a
    // margin.
    CsPanel::AddChild(first);
    CsPanel::AddChild(m_pBar);
    CsPanel::AddChild(second);
    UpdateRatio();
}

BOOL CsWndResizer::CsSplitContainer::AddChild(CsPanel* child)
{
    if (m_lstChildren.GetCount() >= 3)
    {
        return FALSE;
    }
    return CsPanel::AddChild(child);
}

// The container holds raw pointers to its panes and bar, which must stay valid. The refusal also
// makes AddChild on another panel fail for them.
BOOL CsWndResizer::CsSplitContainer::RemoveChild(CsPanel*)
{
    return FALSE;
}

int CsWndResizer::CsSplitContainer::UpdateRatio()
{
    const bool sideBySide = m_iOrientation == ORIENTATION_HORIZONTAL;
    const int space = (sideBySide ? Width() : Height()) - m_iThickness;
    const int firstExtent = sideBySide ? m_pFirst->Width() : m_pFirst->Height();
    // A width of 206 with a bar of 6 and a first pane of 50 gives 50 / 200 = 0.25. No free space
    // gives 0 instead of a division by zero.
    m_dRatio = space != 0 ? static_cast<double>(firstExtent) / space : 0;
    return space;
}

void CsWndResizer::CsSplitContainer::ArrangeChildren()
{
    // The base pass sets the outer and cross edges from the anchors and skips the bar, whose flags
    // are 0. The inner edges are corrected below.
    CsPanel::ArrangeChildren();
    const bool sideBySide = m_iOrientation == ORIENTATION_HORIZONTAL;
    // Below the container's own minimum the panes stay as the base pass left them and the bar does
    // not move.
    if ((sideBySide ? Width() < m_iMinWidth : Height() < m_iMinHeight))
    {
        return;
    }
    // The same rules for both orientations, through references to the edges along the split.
    LONG& firstEnd = sideBySide ? m_pFirst->right : m_pFirst->bottom;
    LONG& firstStart = sideBySide ? m_pFirst->left : m_pFirst->top;
    LONG& secondStart = sideBySide ? m_pSecond->left : m_pSecond->top;
    LONG& secondEnd = sideBySide ? m_pSecond->right : m_pSecond->bottom;
    const int firstMin = sideBySide ? m_pFirst->GetMinSize().cx : m_pFirst->GetMinSize().cy;
    const int secondMin = sideBySide ? m_pSecond->GetMinSize().cx : m_pSecond->GetMinSize().cy;
    const int extent = sideBySide ? Width() : Height();

    // The second pane's minimum outranks the first pane here, even below the first's own minimum.
    // For a container ending at 100 with a bar of 4 and a second minimum of 30, a first end of 80
    // would leave 16, so the second starts at 70 and the first ends at 66.
    auto firstKeeps = [&]()
    {
        secondStart = firstEnd + m_iThickness;
        if (secondEnd - secondStart < secondMin)
        {
            secondStart = secondEnd - secondMin;
            firstEnd = secondStart - m_iThickness;
        }
    };
    switch (m_sMode)
    {
    case SPLIT_FIRST_FIXED:
        firstKeeps();
        break;
    case SPLIT_SECOND_FIXED:
        // Here the priority is reversed: the second pane keeps the size it had in the base pass
        // until the first would fall below its minimum, and then the second shrinks.
        firstEnd = secondStart - m_iThickness;
        if (firstEnd - firstStart < firstMin)
        {
            firstEnd = firstStart + firstMin;
            secondStart = firstEnd + m_iThickness;
        }
        break;
    default:
        // Truncates to whole pixels. The ratio itself is not rewritten here, so rounding does not
        // build up over repeated resizes. Unknown mode values also land in this branch.
        firstEnd = firstStart + static_cast<int>((extent - m_iThickness) * m_dRatio);
        if (firstEnd - firstStart < firstMin)
        {
            firstEnd = firstStart + firstMin;
        }
        firstKeeps();
        break;
    }
    if (sideBySide)
    {
        m_pBar->SetRect(RECT{m_pFirst->right, top, m_pSecond->left, bottom});
    }
    else
    {
        m_pBar->SetRect(RECT{left, m_pFirst->bottom, right, m_pSecond->top});
    }
    // The base pass arranged these subtrees against the old inner edges, so they must be arranged
    // again now that the edges are final.
    m_pFirst->ArrangeChildren();
    m_pSecond->ArrangeChildren();
    m_pBar->ArrangeChildren();
}

// The position is a coordinate in the same system as the panel rectangles, not an offset into the
// container.
void CsWndResizer::CsSplitContainer::SetSplitPosition(int position)
{
    const short mode = m_sMode;
    // Proportional mode is forced for the moment so that the new ratio, not a fixed pane size,
    // decides the layout.
    m_sMode = SPLIT_PROPORTIONAL;
    if (m_iOrientation == ORIENTATION_HORIZONTAL)
    {
        m_pFirst->right = position;
        m_pSecond->left = position + m_iThickness;
    }
    else
    {
        m_pFirst->bottom = position;
        m_pSecond->top = position + m_iThickness;
    }
    UpdateRatio();
    ArrangeChildren();
    // The minimums may have moved the bar, so the ratio is taken again. In a container from 0 to
    // 204 with a bar of 4, position 150 gives 0.75; a second minimum of 100 pushes the bar back to
    // 100, and 0.5 is stored.
    UpdateRatio();
    m_sMode = mode;
}

int CsWndResizer::CsSplitContainer::GetSplitPosition() const
{
    return m_iOrientation == ORIENTATION_HORIZONTAL ? m_pFirst->right : m_pFirst->bottom;
}

void CsWndResizer::CsSplitContainer::ShowGripper(BOOL show)
{
    m_pBar->GetGripper()->SetVisible(show);
}

BOOL CsWndResizer::CsSplitContainer::IsGripperShown() const
{
    return m_pBar->GetGripper()->IsVisible();
}

CsWndResizer::CsSharedContainer::CsSharedContainer(const RECT& rect, int orientation)
    : CsPanel(rect), m_iOrientation(orientation)
{
}

// Children are placed purely by list order; their anchors, margins and size limits are not
// consulted. With length 320, gap 10, three children and percentages {50}, 300 is free: sizes are
// 150, 75 and 75, at offsets 0, 160 and 245.
void CsWndResizer::CsSharedContainer::ArrangeChildren()
{
    const bool row = m_iOrientation == ORIENTATION_HORIZONTAL;
    if (row ? Width() < m_iMinWidth : Height() < m_iMinHeight)
    {
        return;
    }
    const int length = row ? Width() : Height();
    const int count = m_lstChildren.GetCount();
    const int percentCount = m_lstPercentages.GetCount();
    const int free = length - (count - 1) * m_iGap;
    int used = 0;
    int shareBase = 0;
    bool shareBaseSet = false;
    for (int i = 0; i < count; ++i)
    {
        const int remaining = free - used;
        int size = 0;
        // Tested first, so a percentage stored for the last child is ignored and the pixels lost
        // to truncation end up there, filling the container exactly.
        if (i == count - 1)
        {
            size = remaining;
        }
        else if (i < percentCount)
        {
            // Unsigned 32-bit arithmetic, as the percentages are stored.
            size = static_cast<int>(static_cast<UINT>(free) * m_lstPercentages[i] / 100u);
        }
        else
        {
            // The base is frozen at the first child without a percentage; dividing the shrinking
            // remainder instead would make each later share smaller.
            if (!shareBaseSet)
            {
                shareBase = remaining;
                shareBaseSet = true;
            }
            size = shareBase / (count - percentCount);
        }
        // Percentages adding up to more than 100 run out of space: 70 and 60 of 300 give 210 and
        // 90, and later children get 0. Negative free space also gives 0.
        size = std::max(0, std::min(size, remaining));
        const int offset = used + m_iGap * i;
        CsPanel* child = m_lstChildren[i];
        if (row)
        {
            child->SetRect(RECT{left + offset, top, left + offset + size, bottom});
        }
        else
        {
            child->SetRect(RECT{left, top + offset, right, top + offset + size});
        }
        child->ArrangeChildren();
        used += size;
    }
}
