/*
 * Walks the logo stage through its steps 0 to 7 and checks how long each lasts, which fades,
 * sounds and effects it starts, where the logos are placed and what is released at the end. The
 * other slots of the stage table hold fakes, and the engine double hands out fake effects of known
 * length, so every expected frame count follows from the frame times a test passes in. Tests
 * choose the files and the m_loginScreen flag first, then call Open, then run frames. With the
 * flag at 1 the stage gives way to the login, with 0 to the character selection.
 */
#include "client/stages/CLogoStage.h"
#include "engine/include/IKepEffect.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/match/EffectSoundLog.h"

#include <memory>

namespace
{

using testing::_;
using testing::Invoke;
using testing::Return;

// These names are also the keys of the engine double's files, sizes and handles, so they must
// match what the stage asks for letter by letter.
const char kPublisher[] = "Res/GuiRes/Logo/EU/LogoPub_EU";
const char kMaker[] = "Res/GuiRes/Logo/Brindle/Logo_Brindle";
// Keyboard scan codes, not virtual key codes: Escape is 0x01 here, while VK_ESCAPE is 0x1B.
const int kEscape = 0x01;
const int kSpace = 0x39;
const int kEnter = 0x1C;

// Release only counts and does not delete. The fixture owns the objects, so a test can still read
// the count after the stage has let go, and a double release would show as 2.
class FakeEffect : public IKepEffect
{
public:
    explicit FakeEffect(float seconds) : m_seconds(seconds) {}
    void Release() override { ++released; }
    // In seconds, while the stage's GetIntroTime is in milliseconds: 3.0 here becomes 3000 there.
    float GetDuration() override { return m_seconds; }
    void SetUserFlag(bool) override {}
    int released = 0;

private:
    float m_seconds;
};

StageTableRow* LogoTable()
{
    // Static, so the returned pointer stays valid after the call; the rows are simply filled again
    // each time.
    static StageTableRow table[CStageManager::StageCount];
    for (int index = 0; index < CStageManager::StageCount; ++index)
        table[index] = { MakeStage<FakeStage>, nullptr };
    // Must come after the loop, which puts a fake into this slot too.
    table[CStageManager::StageLogo] = { MakeStage<CLogoStage>, nullptr };
    return table;
}

// The logo stage under the manager, on the engine double, driven frame by frame with chosen
// frame times: the frame time is the stage's only clock.
class LogoStageTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        ASSERT_TRUE(sounds.IsLoaded());
        engine.files.insert(kPublisher);
        engine.files.insert(kMaker);
        // An odd width, so that centring leaves half a pixel to round away.
        engine.textureSizes[kMaker] = { 301, 120 };
        engine.textureSizes[kPublisher] = { 512, 256 };
        ON_CALL(engine.engine, CreateKepEffect(_, _))
            .WillByDefault(Invoke(
                [this](const char* name, IKepEffect** effect)
                {
                    // Noted before the load can fail, so the list holds every name asked for,
                    // loaded or not.
                    m_effectNames.push_back(name);
                    // A failed load returns 1 and leaves the caller's pointer untouched.
                    if (std::string(name).find("intro01") != std::string::npos && !m_intro01)
                        return 1;
                    // Only intro01 lasts 3 seconds; the others last 9, so an intro time taken from
                    // the wrong effect would read 9000 and not 3000.
                    m_effects.emplace_back(
                        new FakeEffect(std::string(name).find("intro01") != std::string::npos ? 3.0f : 9.0f));
                    *effect = m_effects.back().get();
                    return 0;
                }));
        ON_CALL(engine.engine, PlayEffect(_, _, _, _, _, _, _))
            .WillByDefault(Invoke(
                [this](IKepEffect*, float, const D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXMATRIX*, int*, int)
                {
                    ++m_played;
                    return 0;
                }));
    }

    const StageTableRow* StageTable() override { return LogoTable(); }

    CLogoStage* Logo() { return static_cast<CLogoStage*>(manager->GetStage(CStageManager::StageLogo)); }

    void Open()
    {
        // A failed assertion in here ends only this helper; the test that called it runs on.
        manager->ChangeStage(CStageManager::StageLogo);
        ASSERT_EQ(Logo(), manager->GetCurrentStage());
    }

    // Runs frames of ms until the step changes (at most limit frames); the frames it took.
    int RunUntilStepLeaves(float ms, int limit = 1000)
    {
        const int step = Logo()->GetStep();
        for (int frame = 1; frame <= limit; ++frame)
        {
            manager->Frame(ms);
            // The stage is compared first, because the last step ends by moving the manager to
            // another stage.
            if (manager->GetCurrentStage() != Logo() || Logo()->GetStep() != step)
                return frame;
        }
        // A step that never ends gives -1, which fails the caller's comparison and does not hang
        // the test.
        return -1;
    }

    void Press(int key)
    {
        // The key is down for a single 16 ms frame. Left in the list, it would skip the next visit
        // as well.
        input.m_pressed = { key };
        manager->Frame(16.0f);
        input.m_pressed.clear();
    }

    EffectSoundLog sounds{ CLogoStage::SoundIntro + 1 };
    std::vector<std::string> m_effectNames;
    std::vector<std::unique_ptr<FakeEffect>> m_effects;
    // Set it to false before Open, as the effects are loaded while the stage opens.
    bool m_intro01 = true;
    int m_played = 0;
};

TEST_F(LogoStageTest, OpeningLoadsBothLogosAndTenEffectsAndHidesTheCursor)
{
    Open();
    EXPECT_FALSE(manager->GetSwitchFade().IsActive());
    ASSERT_EQ(10u, m_effectNames.size());
    // The effects load from intro10 down to intro01, so the last one is the one that gives the
    // intro its length.
    EXPECT_EQ("Res/GuiRes/Title/EU/intro10.eft", m_effectNames.front());
    EXPECT_EQ("Res/GuiRes/Title/EU/intro01.eft", m_effectNames.back());
    EXPECT_FLOAT_EQ(3000.0f, Logo()->GetIntroTime());
    ASSERT_NE(nullptr, Logo()->GetMakerLogo());
    ASSERT_NE(nullptr, Logo()->GetPublisherLogo());
    for (const auto& request : engine.requests)
    {
        // The stage may ask for other textures; only the two logos have to come without mip levels
        // or filter and with alpha.
        if (request.name != kPublisher && request.name != kMaker)
            continue;
        EXPECT_EQ(1, request.mipLevels);
        EXPECT_EQ(0, request.filter);
        EXPECT_EQ(D3DFMT_A8R8G8B8, request.format);
    }
    EXPECT_EQ(3, manager->GetCursorMode());
    EXPECT_EQ(0, Logo()->GetStep());
}

TEST_F(LogoStageTest, StepsRunOnTheirTimesWithTheirFadesAndSounds)
{
    g_clientConfig.m_loginScreen = 0;
    Open();
    // The first frame only leaves step 0 and starts the publisher logo's one-second fade in.
    manager->Frame(16.0f);
    EXPECT_EQ(1, Logo()->GetStep());
    EXPECT_EQ(CScreenFade::ModeIn, Logo()->GetFade().GetMode());
    EXPECT_FLOAT_EQ(1.0f, Logo()->GetFade().GetDuration());
    // 4000 ms of publisher logo in 100 ms frames: the 40th frame leaves.
    EXPECT_EQ(40, RunUntilStepLeaves(100.0f));
    EXPECT_EQ(2, Logo()->GetStep());
    EXPECT_EQ(CScreenFade::ModeOut, Logo()->GetFade().GetMode());
    EXPECT_FLOAT_EQ(0.5f, Logo()->GetFade().GetDuration());
    EXPECT_TRUE(sounds.Played().empty());
    // The half-second fade had its first 100 ms in the frame that started it: four more frames
    // end it and the fifth sees it ended (one more when the sum falls short of 1 by rounding).
    EXPECT_NEAR(5, RunUntilStepLeaves(100.0f), 1);
    EXPECT_EQ(3, Logo()->GetStep());
    // The first sound belongs to the second logo; the publisher's steps were silent.
    EXPECT_EQ((std::vector<int>{ 23 }), sounds.Played());
    EXPECT_EQ(40, RunUntilStepLeaves(100.0f));
    EXPECT_EQ(4, Logo()->GetStep());
    // The fade of step 4 takes about a second, ten frames of 100 ms, with one frame of slack for
    // rounding.
    EXPECT_NEAR(10, RunUntilStepLeaves(100.0f), 1);
    EXPECT_EQ(5, Logo()->GetStep());
    EXPECT_EQ((std::vector<int>{ 23, 73 }), sounds.Played());
    // All ten effects have been started by the time step 5 is seen.
    EXPECT_EQ(10, m_played);
    // intro01 plays 3 s: the step leaves at 2999 ms.
    EXPECT_EQ(30, RunUntilStepLeaves(100.0f));
    EXPECT_EQ(6, Logo()->GetStep());
    EXPECT_NEAR(10, RunUntilStepLeaves(100.0f), 1);
    EXPECT_EQ(CStageManager::StageCharSelect, manager->GetCurrentIndex());
    EXPECT_EQ(7, Logo()->GetStep());
    EXPECT_EQ(0, manager->GetCursorMode());
    // Leaving the stage releases each effect exactly once, while the stage object itself lives on.
    for (const auto& effect : m_effects)
        EXPECT_EQ(1, effect->released);
    EXPECT_TRUE(engine.HandleFor(kPublisher)->released);
    EXPECT_TRUE(engine.HandleFor(kMaker)->released);
}

TEST_F(LogoStageTest, SkipKeysLeaveAtOnceFromEveryStep)
{
    g_clientConfig.m_loginScreen = 1;
    for (int key : { kEscape, kSpace, kEnter })
    {
        // Three keys at seven steps make 21 visits, each opened anew because the key before it
        // ended in the login.
        for (int step = 0; step <= 6; ++step)
        {
            Open();
            while (Logo()->GetStep() < step)
                manager->Frame(100.0f);
            ASSERT_EQ(step, Logo()->GetStep());
            // The log runs on over all visits, so the skip is judged against a copy taken just
            // before the key.
            const std::vector<int> soundsBefore = sounds.Played();
            Press(key);
            EXPECT_EQ(CStageManager::StageLogin, manager->GetCurrentIndex()) << key << " step " << step;
            EXPECT_EQ(7, Logo()->GetStep());
            EXPECT_EQ(soundsBefore, sounds.Played()) << key << " step " << step;
        }
    }
}

TEST_F(LogoStageTest, EnterInTheFirstLogoSkipsWithoutTheIntroSound)
{
    g_clientConfig.m_loginScreen = 1;
    Open();
    manager->Frame(16.0f);
    // 500 of the publisher logo's 4000 ms, so the key arrives in the middle of step 1.
    manager->Frame(500.0f);
    ASSERT_EQ(1, Logo()->GetStep());
    Press(kEnter);
    EXPECT_EQ(CStageManager::StageLogin, manager->GetCurrentIndex());
    EXPECT_TRUE(sounds.Played().empty());
    EXPECT_EQ(0, m_played);
}

TEST_F(LogoStageTest, OddWidthLogoIsCentredRoundingDown)
{
    Open();
    while (Logo()->GetStep() < 3)
        manager->Frame(100.0f);
    // One more frame in step 3, so that the maker's logo has been placed before its corners are
    // read.
    manager->Frame(16.0f);
    // (1024 - 301) / 2 = 361 and (768 - 120) / 2 = 324; the sprite's corners sit half a pixel up-left.
    const GuiVertex* maker = Logo()->GetMakerQuad().GetVertices();
    EXPECT_FLOAT_EQ(360.5f, maker[0].x);
    EXPECT_FLOAT_EQ(323.5f, maker[0].y);
    // The right edge is the left one plus the width: 360.5 + 301 = 661.5.
    EXPECT_FLOAT_EQ(661.5f, maker[3].x);
    const GuiVertex* publisher = Logo()->GetPublisherQuad().GetVertices();
    // (1024 - 512) / 2 and (768 - 256) / 2 are both 256, less the half pixel.
    EXPECT_FLOAT_EQ(255.5f, publisher[0].x);
    EXPECT_FLOAT_EQ(255.5f, publisher[0].y);
}

TEST_F(LogoStageTest, MissingFilesLeaveTheBackgroundAndAZeroIntro)
{
    g_clientConfig.m_loginScreen = 0;
    engine.files.erase(kPublisher);
    engine.files.erase(kMaker);
    m_intro01 = false;
    Open();
    EXPECT_EQ(nullptr, Logo()->GetMakerLogo());
    EXPECT_EQ(nullptr, Logo()->GetPublisherLogo());
    ASSERT_EQ(10u, Logo()->GetIntroEffects().size());
    // An effect that fails to load keeps its place as null, so the list still has ten entries.
    EXPECT_EQ(nullptr, Logo()->GetIntroEffects().back());
    EXPECT_FLOAT_EQ(0.0f, Logo()->GetIntroTime());
    while (Logo()->GetStep() < 5)
        manager->Frame(100.0f);
    // The null entry is passed over and the other nine play.
    EXPECT_EQ(9, m_played);
    // No intro01: step 5 leaves on its first frame.
    EXPECT_EQ(1, RunUntilStepLeaves(16.0f));
    EXPECT_NEAR(10, RunUntilStepLeaves(100.0f, 20), 1);
    EXPECT_EQ(CStageManager::StageCharSelect, manager->GetCurrentIndex());
}

TEST_F(LogoStageTest, ReopeningReleasesWhatTheLastVisitLoaded)
{
    g_clientConfig.m_loginScreen = 0;
    Open();
    Press(kSpace);
    Open();
    // Ten names for each visit: nothing loaded the first time is used again.
    EXPECT_EQ(20u, m_effectNames.size());
    EXPECT_FALSE(engine.HandleFor(kPublisher)->released);
    int released = 0;
    // Goes over every handle ever made: the two logos of the first visit are released, the two of
    // the second are not.
    for (const auto& handle : engine.handles)
        released += handle->released && (handle->name == kPublisher || handle->name == kMaker) ? 1 : 0;
    EXPECT_EQ(2, released);
    // The first ten effects are those of the first visit; the second visit's start at index 10.
    for (size_t effect = 0; effect < 10; ++effect)
        EXPECT_EQ(1, m_effects[effect]->released);
}

}
