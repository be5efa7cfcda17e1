/*
 * Checks how the character view picks its models, where it places them and what state it leaves
 * behind after drawing. The view is taken from a loaded character creation popup, asks
 * ScriptedViewSource for players and draws RecordingPlayer objects that note each call. The engine
 * mock records transforms and viewports, so a test can compare what was set for the drawing with
 * what was put back. A test fills the source first, then sets a character or pet, then calls
 * RenderModel and reads the records.
 */
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/character/CGuiPopCreateChar.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <map>
#include <string>
#include <vector>

namespace
{
using testing::_;
using testing::Invoke;
using testing::Return;

// A player model that keeps what the view does to it. Several players share one log, so the order
// of drawing between them can be read from it.
class RecordingPlayer : public ICharacterViewPlayer
{
public:
    RecordingPlayer(const char* name, std::vector<std::string>* log, bool partner)
        : m_name(name), m_log(log), partner(partner)
    {
    }

    bool IsPartner() override { return partner; }
    D3DXVECTOR3 GetPosition() override { return position; }
    void SetPosition(const D3DXVECTOR3& value) override { position = value; }
    D3DXVECTOR3 GetDirection() override { return direction; }
    void SetDirection(const D3DXVECTOR3& value) override { direction = value; }
    void SetScale(float value) override { scales.push_back(value); }
    void SetAlpha(float value) override { alpha = value; }
    bool PlayMotion(int index) override
    {
        motions.push_back(index);
        // A started motion counts as running until a test sets ended again, so one end leads to
        // one restart.
        ended = false;
        return true;
    }
    bool IsMotionEnded() override { return ended; }
    void UpdateModel(float elapsed) override { updates.push_back(elapsed); }
    void UpdateAttachments(float) override {}
    void Render() override
    {
        m_log->push_back(m_name + ".Render");
        // The position is kept at the moment of drawing, because the view may put the player back
        // before RenderModel returns.
        drawnAt = position;
    }
    void RenderParts() override { m_log->push_back(m_name + ".RenderParts"); }

    std::string m_name;
    std::vector<std::string>* m_log;
    bool partner;
    // Lies away from the view's own places, so a move and a return can be told apart.
    D3DXVECTOR3 position{ 7.0f, 0.0f, -3.0f };
    D3DXVECTOR3 direction{ 1.0f, 0.0f, 0.0f };
    // A value no test expects, so a player that was never drawn fails the position checks.
    D3DXVECTOR3 drawnAt{ 99.0f, 99.0f, 99.0f };
    float alpha = 0.0f;
    bool ended = false;
    std::vector<int> motions;
    std::vector<float> scales;
    std::vector<float> updates;
};

// Answers the view's lookups from maps and pointers that the test fills in. Until then it has no
// players.
class ScriptedViewSource : public ICharacterViewSource
{
public:
    ICharacterViewPlayer* FindPlayerById(int id) override { return Find(byId, id); }
    ICharacterViewPlayer* FindPlayerByShortId(int id) override { return Find(byShortId, id); }
    ICharacterViewPlayer* GetLocalPlayer() override { return local; }
    ICharacterViewPlayer* GetPetPlayer() override { return pet; }
    ICharacterViewPlayer* FindMapCharacter(int id) override { return Find(mapById, id); }
    ICharacterViewPlayer* GetLocalMapCharacter() override { return localMap; }

    static ICharacterViewPlayer* Find(std::map<int, ICharacterViewPlayer*>& players, int id)
    {
        auto found = players.find(id);
        // An unknown id gives null, which is what sends the view on to its fallback player.
        return found != players.end() ? found->second : nullptr;
    }

    std::map<int, ICharacterViewPlayer*> byId;
    std::map<int, ICharacterViewPlayer*> byShortId;
    std::map<int, ICharacterViewPlayer*> mapById;
    ICharacterViewPlayer* local = nullptr;
    ICharacterViewPlayer* pet = nullptr;
    ICharacterViewPlayer* localMap = nullptr;
};

// Holds the view, its source, three players and the recorded engine calls. The players keep a
// pointer to log, so log must be declared before them.
class CharacterViewTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        PopupsTest::SetUp();
        SetCharacterViewSource(&source);
        AddCurrentCharacter(0, 5, L"Ace", false);
        CGuiPopCreateChar* popup = bed.Build<CGuiPopCreateChar>();
        ASSERT_NE(nullptr, popup->GetLayout());
        // The cast is unchecked and relies on the layout having loaded, which the line above
        // asserts.
        view = static_cast<CGuiCtrlCharacter*>(popup->GetControl(CGuiPopCreateChar::IdCharacter));
        view->SetAnimate(true);
        ON_CALL(bed.Engine().engine, GetTransform(_, _))
            .WillByDefault(Invoke(
                [](int type, D3DXMATRIX* matrix)
                {
                    D3DXMatrixIdentity(matrix);
                    // The type number is stamped into the matrix, so a restored transform shows
                    // where it was read from: type 2 carries 2.0.
                    matrix->_41 = float(type);
                    return 0;
                }));
        ON_CALL(bed.Engine().engine, SetTransform(_, _))
            .WillByDefault(Invoke(
                [this](int type, const D3DXMATRIX* matrix)
                {
                    // The matrix is stored by value, since the view may reuse its own for the next
                    // call.
                    transforms.push_back({ type, *matrix });
                    return 0;
                }));
        ON_CALL(bed.Engine().engine, SetViewport(_, _, _, _))
            .WillByDefault(Invoke(
                [this](int x, int y, int w, int h)
                {
                    viewports.push_back({ x, y, w, h });
                    return 0;
                }));
        ON_CALL(bed.Engine().engine, GetFrameTime()).WillByDefault(Return(16.0f));
        // Drops the device calls made while the popup was built, so that later counts belong to
        // RenderModel alone.
        bed.Engine().direct3d.Device().ClearCalls();
    }
    void TearDown() override
    {
        // The source is a member of the fixture and must be taken out before it is destroyed.
        SetCharacterViewSource(nullptr);
        PopupsTest::TearDown();
    }

    // Makes a created character whose room id is the key for the view's player lookup.
    CCharInfo Record(int roomId)
    {
        CCharInfo info;
        info.m_roomId = int16_t(roomId);
        info.m_created = 1;
        return info;
    }

    ScriptedViewSource source;
    std::vector<std::string> log;
    RecordingPlayer local{ "local", &log, false };
    RecordingPlayer other{ "other", &log, false };
    RecordingPlayer pet{ "pet", &log, true };
    CGuiCtrlCharacter* view = nullptr;
    std::vector<std::pair<int, D3DXMATRIX>> transforms;
    std::vector<std::vector<int>> viewports;
};
}

TEST_F(CharacterViewTest, ChoosesThePlayerOfTheRoomSlotElseTheLocalPlayer)
{
    source.local = &local;
    source.byId[3] = &other;
    struct Case
    {
        int roomId;
        // Id 3 is in the map, 9 is unknown and -1 names no slot, so the last two fall back to the
        // local player.
        const char* drawn;
    } cases[] = { { 3, "other.Render" }, { 9, "local.Render" }, { -1, "local.Render" } };
    for (const Case& test : cases)
    {
        log.clear();
        view->SetCharacter(Record(test.roomId), CGuiCtrlCharacter::ModeCharacter);
        view->RenderModel();
        // One drawn player leaves two entries, Render and RenderParts.
        ASSERT_EQ(2u, log.size()) << test.roomId;
        EXPECT_EQ(test.drawn, log[0]) << test.roomId;
    }
}

TEST_F(CharacterViewTest, ModesChooseCharacterPetOrBothAndPlaceThemSideBySide)
{
    source.local = &local;
    source.pet = &pet;
    view->SetCharacter(Record(0), CGuiCtrlCharacter::ModeCharacter);
    view->RenderModel();
    EXPECT_EQ((std::vector<std::string>{ "local.Render", "local.RenderParts" }), log);
    // The player stood at x 7 and is drawn at 0, turned to face along z and made opaque.
    EXPECT_FLOAT_EQ(0.0f, local.drawnAt.x);
    EXPECT_FLOAT_EQ(1.0f, local.direction.z);
    EXPECT_FLOAT_EQ(1.0f, local.alpha);

    log.clear();
    // Without a pet record the view takes the source's own pet.
    view->SetPet(nullptr);
    view->RenderModel();
    EXPECT_EQ((std::vector<std::string>{ "pet.Render", "pet.RenderParts" }), log);
    EXPECT_FLOAT_EQ(0.0f, pet.drawnAt.x);

    log.clear();
    view->SetCharacter(Record(0), CGuiCtrlCharacter::ModeCharacterAndPet);
    view->RenderModel();
    EXPECT_EQ(4u, log.size());
    // Two models stand five units apart around the centre, the character at 2.5 and the pet at
    // -2.5.
    EXPECT_FLOAT_EQ(2.5f, local.drawnAt.x);
    EXPECT_FLOAT_EQ(-2.5f, pet.drawnAt.x);
}

TEST_F(CharacterViewTest, APetOfThePetRecordMustBeAPartner)
{
    source.local = &local;
    source.pet = &pet;
    RecordingPlayer notPartner("stranger", &log, false);
    // The record's match position 4 does find this player, but it is no partner, so the source's
    // pet is drawn instead.
    source.byShortId[4] = &notPartner;
    CPetInfo record;
    record.m_matchPosition = 4;
    view->SetPet(&record);
    view->RenderModel();
    EXPECT_EQ("pet.Render", log.at(0));
}

TEST_F(CharacterViewTest, IdleMotionLoopsExceptInTheChatRoomWhereThePlayerIsPutBack)
{
    source.local = &local;
    view->SetCharacter(Record(0), CGuiCtrlCharacter::ModeCharacter);
    local.ended = true;
    bed.SetCurrentScene(SceneKind::MainMenu);
    view->RenderModel();
    // The ended motion is replaced by motion 89, started once.
    EXPECT_EQ((std::vector<int>{ 89 }), local.motions);
    EXPECT_FLOAT_EQ(0.0f, local.position.x) << "left at the view's place outside the chat room";

    // The first drawing left the player at the view's place, so a position to return to is set
    // again.
    local.position = D3DXVECTOR3(7.0f, 0.0f, -3.0f);
    local.direction = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    local.ended = true;
    bed.SetCurrentScene(SceneKind::ChatRoom);
    view->RenderModel();
    // The motion has ended once more, yet the count stays at 1: no restart in this scene.
    EXPECT_EQ(1u, local.motions.size()) << "played once in the chat room";
    EXPECT_FLOAT_EQ(0.0f, local.drawnAt.x);
    // Drawn at 0 and then returned to x 7, z -3 and the old direction, because the scene goes on
    // using the same player.
    EXPECT_FLOAT_EQ(7.0f, local.position.x);
    EXPECT_FLOAT_EQ(-3.0f, local.position.z);
    EXPECT_FLOAT_EQ(1.0f, local.direction.x);

    // Motion 12 is meant for a pet, so the last motion of the character must be the 30 set after
    // it.
    view->SetPetMotion(12);
    view->SetCharacterMotion(30);
    view->RenderModel();
    EXPECT_EQ(30, local.motions.back());
}

TEST_F(CharacterViewTest, RestoresTransformsAndViewportAndClearsOnlyDepth)
{
    source.local = &local;
    view->SetCharacter(Record(0), CGuiCtrlCharacter::ModeCharacter);
    view->RenderModel();
    ASSERT_GE(transforms.size(), 4u);
    // The final two calls put types 2 and 3 back, each with the number stamped in by the fake
    // GetTransform.
    EXPECT_EQ(2, transforms[transforms.size() - 2].first);
    EXPECT_FLOAT_EQ(2.0f, transforms[transforms.size() - 2].second._41);
    EXPECT_EQ(3, transforms.back().first);
    EXPECT_FLOAT_EQ(3.0f, transforms.back().second._41);
    // The first viewport is the view's own, the second the full screen put back after drawing.
    ASSERT_EQ(2u, viewports.size());
    EXPECT_EQ((std::vector<int>{ 0, 0, 1024, 768 }), viewports.back());
    EXPECT_GT(viewports[0][2], 0);
    const auto& clears = bed.Engine().direct3d.Device().Clears();
    ASSERT_EQ(1u, clears.size());
    // Clearing the colour as well would wipe what is already drawn behind the model.
    EXPECT_EQ(DWORD(D3DCLEAR_ZBUFFER), clears[0].flags);
    EXPECT_FLOAT_EQ(1.0f, clears[0].z);
    EXPECT_FLOAT_EQ(16.0f, local.updates.back());

    view->SetAnimate(false);
    view->RenderModel();
    // With animation off the model is still updated, but by 0 ms, so its pose stands still.
    EXPECT_FLOAT_EQ(0.0f, local.updates.back());
}

TEST_F(CharacterViewTest, DrawsNothingWithoutPlayers)
{
    view->SetCharacter(Record(0), CGuiCtrlCharacter::ModeCharacterAndPet);
    view->RenderModel();
    // With no player found, the view must leave before it touches the viewport or the depth
    // buffer.
    EXPECT_TRUE(viewports.empty());
    EXPECT_TRUE(bed.Engine().direct3d.Device().Clears().empty());
}

TEST_F(CharacterViewTest, TheHouseRoomShowsItsMapCharacterAndPutsItBack)
{
    RecordingPlayer mapCharacter("map", &log, false);
    // In the house room the room id looks up a map character, so the local player set below is
    // passed over.
    source.mapById[2] = &mapCharacter;
    source.local = &local;
    bed.SetCurrentScene(SceneKind::HouseRoom);
    view->SetCharacter(Record(2), CGuiCtrlCharacter::ModeCharacterAndPet);
    view->RenderModel();
    EXPECT_EQ((std::vector<std::string>{ "map.Render", "map.RenderParts" }), log);
    // Scaled to 1.2 for the drawing and then to 0.7 afterwards; the position also returns from 0
    // to 7.
    EXPECT_EQ((std::vector<float>{ 1.2f, 0.7f }), mapCharacter.scales);
    EXPECT_FLOAT_EQ(0.0f, mapCharacter.drawnAt.x);
    EXPECT_FLOAT_EQ(7.0f, mapCharacter.position.x);
}
