/*
 * Drives the screen effect manager with effect texts and fixture files, then reads back what was
 * drawn and which sounds started. A text goes through ParseScreenEffect into a numbered slot, Play
 * starts an instance by that number, and an Update followed by a Render leaves vertices in the
 * test bed's engine. The manager is one shared instance, so the fixture clears it when a test
 * ends. Draws empties the engine's record as it reads, so a check sees just the draws made since
 * the previous one.
 */
#include "client/Tennis/screenfx/CScreenEffectMgr.h"

#include "client/Tennis/TennisGameMgr.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One full-screen draw: its alpha byte and whether the quad took texture coordinates.
struct Draw
{
    int alpha;
    bool textured;
};

// The manager on the match test bed with the window tree's draws going to the bed's engine; the
// effects and their instances are cleared on every way out.
class ScreenEffects : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the manager is cleared while the GUI system and
    // the engine its effects were parsed with still exist.
    MatchTestBed bed{ 17 };
    ScriptedGuiSystem gui;
    ScopedGuiSystem guiHanded{ &gui };
    ScopedReset cleared{ [] { CScreenEffectMgr::GetInstance().Clear(); } };
    CScreenEffectMgr& effects = CScreenEffectMgr::GetInstance();

    void SetUp() override { gui.engine = &bed.engine; }

    // The effect of the text, appended; its number.
    int Add(std::string text)
    {
        std::unique_ptr<IKepStream> stream = TextStream(text);
        ScreenEffect* effect = ParseScreenEffect(stream.get(), &bed.engine);
        // This check does not stop the test: a null effect would still be added below and take a
        // number.
        EXPECT_NE(nullptr, effect);
        effects.Add(effect);
        // Effects are appended, so the newest number is the count less one: the third effect gets
        // 2.
        return effects.GetEffectCount() - 1;
    }

    // The draws since the last call.
    std::vector<Draw> Draws()
    {
        std::vector<Draw> draws;
        for (const std::vector<unsigned char>& bytes : bed.engine.drawnVertices)
        {
            // The copy below takes four whole vertices, so a shorter buffer is skipped rather than
            // read past its end.
            if (bytes.size() < 4 * sizeof(GuiVertex))
                continue;
            GuiVertex corners[4];
            std::memcpy(corners, bytes.data(), sizeof(corners));
            // Alpha is the top byte of the packed colour: 0x7F000000 shifted by 24 gives 127. The
            // fourth corner is tested because a first corner at 0, 0 is normal for a textured quad
            // too.
            draws.push_back(
                { static_cast<int>(corners[0].colour >> 24), corners[3].u != 0.0f || corners[3].v != 0.0f });
        }
        bed.engine.drawnVertices.clear();
        return draws;
    }

    // Update comes first, so the draw shows the state after the time step. An instant effect that
    // ends in that Update is still drawn by the Render after it.
    void Frame(float seconds)
    {
        effects.Update(seconds);
        effects.Render();
    }
};

// The frames differ in alpha and sound, so a test can tell which one was drawn and which was
// heard: alpha 255 means B, sound 12 means A.
const char kTwoInstantFrames[] = "[Default]\nAddTexture0 = Res/Test/Flash\n"
                                 "[A]\nTexID = 0\nDuration = 0\nAlpha = 0.5\nSound = 12\nPixelSize = 64, 64\n"
                                 "[B]\nTexID = 0\nDuration = 0\nAlpha = 1\nSound = 13\nPixelSize = 64, 64\n";

// The instant first frame sets alpha 0 as the start of the fade, and the second takes half a
// second to reach 1. Only the second names a sound, so anything heard would be 40.
const char kFadeIn[] = "[Default]\nAddTexture0 = Res/Test/Flash\n"
                       "[A]\nTexID = 0\nDuration = 0\nAlpha = 0\nPixelSize = 64, 64\n"
                       "[B]\nTexID = 0\nDuration = 0.5\nAlpha = 1\nSound = 40\nPixelSize = 64, 64\n";

TEST(ScreenEffectParse, ReadsTexturesUpToTheFirstMissingKeyAndEachLaterSectionAsAFrame)
{
    MatchTestBed bed;
    ScriptedGuiSystem gui;
    gui.engine = &bed.engine;
    ScopedGuiSystem guiHanded{ &gui };
    // The gap at AddTexture2 ends the reading, so D is not counted: two textures, not three.
    std::string text =
        "[Default]\nAddTexture0 = A\nAddTexture1 = B\nAddTexture3 = D\n"
        "[F]\nTexID = 1\nDuration = 0.25\nAlpha = 0.5\nSound = 9\nPixelPos = 4, 8\nPixelSize = 16, 32\n[Bare]\n";
    std::unique_ptr<IKepStream> stream = TextStream(text);
    std::unique_ptr<ScreenEffect> effect(ParseScreenEffect(stream.get(), &bed.engine));
    ASSERT_NE(nullptr, effect);
    ASSERT_EQ(2u, effect->m_textures.size()) << "AddTexture2 is missing";
    ASSERT_EQ(2u, effect->m_frames.size());
    const ScreenEffectFrame& frame = effect->m_frames[0];
    EXPECT_EQ(1, frame.m_texture);
    EXPECT_FLOAT_EQ(0.25f, frame.m_duration);
    EXPECT_FLOAT_EQ(0.5f, frame.m_alpha);
    EXPECT_EQ(9, frame.m_sound);
    EXPECT_EQ(4, frame.m_source.left);
    EXPECT_EQ(8, frame.m_source.top);
    // Right and bottom are inclusive: 4 + 16 - 1 = 19 and 8 + 32 - 1 = 39.
    EXPECT_EQ(19, frame.m_source.right);
    EXPECT_EQ(39, frame.m_source.bottom);
    // A section without keys still makes a frame, with -1 for no texture and no sound, and full
    // alpha.
    const ScreenEffectFrame& bare = effect->m_frames[1];
    EXPECT_EQ(-1, bare.m_texture);
    EXPECT_EQ(-1, bare.m_sound);
    EXPECT_FLOAT_EQ(1.0f, bare.m_alpha);
    EXPECT_EQ(0, bare.m_source.right) << "a 1 x 1 rectangle at 0, 0";

    std::string noDefault = "[F]\nTexID = 0\n";
    std::unique_ptr<IKepStream> other = TextStream(noDefault);
    // A text with a frame section but no [Default] section gives null instead of an effect.
    EXPECT_EQ(nullptr, ParseScreenEffect(other.get(), &bed.engine));
}

TEST_F(ScreenEffects, FinishesTwoInstantFramesOnTheFirstUpdateAndDrawsThemOnce)
{
    const int effect = Add(kTwoInstantFrames);
    effects.Play(effect);
    EXPECT_EQ(std::vector<std::string>{ "12" }, bed.sound.entries) << "frame 0's sound on Play";
    Frame(0.016f);
    const std::vector<Draw> draws = Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(255, draws[0].alpha) << "the last frame's alpha";
    // The instance has already left the count, although the Render just before drew it.
    EXPECT_EQ(0, effects.GetPlayingCount());
    Frame(0.016f);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(std::vector<std::string>{ "12" }, bed.sound.entries) << "one sound per instance";
}

TEST_F(ScreenEffects, FadesInOverHalfASecondAndGoesHalfASecondAfterItStarted)
{
    const int effect = Add(kFadeIn);
    effects.Play(effect);
    std::vector<int> alphas;
    // The first update shows the start of the fade, so the draws stand at 0, 0.125, 0.25, 0.375
    // and 0.5 seconds, and the sixth step is past the end. -1 marks a step without a draw.
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(0.125f);
        const std::vector<Draw> draws = Draws();
        alphas.push_back(draws.empty() ? -1 : draws[0].alpha);
    }
    // Alpha bytes truncate: 0.25 x 255 is 63.
    const std::vector<int> expected = { 0, 63, 127, 191, 255, -1 };
    EXPECT_EQ(expected, alphas);
    EXPECT_TRUE(bed.sound.entries.empty()) << "frame 0's sound is none and the instance played it";
}

TEST_F(ScreenEffects, PlaysOneSoundPerInstanceAndDrawsInstancesOverEachOther)
{
    // The first frame is not instant here, so its sound 20 is not heard. Each instance plays the
    // sound of the first frame it moves into, 21, and then stays silent when it reaches 22.
    const int effect = Add("[Default]\nAddTexture0 = Res/Test/Flash\n"
                           "[A]\nTexID = 0\nDuration = 0.25\nAlpha = 0\nSound = 20\n"
                           "[B]\nTexID = 0\nDuration = 0.25\nAlpha = 1\nSound = 21\n"
                           "[C]\nTexID = 0\nDuration = 0.25\nAlpha = 1\nSound = 22\n");
    effects.Play(effect);
    effects.Play(effect);
    EXPECT_EQ(2, effects.GetPlayingCount());
    std::vector<size_t> drawn;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.25f);
        // Reading the draws also empties the record, so each size belongs to one step: two while
        // both instances run, none once they have ended.
        drawn.push_back(Draws().size());
    }
    EXPECT_EQ((std::vector<std::string>{ "21", "21" }), bed.sound.entries) << "the first frame entered, once each";
    EXPECT_EQ((std::vector<size_t>{ 2, 2, 2, 2, 0 }), drawn);
}

TEST_F(ScreenEffects, LoadsTheSamplesTwoEffects)
{
    // LoadAll is given no path, so the tree has to be in place before the call.
    SampleFixtureTree tree;
    effects.LoadAll();
    ASSERT_EQ(2, effects.GetEffectCount());
    ASSERT_NE(nullptr, effects.GetEffect(0));
    ASSERT_NE(nullptr, effects.GetEffect(1));
    EXPECT_EQ(1u, effects.GetEffect(0)->m_textures.size());
    EXPECT_EQ(4u, effects.GetEffect(0)->m_frames.size());
    EXPECT_EQ(3u, effects.GetEffect(1)->m_frames.size());
    EXPECT_NE(nullptr, effects.GetEffect(0)->m_textures[0]);
}

// The faults mended.

TEST_F(ScreenEffects, KeepsOneSlotPerFileAndIgnoresEffectsItCannotPlay)
{
    TennisFixtureTree tree;
    effects.LoadAll();
    ASSERT_EQ(2, effects.GetEffectCount());
    ASSERT_NE(nullptr, effects.GetEffect(0));
    EXPECT_TRUE(effects.GetEffect(0)->m_frames.empty()) << "the fixture without frames";
    // -1 and 2 lie outside the two slots, and 0 is a loaded effect without frames. Play ignores
    // all three and starts no instance.
    for (int number : { -1, 0, 2 })
    {
        effects.Play(number);
        EXPECT_EQ(0, effects.GetPlayingCount()) << number;
    }
    // Clearing empties the slots too, so numbering starts again: the null effect takes 0 and the
    // next one takes 1.
    effects.Clear();
    effects.Add(nullptr);
    const int kept = Add(kFadeIn);
    EXPECT_EQ(1, kept) << "an empty slot keeps the next effect's number";
    effects.Play(0);
    EXPECT_EQ(0, effects.GetPlayingCount());
    effects.Play(1);
    EXPECT_EQ(1, effects.GetPlayingCount());
}

// Only the sample's second file in the tree: the first number stays empty, so the second effect
// keeps the number the players start it by.
TEST_F(ScreenEffects, AMissingFileLeavesItsNumberEmptyAndTheNextEffectKeepsItsOwn)
{
    const std::string second = "Res/Effect/Screen/ScreenEff1.set";
    TempDirectory tree;
    ASSERT_TRUE(tree.WriteFile(second, TempDirectory::ReadFile(TennisFixturesPath("Sample") + "/" + second)));
    // The working directory and the data key have to be set before LoadAll. As cwd is declared
    // after tree, it is destroyed first, so the directory is left before it goes.
    ScopedCurrentDirectory cwd(tree.Path());
    ScopedDataKey key(SampleTreeKey().c_str());
    effects.LoadAll();
    ASSERT_EQ(2, effects.GetEffectCount());
    EXPECT_EQ(nullptr, effects.GetEffect(0));
    ASSERT_NE(nullptr, effects.GetEffect(1));
    EXPECT_EQ(3u, effects.GetEffect(1)->m_frames.size()) << "the sample's second effect";
    effects.Play(0);
    EXPECT_EQ(0, effects.GetPlayingCount());
    effects.Play(1);
    EXPECT_EQ(1, effects.GetPlayingCount());
}

TEST_F(ScreenEffects, DrawsAFrameWhoseTextureIsPastTheListUntextured)
{
    TennisFixtureTree tree;
    effects.LoadAll();
    ASSERT_NE(nullptr, effects.GetEffect(1));
    ASSERT_EQ(1u, effects.GetEffect(1)->m_textures.size());
    effects.Play(1);
    Frame(0.25f);
    const std::vector<Draw> untextured = Draws();
    ASSERT_EQ(1u, untextured.size());
    EXPECT_FALSE(untextured[0].textured);

    // The first effect is still playing, so two draws follow, with the newer instance last. Its
    // result also shows that Draws can tell a textured quad from an untextured one.
    const int textured =
        Add("[Default]\nAddTexture0 = Res/Test/Flash\n[A]\nTexID = 0\nDuration = 0.5\nPixelSize = 64, 64\n");
    effects.Play(textured);
    Frame(0.25f);
    const std::vector<Draw> both = Draws();
    ASSERT_EQ(2u, both.size());
    EXPECT_TRUE(both[1].textured) << "the same draw with a texture of its list";
}

}
