#include "client/popups/options/CGuiPopFullSizeMsg.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

namespace
{

// Just before the counter wraps, so the later ticks wrap.
const DWORD kOpeningTick = 0xFFFFF000u;

class FullSizeMsgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        bed.System().tick = kOpeningTick;
        popup = bed.Build<CGuiPopFullSizeMsg>();
        ASSERT_NE(nullptr, popup->GetLayout());
        EXPECT_EQ(CGuiPopFullSizeMsg::CursorNormal, bed.Root().GetCursorMode());
    }

    PopupTestBed bed;
    CGuiPopFullSizeMsg* popup = nullptr;
};

}

TEST_F(FullSizeMsgTest, ClosesItselfOnTheInjectedClockOnceTheDelayHasPassed)
{
    struct Case
    {
        float delay;
        DWORD after;
        bool open;
    };
    const Case cases[] = { { 2.0f, 1999, true }, { 2.0f, 2000, true }, { 2.0f, 2001, false }, { 0.0f, 3600000, true } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.after);
        popup->SetOpen(false);
        bed.Frames(1, 16.0f);
        bed.System().tick = kOpeningTick;
        popup->SetAutoCloseDelay(test.delay);
        ASSERT_TRUE(bed.Open(popup));
        EXPECT_EQ(CGuiPopFullSizeMsg::CursorHidden, bed.Root().GetCursorMode());
        bed.System().tick = kOpeningTick + test.after;
        bed.Frames(1, 16.0f);
        EXPECT_EQ(test.open, popup->IsOpen());
        EXPECT_EQ(test.open ? CGuiPopFullSizeMsg::CursorHidden : CGuiPopFullSizeMsg::CursorNormal,
                  bed.Root().GetCursorMode());
    }
}

TEST_F(FullSizeMsgTest, OkClosesAndShowsTheCursorAgain)
{
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(CGuiPopFullSizeMsg::CursorNormal, bed.Root().GetCursorMode());
    EXPECT_TRUE(bed.Notifications().empty());
}
