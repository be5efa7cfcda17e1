#include "client/Tennis/items/CItemSlotPanel.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/UserInfo.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/shots/GaugeDraws.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/platform/ScriptedDirect3D.h"
#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// The length of a wipe triangle's outer edge (from its moving vertex to its clockwise end).
float EdgeLength(const GuiVertex* triangle)
{
    return std::hypot(triangle[2].x - triangle[1].x, triangle[2].y - triangle[1].y);
}

}

TEST(ItemSlotPanel, WipesTheSlotsClockwiseByEighthsOfTheCooldown)
{
    struct Case
    {
        float elapsed;
        int gone;
        float shrinking;
        const char* why;
    };
    const Case cases[] = {
        { 0.0f, 0, 24.0f, "nothing has passed: the square is whole" },
        { 350.0f, 3, 12.0f, "350 of 800 ms: three triangles gone, the fourth has lost half its edge" },
        { 799.0f, 7, 0.24f, "the last eighth nearly gone" },
        { 900.0f, 7, 0.0f, "past the duration the last triangle is empty" },
    };
    for (const Case& c : cases)
    {
        GuiVertex vertices[CItemSlotPanel::kVerticesPerSlot];
        EXPECT_EQ(c.gone, CItemSlotPanel::BuildWipe(1, 800.0f, c.elapsed, vertices)) << c.why;
        EXPECT_NEAR(c.shrinking, EdgeLength(vertices + 3 * c.gone), 0.01f) << c.why;
        for (int triangle = c.gone + 1; triangle < CItemSlotPanel::kTrianglesPerSlot; ++triangle)
            EXPECT_FLOAT_EQ(24.0f, EdgeLength(vertices + 3 * triangle)) << c.why << ", triangle " << triangle;
        // Slot 1's square is centred at (460, 733); every vertex is white at alpha 150, z 0.5.
        EXPECT_FLOAT_EQ(460.0f, vertices[0].x);
        EXPECT_FLOAT_EQ(733.0f, vertices[0].y);
        EXPECT_EQ(D3DCOLOR_ARGB(150, 255, 255, 255), vertices[4].colour);
        EXPECT_FLOAT_EQ(0.5f, vertices[4].z);
    }
    // The first triangle runs along the right half of the top edge, toward the corner.
    GuiVertex vertices[CItemSlotPanel::kVerticesPerSlot];
    CItemSlotPanel::BuildWipe(0, 800.0f, 50.0f, vertices);
    EXPECT_FLOAT_EQ(416.0f, vertices[1].x);
    EXPECT_FLOAT_EQ(709.0f, vertices[1].y);
    EXPECT_FLOAT_EQ(428.0f, vertices[2].x);
}

TEST(ItemSlotPanel, StartsACooldownOnlyWhenNoneRunsAndItHasALength)
{
    CItemSlotPanel panel(nullptr);
    for (float length : { 0.0f, -5.0f })
    {
        panel.StartCooldown(length);
        EXPECT_FALSE(panel.IsCooldownRunning()) << length << " ms would divide the wipe by nothing";
    }
    panel.StartCooldown(800.0f);
    panel.AdvanceCooldown(300.0f);
    panel.StartCooldown(5000.0f);
    EXPECT_TRUE(panel.IsCooldownRunning());
    EXPECT_FLOAT_EQ(300.0f, panel.GetCooldownElapsed()) << "a running cool-down is not restarted";
    panel.AdvanceCooldown(501.0f);
    panel.DrawCooldown(nullptr);
    EXPECT_FALSE(panel.IsCooldownRunning()) << "past its duration the draw ends it";
    panel.StartCooldown(5000.0f);
    EXPECT_FLOAT_EQ(0.0f, panel.GetCooldownElapsed());
    panel.StopCooldown();
    EXPECT_FALSE(panel.IsCooldownRunning());
}

namespace
{

using SkillRecord = CTennisPlayer::SkillRecord;

// A drawn digit of the counts: its quad's top-left corner and the digit its texels show.
struct DrawnDigit
{
    float x;
    float y;
    int digit;
};

// The panel on the match test bed with the scripted device as the engine's: sprites go to the
// bed's draws, the wipe's buffer and draws to the device. The sample tree's battle items give the
// icons.
class ItemSlotPanelDraws : public testing::Test
{
protected:
    ItemSlotPanelDraws()
    {
        ON_CALL(draws.bed.engine, GetDevice()).WillByDefault(testing::Return(&direct3d.Device()));
        items.Load("Res/Script/ETC/Fielditem_EU.ini");
        panel.reset(new CItemSlotPanel(&draws.bed.engine));
    }

    ScriptedDirect3DDevice& Device() { return direct3d.Device(); }

    // One slot pass over the records, from a clean record of draws.
    void DrawSlots(const std::vector<SkillRecord>& records)
    {
        draws.bed.engine.drawnVertices.clear();
        Device().ClearCalls();
        panel->DrawSkillSlots(records, items, &icons, &black);
    }

    // The quads of a size (within a hundredth of a pixel), in order.
    std::vector<DrawnQuad> QuadsOf(float width, float height) const
    {
        std::vector<DrawnQuad> found;
        for (const DrawnQuad& quad : draws.Quads())
        {
            if (std::fabs(quad.width - width) < 0.01f && std::fabs(quad.height - height) < 0.01f)
                found.push_back(quad);
        }
        return found;
    }

    // The digits drawn (17 x 20 at half scale), told apart by their texels' column on the
    // digit texture (a recording texture 64 texels wide).
    std::vector<DrawnDigit> Digits() const
    {
        std::vector<DrawnDigit> digits;
        for (const std::vector<unsigned char>& bytes : draws.bed.engine.drawnVertices)
        {
            GuiVertex corners[4];
            if (bytes.size() < sizeof(corners))
                continue;
            std::memcpy(corners, bytes.data(), sizeof(corners));
            if (std::fabs(corners[3].x - corners[0].x - 8.5f) > 0.01f ||
                std::fabs(corners[3].y - corners[0].y - 10.0f) > 0.01f)
                continue;
            const float texel = corners[0].u * 64.0f - 0.5f;
            digits.push_back(
                { corners[0].x + 0.5f, corners[0].y + 0.5f, static_cast<int>(std::lround((texel - 240.0f) / 17.0f)) });
        }
        return digits;
    }

    // The wipe's draws: start vertex and triangle count of each.
    std::vector<std::pair<UINT, UINT>> WipeDraws()
    {
        std::vector<std::pair<UINT, UINT>> found;
        for (const ScriptedDirect3DDevice::DrawCall& draw : Device().Draws())
        {
            EXPECT_EQ("DrawPrimitive", draw.method);
            EXPECT_EQ(D3DPT_TRIANGLELIST, draw.type);
            EXPECT_EQ(panel->GetWipeBuffer(), draw.stream0);
            EXPECT_EQ(sizeof(GuiVertex), draw.stride0);
            found.push_back({ draw.start, draw.primitiveCount });
        }
        return found;
    }

    // The wipe buffer's vertices as the device holds them.
    std::vector<GuiVertex> BufferVertices()
    {
        std::vector<GuiVertex> vertices(CItemSlotPanel::kWipeVertices);
        const std::vector<std::unique_ptr<ScriptedVertexBuffer>>& buffers = Device().VertexBuffers();
        if (buffers.size() != 1 || buffers[0]->Bytes().size() != vertices.size() * sizeof(GuiVertex))
            return {};
        std::memcpy(vertices.data(), buffers[0]->Bytes().data(), buffers[0]->Bytes().size());
        return vertices;
    }

    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    GaugeBed draws;
    ScriptedDirect3D direct3d;
    CFieldItemMgr items{ &draws.bed.engine, nullptr };
    RecordingTexture icons{ "Res/GuiRes/Ingame/InGameGUI11" };
    RecordingTexture black{ "Res/Effect/Extra/Black" };
    std::unique_ptr<CItemSlotPanel> panel;
};

std::vector<SkillRecord> Records(int count, int32_t usesLeft = 3)
{
    std::vector<SkillRecord> records;
    for (int index = 0; index < count; ++index)
        records.push_back({ true, static_cast<uint32_t>(100 + index), index % 20, usesLeft });
    return records;
}

}

// Five slot frames along the bottom, bright for the records (at most five), dim (alpha 0.3) for
// the rest; each valid record's icon over its frame (faded without uses left); the wipe of a
// running cool-down over the bright ones only.
TEST_F(ItemSlotPanelDraws, ShowsAsManyBrightSlotsAsSkillRecordsUpToFive)
{
    std::vector<SkillRecord> spent = Records(2);
    spent[1].m_usesLeft = 0;
    std::vector<SkillRecord> oneInvalid = Records(3);
    oneInvalid[2].m_valid = false;
    struct Case
    {
        const char* what;
        std::vector<SkillRecord> records;
        int bright;
        std::vector<int> iconAlphas;
    };
    const Case cases[] = {
        { "no records", {}, 0, {} },
        { "two records, the second spent", spent, 2, { 255, 89 } },
        { "three records, the third not valid", oneInvalid, 3, { 255, 255 } },
        { "seven records", Records(7), 5, { 255, 255, 255, 255, 255 } },
    };
    ASSERT_GT(items.GetIconCount(), 0);
    for (const Case& c : cases)
    {
        panel->StopCooldown();
        panel->StartCooldown(800.0f);
        panel->AdvanceCooldown(350.0f);
        DrawSlots(c.records);
        EXPECT_EQ(c.bright, panel->GetSlotCount()) << c.what;
        const std::vector<DrawnQuad> frames = QuadsOf(56.0f, 56.0f);
        ASSERT_EQ(5u, frames.size()) << c.what;
        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_FLOAT_EQ(376.0f + 56.0f * slot, frames[slot].x) << c.what << ", slot " << slot;
            EXPECT_FLOAT_EQ(705.0f, frames[slot].y) << c.what << ", slot " << slot;
            EXPECT_EQ(slot < c.bright ? 255 : 76, frames[slot].alpha) << c.what << ", slot " << slot;
        }
        // The icons, 69 pixels at scale 0.6956, sit over the wipe's squares.
        const std::vector<DrawnQuad> icons = QuadsOf(69.0f * 0.6956f, 69.0f * 0.6956f);
        ASSERT_EQ(c.iconAlphas.size(), icons.size()) << c.what;
        const float iconX[] = { 370.0f, 425.0f, 481.0f, 537.0f, 593.0f };
        for (size_t icon = 0; icon < icons.size(); ++icon)
        {
            EXPECT_NEAR(iconX[icon] + 10.5f, icons[icon].x, 0.01f) << c.what << ", icon " << icon;
            EXPECT_NEAR(708.5f, icons[icon].y, 0.01f) << c.what << ", icon " << icon;
            EXPECT_EQ(c.iconAlphas[icon], icons[icon].alpha) << c.what << ", icon " << icon;
        }
        // At 350 of 800 ms each bright slot's last five triangles are drawn from its 24 vertices.
        std::vector<std::pair<UINT, UINT>> wipe;
        for (int slot = 0; slot < c.bright; ++slot)
            wipe.push_back({ 24u * slot + 9u, 5u });
        EXPECT_EQ(wipe, WipeDraws()) << c.what;
    }
}

// The uses left end at the slot's x + 19 less 13 pixels below 10 and 7 below 100, their digits
// leftwards 6 pixels apart; more than 999 shows 999 unshifted.
TEST_F(ItemSlotPanelDraws, ShiftsTheUsesLeftByTheirNumberOfDigits)
{
    struct Case
    {
        int32_t usesLeft;
        int slot;
        std::vector<std::pair<float, int>> digits; // the digit's x before the half-scale shrink, and the digit
    };
    const Case cases[] = {
        { 7, 0, { { 376.0f, 7 } } },
        { 42, 0, { { 382.0f, 2 }, { 376.0f, 4 } } },
        { 42, 2, { { 493.0f, 2 }, { 487.0f, 4 } } },
        { 0, 1, { { 431.0f, 0 } } },
        { 1500, 0, { { 389.0f, 9 }, { 383.0f, 9 }, { 377.0f, 9 } } },
    };
    for (const Case& c : cases)
    {
        std::vector<SkillRecord> records = Records(c.slot + 1, 1);
        records[static_cast<size_t>(c.slot)].m_usesLeft = c.usesLeft;
        // The other slots' single digit 1 is left out of the comparison by its place.
        DrawSlots(records);
        std::vector<DrawnDigit> drawn;
        for (const DrawnDigit& digit : Digits())
        {
            if (digit.x > 370.0f + 56.0f * c.slot && digit.x < 426.0f + 56.0f * c.slot)
                drawn.push_back(digit);
        }
        ASSERT_EQ(c.digits.size(), drawn.size()) << c.usesLeft;
        for (size_t index = 0; index < drawn.size(); ++index)
        {
            // A 17 x 20 digit at half scale about its centre: 4.25 and 5 pixels in.
            EXPECT_FLOAT_EQ(c.digits[index].first + 4.25f, drawn[index].x) << c.usesLeft << ", digit " << index;
            EXPECT_FLOAT_EQ(709.0f, drawn[index].y) << c.usesLeft << ", digit " << index;
            EXPECT_EQ(c.digits[index].second, drawn[index].digit) << c.usesLeft << ", digit " << index;
        }
    }
}

// The wipe's buffer is made once in the managed pool: a lost device resets with the panel
// holding it, and the next frame refills and draws the same buffer.
TEST_F(ItemSlotPanelDraws, KeepsItsWipeBufferThroughADeviceReset)
{
    ASSERT_NE(nullptr, panel->GetWipeBuffer());
    ASSERT_EQ(1u, Device().CountOf("CreateVertexBuffer"));
    const std::vector<ScriptedDirect3DDevice::Call> made = Device().CallsOf("CreateVertexBuffer");
    EXPECT_EQ(static_cast<uintptr_t>(CItemSlotPanel::kWipeVertices * sizeof(GuiVertex)), made[0].args[0]);
    EXPECT_EQ(static_cast<uintptr_t>(GuiVertexFvf), made[0].args[2]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_MANAGED), made[0].args[3]);
    for (const GuiVertex& vertex : BufferVertices())
    {
        EXPECT_EQ(CItemSlotPanel::kWipeColour, vertex.colour);
        EXPECT_FLOAT_EQ(0.5f, vertex.z);
        EXPECT_FLOAT_EQ(1.0f, vertex.rhw);
    }
    panel->StartCooldown(800.0f);
    panel->AdvanceCooldown(100.0f);
    DrawSlots(Records(2));
    ASSERT_EQ(2u, WipeDraws().size());

    D3DPRESENT_PARAMETERS present = {};
    present.BackBufferWidth = 1024;
    present.BackBufferHeight = 768;
    present.Windowed = TRUE;
    EXPECT_EQ(D3D_OK, Device().Reset(&present)) << "a default-pool buffer held by the panel would refuse the reset";

    panel->AdvanceCooldown(250.0f);
    DrawSlots(Records(2));
    EXPECT_EQ(0u, Device().CountOf("CreateVertexBuffer"));
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{ { 9u, 5u }, { 33u, 5u } }), WipeDraws());
    const std::vector<GuiVertex> vertices = BufferVertices();
    ASSERT_EQ(static_cast<size_t>(CItemSlotPanel::kWipeVertices), vertices.size());
    for (int slot = 0; slot < 2; ++slot)
    {
        GuiVertex expected[CItemSlotPanel::kVerticesPerSlot];
        ASSERT_EQ(3, CItemSlotPanel::BuildWipe(slot, 800.0f, 350.0f, expected));
        for (int index = 0; index < CItemSlotPanel::kVerticesPerSlot; ++index)
        {
            const GuiVertex& kept = vertices[static_cast<size_t>(slot * CItemSlotPanel::kVerticesPerSlot + index)];
            EXPECT_FLOAT_EQ(expected[index].x, kept.x) << "slot " << slot << ", vertex " << index;
            EXPECT_FLOAT_EQ(expected[index].y, kept.y) << "slot " << slot << ", vertex " << index;
        }
    }
}

namespace
{

// A match on the sample tree with its draws recorded, in a room of the test's guardian mode.
class ItemSlotPanelHud : public testing::Test
{
protected:
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    GaugeBed draws;
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    struct PlayerCountGuard
    {
        int saved = g_clientContext.GetPlayerCount();
        ~PlayerCountGuard() { g_clientContext.SetPlayerCount(saved); }
    } m_playerCount;
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<TennisGameMgr> mgr;

    void MakeRoom(int guardianMode)
    {
        mgr.reset();
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(0, guardianMode));
        g_clientContext.SetPlayerCount(2);
        mgr.reset(new TennisGameMgr(&draws.bed.engine));
        ASSERT_TRUE(mgr->Init());
        ASSERT_NE(nullptr, mgr->CreatePlayer(0, 0, 0));
        CTennisPlayer* opponent = mgr->CreatePlayer(1, 1, 0);
        ASSERT_NE(nullptr, opponent);
        opponent->SetTeam(1);
        ASSERT_TRUE(mgr->BeginMatch());
    }
};

}

// The match's HUD pass draws the panel in play in guardian modes 1 and 2, after the player
// cards: the item frames at the top left and the five slot frames along the bottom.
TEST_F(ItemSlotPanelHud, IsDrawnInPlayInTheGuardianModesAfterThePlayerCards)
{
    for (int guardianMode : { 0, 1, 2 })
    {
        MakeRoom(guardianMode);
        if (HasFatalFailure())
            return;
        mgr->SetPhase(TennisGameMgr::kPhasePlay);
        draws.bed.engine.drawnVertices.clear();
        mgr->Update(16.0f);
        const std::vector<DrawnQuad> quads = draws.Quads();
        int lastCard = -1;
        int currentFrame = -1;
        std::vector<float> slotFrames;
        for (size_t index = 0; index < quads.size(); ++index)
        {
            const DrawnQuad& quad = quads[index];
            if (quad.width == 64 && quad.height == 68)
                lastCard = static_cast<int>(index);
            if (quad.width == 77 && quad.height == 77 && quad.x == 12 && quad.y == 3)
                currentFrame = static_cast<int>(index);
            if (quad.width == 56 && quad.height == 56 && quad.y == 705)
                slotFrames.push_back(quad.x);
        }
        ASSERT_GE(lastCard, 0) << "mode " << guardianMode;
        if (guardianMode == 0)
        {
            EXPECT_EQ(-1, currentFrame);
            EXPECT_TRUE(slotFrames.empty());
            continue;
        }
        EXPECT_GT(currentFrame, lastCard) << "mode " << guardianMode;
        EXPECT_EQ((std::vector<float>{ 376, 432, 488, 544, 600 }), slotFrames) << "mode " << guardianMode;
    }
}
