#include "IKepObject.h"
#include "SampleScene.h"
#include "SampleTreeEngine.h"

#include <gtest/gtest.h>

namespace
{
const float kFrame = 1.0f / 30.0f;

// The sample scene on the real engine and device, read back before anything is presented.
struct SceneSmokeTest : SampleTreeEngineTest
{
    SceneSmokeTest() : SampleTreeEngineTest(L"Korvel scene") {}

    void TearDown() override
    {
        scene.Close();
        SampleTreeEngineTest::TearDown();
    }

    // Opens the scene, draws frames and reads the last one.
    std::vector<D3DCOLOR> Draw(const SampleScene::Options& options, int frames = 2)
    {
        scene.Close();
        if (!scene.Open(engine, options))
        {
            ADD_FAILURE() << scene.Error();
            return {};
        }
        for (int frame = 0; frame < frames; ++frame)
        {
            if (!scene.DrawFrame(kFrame))
                ADD_FAILURE() << "frame " << frame;
            if (frame + 1 < frames)
                engine->Present(nullptr, nullptr);
        }
        std::vector<D3DCOLOR> pixels = scene.ReadPixels(&width);
        engine->Present(nullptr, nullptr);
        return pixels;
    }

    D3DCOLOR At(const std::vector<D3DCOLOR>& pixels, POINT point) const
    {
        const size_t index = static_cast<size_t>(point.y) * width + static_cast<size_t>(point.x);
        return index < pixels.size() ? pixels[index] & 0x00FFFFFF : 0;
    }

    // Summed brightness of a square around a point.
    int Brightness(const std::vector<D3DCOLOR>& pixels, POINT centre, int radius) const
    {
        int sum = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
            {
                const D3DCOLOR pixel = At(pixels, POINT{ centre.x + dx, centre.y + dy });
                sum += static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
            }
        return sum;
    }

    SampleScene scene;
    UINT width = 0;
};
}

TEST_F(SceneSmokeTest, DrawsTheCharacterOverTheCourt)
{
    SampleScene::Options options;
    const std::vector<D3DCOLOR> with = Draw(options);
    ASSERT_FALSE(with.empty());
    const POINT chest = scene.Project(SampleScene::CharacterPosition() + D3DXVECTOR3(0.0f, 120.0f, 0.0f));
    EXPECT_NE(SampleScene::ClearColour & 0x00FFFFFF, At(with, chest));
    options.drawCharacter = false;
    const std::vector<D3DCOLOR> without = Draw(options);
    ASSERT_FALSE(without.empty());
    EXPECT_NE(At(with, chest), At(without, chest)) << "the character's pixels are its own";
}

TEST_F(SceneSmokeTest, TheCourtIsDarkerUnderTheCharacterInModeThree)
{
    SampleScene::Options options;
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
    SampleScene::Options options;
    options.motion = "MT_RunForward";
    const std::vector<D3DCOLOR> first = Draw(options, 1);
    const std::vector<D3DCOLOR> later = Draw(options, 5);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), later.size());
    EXPECT_NE(first, later);
}
