/*
 * Renders one hurt and one heal with the sample's digit texture into a 320 by 240 picture and
 * counts tinted pixels in what is read back. The setup goes from the directory and data key to the
 * engine, the gui system and then the manager. Nothing is updated before drawing, so the numbers
 * keep the place and size they were added with.
 */
#include "client/MapMgr/effects/FloatingNumberMgr.h"

#include "client/gui/windows/CSprite2D.h"
#include "engine/include/IKepEngine.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Right and bottom lie outside the box, as the loops stop before them.
struct Box
{
    int left;
    int top;
    int right;
    int bottom;
};

// The pixels of a box whose colour is mostly the one channel given (shift 16 red, 8 green).
int CountTinted(const std::vector<D3DCOLOR>& pixels, UINT width, const Box& box, int shift)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
    {
        for (int x = box.left; x < box.right; ++x)
        {
            const D3DCOLOR pixel = pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
            const int wanted = static_cast<int>((pixel >> shift) & 0xFF);
            const int all = static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
            const int others = all - wanted;
            // Pure red counts for shift 16 (255 wanted, 0 others); white fails on its 510 of
            // others and black on wanted.
            count += wanted > 180 && others < 80 ? 1 : 0;
        }
    }
    return count;
}

}

// The sample's digits on the real engine: a hurt drawn in red, a heal in green, each where its
// digits stand (units rightmost, 21 pixels apart) and nowhere else.
TEST(FloatingNumbersScreen, DrawsTheSampleDigitsInTheColourOfTheirSign)
{
    ScopedCurrentDirectory cwd{ MapFixturesPath("Sample") };
    ScopedDataKey key{ SampleDataKey().c_str() };
    MessageBoxRecorder boxes;
    SampleMatchEngine engine{ 320, 240, L"Korvel floating numbers" };
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScriptedGuiSystem gui;
    gui.engine = engine.Get();
    ScopedGuiSystem guiHanded{ &gui };
    FloatingNumberMgr* numbers = FloatingNumberMgr::GetInstance();
    // Built after the engine and so destroyed before it: the texture is released while the device
    // still exists.
    ScopedReset fresh{ [numbers]
                       {
                           numbers->Release();
                           numbers->Clear();
                       } };
    numbers->Initialize(engine.Get());
    ASSERT_TRUE(numbers->HasDigitTexture());
    numbers->Add(-1, 100.0f, 60.0f, -35, false);
    numbers->Add(-1, 100.0f, 150.0f, 12, false);

    ASSERT_EQ(0, engine.Get()->BeginFrame());
    engine.Get()->Clear(0xFF000000);
    Sprite2DBegin();
    numbers->Render();
    Sprite2DEnd();
    engine.Get()->EndFrame();
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(320u, width);

    // The units digit covers x 100 to 117; the tens begin 21 to its left, at 79. A digit is 20
    // high.
    const Box hurt = { 79, 60, 117, 80 };
    const Box heal = { 79, 150, 117, 170 };
    const Box hurtUnits = { 100, 60, 117, 80 };
    EXPECT_LT(20, CountTinted(pixels, width, hurtUnits, 16)) << "the 5 of -35 in red";
    EXPECT_LT(40, CountTinted(pixels, width, hurt, 16)) << "3 and 5 in red";
    EXPECT_EQ(0, CountTinted(pixels, width, hurt, 8));
    EXPECT_LT(40, CountTinted(pixels, width, heal, 8)) << "1 and 2 in green";
    EXPECT_EQ(0, CountTinted(pixels, width, heal, 16));
    // A third digit would begin at 79 - 21 = 58 and so reach into this strip, which covers the
    // whole height.
    EXPECT_EQ(0, CountTinted(pixels, width, { 0, 0, 70, 240 }, 16) + CountTinted(pixels, width, { 0, 0, 70, 240 }, 8))
        << "nothing left of the tens";
    EXPECT_TRUE(boxes.Boxes().empty());
}
