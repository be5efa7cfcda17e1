/*
 * Plays hurt and heal numbers through the singleton manager on a recording engine, then reads back
 * its slots and the vertices it drew. Add returns a number's slot or -1; Update carries it through
 * bounce, rise and fade; Render draws one textured square per digit. The manager outlives a test,
 * so the fixture resets it on both sides of each one. The test at the end reaches the same manager
 * through the match's maps and the map manager's frame.
 */
#include "client/MapMgr/effects/FloatingNumberMgr.h"

#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/effects/IMapNameTags.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace
{

const char kDigits[] = "Res/GuiRes/UI00_1/UI00_IconImage";
// A power of two, so every step of a bounce (dt x 10) and of a rise lands exactly.
const float kDt = 1.0f / 32.0f;

// The name tags of a map as the test places them, characters and monsters apart.
class ScriptedNameTags : public IMapNameTags
{
public:
    // An id that is not placed leaves x and y as the caller set them. The test of a character
    // leaving the map rests on this.
    void GetCharacterPosition(float* x, float* y, int id, bool monster) override
    {
        const auto found = (monster ? monsters : characters).find(id);
        if (found == (monster ? monsters : characters).end())
            return;
        *x = found->second.first;
        *y = found->second.second;
    }

    std::map<int, std::pair<float, float>> characters;
    std::map<int, std::pair<float, float>> monsters;
};

// One digit as drawn: which (from its texture column), where (the sprite's centre), how wide
// (17 pixels times the scale) and in which colour.
struct DrawnDigit
{
    int digit;
    float centreX;
    float centreY;
    float width;
    D3DCOLOR colour;
};

// The manager with its digits on the recording engine, the sprites drawn there; fresh before and
// after every test, its name tags the test's.
class FloatingNumbers : public testing::Test
{
protected:
    MatchTestBed bed;
    ScriptedGuiSystem gui;
    ScopedGuiSystem guiHanded{ &gui };
    ScriptedNameTags nameTags;
    // Declared after the engine, the gui system and the name tags, and so destroyed before them:
    // the closing reset still has a living engine and drops the name tags before they go.
    ScopedReset fresh{ []
                       {
                           FloatingNumberMgr* numbers = FloatingNumberMgr::GetInstance();
                           numbers->Release();
                           numbers->Clear();
                           numbers->SetNameTags(nullptr);
                       } };
    FloatingNumberMgr* numbers = FloatingNumberMgr::GetInstance();

    void SetUp() override
    {
        gui.engine = &bed.engine;
        numbers->SetNameTags(&nameTags);
        numbers->Initialize(&bed.engine);
    }

    std::vector<DrawnDigit> Render()
    {
        bed.engine.drawnVertices.clear();
        numbers->Render();
        std::vector<DrawnDigit> digits;
        for (const std::vector<unsigned char>& bytes : bed.engine.drawnVertices)
        {
            GuiVertex corners[4];
            if (bytes.size() < sizeof(corners))
                continue;
            std::memcpy(corners, bytes.data(), sizeof(corners));
            // The recording texture is 64 texels wide; each cell starts at 240 + 17 k, sampled mid-texel.
            const float left = corners[0].u * 64.0f - 0.5f;
            // A digit 5 starts at texel 240 + 5 x 17 = 325, and (325 - 240) / 17 gives 5 again;
            // the added half makes the cast round to the nearest digit. Corners 0 and 3 are
            // opposite: x of 499.5 and 516.5 give a centre of 508 and a width of 17.
            digits.push_back({ static_cast<int>((left - 240.0f) / 17.0f + 0.5f), (corners[0].x + corners[3].x) * 0.5f,
                               (corners[0].y + corners[3].y) * 0.5f, corners[3].x - corners[0].x, corners[0].colour });
        }
        return digits;
    }

    // Updates until the slot leaves its bounce (at most 200); the times it reached twice its size.
    int BouncesBeforeRising(int slot)
    {
        int peaks = 0;
        for (int frame = 0; frame < 200 && numbers->GetSlot(slot).m_state == FloatingNumberMgr::StateBounce; ++frame)
        {
            numbers->Update(kDt);
            // One update moves the scale by 10 / 32 = 0.3125: 1.3125, 1.625, 1.9375, and the
            // fourth step is held at exactly 2, not 2.25. The next update is already on the way
            // down, so the plain comparison sees a peak once.
            peaks += numbers->GetSlot(slot).m_scale == 2.0f ? 1 : 0;
        }
        return peaks;
    }
};

TEST_F(FloatingNumbers, LoadsItsDigitsOnceFromTheIconImage)
{
    // SetUp loaded the texture before the expectation stood, so the manager is emptied and loaded
    // again under it. With no count given, EXPECT_CALL demands exactly one matching call.
    numbers->Release();
    EXPECT_CALL(bed.engine, CreateKepTextureFromFile(testing::StrEq(kDigits), 1, 0, D3DFMT_A8R8G8B8, testing::_));
    numbers->Initialize(&bed.engine);
    EXPECT_TRUE(numbers->HasDigitTexture());
    numbers->Release();
    EXPECT_TRUE(bed.engine.textures.back()->released);
    EXPECT_FALSE(numbers->HasDigitTexture());
}

TEST_F(FloatingNumbers, ShowsTheLastFourDigitsInTheSignsColourBouncingTwiceForAHurt)
{
    const D3DCOLOR red = D3DCOLOR_ARGB(255, 255, 0, 0);
    const D3DCOLOR green = D3DCOLOR_ARGB(255, 0, 255, 0);
    struct Case
    {
        int value;
        std::vector<int> digits;
        D3DCOLOR colour;
        int bounces;
        const char* why;
    };
    // INT_MIN is -2147483648, whose last four digits from the units are 8, 4, 6, 3. Its magnitude
    // does not fit an int, so a plain negation would overflow.
    const Case cases[] = {
        { -35, { 5, 3 }, red, 2, "a hurt: red, bouncing twice" },
        { 12, { 2, 1 }, green, 1, "a heal: green, bouncing once" },
        { 12345, { 5, 4, 3, 2 }, green, 1, "only four digits are drawn, the units first" },
        { 1, { 1 }, green, 1, "one is not below one" },
        { INT_MIN, { 8, 4, 6, 3 }, red, 2, "the most negative value has a magnitude too" },
    };
    for (const Case& c : cases)
    {
        numbers->Clear();
        const int slot = numbers->Add(-1, 500.0f, 300.0f, c.value, false);
        ASSERT_EQ(0, slot) << c.why;
        const std::vector<DrawnDigit> drawn = Render();
        ASSERT_EQ(c.digits.size(), drawn.size()) << c.why;
        for (size_t position = 0; position < drawn.size(); ++position)
        {
            EXPECT_EQ(c.digits[position], drawn[position].digit) << c.why;
            EXPECT_EQ(c.colour, drawn[position].colour) << c.why;
            // The position given to Add is the upper left of the units digit, not its centre. Each
            // higher digit stands 21 pixels further left, so 12345 is drawn at 508, 487, 466 and
            // 445.
            EXPECT_FLOAT_EQ(508.0f - 21.0f * static_cast<float>(position), drawn[position].centreX) << c.why;
            EXPECT_FLOAT_EQ(309.5f, drawn[position].centreY) << c.why;
            EXPECT_FLOAT_EQ(17.0f, drawn[position].width) << c.why;
        }
        EXPECT_EQ(c.bounces, BouncesBeforeRising(slot)) << c.why;
    }
}

TEST_F(FloatingNumbers, GrowsToTwiceItsSizeThenRisesFortyFivePixelsAndFadesAway)
{
    const int slot = numbers->Add(-1, 500.0f, 300.0f, 12, false);
    for (int frame = 0; frame < 4; ++frame)
        numbers->Update(kDt);
    EXPECT_FLOAT_EQ(2.0f, numbers->GetSlot(slot).m_scale);
    EXPECT_FLOAT_EQ(34.0f, Render()[0].width) << "drawn at twice its size about its centre";
    // Four more updates bring the scale from 2 back to 1. A heal bounces once, so the rise state
    // begins here with nothing risen yet: the 35 below come from the next update alone.
    for (int frame = 0; frame < 4; ++frame)
        numbers->Update(kDt);
    EXPECT_EQ(FloatingNumberMgr::StateRise, numbers->GetSlot(slot).m_state)
        << "back to its size: its one bounce is over";
    // Half a second rises 35 pixels, 70 a second, and the drawn y is the anchor less the rise: 300
    // - 35 = 265.
    numbers->Update(0.5f);
    EXPECT_FLOAT_EQ(35.0f, numbers->GetSlot(slot).m_rise);
    EXPECT_FLOAT_EQ(265.0f, numbers->GetSlot(slot).m_drawY);
    EXPECT_EQ(FloatingNumberMgr::StateRise, numbers->GetSlot(slot).m_state);
    numbers->Update(0.25f);
    EXPECT_EQ(FloatingNumberMgr::StateFade, numbers->GetSlot(slot).m_state) << "past 45 pixels";
    // The fade takes 2 of alpha a second, so a quarter second leaves 0.5. Drawn, that is 0.5 x 255
    // = 127.5, cut to 127.
    numbers->Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, numbers->GetSlot(slot).m_alpha);
    EXPECT_EQ(127u, Render()[0].colour >> 24);
    // This step would take off a whole 1, so alpha is held at 0. The number is only marked
    // finished; the update after frees its slot.
    numbers->Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, numbers->GetSlot(slot).m_alpha);
    EXPECT_EQ(1, numbers->GetSlot(slot).m_finished);
    EXPECT_EQ(1, numbers->GetActiveCount()) << "a finished number is drawn once more, at no alpha";
    numbers->Update(kDt);
    EXPECT_EQ(0, numbers->GetActiveCount());
    EXPECT_TRUE(Render().empty());
}

TEST_F(FloatingNumbers, RefusesZeroAndATwentyFirstNumber)
{
    EXPECT_EQ(-1, numbers->Add(-1, 0.0f, 0.0f, 0, false));
    EXPECT_EQ(0, numbers->GetActiveCount());
    // index + 1 keeps the values off zero, which Add refuses, and gives a known total of digits: 9
    // x 1 + 11 x 2 = 31.
    for (int index = 0; index < FloatingNumberMgr::SlotCount; ++index)
        ASSERT_EQ(index, numbers->Add(-1, 10.0f * index, 0.0f, index + 1, false));
    EXPECT_EQ(-1, numbers->Add(-1, 0.0f, 0.0f, 99, false));
    EXPECT_EQ(20, numbers->GetActiveCount());
    EXPECT_EQ(31u, Render().size()) << "1 to 9 one digit each, 10 to 20 two; 99 is not among them";
    numbers->Clear();
    EXPECT_EQ(0, numbers->Add(-1, 0.0f, 0.0f, 99, false)) << "a cleared slot is free again";
}

TEST_F(FloatingNumbers, FollowsItsCharactersNameTagAndStaysWhereItWasWhenTheCharacterLeaves)
{
    nameTags.characters[7] = { 300.0f, 150.0f };
    nameTags.monsters[7] = { 40.0f, 60.0f };
    const int character = numbers->Add(7, 100.0f, 200.0f, -5, false);
    const int monster = numbers->Add(7, 100.0f, 200.0f, -5, true);
    const int still = numbers->Add(-1, 100.0f, 200.0f, -5, false);
    numbers->Update(kDt);
    EXPECT_FLOAT_EQ(300.0f, numbers->GetSlot(character).m_drawX);
    EXPECT_FLOAT_EQ(150.0f, numbers->GetSlot(character).m_drawY);
    EXPECT_FLOAT_EQ(40.0f, numbers->GetSlot(monster).m_drawX) << "the monster with that object id, not the character";
    EXPECT_FLOAT_EQ(100.0f, numbers->GetSlot(still).m_drawX) << "-1 follows nobody";
    nameTags.characters[7] = { 320.0f, 140.0f };
    numbers->Update(kDt);
    EXPECT_FLOAT_EQ(320.0f, numbers->GetSlot(character).m_drawX);
    nameTags.characters.clear();
    // -5 bounces twice. At eight updates a bounce, 14 of these 20 finish it (two were made above)
    // and 6 rise: 6 x 70 / 32 = 13.125 pixels, short of the 45 that begin the fade. The state
    // checked below depends on that count.
    for (int frame = 0; frame < 20; ++frame)
        numbers->Update(kDt);
    EXPECT_EQ(FloatingNumberMgr::StateRise, numbers->GetSlot(character).m_state);
    EXPECT_FLOAT_EQ(320.0f, numbers->GetSlot(character).m_drawX) << "gone from the map: the last anchor stays";
    EXPECT_FLOAT_EQ(140.0f - numbers->GetSlot(character).m_rise, numbers->GetSlot(character).m_drawY);
}

TEST_F(FloatingNumbers, DrawsNothingWithoutItsDigits)
{
    numbers->Release();
    bed.engine.failingFiles.insert(kDigits);
    numbers->Initialize(&bed.engine);
    EXPECT_FALSE(numbers->HasDigitTexture());
    numbers->Add(-1, 0.0f, 0.0f, 12, false);
    EXPECT_TRUE(Render().empty()) << "untextured squares would show instead of digits";
    numbers->Update(kDt);
    EXPECT_EQ(1, numbers->GetActiveCount()) << "the numbers still run";
}

TEST(FloatingNumberDigits, GivesTheDigitAtAPositionOfTheMagnitude)
{
    struct Case
    {
        int position;
        int value;
        int digit;
    };
    // Positions count from the units, starting at 0. Position 4 of 12345 still gives 1, so the
    // limit of four digits belongs to the drawing and not to GetDigit. Positions beyond the number
    // or below 0 give 0.
    const Case cases[] = {
        { 0, 12345, 5 },   { 3, 12345, 2 },   { 4, 12345, 1 }, { 5, 12345, 0 }, { 1, -35, 3 },
        { 0, INT_MIN, 8 }, { 9, INT_MIN, 2 }, { 12, 7, 0 },    { -1, 7, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digit, FloatingNumberMgr::GetDigit(c.position, c.value)) << c.position << " of " << c.value;
}

// The match adds, updates, draws and clears the numbers through its maps; the map manager's frame
// moves them too once a map is loaded.
TEST_F(FloatingNumbers, TheMatchAndTheMapManagerReachTheManager)
{
    // A local of the test body goes before the fixture's members, so the map manager is reset
    // while the engine it was given still exists.
    ScopedReset maps{ [] { MapMgr::GetInstance()->ResetForTests(); } };
    MapMgr::GetInstance()->SetEngine(&bed.engine);
    MapMatchMaps match(MapMgr::GetInstance());
    match.AddFloatingNumber(-1, 200.0f, 100.0f, -30, false);
    ASSERT_EQ(1, numbers->GetActiveCount());
    EXPECT_EQ(-30, numbers->GetSlot(0).m_value);
    EXPECT_FLOAT_EQ(200.0f, numbers->GetSlot(0).m_anchorX);
    match.UpdateFloatingNumbers(kDt);
    EXPECT_FLOAT_EQ(1.3125f, numbers->GetSlot(0).m_scale);
    bed.engine.drawnVertices.clear();
    // Called through the match and not the fixture's Render, which goes to the manager directly;
    // the two squares are the 0 and the 3 of -30.
    match.RenderFloatingNumbers();
    EXPECT_EQ(2u, bed.engine.drawnVertices.size());

    MapMgr::GetInstance()->Update(kDt);
    EXPECT_FLOAT_EQ(1.3125f, numbers->GetSlot(0).m_scale) << "without a map the manager's frame does nothing";
    MapMgr::GetInstance()->AddMap("Town", 4, 4, true);
    MapMgr::GetInstance()->Update(kDt);
    EXPECT_FLOAT_EQ(1.625f, numbers->GetSlot(0).m_scale);

    match.ClearFloatingNumbers();
    EXPECT_EQ(0, numbers->GetActiveCount());
}

}
