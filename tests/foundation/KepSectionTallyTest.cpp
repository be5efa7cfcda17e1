/*
 * Times nested sections against a clock that the tests advance by hand, so the expected
 * milliseconds are exact sums and not measurements. The getters take an index, so the tests first
 * look a section up by name. Write both reports and empties the tally, so reading the report back
 * is a step that changes state: a second read in a row gives an empty text.
 */
#include "engine/foundation/KepSectionTally.h"
#include "tests/support/engine/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

class KepSectionTallyTest : public testing::Test
{
protected:
    ManualClock clock;
    // Must stay declared after clock: it takes that member's address, and members are destroyed in
    // reverse order, so it goes before the clock it points to.
    ScopedClock scoped{ &clock };
    KepSectionTally tally;

    void SetUp() override { tally.Reset(); }

    // Compares the text, not the pointers. A name that is not in the table gives -1, which is no
    // valid index for the getters.
    int IndexOf(const char* name) const
    {
        for (int index = 0; index < tally.GetSectionCount(); ++index)
        {
            if (std::string(tally.GetName(index)) == name)
                return index;
        }
        return -1;
    }

    // What Write puts into a file, read back.
    std::string Written()
    {
        std::FILE* file = std::tmpfile();
        if (file == nullptr)
            return "no temporary file";
        tally.Write(file);
        // The stream stands at its end after the writing, and C asks for a repositioning before a
        // stream switches from output to input.
        std::rewind(file);
        std::string text;
        char buffer[256];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, read);
        std::fclose(file);
        return text;
    }
};

}

TEST_F(KepSectionTallyTest, NestedSectionsSumOverFramesAndParentsKeepOnlyTheirOwnTime)
{
    for (int frame = 0; frame < 2; ++frame)
    {
        tally.Begin("frame");
        clock.AdvanceMs(1.25);
        tally.Begin("render");
        clock.AdvanceMs(0.5);
        tally.End("render");
        tally.Begin("render");
        clock.AdvanceMs(0.25);
        tally.End("render");
        tally.End("frame");
        tally.CountFrame();
    }
    const int frame = IndexOf("frame");
    const int render = IndexOf("render");
    ASSERT_GE(frame, 0);
    ASSERT_GE(render, 0);
    EXPECT_EQ(2, tally.GetFrameCount());
    // One frame lasts 1.25 + 0.5 + 0.25 = 2.0 ms, of which 1.25 lie outside render. Two frames
    // give 4.0 in total and 2.5 of its own.
    EXPECT_DOUBLE_EQ(4.0, tally.GetTotalMs(frame));
    EXPECT_DOUBLE_EQ(2.5, tally.GetOwnMs(frame));
    EXPECT_DOUBLE_EQ(1.5, tally.GetTotalMs(render));
    EXPECT_DOUBLE_EQ(1.5, tally.GetOwnMs(render));
    EXPECT_EQ(2, tally.GetCalls(frame));
    EXPECT_EQ(4, tally.GetCalls(render));
    // The longest single call counts, not the 0.75 ms that the two calls of one frame add up to.
    EXPECT_DOUBLE_EQ(0.5, tally.GetLongestMs(render));
    EXPECT_EQ(0, tally.GetDepth(frame));
    EXPECT_EQ(1, tally.GetDepth(render));
}

TEST_F(KepSectionTallyTest, AnEndThatDoesNotCloseTheInnermostSectionIsIgnored)
{
    tally.Begin("outer");
    tally.Begin("inner");
    clock.AdvanceMs(2.0);
    // Inner is still open, so this closes nothing. The 2 ms go to inner and the later 1 ms to
    // outer alone, which makes outer 3.0 in total.
    tally.End("outer");
    tally.End("never begun");
    tally.End("inner");
    clock.AdvanceMs(1.0);
    tally.End("outer");
    tally.End("outer");
    EXPECT_DOUBLE_EQ(3.0, tally.GetTotalMs(IndexOf("outer")));
    EXPECT_EQ(1, tally.GetCalls(IndexOf("outer")));
    EXPECT_DOUBLE_EQ(2.0, tally.GetTotalMs(IndexOf("inner")));
    EXPECT_EQ(-1, IndexOf("never begun"));
}

TEST_F(KepSectionTallyTest, SectionsPastTheTableAreNotTimedAndTheirEndsLeaveTheOthersAlone)
{
    char name[16];
    for (int index = 0; index < KepSectionTally::MaxSections + 1; ++index)
    {
        std::snprintf(name, sizeof name, "s%d", index);
        tally.Begin(name);
        clock.AdvanceMs(1.0);
        tally.End(name);
    }
    EXPECT_EQ(KepSectionTally::MaxSections, tally.GetSectionCount());
    tally.Begin("s0");
    std::snprintf(name, sizeof name, "s%d", int(KepSectionTally::MaxSections));
    // This name got no slot in the loop above. If its End closed s0 instead, the next millisecond
    // would be lost and s0 would stay at 1.0.
    tally.Begin(name);
    tally.End(name);
    clock.AdvanceMs(1.0);
    tally.End("s0");
    EXPECT_DOUBLE_EQ(2.0, tally.GetTotalMs(IndexOf("s0")));
}

TEST_F(KepSectionTallyTest, WriteGivesTheFramesAndEverySectionThenStartsAfresh)
{
    EXPECT_EQ("", Written());
    tally.Begin("frame");
    clock.AdvanceMs(3.0);
    tally.Begin("present");
    clock.AdvanceMs(1.0);
    tally.End("present");
    tally.End("frame");
    tally.CountFrame();
    // After the frame count, each line gives total, own time, calls, depth, longest call and name.
    // Frame has 3 + 1 = 4 ms in total and 3 of its own.
    EXPECT_EQ("profile-frames 1\n"
              "profile-section 4.0000 3.0000 1 0 4.0000 frame\n"
              "profile-section 1.0000 1.0000 1 1 1.0000 present\n",
              Written());
    EXPECT_EQ(0, tally.GetFrameCount());
    EXPECT_EQ(0, tally.GetSectionCount());
    EXPECT_EQ("", Written());
}
