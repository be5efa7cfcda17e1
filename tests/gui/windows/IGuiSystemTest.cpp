#include "client/gui/windows/IGuiSystem.h"
#include "client/gui/windows/CGuiRoot.h"
#include "engine/include/KepExports.h"
#include "tests/gui/windows/GuiWindowFixture.h"
#include "tests/support/engine/MockKepEngine.h"

#include <gtest/gtest.h>

// Without a system handed down the tree sees no cursor over any window, no button held (so no
// drag) and a clock that stands still, and it places no real cursor.
TEST(GuiSystem, TheStandInAnswersNoCursorNoKeyAndNoTime)
{
    IGuiSystem* standIn = GetGuiSystem();
    const CGuiPoint cursor = standIn->CursorInClient(nullptr);
    EXPECT_EQ(-1, cursor.x);
    EXPECT_EQ(-1, cursor.y);
    EXPECT_EQ(0, standIn->KeyState(VK_LBUTTON));
    EXPECT_EQ(0u, standIn->TickCount());
    EXPECT_EQ(nullptr, standIn->DrawEngine());

    ScriptedGuiSystem system;
    EXPECT_EQ(nullptr, SetGuiSystem(&system)) << "the stand-in is answered as none";
    EXPECT_EQ(&system, SetGuiSystem(nullptr));
    EXPECT_EQ(standIn, GetGuiSystem());
}

TEST(GuiSystem, TheGuiEngineIsTheSystemsOwnElseTheRootsElseTheEnginesOne)
{
    GuiWindowDriver seam;
    seam.system.engine = nullptr;
    EXPECT_EQ(GetKepEngine(), GetGuiEngine()) << "no root";
    testing::NiceMock<MockKepEngine> loadingEngine;
    CGuiRoot root;
    root.Create(nullptr, &seam.engine.engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    EXPECT_EQ(&seam.engine.engine, GetGuiEngine());
    seam.system.engine = &loadingEngine;
    EXPECT_EQ(&loadingEngine, GetGuiEngine());
}
