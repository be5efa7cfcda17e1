/*
 * Draws the sample scene on a real device and judges it by comparing pictures. A test usually
 * calls Draw twice with one option changed and looks at the pixels around a world position that
 * scene.Project turns into a screen point. Draw opens the scene afresh and moves the clock by
 * whole frames, so two pictures with the same number of frames show the same moment. Project works
 * on the scene opened last, so it is called after a Draw.
 */
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/engine/SampleScene.h"
#include "tests/support/engine/SampleTreeEngine.h"

#include <gtest/gtest.h>

namespace
{
const float kFrame = 1.0f / 30.0f;

// The sample scene on the real engine and device, read back before anything is presented. The
// engine's frame timer runs on a clock the scene moves by whole frames.
struct SceneSmokeTest : SampleTreeEngineTest
{
    SceneSmokeTest() : SampleTreeEngineTest(L"Korvel scene") {}

    void SetUp() override
    {
        // Taken before the engine starts. If it fails, the test body is skipped but TearDown still
        // runs, so closing must also work for a scene that was never opened.
        ASSERT_TRUE(SampleScene::TakeDataKey());
        SampleTreeEngineTest::SetUp();
    }

    void TearDown() override
    {
        // The reverse of SetUp: the scene goes while its engine still exists, and the data key
        // goes last.
        scene.Close();
        SampleTreeEngineTest::TearDown();
        KepSetDataKey(nullptr);
    }

    // Opens the scene, draws frames and reads the last one.
    std::vector<D3DCOLOR> Draw(SampleScene::Options options, int frames = 2)
    {
        scene.Close();
        // The options came by value, so the caller's copy keeps its own clock.
        options.clock = &clock;
        if (!scene.Open(engine, options))
        {
            ADD_FAILURE() << scene.Error();
            // An empty picture stands for failure, which is why the tests check for it before they
            // compare.
            return {};
        }
        for (int frame = 0; frame < frames; ++frame)
        {
            if (!scene.DrawFrame(kFrame))
                ADD_FAILURE() << "frame " << frame;
            // The last frame is not presented here, because a back buffer may lose its contents
            // once it has been presented. With two frames, frame 0 is shown at once and frame 1
            // only after it has been read.
            if (frame + 1 < frames)
                engine->Present(nullptr, nullptr);
        }
        // Also fills in width, which At needs to find a row.
        std::vector<D3DCOLOR> pixels = scene.ReadPixels(&width);
        engine->Present(nullptr, nullptr);
        return pixels;
    }

    D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, POINT point) const
    {
        // Pixels lie row by row, so x has to stay below width: with a width of 1024, x 1024 in row
        // 0 would be the first pixel of row 1. An index past the end reads as black.
        const size_t index = static_cast<size_t>(point.y) * width + static_cast<size_t>(point.x);
        // Drops the top byte, so that only the colour is compared.
        return index < pixels.size() ? pixels[index] & 0x00FFFFFF : 0;
    }

    // Summed brightness of a square around a point.
    int Brightness(const std::vector<D3DCOLOR>& pixels, POINT centre, int radius) const
    {
        // Radius 2 covers 5 x 5 pixels of at most 765 each, so the sum stays below 19126.
        int sum = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const D3DCOLOR pixel = At(pixels, POINT{ centre.x + dx, centre.y + dy });
                sum += static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
            }
        return sum;
    }

    // Pixels of a square around a point that differ between two pictures.
    int Differing(const std::vector<D3DCOLOR>& first, const std::vector<D3DCOLOR>& second, POINT centre,
                  int radius) const
    {
        int count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const POINT point = { centre.x + dx, centre.y + dy };
                count += At(first, point) != At(second, point) ? 1 : 0;
            }
        return count;
    }

    // The objects and their shadow alone.
    static SampleScene::Options Plain()
    {
        SampleScene::Options options;
        // Turns off everything that would add to the picture or move on its own account.
        options.particles = options.hitEffect = options.trail = options.flare = false;
        return options;
    }

    // The order matters: scopedClock points to clock, and the scene, declared after both, is
    // destroyed before them.
    ManualClock clock;
    ScopedClock scopedClock{ &clock };
    SampleScene scene;
    UINT width = 0;
};
}

TEST_F(SceneSmokeTest, DrawsTheCharacterOverTheCourt)
{
    SampleScene::Options options = Plain();
    const std::vector<D3DCOLOR> with = Draw(options);
    ASSERT_FALSE(with.empty());
    // Raised by 120 along y from the character's position, to land on the body and not on the
    // ground.
    const POINT chest = scene.Project(SampleScene::CharacterPosition() + D3DXVECTOR3(0.0f, 120.0f, 0.0f));
    EXPECT_NE(SampleScene::ClearColour & 0x00FFFFFF, At(with, chest));
    options.drawCharacter = false;
    const std::vector<D3DCOLOR> without = Draw(options);
    ASSERT_FALSE(without.empty());
    EXPECT_NE(At(with, chest), At(without, chest)) << "the character's pixels are its own";
}

TEST_F(SceneSmokeTest, TheCourtIsDarkerUnderTheCharacterInModeThree)
{
    SampleScene::Options options = Plain();
    // Only the drawing is switched off; the shadow is still cast. The body would otherwise cover
    // the ground being measured.
    options.drawCharacter = false;
    const std::vector<D3DCOLOR> shadowed = Draw(options);
    options.characterCasts = false;
    const std::vector<D3DCOLOR> plain = Draw(options);
    ASSERT_FALSE(shadowed.empty());
    ASSERT_FALSE(plain.empty());
    const POINT feet = scene.Project(SampleScene::CharacterPosition());
    EXPECT_LT(Brightness(shadowed, feet, 2), Brightness(plain, feet, 2));
}

TEST_F(SceneSmokeTest, TwoFramesOfAMotionDiffer)
{
    SampleScene::Options options = Plain();
    options.motion = "MT_RunForward";
    // The same motion after one step and after five. With the effects off, the motion is what can
    // differ.
    const std::vector<D3DCOLOR> first = Draw(options, 1);
    const std::vector<D3DCOLOR> later = Draw(options, 5);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), later.size());
    EXPECT_NE(first, later);
}

// Each of them left out in turn changes the picture where it stands. A second after the scene
// opened the edge has swung to the left of the character, away from the hit at the ball.
TEST_F(SceneSmokeTest, DrawsParticlesTheHitEffectTheTrailAndTheFlare)
{
    const int frames = 30;
    const std::vector<D3DCOLOR> full = Draw(SampleScene::Options(), frames);
    ASSERT_FALSE(full.empty());
    D3DXVECTOR3 inner;
    D3DXVECTOR3 outer;
    // Thirty frames make one second, the moment at which the pictures are read, so this gives the
    // trail's edge as it was drawn.
    SampleScene::SwingEdge(frames * kFrame, &inner, &outer);
    struct Mark
    {
        const char* what;
        // A pointer to a member lets the loop below switch off a different option for each row.
        // The three particle rows share one option but look at different places.
        bool SampleScene::Options::*shown;
        D3DXVECTOR3 where;
    };
    const Mark marks[] = {
        { "the court dust", &SampleScene::Options::particles,
          SampleScene::DustPosition() + D3DXVECTOR3(0.0f, 20.0f, 0.0f) },
        { "the smoke ring", &SampleScene::Options::particles, SampleScene::SmokePosition() },
        { "the burst", &SampleScene::Options::particles, SampleScene::BurstPosition() },
        { "the hit effect", &SampleScene::Options::hitEffect, SampleScene::HitPosition() },
        { "the trail's head", &SampleScene::Options::trail, (inner + outer) * 0.5f },
        { "the lens flare", &SampleScene::Options::flare, SampleScene::SunPosition() },
    };
    const int radius = 15;
    // 31 x 31 is 961 pixels, and a sixteenth of that is 60, so at least 61 must differ. That keeps
    // a few stray pixels from passing as an effect.
    const int square = (2 * radius + 1) * (2 * radius + 1);
    for (const Mark& mark : marks)
    {
        // Starts from the defaults each time, so exactly one option is missing from the picture.
        SampleScene::Options options;
        options.*mark.shown = false;
        const std::vector<D3DCOLOR> without = Draw(options, frames);
        ASSERT_EQ(full.size(), without.size()) << mark.what;
        EXPECT_GT(Differing(full, without, scene.Project(mark.where), radius), square / 16) << mark.what;
    }
}

TEST_F(SceneSmokeTest, DrawsTheCollisionMeshOverTheCourt)
{
    const std::vector<D3DCOLOR> plain = Draw(Plain());
    SampleScene::Options options = Plain();
    options.collision = true;
    const std::vector<D3DCOLOR> withMesh = Draw(options);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain.size(), withMesh.size());
    int differing = 0;
    for (size_t index = 0; index < plain.size(); ++index)
        differing += plain[index] != withMesh[index] ? 1 : 0;
    // The lower limit asks for clearly visible lines, the upper one rules out a filled surface.
    EXPECT_GT(differing, 1000);
    EXPECT_LT(differing, static_cast<int>(plain.size() / 2)) << "a wireframe, not a cover";
}
