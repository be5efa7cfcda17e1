/*
 * Checks how a CGuiWindow tree orders, draws, hit-tests, moves and notifies its windows. The
 * fixture builds two overlapping children under one root, and the windows write their hooks into
 * one shared log, so a test can compare the order of calls as well as the results. Child order
 * ties drawing to hits: the later child is drawn on top and is hit first. Each fixture test starts
 * with a fresh tree and an empty log.
 */
#include "client/gui/windows/CGuiWindow.h"
#include "tests/gui/windows/GuiWindowFixture.h"

#include <gtest/gtest.h>

namespace
{

std::vector<std::string> Names(const CGuiWindow& parent)
{
    std::vector<std::string> names;
    for (const CGuiWindow* child : parent.GetChildren())
        names.push_back(child->GetName());
    return names;
}

class GuiWindowTree : public testing::Test
{
protected:
    // The children overlap from 50 to 110 on both axes, so (60, 60) lies in a and b and child
    // order decides the hit. The front window gets no parent here; tests that need it create it
    // themselves.
    GuiWindowTree() : root("root", &log), a("a", &log), b("b", &log), front("front", &log)
    {
        root.Create(nullptr, CGuiRect(0, 0, 800, 600), 0);
        a.Create(&root, CGuiRect(10, 10, 110, 110), 1);
        b.Create(&root, CGuiRect(50, 50, 150, 150), 2);
    }

    // Declared before the windows, so it is destroyed after them and the pointers they keep stay
    // valid.
    std::vector<std::string> log;
    RecordingWindow root;
    RecordingWindow a;
    RecordingWindow b;
    RecordingWindow front;
};

}

TEST_F(GuiWindowTree, EqualLayersDrawAndHitInInsertionOrderUntilBroughtToFront)
{
    EXPECT_EQ((std::vector<std::string>{ "a", "b" }), Names(root));
    EXPECT_EQ(&b, root.HitTest(60, 60));

    root.BringChildToFront(&a);
    EXPECT_EQ((std::vector<std::string>{ "b", "a" }), Names(root));
    EXPECT_EQ(&a, root.HitTest(60, 60));
    root.Render();
    EXPECT_EQ((std::vector<std::string>{ "root.Render", "b.Render", "a.Render" }), log);
}

TEST_F(GuiWindowTree, LayersSortBeforeInsertionOrder)
{
    // Set before Create, so the layer already counts when Create inserts the window among the
    // children.
    front.SetLayer(5);
    front.Create(&root, CGuiRect(0, 0, 10, 10), 3);
    a.SetLayer(1);
    // Taking the window out and adding it again places it by its new layer: after b, which keeps
    // its default layer, and before front on layer 5.
    root.RemoveChild(&a);
    root.AddChild(&a);
    EXPECT_EQ((std::vector<std::string>{ "b", "a", "front" }), Names(root));
    // Brought forward, a window still stays below a higher layer.
    root.BringChildToFront(&b);
    EXPECT_EQ((std::vector<std::string>{ "b", "a", "front" }), Names(root));
}

TEST_F(GuiWindowTree, HitTestIncludesAllFourEdgesInScreenCoordinates)
{
    RecordingWindow inner("inner", &log);
    // Rectangles are relative to the parent: b starts at (50, 50), so 10..20 becomes 60..70 on the
    // screen.
    inner.Create(&b, CGuiRect(10, 10, 20, 20), 3);
    struct Case
    {
        int x;
        int y;
        CGuiWindow* expected;
    };
    // Right and bottom edges belong to the window: x = 70 still hits inner, 71 falls through to b.
    // In the same way 150 hits b and 151 the root, and 801 lies outside the root and gives null.
    const Case cases[] = {
        { 60, 60, &inner },  { 70, 70, &inner }, { 71, 70, &b },      { 150, 150, &b },
        { 151, 150, &root }, { 10, 10, &a },     { 800, 600, &root }, { 801, 600, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, root.HitTest(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_TRUE(inner.GetScreenRect() == CGuiRect(60, 60, 70, 70));
}

TEST_F(GuiWindowTree, ClosedWindowHidesItsSubtreeFromDrawingAndHits)
{
    RecordingWindow inner("inner", &log);
    inner.Create(&b, CGuiRect(0, 0, 10, 10), 3);
    b.SetOpen(false);
    // Point (140, 140) lies in b but not in a, so with b closed the root is hit. Point (52, 52)
    // lies in inner too, yet the open window a gets it.
    EXPECT_EQ(&root, root.HitTest(140, 140));
    EXPECT_EQ(&a, root.HitTest(52, 52));
    root.Render();
    EXPECT_EQ((std::vector<std::string>{ "root.Render", "a.Render" }), log);
}

TEST_F(GuiWindowTree, MoveOnlyMovesMovableWindows)
{
    a.Move(5, 7);
    EXPECT_TRUE(a.GetRect() == CGuiRect(10, 10, 110, 110));
    EXPECT_TRUE(log.empty());

    a.SetMovable(true);
    a.Move(5, 7);
    EXPECT_TRUE(a.GetRect() == CGuiRect(15, 17, 115, 117));
    EXPECT_EQ(std::vector<std::string>{ "a.OnMoved 5,7" }, log);
}

TEST_F(GuiWindowTree, CenterInParentKeepsTheSize)
{
    front.Create(&root, CGuiRect(3, 4, 303, 204), 3);
    front.CenterInParent();
    // The size stays 300 by 200, so left is (800 - 300) / 2 = 250 and top is (600 - 200) / 2 =
    // 200.
    EXPECT_TRUE(front.GetRect() == CGuiRect(250, 200, 550, 400));
    // Without a parent nothing moves.
    root.CenterInParent();
    EXPECT_TRUE(root.GetRect() == CGuiRect(0, 0, 800, 600));
}

TEST_F(GuiWindowTree, CreateAttachesOnlyOnce)
{
    // The window already has a parent, so this second Create leaves its parent, id and place in
    // the order as they were.
    a.Create(&b, CGuiRect(0, 0, 1, 1), 9);
    EXPECT_EQ(&root, a.GetParent());
    EXPECT_EQ(1, a.GetId());
    EXPECT_EQ((std::vector<std::string>{ "a", "b" }), Names(root));
}

TEST_F(GuiWindowTree, InputSwitchOfAnyAncestorBelowTheRootCounts)
{
    RecordingWindow inner("inner", &log);
    inner.Create(&b, CGuiRect(0, 0, 10, 10), 3);
    // The root's own switch is left out of the check, while the switch of b, an ancestor below the
    // root, turns inner off and leaves its sibling a alone.
    root.SetInputEnabled(false);
    EXPECT_TRUE(inner.IsInputEnabled());
    b.SetInputEnabled(false);
    EXPECT_FALSE(inner.IsInputEnabled());
    EXPECT_TRUE(a.IsInputEnabled());
}

TEST_F(GuiWindowTree, LosingFocusTellsTheParentFirst)
{
    a.GainFocus();
    EXPECT_TRUE(a.HasFocus());
    a.LoseFocus();
    EXPECT_FALSE(a.HasFocus());
    // The parent gets its notification, code 1, between the two focus hooks, before the window's
    // own OnFocusOut.
    EXPECT_EQ((std::vector<std::string>{ "a.OnFocusIn", "root.OnNotify 1", "a.OnFocusOut" }), log);
}

TEST(GuiWindowName, IsCutAt127Characters)
{
    CGuiWindow window;
    const std::string longName(200, 'n');
    window.SetName(longName.c_str());
    EXPECT_EQ(std::string(127, 'n'), window.GetName());
}
