// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsWndResizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using CsPanel = CsWndResizer::CsPanel;

namespace
{
void ExpectRect(const RECT& expected, const RECT& actual)
{
    EXPECT_EQ(expected.left, actual.left);
    EXPECT_EQ(expected.top, actual.top);
    EXPECT_EQ(expected.right, actual.right);
    EXPECT_EQ(expected.bottom, actual.bottom);
}
} // namespace

// Adds one child to a parent, changes the parent's rectangle and compares where the child ends up.
// Margins are taken against parentBefore, so the parent must have its old rectangle when the child
// is added and get the new one afterwards.
TEST(CsWndResizerTest, ArrangementFollowsAnchorsMarginsAndLimits)
{
    struct Case
    {
        const char* name;
        RECT parentBefore;
        RECT child;
        // The flags combine: 0x01 left, 0x02 top, 0x04 right and 0x08 bottom hold the margin on
        // that side, and two opposite ones stretch the child; 0x10 and 0x20 centre it across and
        // down. 0x40 and 0x80 let the left or the top edge give way when a size limit stops the
        // stretching.
        UINT anchor;
        SIZE minSize;
        SIZE maxSize;
        RECT parentAfter;
        RECT expected;
    };
    const SIZE noMin{1, 1};
    const SIZE noMax{100000, 100000};
    // Two rows traced: with 0x47 the parent shrinks to 40, the right margin of 10 puts the right
    // edge at 30, and the minimum width of 50 pushes the left edge to -20. With 0x8B the height
    // would be 280, is held at 100, and the bottom stays at 290, so the top moves to 190.
    const Case cases[] = {
        {"left and top keep their margins",
         {0, 0, 100, 100},
         {10, 20, 40, 30},
         0x03,
         noMin,
         noMax,
         {0, 0, 200, 150},
         {10, 20, 40, 30}},
        {"right and bottom keep their margins",
         {0, 0, 100, 100},
         {10, 20, 40, 30},
         0x0C,
         noMin,
         noMax,
         {0, 0, 200, 150},
         {110, 70, 140, 80}},
        {"stretched both ways",
         {0, 0, 100, 100},
         {10, 20, 90, 80},
         0x0F,
         noMin,
         noMax,
         {0, 0, 200, 150},
         {10, 20, 190, 130}},
        {"centred wider than maximum in a shifted parent",
         {200, 0, 400, 100},
         {250, 10, 350, 20},
         0x12,
         noMin,
         {60, 100000},
         {200, 0, 400, 100},
         {270, 10, 330, 20}},
        {"centred grows to minimum",
         {0, 0, 100, 100},
         {40, 0, 60, 10},
         0x30,
         {40, 30},
         noMax,
         {0, 0, 100, 100},
         {30, 35, 70, 65}},
        {"stretch held at minimum, right edge passes the parent",
         {0, 0, 100, 100},
         {10, 0, 90, 10},
         0x07,
         {50, 1},
         noMax,
         {0, 0, 40, 100},
         {10, 0, 60, 10}},
        {"stretch held at minimum, left edge gives way",
         {0, 0, 100, 100},
         {10, 0, 90, 10},
         0x47,
         {50, 1},
         noMax,
         {0, 0, 40, 100},
         {-20, 0, 30, 10}},
        {"stretch held at maximum",
         {0, 0, 100, 100},
         {10, 0, 90, 10},
         0x07,
         noMin,
         {100, 100000},
         {0, 0, 300, 100},
         {10, 0, 110, 10}},
        {"top yields at maximum height",
         {0, 0, 100, 100},
         {0, 10, 10, 90},
         0x8B,
         noMin,
         {100000, 100},
         {0, 0, 100, 300},
         {0, 190, 10, 290}},
        {"right anchored limited by maximum",
         {0, 0, 100, 100},
         {50, 0, 90, 10},
         0x06,
         noMin,
         {20, 100000},
         {0, 0, 100, 100},
         {70, 0, 90, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsPanel parent(c.parentBefore);
        CsPanel* child = new CsPanel(c.child);
        child->SetAnchor(c.anchor);
        ASSERT_TRUE(child->SetMaxSize(c.maxSize));
        ASSERT_TRUE(child->SetMinSize(c.minSize));
        ASSERT_TRUE(parent.AddChild(child));
        parent.SetRect(c.parentAfter);
        parent.ArrangeChildren();
        ExpectRect(c.expected, child->GetRect());
    }
}

TEST(CsWndResizerTest, AnchorsSizesAndOwnership)
{
    CsPanel panel;
    panel.SetAnchor(0);
    EXPECT_EQ(0x03u, panel.GetAnchor());
    panel.SetAnchor(0x40);
    // A flag that names no side gets left and top added, 0x40 | 0x03, whereas centring in both
    // directions below stands by itself.
    EXPECT_EQ(0x43u, panel.GetAnchor());
    panel.SetAnchor(0x30);
    EXPECT_EQ(0x30u, panel.GetAnchor());

    EXPECT_TRUE(panel.SetMaxSize(SIZE{50, 50}));
    // One direction is enough for a refusal: the width of 60 is above the maximum of 50, though
    // the height of 10 would fit.
    EXPECT_FALSE(panel.SetMinSize(SIZE{60, 10}));
    EXPECT_TRUE(panel.SetMinSize(SIZE{20, 20}));
    EXPECT_FALSE(panel.SetMaxSize(SIZE{10, 100}));

    // A child moves between parents; its margins follow the new parent.
    CsPanel a(RECT{0, 0, 100, 100});
    CsPanel b(RECT{50, 50, 150, 150});
    CsPanel* child = new CsPanel(RECT{60, 60, 70, 70});
    ASSERT_TRUE(a.AddChild(child));
    // Adding to b takes the child out of a, so it has one parent at a time and a can no longer
    // remove it.
    ASSERT_TRUE(b.AddChild(child));
    EXPECT_EQ(0, a.GetChildren().GetCount());
    EXPECT_EQ(&b, child->GetParent());
    EXPECT_FALSE(a.RemoveChild(child));
    b.SetRect(RECT{0, 0, 100, 100});
    b.ArrangeChildren();
    // In b the child's margins are 60 - 50 = 10 on the left and at the top; b now starts at 0,
    // which puts the child at 10.
    ExpectRect(RECT{10, 10, 20, 20}, child->GetRect());

    // A panel with flags 0 is left alone, and so are its children.
    CsPanel* frozen = new CsPanel(RECT{0, 0, 10, 10});
    CsPanel* inner = new CsPanel(RECT{2, 2, 4, 4});
    inner->SetAnchor(0x0F);
    frozen->AddChild(inner);
    b.AddChild(frozen);
    CsWndResizer::CsSplitterPanel bar(RECT{0, 0, 5, 50}, 1);
    EXPECT_EQ(0u, bar.GetAnchor());
    b.SetRect(RECT{0, 0, 300, 300});
    b.ArrangeChildren();
    ExpectRect(RECT{2, 2, 4, 4}, inner->GetRect());
}

// Percentages go to the leading children, further ones share what is left equally, and the last
// child takes the remainder whatever its own percentage. Gaps come off first: 210 less two gaps of
// 10 is 190, 25 percent of it is 47 after rounding down, and the third child gets 190 - 94 = 96.
TEST(CsWndResizerTest, SharedContainerSplitsByPercentagesAndShares)
{
    struct Case
    {
        const char* name;
        int orientation;
        int length;
        int gap;
        CsList<UINT> percentages;
        int children;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"half, then equal shares", 1, 310, 5, {50}, 3, {150, 75, 75}},
        {"more percentages than children", 1, 100, 0, {10, 10, 10, 10}, 2, {10, 90}},
        {"no percentages in a column", 2, 99, 0, {}, 3, {33, 33, 33}},
        {"percentages above 100 are limited", 1, 100, 0, {150}, 2, {100, 0}},
        {"column with gap", 2, 210, 10, {25, 25}, 3, {47, 47, 96}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RECT rect = c.orientation == 1 ? RECT{10, 0, 10 + c.length, 20} : RECT{0, 10, 20, 10 + c.length};
        CsWndResizer::CsSharedContainer container(rect, c.orientation);
        container.SetGap(c.gap);
        container.SetPercentages(c.percentages);
        std::vector<CsPanel*> children;
        for (int i = 0; i < c.children; ++i)
        {
            children.push_back(new CsPanel(RECT{0, 0, 1, 1}));
            container.AddChild(children.back());
        }
        container.ArrangeChildren();
        int offset = 10;
        for (int i = 0; i < c.children; ++i)
        {
            const CsPanel* child = children[i];
            const int start = c.orientation == 1 ? child->left : child->top;
            const int size = c.orientation == 1 ? child->Width() : child->Height();
            EXPECT_EQ(c.sizes[i], size) << "child " << i;
            EXPECT_EQ(offset, start) << "child " << i;
            offset += size + c.gap;
            // Across the split direction a child fills the container's 20 pixels, although it was
            // created with a size of 1.
            EXPECT_EQ(c.orientation == 1 ? 20 : 20, c.orientation == 1 ? child->Height() : child->Width());
        }
    }
}

TEST(CsWndResizerTest, SplitContainerKeepsRatioModesAndMinimums)
{
    // Panes 0..100 and 110..410 side by side: thickness 10, ratio 100 / 400.
    auto make = [](short mode)
    {
        auto* first = new CsPanel(RECT{0, 0, 100, 50});
        auto* second = new CsPanel(RECT{110, 0, 410, 50});
        // The bar's thickness is taken from the space between the two panes, so their rectangles
        // must be set before the container is built.
        auto container = std::make_unique<CsWndResizer::CsSplitContainer>(first, second, 1);
        container->SetMode(mode);
        return container;
    };

    auto proportional = make(CsWndResizer::SPLIT_PROPORTIONAL);
    EXPECT_EQ(10, proportional->GetThickness());
    EXPECT_EQ(0x0Bu, proportional->GetFirstPane()->GetAnchor());
    EXPECT_EQ(0x0Eu, proportional->GetSecondPane()->GetAnchor());
    proportional->SetRect(RECT{0, 0, 810, 80});
    proportional->ArrangeChildren();
    EXPECT_EQ(200, proportional->GetSplitPosition()); // 800 x 0.25
    ExpectRect(RECT{200, 0, 210, 80}, proportional->GetBar()->GetRect());
    ExpectRect(RECT{210, 0, 810, 80}, proportional->GetSecondPane()->GetRect());
    // The gripper is centred on the bar.
    ExpectRect(RECT{203, 34, 206, 46}, proportional->GetBar()->GetGripper()->GetRect());

    auto firstFixed = make(CsWndResizer::SPLIT_FIRST_FIXED);
    firstFixed->SetRect(RECT{0, 0, 500, 50});
    firstFixed->ArrangeChildren();
    EXPECT_EQ(100, firstFixed->GetSplitPosition());
    EXPECT_EQ(110, firstFixed->GetSecondPane()->left);

    auto secondFixed = make(CsWndResizer::SPLIT_SECOND_FIXED);
    secondFixed->SetRect(RECT{0, 0, 500, 50});
    secondFixed->ArrangeChildren();
    // The second pane keeps its width of 300, so it starts at 500 - 300 = 200 and the bar takes
    // the 10 pixels before it.
    EXPECT_EQ(200, secondFixed->GetSecondPane()->left);
    EXPECT_EQ(190, secondFixed->GetSplitPosition());

    // The first pane is held at its minimum; when the second then falls below its own, the first gives way.
    auto minimums = make(CsWndResizer::SPLIT_PROPORTIONAL);
    minimums->GetFirstPane()->SetMinSize(SIZE{120, 1});
    minimums->GetSecondPane()->SetMinSize(SIZE{100, 1});
    minimums->SetRect(RECT{0, 0, 200, 50});
    minimums->ArrangeChildren();
    // Of 190 usable pixels a quarter is about 47, raised to the minimum of 120; that leaves 70 for
    // the second pane, which needs 100, so the first ends at 200 - 10 - 100 = 90, below its own
    // minimum.
    EXPECT_EQ(90, minimums->GetSplitPosition());
    EXPECT_EQ(100, minimums->GetSecondPane()->Width());

    // Moving the split sets a new ratio; the container refuses more children and every removal.
    proportional->SetSplitPosition(300);
    EXPECT_EQ(300, proportional->GetSplitPosition());
    // The ratio is measured without the bar: 810 - 10 = 800.
    EXPECT_DOUBLE_EQ(300.0 / 800.0, proportional->GetRatio());
    auto* extra = new CsPanel(RECT{0, 0, 1, 1});
    EXPECT_FALSE(proportional->AddChild(extra));
    // A refused panel still belongs to the caller, who has to delete it.
    delete extra;
    EXPECT_FALSE(proportional->RemoveChild(proportional->GetFirstPane()));

    // Stacked panes.
    auto* top = new CsPanel(RECT{0, 0, 50, 32});
    auto* bottom = new CsPanel(RECT{0, 36, 50, 132});
    CsWndResizer::CsSplitContainer stacked(top, bottom, 2);
    EXPECT_EQ(4, stacked.GetThickness());
    stacked.SetRect(RECT{0, 0, 80, 260});
    stacked.ArrangeChildren();
    // The ratio is 32 / (32 + 96) = 0.25, and 260 less the bar of 4 is 256, so the split is at 64.
    EXPECT_EQ(64, stacked.GetSplitPosition());
    ExpectRect(RECT{0, 68, 80, 260}, bottom->GetRect());
}

TEST(CsWndResizerTest, SizingClampAndAspect)
{
    const SIZE minWindow{200, 100};
    const SIZE maxWindow{800, 600};
    struct Case
    {
        const char* name;
        int edge;
        RECT proposed;
        BOOL aspect;
        double ratio;
        SIZE start;
        RECT expected;
    };
    // The dragged edge moves to meet a limit and the opposite one stays, as in the first row,
    // where the left edge goes to 300 - 200 = 100. With a fixed ratio, a drag of the right edge
    // lets the width decide: 400 / 1.5 rounds to 267, and 267 x 1.5 = 400.5 rounds to 401. At a
    // corner the direction that changed more since the start decides: 300 down against 10 sideways
    // in the fifth row.
    const Case cases[] = {
        {"left edge below minimum", 1, {150, 0, 300, 300}, FALSE, 0, {0, 0}, {100, 0, 300, 300}},
        {"right edge above maximum", 2, {0, 0, 900, 300}, FALSE, 0, {0, 0}, {0, 0, 800, 300}},
        {"bottom edge clamps the right edge too", 6, {0, 0, 100, 50}, FALSE, 0, {0, 0}, {0, 0, 200, 100}},
        {"top edge below minimum", 3, {0, 50, 300, 100}, FALSE, 0, {0, 0}, {0, 0, 300, 100}},
        {"corner mostly downwards: height decides", 8, {0, 0, 410, 500}, TRUE, 2.0, {400, 200}, {0, 0, 800, 400}},
        {"corner mostly sideways: width decides", 8, {0, 0, 500, 210}, TRUE, 2.0, {400, 200}, {0, 0, 500, 250}},
        {"aspect rounds half away from zero", 2, {0, 0, 400, 301}, TRUE, 1.5, {400, 300}, {0, 0, 401, 267}},
        {"top-left corner", 4, {100, 100, 400, 400}, TRUE, 1.0, {300, 200}, {100, 100, 400, 400}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Copied because the rules change the rectangle in place.
        RECT window = c.proposed;
        CsWndResizer::ApplySizingRules(c.edge, window, minWindow, maxWindow, c.aspect, c.ratio, c.start.cx, c.start.cy);
        ExpectRect(c.expected, window);
    }
}
