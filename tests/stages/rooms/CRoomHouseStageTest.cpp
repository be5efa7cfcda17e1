// The house room over the popup test bed with the map characters' bed under its members (a town
// map of 10 x 10 tiles, model 0 characters, the recording engine): the layout, the member lists
// with existing ids, the motions, the change of map, the fishing and tree answers, the dungeon
// gate, the obtained material, the name tags' icons, the bubbles, F1, the follow mode, the
// buttons' answers, the server's map and cell values that name nothing loaded and the furniture
// list's empty and short bodies.

#include "client/stages/rooms/CRoomHouseStage.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/minigame/fishing/RemoteFishingGear.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/data/CMatchSetup.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "client/popups/pocket/CGuiCtrlMaterialObtion.h"
#include "client/popups/quest/QuestListRecord.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"
#include "tests/stages/rooms/RoomFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A member of a house room: the record, its cell, its walk target, action and map.
struct HouseMember
{
    RoomUser user;
    int col = 3;
    int row = 4;
    int targetCol = 3;
    int targetRow = 4;
    int action = 0;
    int map = 0;
};

void AddFloat(CSendPacket* packet, float value)
{
    packet->AddData(&value, int16_t(sizeof value));
}

class HouseRoomTest : public RoomFixture<CRoomHouseStage, 8>
{
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_characters.reset(new MapCharacterBed);
        yard = MapMgr::GetInstance()->AddMap("Yard", 10, 10, false);
        yard->RebuildPathFinder();
        CMatchSetup::GetInstance()->Reset();
        CRoomHouseStage::ResetFollowTimer();
        CInventory::GetInstance()->ResetForTests();
    }

    void TearDown() override
    {
        if (manager != nullptr && manager->GetCurrentIndex() == 8)
            manager->ChangeStage(5);
        CMatchSetup::GetInstance()->Reset();
        CRoomHouseStage::ResetFollowTimer();
        CInventory::GetInstance()->ResetForTests();
        m_characters.reset();
        RoomFixture::TearDown();
    }

    // Entered from the lobby; the bed's town map stays current (no house project in the test's folder).
    void EnterHouse()
    {
        Enter();
        MapMgr::GetInstance()->ChangeMap(0);
    }

    static void AddMember(CSendPacket* packet, const HouseMember& member)
    {
        AddUser(packet, member.user, 0);
        AddFloat(packet, float(member.col));
        AddFloat(packet, float(member.row));
        AddFloat(packet, float(member.targetCol));
        AddFloat(packet, float(member.targetRow));
        packet->AddByte(uint8_t(member.action));
        packet->AddByte(uint8_t(member.map));
    }
    void DeliverMembers(const std::vector<HouseMember>& members)
    {
        CSendPacket list(5012);
        list.AddShort(int16_t(members.size()));
        for (const HouseMember& member : members)
            AddMember(&list, member);
        Deliver(list);
    }
    void DeliverMember(const HouseMember& member)
    {
        CSendPacket one(5014);
        AddMember(&one, member);
        Deliver(one);
    }
    // Me (1) and Cara (0, the master) on the town map.
    void EnterWithTwo()
    {
        EnterHouse();
        HouseMember cara;
        cara.user = { 0, L"Cara", 1 };
        cara.col = 6;
        cara.targetCol = 6;
        HouseMember me;
        me.user = { 1, L"Me" };
        DeliverMembers({ cara, me });
        ForgetSteps();
    }

    MapCharacter* Character(int id) const { return MapMgr::GetInstance()->FindCharacter(int16_t(id)); }
    MapCharacter* Local() const { return MapMgr::GetInstance()->GetLocalPlayer(); }
    ScriptedMouseInput& Keys() { return m_characters->controls.input; }
    void Frame(float ms = 20.0f) { manager->Frame(ms); }

    // What the map bed's session took since the last ForgetSteps: the room's requests go there.
    std::vector<RecordingMainSession::Sent> Requests() const
    {
        const auto& sent = m_characters->bed.session.sent;
        return std::vector<RecordingMainSession::Sent>(sent.begin() + long(m_seenRequests), sent.end());
    }
    std::vector<RecordingMainSession::Sent> RequestsOf(int command) const
    {
        std::vector<RecordingMainSession::Sent> found;
        for (const auto& packet : Requests())
        {
            if (packet.command == command)
                found.push_back(packet);
        }
        return found;
    }
    void ForgetSteps()
    {
        m_seenRequests = m_characters->bed.session.sent.size();
        Forget();
    }
    // The room's requests wherever the session handed down took them, keep-alives and the game
    // type left out.
    std::vector<int> RequestCommands() const
    {
        std::vector<int> commands = SentCommands();
        for (const auto& packet : Requests())
        {
            if (packet.command != 4003 && packet.command != 4209)
                commands.push_back(packet.command);
        }
        return commands;
    }

    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : boxHost.boxes)
            texts.push_back(box.text);
        return texts;
    }

    TileMap* yard = nullptr;

private:
    std::unique_ptr<MapCharacterBed> m_characters;
    size_t m_seenRequests = 0;
};

TEST_F(HouseRoomTest, LoadsItsLayoutWithEveryRowBoundAndItsQuestPopups)
{
    for (int id = 0; id < CRoomHouseStage::BindingCount; ++id)
        EXPECT_NE(nullptr, room->GetControl(id)) << id;
    for (int card = 0; card < CRoomHouseStage::CardCount; ++card)
        EXPECT_NE(nullptr, room->GetCard(card)) << card;
    EXPECT_EQ(nullptr, room->GetCard(16));
    EXPECT_EQ(nullptr, room->GetCard(-1));
    EXPECT_NE(nullptr, room->GetMaterialObtion());
    EXPECT_NE(nullptr, room->GetQuestMessage().GetLayout());
    EXPECT_NE(nullptr, room->GetQuestList().GetLayout());
    EXPECT_EQ(CRoomStage::RoomKindHouse, room->GetRoomKind());
}

TEST_F(HouseRoomTest, ClearsBehindItsMapsToBlackAndLeavesThePaleGreenOfTheRooms)
{
    // As a match's end leaves it.
    manager->SetClearColour(CStageManager::RoomClearColour);
    EnterHouse();
    EXPECT_EQ(D3DCOLOR(0xFF000000), manager->GetClearColour());
    manager->ChangeStage(5);
    EXPECT_EQ(D3DCOLOR(0xFFB4E6B1), manager->GetClearColour());
}

TEST_F(HouseRoomTest, TheListMakesTheLocalPlayerAndTheOthersAsMapCharactersOnTheirCards)
{
    EnterWithTwo();
    MapCharacter* local = Local();
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(1, local->GetId());
    EXPECT_EQ(MapObject::KindStartPoint, local->m_kind);
    EXPECT_FLOAT_EQ(CRoomHouseStage::CharacterScale, local->m_scale);
    int col = 0;
    int row = 0;
    local->GetCell(&col, &row);
    EXPECT_EQ(3, col);
    EXPECT_EQ(4, row);
    MapCharacter* cara = Character(0);
    ASSERT_NE(nullptr, cara);
    EXPECT_EQ(MapObject::KindRemote, cara->m_kind);
    EXPECT_EQ(std::vector<int>({ 0, 1 }), UserIds());
    EXPECT_STREQ(L"Cara", room->GetCard(0)->GetUser().m_name);
    EXPECT_STREQ(L"Me", room->GetCard(1)->GetUser().m_name);
}

// A member whose character exists already: 5014 lists the record and does no more; a second 5012
// lists the local player's record and skips the other member.
TEST_F(HouseRoomTest, MembersWhoseIdsExistAreListedOnlyAsThePartSays)
{
    EnterWithTwo();
    HouseMember again;
    again.user = { 0, L"Dee" };
    DeliverMember(again);
    EXPECT_EQ(std::vector<int>({ 0, 1, 0 }), UserIds());
    EXPECT_STREQ(L"Cara", room->GetCard(0)->GetUser().m_name);
    EXPECT_EQ(2, MapMgr::GetInstance()->GetCharacterCount());

    HouseMember cara;
    cara.user = { 0, L"Cara", 1 };
    HouseMember me;
    me.user = { 1, L"Me" };
    DeliverMembers({ cara, me });
    EXPECT_EQ(std::vector<int>({ 1 }), UserIds());
    EXPECT_EQ(2, MapMgr::GetInstance()->GetCharacterCount());

    HouseMember dee;
    dee.user = { 2, L"Dee" };
    DeliverMember(dee);
    ASSERT_NE(nullptr, Character(2));
    EXPECT_STREQ(L"Dee", room->GetCard(2)->GetUser().m_name);
}

TEST_F(HouseRoomTest, ActionsPlayTheirMotions)
{
    EnterWithTwo();
    struct Case
    {
        int action;
        int motion;
    };
    const Case cases[] = { { 0, 11 }, { 1, 13 }, { 2, 14 }, { 3, 15 }, { 4, 21 },
                           { 5, 22 }, { 6, 23 }, { 7, 24 }, { 8, -1 }, { -1, -1 } };
    for (const Case& test : cases)
    {
        Character(0)->SetPendingMotion(-1);
        CSendPacket motion(6409);
        motion.AddShort(0);
        motion.AddByte(uint8_t(test.action));
        Deliver(motion);
        EXPECT_EQ(test.motion, Character(0)->GetPendingMotion()) << test.action;
        EXPECT_EQ(test.motion, CRoomHouseStage::MotionOfAction(test.action)) << test.action;
    }
}

TEST_F(HouseRoomTest, AChangeOfMapTakesTheLocalPlayerAndTheViewThereAndAnotherMemberAlone)
{
    EnterWithTwo();
    CSendPacket other(6411);
    other.AddShort(0);
    other.AddByte(1);
    other.AddInt(7);
    other.AddInt(8);
    Deliver(other);
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex());
    ASSERT_NE(nullptr, Character(0));
    EXPECT_EQ(yard, Character(0)->GetMap());

    CSendPacket own(6411);
    own.AddShort(1);
    own.AddByte(1);
    own.AddInt(5);
    own.AddInt(6);
    Deliver(own);
    EXPECT_EQ(1, MapMgr::GetInstance()->GetCurrentMapIndex());
    ASSERT_NE(nullptr, Local());
    EXPECT_EQ(yard, Local()->GetMap());
    int col = 0;
    int row = 0;
    Local()->GetCell(&col, &row);
    EXPECT_EQ(5, col);
    EXPECT_EQ(6, row);
}

// The own member's rest (map, cell, the cell it faces) is traced when it changes, and its actions'
// start and end: the lines a walk through the room waits for.
TEST_F(HouseRoomTest, TracesWhereTheOwnMemberComesToRestAndWhenItsActionEnds)
{
    EnterWithTwo();
    const auto facing = [this]
    {
        int col = 0;
        int row = 0;
        Local()->GetFacingCell(&col, &row);
        return std::to_string(col) + "," + std::to_string(row);
    };
    Frame();
    EXPECT_EQ("house room: the own member rests on map 0 cell 3,4 facing " + facing() + "\n",
              std::string(KepGetTraceMsgA()));
    KepTraceA("%s", "nothing since\n");
    Frame();
    EXPECT_STREQ("nothing since\n", KepGetTraceMsgA()) << "a rest is traced once";

    CSendPacket own(6411);
    own.AddShort(1);
    own.AddByte(1);
    own.AddInt(5);
    own.AddInt(6);
    Deliver(own);
    Frame();
    EXPECT_EQ("house room: the own member rests on map 1 cell 5,6 facing " + facing() + "\n",
              std::string(KepGetTraceMsgA()));

    Local()->SetBusyAction(3);
    Frame();
    EXPECT_STREQ("house room: the own member is busy with action 3\n", KepGetTraceMsgA());
    KepTraceA("%s", "nothing since\n");
    Frame();
    EXPECT_STREQ("nothing since\n", KepGetTraceMsgA());
    Local()->SetBusyAction(0);
    Frame();
    EXPECT_STREQ("house room: the own member is free again\n", KepGetTraceMsgA());
}

// A floor click beside the own member turns it toward the cell on the spot (a step of its own) and
// asks the server for the cell; the server's walk (6307) may come before that turn is played,
// while it plays or after it: in each case the member walks there.
TEST_F(HouseRoomTest, TheOwnMemberWalksWhereTheServerSaysBeforeDuringOrAfterTheClicksTurn)
{
    EnterWithTwo();
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    struct Case
    {
        const char* when;
        int framesBefore;
        int east;
    };
    // Each case turns the member about: from facing west a turn east takes 13 frames.
    const Case cases[] = { { "before the turn is played", 0, 1 },
                           { "while it turns", 3, -1 },
                           { "after it turned", 30, 1 } };
    for (const Case& test : cases)
    {
        int col = 0;
        int row = 0;
        Local()->GetCell(&col, &row);
        const int target = col + test.east;
        // What the room does for the click (WalkByMouse).
        const D3DXVECTOR3 toward(float(test.east), 0.0f, 0.0f);
        Local()->SetMoveTarget(target, row);
        Local()->SendMove(&toward, -1, -1, CRoomHouseStage::MotionStepToward, 0);
        for (int frame = 0; frame < test.framesBefore; ++frame)
            Frame();
        CSendPacket walk(6307);
        walk.AddShort(1);
        walk.AddByte(0);
        AddFloat(&walk, float(target));
        AddFloat(&walk, float(row));
        Deliver(walk);
        for (int frame = 0; frame < 120; ++frame)
            Frame();
        Local()->GetCell(&col, &row);
        EXPECT_EQ(target, col) << test.when;
        EXPECT_EQ(MapCharacter::MovementIdle, Local()->GetMovementState()) << test.when;
    }
}

// The monsters' steps are read once, by the map manager: the monster is found on its random floor
// whatever map the packet names, and its floor's grid bounds the cell.
TEST_F(HouseRoomTest, AMonstersStepGoesToTheMapManagerWhichFindsItsFloor)
{
    EnterWithTwo();
    TileMap* floor = MapMgr::GetInstance()->AddMap("Floor", 6, 6, false);
    floor->SetRandomFloor(true, 0);
    floor->RebuildPathFinder();
    std::unique_ptr<MapMonster> made(new MapMonster);
    made->m_objectId = 40;
    made->m_kind = MapObject::KindRemote;
    MapMonster* monster = made.get();
    floor->AddMonster(std::move(made));
    monster->ResetPathClient(floor->GetPathFinder());
    const int floorMap = MapMgr::GetInstance()->GetMapCount() - 1;
    struct Case
    {
        const char* what;
        int id;
        int map;
        int col;
        int row;
        size_t queued;
    };
    const Case cases[] = {
        { "on its floor", 40, floorMap, 4, 9, 1 },
        { "a map byte naming no loaded map", 40, 7, 5, 9, 1 },
        { "a cell past the floor's grid", 40, floorMap, 4, 13, 0 },
        { "a monster nobody holds", 41, floorMap, 4, 9, 0 },
    };
    for (const Case& test : cases)
    {
        monster->GetStepQueue()->Clear();
        CSendPacket step(6312);
        step.AddShort(int16_t(test.id));
        step.AddByte(uint8_t(test.map));
        step.AddShort(int16_t(test.col));
        step.AddShort(int16_t(test.row));
        step.AddByte(2);
        step.AddByte(1);
        Deliver(step);
        EXPECT_EQ(test.queued, monster->GetStepQueue()->GetCount()) << test.what;
    }
}

// The server's maps and cells are checked against the loaded maps: a map outside the project (the
// signed map of 6411 too) or a cell outside its grid changes nothing; so does a short body.
TEST_F(HouseRoomTest, MapsAndCellsThatNameNothingLoadedAndShortBodiesChangeNothing)
{
    EnterWithTwo();
    struct Case
    {
        const char* what;
        int map;
        int col;
        int row;
    };
    const Case cases[] = { { "a map past the project", 2, 5, 5 },
                           { "a negative map", -1, 5, 5 },
                           { "a column past the grid", 0, 500, 5 },
                           { "a negative row", 0, 5, -3 } };
    for (const Case& test : cases)
    {
        CSendPacket move(6411);
        move.AddShort(1);
        move.AddByte(uint8_t(test.map));
        move.AddInt(test.col);
        move.AddInt(test.row);
        Deliver(move);
        CSendPacket walk(6307);
        walk.AddShort(0);
        walk.AddByte(uint8_t(test.map));
        AddFloat(&walk, float(test.col));
        AddFloat(&walk, float(test.row));
        Deliver(walk);
        EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex()) << test.what;
        int col = 0;
        int row = 0;
        Local()->GetCell(&col, &row);
        EXPECT_EQ(3, col) << test.what;
        EXPECT_EQ(4, row) << test.what;
        EXPECT_FALSE(Character(0)->HasPathRequest()) << test.what;
    }
    CSendPacket cut(6411);
    cut.AddShort(1);
    cut.AddByte(1);
    cut.AddInt(5);
    cut.AddInt(6);
    DeliverCut(cut, 7);
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex());

    // A member placed outside the grid stays where it was made; a float that is no number too.
    HouseMember outside;
    outside.user = { 3, L"Far" };
    outside.col = 900;
    outside.map = 7;
    DeliverMember(outside);
    ASSERT_NE(nullptr, Character(3));
    EXPECT_EQ(MapMgr::GetInstance()->GetMap(0), Character(3)->GetMap());
}

// The furniture list is read as the house reads it: a count of 0 or less is an empty list, after
// which the room shows map 0 as after any list; a list that ends before its pieces changes nothing.
TEST_F(HouseRoomTest, AnEmptyOrNegativeFurnitureListShowsMapZeroAndAShortOneChangesNothing)
{
    EnterHouse();
    struct Case
    {
        const char* what;
        int count;
        int pieceBytes;
        int mapAfter;
    };
    const Case cases[] = { { "an empty list", 0, 0, 0 },
                           { "a negative count", -1, 0, 0 },
                           { "two pieces announced, one sent", 2, 12, 1 } };
    for (const Case& test : cases)
    {
        MapMgr::GetInstance()->ChangeMap(1);
        CSendPacket list(9551);
        list.AddShort(int16_t(test.count));
        for (int index = 0; index < test.pieceBytes; ++index)
            list.AddByte(0);
        Deliver(list);
        EXPECT_EQ(test.mapAfter, MapMgr::GetInstance()->GetCurrentMapIndex()) << test.what;
    }
}

TEST_F(HouseRoomTest, FishingAndTreeAnswersReachTheirCharacterAndRefusalsShowTheFixedText)
{
    EnterWithTwo();
    CSendPacket unknown(11124);
    unknown.AddShort(9);
    unknown.AddShort(4);
    AddFloat(&unknown, 1.5f);
    unknown.AddByte(0);
    Deliver(unknown);
    EXPECT_TRUE(boxHost.boxes.empty());

    CSendPacket bite(11124);
    bite.AddShort(0);
    bite.AddShort(4);
    AddFloat(&bite, 1.5f);
    bite.AddByte(0);
    Deliver(bite);
    EXPECT_EQ(CRoomHouseStage::MotionOtherBite, Character(0)->GetPendingMotion());
    EXPECT_EQ(4, Character(0)->GetFishingGear()->GetFishId());
    EXPECT_FALSE(Local()->GetFishingAction()->IsBitten());
    CSendPacket gone(11125);
    gone.AddShort(0);
    Deliver(gone);
    EXPECT_EQ(CRoomHouseStage::MotionOtherBaitGone, Character(0)->GetPendingMotion());
    EXPECT_FALSE(Local()->GetFishingAction()->IsBaitGone());

    // The local player's own answers set its fishing action's flags.
    CSendPacket localBite(11124);
    localBite.AddShort(1);
    localBite.AddShort(7);
    AddFloat(&localBite, 2.5f);
    localBite.AddByte(3);
    Deliver(localBite);
    PlayerFishingAction* fishing = Local()->GetFishingAction();
    EXPECT_TRUE(fishing->IsBitten());
    EXPECT_EQ(7, fishing->GetFishId());
    EXPECT_EQ(2.5f, fishing->GetStruggleTime());
    EXPECT_EQ(3, fishing->GetGroup());
    CSendPacket localGone(11125);
    localGone.AddShort(1);
    Deliver(localGone);
    EXPECT_TRUE(fishing->IsBaitGone());
    CSendPacket granted(11206);
    granted.AddShort(1);
    granted.AddByte(0);
    Deliver(granted);
    EXPECT_TRUE(fishing->IsStartAccepted());
    EXPECT_TRUE(boxHost.boxes.empty());

    // Where another player's float came down; a point that is no number is dropped.
    CSendPacket broken(11209);
    broken.AddShort(0);
    AddFloat(&broken, 30.0f);
    AddFloat(&broken, std::numeric_limits<float>::quiet_NaN());
    AddFloat(&broken, -20.0f);
    Deliver(broken);
    EXPECT_FALSE(Character(0)->GetFishingGear()->IsLandingKnown());
    CSendPacket landed(11209);
    landed.AddShort(0);
    AddFloat(&landed, 30.0f);
    AddFloat(&landed, -3.0f);
    AddFloat(&landed, -20.0f);
    Deliver(landed);
    ASSERT_TRUE(Character(0)->GetFishingGear()->IsLandingKnown());
    EXPECT_EQ(D3DXVECTOR3(30.0f, -3.0f, -20.0f), Character(0)->GetFishingGear()->GetLandingPoint());

    CSendPacket refused(11206);
    refused.AddShort(1);
    refused.AddByte(1);
    Deliver(refused);
    EXPECT_EQ(std::vector<std::wstring>({ CRoomHouseStage::RefusedText }), BoxTexts());
    boxHost.boxes.clear();

    struct Case
    {
        int result;
        bool answered;
        bool fruit;
        bool refused;
    };
    // The answers' flags add up: the refusal first, which sets none.
    const Case cases[] = { { 2, false, false, true }, { 0, true, false, false }, { 1, true, true, false } };
    for (const Case& test : cases)
    {
        boxHost.boxes.clear();
        CSendPacket shake(11306);
        shake.AddShort(1);
        shake.AddShort(4);
        shake.AddShort(4);
        shake.AddByte(uint8_t(test.result));
        Deliver(shake);
        EXPECT_EQ(test.answered, Local()->GetTreeShakeAction()->IsReplyReceived()) << test.result;
        EXPECT_EQ(test.fruit, Local()->GetTreeShakeAction()->HasFruit()) << test.result;
        EXPECT_EQ(test.refused, !boxHost.boxes.empty()) << test.result;
    }
    CSendPacket ended(11325);
    ended.AddShort(1);
    ended.AddShort(4);
    ended.AddShort(4);
    ended.AddShort(0);
    Deliver(ended);
    EXPECT_TRUE(Local()->GetTreeShakeAction()->IsShakeEnded());
}

TEST_F(HouseRoomTest, AnObtainedMaterialIsCountedOrAddedAndShown)
{
    EnterWithTwo();
    CInventory::GetInstance()->AddOrUpdate(504, 8, 9002, 2, 12, 0, 0);
    CSendPacket more(9700);
    more.AddInt(504);
    more.AddInt(9002);
    more.AddInt(14);
    Deliver(more);
    ASSERT_NE(nullptr, CInventory::GetInstance()->FindByUid(504));
    EXPECT_EQ(14, CInventory::GetInstance()->FindByUid(504)->m_count);

    CSendPacket fresh(9700);
    fresh.AddInt(777);
    fresh.AddInt(9001);
    fresh.AddInt(3);
    Deliver(fresh);
    const COwnedItem* added = CInventory::GetInstance()->FindByUid(777);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(8, added->m_category);
    EXPECT_EQ(9001, added->m_itemIndex);
    EXPECT_EQ(3, added->m_count);
    EXPECT_NE(0u, added->m_expiry);
}

TEST_F(HouseRoomTest, NameTagIconsComeByGradeOrTheSpecialMark)
{
    struct Case
    {
        int grade;
        bool mark;
        RECT source;
    };
    const Case cases[] = { { 1, false, { 0, 0, 21, 21 } },
                           { 2, false, { 22, 0, 43, 21 } },
                           { 5, false, { 88, 0, 109, 21 } },
                           { 3, true, { 22, 44, 43, 65 } } };
    for (const Case& test : cases)
    {
        const RECT source = CRoomHouseStage::GradeIconSource(test.grade, test.mark);
        EXPECT_EQ(test.source.left, source.left) << test.grade;
        EXPECT_EQ(test.source.top, source.top) << test.grade;
        EXPECT_EQ(test.source.right, source.right) << test.grade;
        EXPECT_EQ(test.source.bottom, source.bottom) << test.grade;
    }
}

TEST_F(HouseRoomTest, BubblesRiseALineForEvery21CharactersAndLastTenSeconds)
{
    struct Case
    {
        size_t units;
        int halfWidth;
        int extraLines;
    };
    const Case cases[] = { { 0, 0, 0 },   { 1, 3, 0 },   { 21, 73, 0 }, { 22, 75, 1 },
                           { 30, 75, 1 }, { 42, 75, 1 }, { 43, 75, 2 }, { 63, 75, 2 } };
    for (const Case& test : cases)
    {
        const CRoomHouseStage::BubbleOffset offset = CRoomHouseStage::PlaceBubble(test.units);
        EXPECT_EQ(test.halfWidth, offset.m_halfWidth) << test.units;
        EXPECT_EQ(test.extraLines, offset.m_extraLines) << test.units;
    }
    EnterWithTwo();
    clock.AdvanceMs(5000);
    DeliverChat(0, L"Cara", L"Welcome to the house, everyone!");
    EXPECT_EQ(L"Welcome to the house, everyone!", room->GetLastChat(0));
    EXPECT_EQ(CRoomStage::Now(), room->GetLastChatTime(0));
    DeliverChat(0, L"Nobody", L"Who am I?");
    EXPECT_TRUE(room->GetLastChat(2).empty());
}

TEST_F(HouseRoomTest, F1SitsDownOrStandsUpWithoutMovingAndNotWhileSittingDown)
{
    EnterWithTwo();
    struct Case
    {
        int played;
        int sent;
    };
    const Case cases[] = { { 11, 14 }, { 13, 15 }, { 14, -1 }, { 15, -1 } };
    for (const Case& test : cases)
    {
        // The step before played out, the character is put in the case's motion.
        for (int frame = 0; frame < 120; ++frame)
            Frame();
        Local()->SetPendingMotion(-1);
        Local()->PlayMotion(test.played, 0.0f, 0);
        ForgetSteps();
        Keys().m_pressed = { CRoomHouseStage::KeyF1 };
        Frame();
        Keys().m_pressed.clear();
        const auto steps = RequestsOf(6309);
        if (test.sent < 0)
        {
            EXPECT_TRUE(steps.empty()) << test.played;
            continue;
        }
        ASSERT_EQ(1u, steps.size()) << test.played;
        ASSERT_GE(steps[0].body.size(), 8u);
        EXPECT_EQ(test.sent, steps[0].body[6]) << test.played;
    }
}

// The talk window shows the talk line the match setup holds while its talk is shown: opened on
// the first line (asking the talk for the next at once), it keeps that line until D asks, and then
// takes in the line the talk stored meanwhile; the talk's end closes it.
TEST_F(HouseRoomTest, TheTalkWindowTakesInTheTalksNextLineWhenDAsksForIt)
{
    EnterWithTwo();
    CMatchSetup* setup = CMatchSetup::GetInstance();
    const auto shown = [this]
    {
        const KepGuiStatic* text = room->GetQuestMessage().GetStatic(3);
        return std::wstring(text != nullptr ? text->GetText() : L"");
    };
    setup->SetReturnPoint(0, -1, -1, L"Hello! I am Bram.");
    setup->m_returnPointSet = 1;
    Frame();
    ASSERT_TRUE(room->GetQuestMessage().IsOpen());
    EXPECT_EQ(L"Hello! I am Bram.", shown());
    EXPECT_EQ(1, setup->m_mapChangePending) << "the talk is asked for its next line";
    // What the talk command does in the next frame: the second line stored, the ask taken.
    setup->SetReturnPoint(0, -1, -1, L"Shake the apple tree.");
    setup->m_mapChangePending = 0;
    Frame();
    EXPECT_EQ(L"Hello! I am Bram.", shown());
    Keys().m_pressed = { CRoomHouseStage::KeyD };
    Frame();
    Keys().m_pressed.clear();
    EXPECT_TRUE(room->GetQuestMessage().IsOpen());
    EXPECT_EQ(L"Shake the apple tree.", shown());
    setup->m_returnPointSet = 0;
    Frame();
    EXPECT_FALSE(room->GetQuestMessage().IsOpen());
}

// Follow mode: every 1.5 s the player's own cell goes out as its walk target when it moved off it.
TEST_F(HouseRoomTest, FollowModeSendsTheOwnCellEveryOneAndAHalfSeconds)
{
    EnterWithTwo();
    Local()->SetFollowing(true);
    Local()->SetMoveTarget(9, 9);
    for (int frame = 0; frame < 74; ++frame)
        Frame();
    EXPECT_TRUE(RequestsOf(6308).empty());
    Frame(40.0f);
    const auto sent = RequestsOf(6308);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(std::vector<uint8_t>({ 0, 3, 0, 4, 0 }), sent[0].body);
    ForgetSteps();
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_TRUE(RequestsOf(6308).empty()) << "the target is its cell now";
}

TEST_F(HouseRoomTest, TheMastersBackAsksFirstAndAnyOtherMemberLeavesAtOnce)
{
    EnterWithTwo();
    room->OnCommand(CRoomHouseStage::IdBack);
    EXPECT_EQ(std::vector<int>({ 6001 }), RequestCommands());
    ForgetSteps();
    DeliverShorts(6004, { 1 });
    room->OnCommand(CRoomHouseStage::IdBack);
    EXPECT_TRUE(RequestCommands().empty());
    EXPECT_EQ(std::vector<std::wstring>({ Text("MSG_EXIT_HOUSE_ROOM") }), BoxTexts());
    room->OnNotify(CRoomHouseStage::NotifyExitAnswer, nullptr, 0);
    EXPECT_EQ(std::vector<int>({ 6001 }), RequestCommands());
}

TEST_F(HouseRoomTest, TheQuestButtonsAskForTheMasterAndTheirAnswersOpenAndCloseTheGate)
{
    EnterWithTwo();
    room->OnCommand(CRoomHouseStage::IdQuestList);
    room->OnCommand(CRoomHouseStage::IdExitQuest);
    EXPECT_EQ(std::vector<std::wstring>({ CRoomHouseStage::NotMasterText, CRoomHouseStage::NotMasterText }),
              BoxTexts());
    boxHost.boxes.clear();
    DeliverShorts(6004, { 1 });
    room->OnCommand(CRoomHouseStage::IdExitQuest);
    EXPECT_EQ(std::vector<std::wstring>({ CRoomHouseStage::EndQuestText }), BoxTexts());
    room->OnCommand(CRoomHouseStage::IdQuestList);
    EXPECT_TRUE(room->GetQuestList().IsOpen());

    QuestListRecord quest;
    quest.m_index = 4001;
    quest.m_desc = L"The old well";
    room->OnNotify(CRoomHouseStage::NotifyQuestChosen, &quest, 0);
    EXPECT_FALSE(room->GetQuestList().IsOpen());
    ASSERT_NE(nullptr, room->GetExitQuestButton());
    EXPECT_TRUE(room->GetExitQuestButton()->IsActive());
    room->OnNotify(CRoomHouseStage::NotifyQuestEndAnswer, nullptr, 0);
    EXPECT_FALSE(room->GetExitQuestButton()->IsActive());
}

TEST_F(HouseRoomTest, TheMastersQuestAsksForAGateBesideItAndEndingItAsksToCloseTheOpenGate)
{
    ScopedReset roomKind{ [previous = g_clientContext.GetRoomKind()] { g_clientContext.SetRoomKind(previous); } };
    ScopedReset gate{ []
                      {
                          DungeonGateMgr::GetInstance()->ResetForTests();
                          RandomMapBuilder::GetInstance()->Clear();
                      } };
    ScopedObjectHandDown<DungeonGateMgr, IDungeonMaps, &DungeonGateMgr::SetMaps> gateMaps{
        DungeonGateMgr::GetInstance(), MapMgr::GetInstance()
    };
    // A game room's house room, me (on 3, 4) its master.
    g_clientContext.SetRoomKind(1);
    EnterWithTwo();
    DeliverShorts(6004, { 1 });
    ForgetSteps();
    QuestListRecord quest;
    quest.m_index = 2;
    quest.m_desc = L"The old well";
    room->OnNotify(CRoomHouseStage::NotifyQuestChosen, &quest, 0);
    const auto open = RequestsOf(9800);
    ASSERT_EQ(1u, open.size());
    // Quest 2, the cell right of me, the house map.
    EXPECT_EQ(std::vector<uint8_t>({ 2, 0, 0, 0, 4, 4, 0 }), open[0].body);

    // The server's answer as start-up routes it: the sample dungeon's floors from its seed.
    {
        SampleTree sample;
        ASSERT_TRUE(RandomMapBuilder::GetInstance()->LoadInfoList());
        CSendPacket opened(9801);
        opened.AddByte(0);
        opened.AddInt(2);
        opened.AddInt(7316);
        opened.AddByte(4);
        opened.AddByte(4);
        opened.AddByte(0);
        CReceivePacket packet;
        std::memcpy(packet.GetBuffer(), opened.GetBuffer(), static_cast<size_t>(opened.GetPacketLength()));
        packet.Rewind();
        ASSERT_TRUE(DungeonGateMgr::GetInstance()->ProcessPacket(&packet));
    }
    ASSERT_TRUE(DungeonGateMgr::GetInstance()->IsActive());
    ForgetSteps();
    room->OnNotify(CRoomHouseStage::NotifyQuestEndAnswer, nullptr, 0);
    EXPECT_EQ(std::vector<int>({ 9802 }), RequestCommands());
    EXPECT_TRUE(DungeonGateMgr::GetInstance()->IsActive()) << "until the server's 9803";
    EXPECT_FALSE(room->GetExitQuestButton()->IsActive());
}

TEST_F(HouseRoomTest, KickingOneselfDoesNothingAndKickingAnotherAsksTheServer)
{
    EnterWithTwo();
    room->OnNotify(CRoomHouseStage::NotifyKick, nullptr, 1);
    EXPECT_TRUE(RequestCommands().empty());
    room->OnNotify(CRoomHouseStage::NotifyKick, nullptr, 0);
    EXPECT_EQ(std::vector<int>({ 6027 }), RequestCommands());
}

TEST_F(HouseRoomTest, AnotherMembersInformationIsReadOnlyAndClosesWhenHeLeaves)
{
    EnterWithTwo();
    ExpectReadOnlyInformationOn(0, L"Cara");
    ASSERT_FALSE(HasFatalFailure());
    DeliverShorts(5016, { 0 });
    EXPECT_FALSE(MyInfo()->IsOpen());
}

TEST_F(HouseRoomTest, AMemberWhoLeavesGoesFromTheMapTheListAndItsCard)
{
    EnterWithTwo();
    DeliverShorts(5016, { 0 });
    EXPECT_EQ(nullptr, Character(0));
    EXPECT_EQ(std::vector<int>({ 1 }), UserIds());
    EXPECT_LT(room->GetCard(0)->GetUser().m_roomId, 0);
}

}
