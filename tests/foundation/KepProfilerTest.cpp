/*
 * Drives the one shared KepProfiler with a hand-moved clock and a host that records the text it is
 * given to draw. Begin and End bracket named sections, DumpToBuffer turns their times into report
 * lines, and Draw sends a ready report to the host and empties it. Because the profiler outlives
 * each test, the fixture resets it before and after every one.
 */
#include "engine/foundation/KepProfiler.h"
#include "tests/support/engine/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class RecordingHost : public KepProfilerHost
{
public:
    // At this frame time the newest sample has full weight, so older history does not blur the
    // expected percentages.
    float frameTime = 2000.0f;
    struct Line
    {
        float x;
        float y;
        std::string text;
    };
    std::vector<Line> lines;

    float GetFrameTime() override { return frameTime; }
    int DrawTextA(float x, float y, D3DCOLOR, const char* text) override
    {
        lines.push_back({ x, y, text });
        return 0;
    }
};

class KepProfilerTest : public testing::Test
{
protected:
    ManualClock clock;
    // Declared after clock because it takes its address; it is therefore also destroyed first.
    ScopedClock scoped{ &clock };
    RecordingHost host;
    KepProfiler* profiler = KepProfiler::GetInstance();

    void SetUp() override
    {
        profiler->Init();
        profiler->SetHost(&host);
        profiler->Enable(true);
    }
    void TearDown() override
    {
        // The host dies with the fixture while the profiler lives on, so it must be detached here
        // or the profiler would keep a dangling pointer.
        profiler->SetHost(nullptr);
        profiler->Enable(false);
        profiler->Init();
    }
};

}

TEST_F(KepProfilerTest, NestedSectionsAreIndentedAndParentsExcludeChildTime)
{
    // A stays open for 500 ms, but the 300 ms spent in B count for B alone, which leaves A 200 ms.
    profiler->Begin("A");
    clock.AdvanceMs(100);
    profiler->Begin("B");
    clock.AdvanceMs(300);
    profiler->End("B");
    clock.AdvanceMs(100);
    profiler->End("A");
    clock.AdvanceMs(500);
    profiler->DumpToBuffer();

    ASSERT_TRUE(profiler->IsReportReady());
    ASSERT_EQ(2, profiler->GetReportLineCount());
    // A's own time is 200 ms of the 1000 ms period, B's 300 ms.
    EXPECT_STREQ(" 20.0 :  20.0 :  20.0 :   1 : A\n", profiler->GetReportLine(0));
    EXPECT_STREQ(" 30.0 :  30.0 :  30.0 :   1 :    B\n", profiler->GetReportLine(1));
    EXPECT_EQ(nullptr, profiler->GetReportLine(2));

    profiler->Draw();
    // Two heading lines come before the lines for A and B.
    ASSERT_EQ(4u, host.lines.size());
    EXPECT_EQ("  Ave :   Min :   Max :   # : Profile Name\n", host.lines[0].text);
    EXPECT_FLOAT_EQ(20.0f, host.lines[1].y);
    EXPECT_FLOAT_EQ(150.0f, host.lines[3].x);
    EXPECT_FLOAT_EQ(40.0f, host.lines[3].y);
    EXPECT_FALSE(profiler->IsReportReady());
    EXPECT_EQ(0, profiler->GetReportLineCount());
}

TEST_F(KepProfilerTest, OpenSectionHoldsBackTheReport)
{
    profiler->Begin("A");
    profiler->End("A");
    profiler->Begin("Open");
    profiler->DumpToBuffer();
    EXPECT_FALSE(profiler->IsReportReady());
    // The line for A is already written although Open holds the report back. The next dump adds A
    // and Open to it, which makes 3.
    EXPECT_EQ(1, profiler->GetReportLineCount());
    profiler->End("Open");
    profiler->DumpToBuffer();
    EXPECT_TRUE(profiler->IsReportReady());
    EXPECT_EQ(3, profiler->GetReportLineCount());
}

TEST_F(KepProfilerTest, ReportLinesAreCapped)
{
    profiler->Begin("Done");
    profiler->End("Done");
    profiler->Begin("Stuck");
    // Stuck never ends, so the report never becomes ready and each dump adds another line for
    // Done. 80 dumps would overrun the buffer without the cap.
    for (int dump = 0; dump < 80; ++dump)
        profiler->DumpToBuffer();
    EXPECT_EQ(KepProfiler::MaxReportLines, profiler->GetReportLineCount());
}

TEST_F(KepProfilerTest, FiftyFirstSectionIsIgnoredAndUnmatchedEndsDoNothing)
{
    for (int i = 0; i < 51; ++i)
    {
        std::string name = "S" + std::to_string(i);
        profiler->Begin(name.c_str());
        profiler->End(name.c_str());
    }
    // Neither a section already closed nor an unknown name may upset the count of open sections,
    // or the report would not become ready.
    profiler->End("S0");
    profiler->End("never begun");
    profiler->DumpToBuffer();
    ASSERT_TRUE(profiler->IsReportReady());
    EXPECT_EQ(50, profiler->GetReportLineCount());
    EXPECT_EQ(std::string::npos, std::string(profiler->GetReportLine(49)).find("S50"));
}

TEST_F(KepProfilerTest, HistorySmoothsByFrameTime)
{
    float average;
    float minimum;
    float maximum;
    profiler->StoreInHistory("X", 10.0f);
    profiler->StoreInHistory("X", 30.0f);
    profiler->GetFromHistory("X", &average, &minimum, &maximum);
    // 2000 ms frames weigh 1: the latest value is everything.
    EXPECT_FLOAT_EQ(30.0f, average);
    EXPECT_FLOAT_EQ(30.0f, minimum);
    EXPECT_FLOAT_EQ(30.0f, maximum);

    host.frameTime = 500.0f;
    // A 500 ms frame gives the new value a weight of 0.4, so the average is 0.4 * 10 + 0.6 * 30 =
    // 22. The minimum drops to 10 at once, while the maximum only eases down from 30 to 22.
    profiler->StoreInHistory("X", 10.0f);
    profiler->GetFromHistory("X", &average, &minimum, &maximum);
    EXPECT_FLOAT_EQ(0.4f * 10.0f + 0.6f * 30.0f, average);
    EXPECT_FLOAT_EQ(10.0f, minimum);
    EXPECT_FLOAT_EQ(0.4f * 10.0f + 0.6f * 30.0f, maximum);

    // An unknown name must set all three to 0; left alone, they would still hold 22, 10 and 22
    // from the call above.
    profiler->GetFromHistory("unknown", &average, &minimum, &maximum);
    EXPECT_EQ(0.0f, average + minimum + maximum);
}
