#include "client/config/HandDown.h"
#include "tests/support/handdown/HandedDownCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{

class ISample
{
public:
    virtual ~ISample() = default;
    virtual int Answer() = 0;
};

class Sample : public ISample
{
public:
    explicit Sample(int answer) : m_answer(answer) {}
    int Answer() override { return m_answer; }

private:
    int m_answer;
};

// Statics: the failure checks below may name nothing local.
Sample g_standIn(0);
Sample g_first(1);
Sample g_second(2);
// The name given here is the one quoted in the failure text the checks below look for.
HandedDown<ISample> g_slot("the sample", &g_standIn);
HandedDownCheck g_check;
std::unique_ptr<HandedDown<ISample>> g_madeInTest;

const testing::TestInfo& This()
{
    // Null outside a running test, so This may be called only from within one.
    return *testing::UnitTest::GetInstance()->current_test_info();
}

TEST(HandedDown, HoldsTheStandInUntilOneIsHandedDownAndAnswersTheOneBefore)
{
    EXPECT_EQ(&g_standIn, g_slot.Get());
    EXPECT_TRUE(g_slot.IsOnStandIn());
    EXPECT_EQ(nullptr, g_slot.Set(&g_first)) << "the stand-in answers as none";
    EXPECT_EQ(1, g_slot.Get()->Answer());
    EXPECT_EQ(&g_first, g_slot.Set(&g_second));
    EXPECT_EQ(&g_second, g_slot.Set(nullptr)) << "null takes it back";
    EXPECT_EQ(&g_standIn, g_slot.Get());
    g_slot.Set(&g_first);
    g_slot.Reset();
    EXPECT_TRUE(g_slot.IsOnStandIn());
}

TEST(HandedDown, IsListedWhileItLives)
{
    auto listed = [](const HandedDownSlot* wanted)
    {
        for (const HandedDownSlot* slot = HandedDownSlot::First(); slot != nullptr; slot = slot->Next())
        {
            if (slot == wanted)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(listed(&g_slot));
    // Keeps the address after the slot is gone; it is only compared, never followed.
    const HandedDownSlot* gone = nullptr;
    {
        HandedDown<ISample> member("a member", nullptr);
        gone = &member;
        EXPECT_TRUE(listed(gone));
        EXPECT_EQ(nullptr, member.Get()) << "a slot callers check for none";
    }
    EXPECT_FALSE(listed(gone));
    EXPECT_TRUE(listed(&g_slot)) << "the others stay";
}

TEST(HandedDownCheck, FailsATestThatLeavesASlotHandedDownAndPutsItBack)
{
    g_check.OnTestStart(This());
    g_slot.Set(&g_first);
    // Catches the failure OnTestEnd adds, so this test passes only if the check complains. The
    // text given need only be part of the message.
    EXPECT_NONFATAL_FAILURE(g_check.OnTestEnd(This()), "The test left the sample handed down");
    EXPECT_TRUE(g_slot.IsOnStandIn());
}

TEST(HandedDownCheck, LeavesATestThatTookItsSlotBackOrFoundItSoAlone)
{
    g_check.OnTestStart(This());
    g_slot.Set(&g_first);
    g_slot.Set(nullptr);
    g_check.OnTestEnd(This());

    g_slot.Set(&g_second);
    g_check.OnTestStart(This());
    g_check.OnTestEnd(This());
    EXPECT_EQ(&g_second, g_slot.Get()) << "as the test found it";
    g_check.OnTestStart(This());
    g_slot.Set(&g_first);
    EXPECT_NONFATAL_FAILURE(g_check.OnTestEnd(This()), "The test left the sample handed down");
    EXPECT_EQ(&g_second, g_slot.Get()) << "put back as the test found it";
    // The check rightly leaves g_second in the slot, so the test has to take it back itself.
    g_slot.Reset();
}

TEST(HandedDownCheck, FailsATestThatLeavesASlotItMadeHandedDown)
{
    g_check.OnTestStart(This());
    g_madeInTest = std::make_unique<HandedDown<ISample>>("a slot made in the test", &g_standIn);
    g_madeInTest->Set(&g_first);
    EXPECT_NONFATAL_FAILURE(g_check.OnTestEnd(This()), "The test left a slot made in the test handed down");
    EXPECT_TRUE(g_madeInTest->IsOnStandIn());
    g_madeInTest.reset();
}

}
