/*
 * Steps a FishingBar by hand and checks its fill, attempts, zone and drawn quads, then does the
 * same for the hit or miss picture that GathererMgr shows. A bar is set up either directly with
 * SetupStruggle or by LoadSettings followed by SetGroup. Show starts it, and each Update then adds
 * frame time over duration to the fill. When the attempts run out the bar goes from active to
 * closing, and fades before it stops being visible. Expected values are exact where times are sums
 * of sixteenths of a second.
 */
#include "client/MapMgr/minigame/FishingBar.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include "engine/include/KepExports.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/EffectSoundLog.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// The fishing bar at a fixed frame of 1/16 s, its settings from the data tool's fixtures
// (Fixtures/Res/Script/ETC/Bar), and the gatherer's hit/miss picture.
namespace
{

// Frames until the bar stops running, at most limit; answers how many ran.
int RunWhileActive(FishingBar* bar, int limit)
{
    int frames = 0;
    // The limit keeps a bar that never stops from hanging the test. A result equal to limit can
    // therefore mean it was still running, and a bar that is already inactive gives 0.
    while (bar->IsActive() && frames < limit)
    {
        bar->Update(kFrame);
        ++frames;
    }
    return frames;
}

}

// With a duration of 4 s each frame adds 1/64, so the fill is exactly 1 after 64 frames. A full
// bar is still active for that frame; only the next Update counts the attempt and starts the
// closing.
TEST(FishingBar, AStruggleOfFourSecondsFillsOnceThenFadesOutWithNoZone)
{
    FishingBar bar;
    bar.SetupStruggle(4.0f, 0, 0, 0);
    EXPECT_FALSE(bar.IsActive()) << "until shown";
    bar.Show(true);
    bool everHit = false;
    for (int frame = 1; frame <= 64; ++frame)
    {
        bar.Update(kFrame);
        // Asked after every frame, so a hit lasting a single frame would be noticed too.
        everHit = everHit || bar.IsHit();
    }
    EXPECT_EQ(1.0f, bar.GetFill()) << "full after 4 s";
    EXPECT_TRUE(bar.IsActive());
    bar.Update(kFrame);
    EXPECT_FALSE(bar.IsActive()) << "its one attempt used";
    EXPECT_TRUE(bar.IsClosing());
    EXPECT_FALSE(everHit || bar.IsHit()) << "no zone, no hit";
    // The fade takes 1 s, which is 16 frames of 1/16 s. Render runs along with it, on a bar that
    // was never given an engine.
    for (int frame = 0; frame < 16; ++frame)
    {
        bar.Update(kFrame);
        bar.Render();
    }
    EXPECT_EQ(1.0f, bar.GetFadeTime());
    EXPECT_FALSE(bar.IsVisible()) << "gone once faded";
}

TEST(FishingBar, AGroupAllowsItsAttemptCountOfFillsOrRestarts)
{
    MapFixtureTree fixtures;
    // Fixes the rand() sequence for the test; the guard puts seed 1 back at the end.
    ScopedRandSeed seed(3);
    FishingBar bar;
    ASSERT_TRUE(bar.LoadSettings("Res/Script/ETC/Bar/Groups.ini"));
    ASSERT_TRUE(bar.SetGroup(0));
    EXPECT_EQ(1.0f, bar.GetDuration());
    // The index counts from 0, so 2 allows three attempts.
    EXPECT_EQ(2, bar.GetMaximumAttemptIndex());
    bar.Show(true);
    // A hit that does not end the fight restarts the fill: the first attempt.
    bar.Update(kFrame);
    // The restart takes effect in the next Update, which counts the attempt and also advances the
    // new fill. The fill is then 1/16, neither 0 nor 2/16.
    bar.SetRestart();
    bar.Update(kFrame);
    EXPECT_EQ(1, bar.GetAttempts());
    EXPECT_EQ(kFrame, bar.GetFill()) << "a new fill";
    // The rest of the second fill and a third: 16 frames each.
    EXPECT_EQ(32, RunWhileActive(&bar, 100));
    // From 1/16, 15 frames reach 1 and the 16th counts the attempt and begins the next fill at
    // 1/16. Two such rounds make 32 frames and bring the count from 1 to 3, past the maximum index
    // 2, which closes the bar.
    EXPECT_EQ(3, bar.GetAttempts());
    EXPECT_TRUE(bar.IsClosing());
    for (const FishingBar::Zone& zone : bar.GetZones(0))
        EXPECT_EQ(10, zone.size);
}

// Size and start are percentages of the bar. The size is limited to 0 to 100 first, then the start
// is moved so that the zone ends by 100: 20 at 90 becomes 20 at 80, and 150 at 30 becomes 100 at
// 0. The image is 2.18 wide per percent, so 20 gives 43.6. An empty zone keeps its start, even 98,
// and has the width 65.
TEST(FishingBar, TheZoneStaysOnTheBar)
{
    struct Case
    {
        int size;
        int start;
        int placedSize;
        int placedStart;
        float imageWidth;
    };
    const Case cases[] = {
        { 20, 90, 20, 80, 43.6f }, { 10, -5, 10, 0, 21.8f }, { 150, 30, 100, 0, 218.0f },
        { 0, 50, 0, 50, 65.0f },   { -5, 98, 0, 98, 65.0f },
    };
    for (const Case& c : cases)
    {
        FishingBar bar;
        bar.Setup(nullptr);
        bar.SetupStruggle(1.0f, 0, c.size, c.start);
        EXPECT_EQ(c.placedSize, bar.GetZoneSize()) << c.size << " at " << c.start;
        EXPECT_EQ(c.placedStart, bar.GetZoneStart()) << c.size << " at " << c.start;
        EXPECT_FLOAT_EQ(c.imageWidth, bar.GetZoneImageWidth()) << c.size << " at " << c.start;
    }
}

// Size 10 at 50 covers fills from 0.5 to 0.6. The upper border is delicate: 0.6f is slightly more
// than 0.6, so comparing it in double precision would turn that hit into a miss. The bar is never
// shown here, so IsHit depends on fill and zone alone.
TEST(FishingBar, APressHitsWhileTheFillIsInTheZoneBordersIncluded)
{
    struct Case
    {
        float fill;
        bool hit;
    };
    const Case cases[] = { { 0.49f, false }, { 0.5f, true }, { 0.55f, true }, { 0.6f, true }, { 0.61f, false } };
    FishingBar bar;
    bar.Setup(nullptr);
    bar.SetupStruggle(1.0f, 0, 10, 50);
    for (const Case& c : cases)
    {
        bar.SetFillForTests(c.fill);
        EXPECT_EQ(c.hit, bar.IsHit()) << c.fill;
    }
}

TEST(FishingBar, AGroupOutsideTheThreeIsRefusedAndAGroupWithoutZonesHasNone)
{
    MapFixtureTree fixtures;
    FishingBar bar;
    ASSERT_TRUE(bar.LoadSettings("Res/Script/ETC/Bar/Groups.ini"));
    // Gives the bar a known duration and zone start, so that a refused SetGroup can be seen to
    // change neither.
    bar.SetupStruggle(2.0f, 1, 10, 40);
    for (int group : { 3, -1, 100 })
    {
        EXPECT_FALSE(bar.SetGroup(group)) << group;
        EXPECT_EQ(-1, bar.GetSuccessAttempts(group)) << group;
        EXPECT_EQ(2.0f, bar.GetDuration()) << group << ": the bar as it was";
        EXPECT_EQ(40, bar.GetZoneStart()) << group;
    }
    EXPECT_EQ(1, bar.GetSuccessAttempts(0));
    EXPECT_EQ(2, bar.GetSuccessAttempts(1));
    EXPECT_EQ(-1, bar.GetSuccessAttempts(2)) << "missing: -1";
    ASSERT_TRUE(bar.SetGroup(1));
    EXPECT_EQ(0, bar.GetZoneSize()) << "group B has no zones";
    bar.Show(true);
    // With borders included, a fill of 0 would lie inside an empty zone starting at 0, so size 0
    // has to rule out a hit by itself.
    bar.SetFillForTests(0.0f);
    EXPECT_FALSE(bar.IsHit());
    // Runs through all the attempts, since a new fill could otherwise bring a zone back.
    RunWhileActive(&bar, 100);
    EXPECT_EQ(0, bar.GetZoneSize()) << "nor after a fill";
}

TEST(FishingBar, ReadsTheGroupsUntilASectionOfNoGroup)
{
    struct Case
    {
        const char* file;
        bool loads;
        size_t zonesA;
        const char* trace;
    };
    const Case cases[] = {
        { "Groups", true, 2, nullptr },
        { "UnknownSection", false, 1,
          "(Res/Script/ETC/Bar/UnknownSection.ini) ERROR: Unknown section name (Group D). Aborting!\n" },
        { "NoDefault", false, 0, "(Res/Script/ETC/Bar/NoDefault.ini) ERROR : Failed to find section [Default]\n" },
        { "Missing", false, 0, "(Res/Script/ETC/Bar/Missing.ini) could not be opened. Crash!\n" },
    };
    MapFixtureTree fixtures;
    for (const Case& c : cases)
    {
        // A new bar for each file, so zones read from one are not counted for the next. A failed
        // load keeps what it had read: UnknownSection still leaves one zone in group A.
        FishingBar bar;
        const std::string path = std::string("Res/Script/ETC/Bar/") + c.file + ".ini";
        EXPECT_EQ(c.loads, bar.LoadSettings(path.c_str())) << c.file;
        EXPECT_EQ(c.zonesA, bar.GetZones(0).size()) << c.file;
        if (c.trace != nullptr)
        {
            EXPECT_STREQ(c.trace, KepGetTraceMsgA()) << c.file;
        }
    }
}

TEST(FishingBar, DrawsItsFiveImagesAroundItsPosition)
{
    ScriptedGuiEngine engine;
    engine.files = { FishingBar::kTextureFile };
    engine.textureSizes[FishingBar::kTextureFile] = { 256, 256 };
    ScriptedGuiSystem gui;
    gui.engine = &engine.engine;
    ScopedGuiSystem handed(&gui);
    std::vector<std::vector<float>> quads;
    ON_CALL(engine.engine, DrawPrimitiveUP(testing::_, testing::_, testing::_, testing::_))
        .WillByDefault(testing::Invoke(
            [&quads](D3DPRIMITIVETYPE, UINT, const void* data, UINT)
            {
                GuiVertex corners[4];
                std::memcpy(corners, data, sizeof corners);
                // Vertices sit half a pixel up and left of the screen position, so 0.5 is added
                // back. Corners 0 and 3 are opposite, and their difference gives width and height.
                quads.push_back({ corners[0].x + 0.5f, corners[0].y + 0.5f, corners[3].x - corners[0].x,
                                  corners[3].y - corners[0].y });
                return static_cast<HRESULT>(D3D_OK);
            }));
    FishingBar bar;
    bar.Setup(&engine.engine);
    bar.SetPosition(512.0f, 680.0f, 0.0f);
    bar.SetupStruggle(1.0f, 0, 20, 50);
    bar.Show(true);
    // A quarter of the 1 s duration fills 0.25 of the 218 wide bar, hence the 54.5 of the second
    // quad. The zone at 50 percent starts at 403 + 109 = 512.
    bar.Update(0.25f);
    bar.Render();
    // The background's top-left corner is (384, 665).
    const std::vector<std::vector<float>> expected = {
        { 384, 665, 256, 30 }, { 403, 672, 54.5f, 16 }, { 512, 672, 43.6f, 16 },
        { 365, 658, 106, 46 }, { 403, 672, 11, 15 },
    };
    // Stops the test on a different count, because the loop indexes expected by the quads drawn.
    // The order is compared as well, so the background has to come first.
    ASSERT_EQ(expected.size(), quads.size());
    for (size_t quad = 0; quad < quads.size(); ++quad)
    {
        for (size_t value = 0; value < 4; ++value)
            EXPECT_NEAR(expected[quad][value], quads[quad][value], 0.01f) << quad << " " << value;
    }
    // Called explicitly because the handles are counted while the bar is still in scope.
    bar.Release();
    EXPECT_EQ(0, engine.LiveHandles());
}

TEST(GathererResult, TheHitOrMissPictureSoundsAndFadesOutOverASecondAboveItsPlace)
{
    ScriptedGuiEngine engine;
    engine.files = { GathererMgr::kResultTextureFile };
    // The trees' and fruits' models the manager makes first.
    MatchLog log;
    std::vector<std::unique_ptr<RecordingKepObject>> models;
    ON_CALL(engine.engine, CreateKepObject(testing::_, testing::_))
        .WillByDefault(testing::Invoke(
            [&](const char* file, IKepObject** out)
            {
                // The vector owns the models; the manager gets only a raw pointer, so they have to
                // outlive its use of them.
                models.push_back(std::make_unique<RecordingKepObject>(&log, file));
                *out = models.back().get();
                return true;
            }));
    EffectSoundLog sounds(230);
    // Declared after the engine and the models, so it is destroyed before them and the shared
    // manager is reset while they still exist.
    ScopedReset reset{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    GathererMgr* gatherer = GathererMgr::GetInstance();
    gatherer->Initialize(&engine.engine, MapMgr::GetInstance());
    ASSERT_TRUE(gatherer->IsActive());
    ASSERT_NE(nullptr, gatherer->GetResultTexture());
    gatherer->SetResultPosition(512.0f, 400.0f);
    gatherer->ShowTreeResult(false);
    // The second result replaces the picture of the first at once, yet both sounds are played, in
    // call order.
    gatherer->ShowTreeResult(true);
    EXPECT_EQ(std::vector<int>({ GathererMgr::kMissSound, GathererMgr::kHitSound }), sounds.Played());
    EXPECT_EQ(GathererMgr::kResultHit, gatherer->GetResultState());
    // 256 x 256 at half scale: centred 100 pixels above the place.
    const GuiVertex* corners = gatherer->GetResultImage().GetVertices();
    EXPECT_FLOAT_EQ(384.0f - 0.5f, corners[0].x);
    // 400 - 100 - 128 = 172, and across 512 - 128 = 384, each less the half pixel.
    EXPECT_FLOAT_EQ(172.0f - 0.5f, corners[0].y);
    // Alpha falls by 1/16 a frame: 15 frames leave 1/16 with the picture still up, and the 16th
    // reaches 0 and clears the state.
    for (int frame = 0; frame < 15; ++frame)
        gatherer->Update(kFrame);
    EXPECT_EQ(GathererMgr::kResultHit, gatherer->GetResultState());
    EXPECT_FLOAT_EQ(1.0f / 16.0f, gatherer->GetResultImage().GetAlpha());
    gatherer->Update(kFrame);
    EXPECT_EQ(GathererMgr::kResultNone, gatherer->GetResultState());
    gatherer->Shutdown();
    EXPECT_EQ(0, engine.LiveHandles());
}
