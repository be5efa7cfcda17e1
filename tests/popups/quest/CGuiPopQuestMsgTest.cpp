/*
 * Runs the quest message popup through three sets of portraits and notification codes, from
 * SetMessage through opening to a click on OK. A portrait of -1 hides its control, while 0 and
 * above show it. Code 0 closes without a notification; 57 yields exactly one, with a null object
 * and value 0.
 */
#include "client/popups/quest/CGuiPopQuestMsg.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <vector>

TEST(QuestMsgPopup, ShowsThePortraitsAskedForAndNotifiesItsCodeOnOk)
{
    struct Case
    {
        int left, middle, right;
        int code;
        bool shown[3];
        std::vector<PopupNotification> notified;
    };
    const Case cases[] = {
        { -1, -1, -1, 0, { false, false, false }, {} },
        { 0, -1, 2, 0, { true, false, true }, {} },
        { 1, 0, 0, 57, { true, true, true }, { { 57, nullptr, 0 } } },
    };
    for (const Case& test : cases)
    {
        // A fresh bed for each case keeps one case's notifications out of the next.
        PopupTestBed bed;
        CGuiPopQuestMsg* popup = bed.Build<CGuiPopQuestMsg>();
        ASSERT_NE(nullptr, popup->GetLayout());
        EXPECT_FALSE(popup->IsOpen());
        popup->SetMessage(test.left, test.middle, test.right, L"Well played.", test.code);
        ASSERT_TRUE(bed.Open(popup, false));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(test.shown[i], popup->GetControl(i)->IsVisible()) << test.left << " " << i;
        EXPECT_STREQ(L"Well played.", popup->GetStatic(3)->GetText());
        ASSERT_TRUE(bed.Click("btOK"));
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(test.notified, bed.Notifications());
    }
}
