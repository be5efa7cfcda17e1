/*
 * Checks the text, caption and icon of the error boxes, and how the engine is treated before one
 * is shown. MessageBoxRecorder collects the boxes each test then reads.
 */
#include "client/config/ErrorMessage.h"
#include "client/config/ClientLinks.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <gtest/gtest.h>

#include <string>

TEST(ErrorMessage, ShowsFormattedErrorBoxes)
{
    MessageBoxRecorder boxes;
    ShowNotFoundError("ItemList.cpp", 42, "item", "Racket_07");
    ShowErrorMessage("%d files", 3);
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ(L"Error", boxes.Boxes()[0].caption);
    EXPECT_EQ(L"ItemList.cpp (42) : [ERROR] Could not find item. \"Racket_07\"", boxes.Boxes()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.Boxes()[0].type);
    EXPECT_EQ(L"3 files", boxes.Boxes()[1].text);
}

TEST(ErrorMessage, CutsTextsLongerThanItsBuffer)
{
    MessageBoxRecorder boxes;
    std::string name(3000, 'n');
    ShowNotFoundError("Map.cpp", 1, "map", name.c_str());
    ASSERT_EQ(1u, boxes.Boxes().size());
    // The name alone has 3000 characters; 1023 is what a buffer of 1024 holds beside its
    // terminator.
    EXPECT_EQ(1023u, boxes.Boxes()[0].text.size());
}

TEST(ErrorMessage, LeavesFullScreenBeforeShowingOverTheEngine)
{
    // A strict mock fails on any call not expected below, so showing a box may only ask the engine
    // for its window and switch full screen off, once each.
    testing::StrictMock<MockKepEngine> engine;
    ScopedHandDown<IKepEngine, SetDisplayEngine> handed(&engine);
    EXPECT_CALL(engine, GetWindowHandle()).WillOnce(testing::Return(GetDesktopWindow()));
    EXPECT_CALL(engine, SetFullScreen(false)).WillOnce(testing::Return(0));
    MessageBoxRecorder boxes;
    ShowErrorMessage("over the engine");
    EXPECT_EQ(1u, boxes.Boxes().size());
}
