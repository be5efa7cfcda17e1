#include "client/popups/options/CGuiPopExit.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ExitPopup, EachButtonClosesOrNotifiesAsItsRowSays)
{
    struct Case
    {
        const char* button;
        bool staysOpen;
        std::vector<PopupNotification> owner;
        std::vector<PopupNotification> stageManager;
    };
    const Case cases[] = {
        { "btCharSelect", false, { { 62, nullptr, 0 } }, {} },
        { "btQuitGame", true, {}, { { 7, nullptr, 0 } } },
        { "btCancel", false, {}, {} },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.button);
        PopupTestBed bed;
        CGuiPopExit* popup = bed.Build<CGuiPopExit>();
        ASSERT_NE(nullptr, popup->GetLayout());
        EXPECT_FALSE(popup->IsOpen());
        ASSERT_TRUE(bed.Open(popup, false));
        ASSERT_TRUE(bed.Click(test.button));
        EXPECT_EQ(test.staysOpen, popup->IsOpen());
        EXPECT_EQ(test.owner, bed.Notifications());
        EXPECT_EQ(test.stageManager, bed.StageNotifications());
    }
}
