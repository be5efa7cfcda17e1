/*
 * Executes event commands against a bed of maps, match setup, keys and a recorded session. Execute
 * returns true when the command is done; false means it has to be called again on a later frame.
 * The talk, game and tool commands leave their texts, requests and flags in the shared
 * CMatchSetup, where the tests read them back. A change of map depends on the scene: on the quest
 * map it moves the player at once, while in the house room it sends a request to the server.
 */
#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/EventCommandGame.h"
#include "client/MapMgr/events/EventCommandMiniGames.h"
#include "client/MapMgr/events/EventCommandTalk.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"
#include "client/net/GameProtocol.h"
#include "tests/MapMgr/events/MapEventBed.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/EffectSoundLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each command run a frame at a time on the events' bed: what it writes into the match setup,
// the talk flags, the sound list, the server and the maps.
namespace
{

EventTalkLine Line(int picture, const wchar_t* text)
{
    // Three consecutive picture numbers tell the three places apart: a picture of 4 shows as
    // 4,5,6.
    EventTalkLine line;
    line.m_left = picture;
    line.m_middle = picture + 1;
    line.m_right = picture + 2;
    line.m_text = text;
    return line;
}

// The talk line the setup holds ("-" while it shows none) and its three pictures.
std::string Shown()
{
    const CMatchSetup* setup = CMatchSetup::GetInstance();
    if (setup->m_returnPointSet == 0)
        return "-";
    int left = 0, middle = 0, right = 0;
    std::wstring text;
    setup->GetReturnPoint(&left, &middle, &right, &text);
    // The wide text is narrowed character by character, which keeps it intact for the plain ASCII
    // lines used here.
    return std::string(text.begin(), text.end()) + " " + std::to_string(left) + "," + std::to_string(middle) + "," +
           std::to_string(right);
}

// Gives the bed a current character whose tool slots hold rod and basket as asked.
void CurrentCharacter(bool rod, bool basket)
{
    g_userInfo.AddChar(1, 100, false);
    g_userInfo.SelectChar(0);
    // An ASSERT leaves only this helper, not the test that called it, and needs a void function.
    ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    // The rod goes into slot 0 and the basket into slot 1; 0 leaves the slot empty.
    g_userInfo.GetCurrentChar()->m_toolSlots[0] = rod ? 11 : 0;
    g_userInfo.GetCurrentChar()->m_toolSlots[1] = basket ? 12 : 0;
}

}

TEST(EventCommands, ATalkShowsItsFirstLineAtOnceAndEachFurtherLineOnAnAdvance)
{
    MapEventBed bed;
    EventCommandTalk talk;
    talk.AddLine(Line(1, L"Hello"));
    talk.AddLine(Line(4, L"Walk"));
    talk.AddLine(Line(7, L"Bye"));
    CMatchSetup* setup = CMatchSetup::GetInstance();
    struct Frame
    {
        bool advance;
        bool keyD;
        bool done;
        const char* shown;
        const char* why;
    };
    const Frame frames[] = {
        { false, false, false, "Hello 1,2,3", "line 0 at once" },
        { false, true, false, "Hello 1,2,3", "D alone does not advance" },
        { true, false, false, "Walk 4,5,6", "the screen's advance shows line 1" },
        { true, false, false, "Bye 7,8,9", "and line 2" },
        { true, false, false, "Bye 7,8,9", "after the last line the advance waits for D or a click" },
        { true, true, true, "-", "D with the advance ends the talk and hides it" },
    };
    for (const Frame& frame : frames)
    {
        // m_mapChangePending carries the screen's advance. The talk uses it up, so it is set anew
        // before every frame.
        setup->m_mapChangePending = frame.advance ? 1 : 0;
        bed.Keys().m_pressed.clear();
        if (frame.keyD)
            bed.Keys().m_pressed.insert(KEP_KEY_D);
        EXPECT_EQ(frame.done, talk.Execute()) << frame.why;
        EXPECT_EQ(frame.shown, Shown()) << frame.why;
    }
    EXPECT_EQ(0, talk.GetShownCount()) << "ready to run again";
    EXPECT_EQ(0, setup->m_mapChangePending);

    setup->m_house = 1;
    EXPECT_FALSE(talk.Execute());
    setup->m_mapChangePending = 1;
    EXPECT_FALSE(talk.Execute());
    setup->m_mapChangePending = 1;
    EXPECT_FALSE(talk.Execute());
    setup->m_mapChangePending = 1;
    EXPECT_TRUE(talk.Execute()) << "the house room's click on the talk window ends it too";
}

TEST(EventCommands, ATalkWithoutLinesCompletesAtOnce)
{
    MapEventBed bed;
    EventCommandTalk talk;
    // The unknown label is dropped but its line still counts as consumed, hence 2 with no line
    // kept.
    EXPECT_EQ(2, talk.Parse(nullptr, { "EVENT_COMMAND_TALK", "QST_UNKNOWN" }, 0));
    EXPECT_EQ(0, talk.GetLineCount());
    EXPECT_TRUE(talk.Execute()) << "nothing could ever advance it";
    EXPECT_EQ("-", Shown());
}

TEST(EventCommands, TheFlagPracticeAndGameCommandsWriteTheirRequests)
{
    MapEventBed bed;
    CMatchSetup* setup = CMatchSetup::GetInstance();
    EventCommandChangeTalk flag;
    // The bare second line gives an empty label, which fits slot 0, so the 2 is found there.
    flag.Parse(&bed.owner, { "EVENT_COMMAND_CHANGE_TALK", "QUEST_INFO Guide", "QUEST_INFO", "QUEST_INFO 2" }, 0);
    EXPECT_TRUE(flag.Execute());
    EXPECT_EQ(2, MapMgr::GetInstance()->GetTalkFlag("Guide", 0));

    EventCommandPractice practice;
    EXPECT_TRUE(practice.Execute());
    EXPECT_EQ(0, setup->m_matchRequest);

    struct Case
    {
        std::vector<std::string> lines;
        int request;
        int singles;
    };
    // The keyword decides the request, 1 or 2; singles depends on the second enemy alone. It is 1
    // while that one is missing, even when the first is missing too, and 0 once it is given.
    const Case cases[] = {
        { { "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_FST_5" }, 1, 1 },
        { { "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_FST_5", "MONSTER_INFO_SND_6" }, 1, 0 },
        { { "EVENT_COMMAND_BATTLE_GAME", "MONSTER_INFO_SND_6" }, 2, 0 },
        { { "EVENT_COMMAND_BATTLE_GAME" }, 2, 1 },
    };
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<EventCommand>> commands;
        ParseEventCommands(nullptr, c.lines, &commands);
        ASSERT_EQ(1u, commands.size());
        // 7 is neither result, so an Execute that left singles alone would be noticed.
        setup->m_singles = 7;
        EXPECT_TRUE(commands[0]->Execute());
        EXPECT_EQ(c.request, setup->m_matchRequest) << c.lines.size();
        EXPECT_EQ(c.singles, setup->m_singles) << c.lines.size();
    }
    EventCommandEntryEnemy entry;
    EXPECT_FALSE(entry.Execute()) << "kept: the enemy entry never completes";
}

TEST(EventCommands, AnEnemyDescribesACharacterOrAPetSide)
{
    EventEnemyRecord character;
    character.m_type = CMatchSide::KindCharacter;
    character.m_model = 4;
    character.m_gameLevel = 12;
    character.m_aiLevel = 3;
    character.m_str = 20;
    character.m_sta = 21;
    character.m_dex = 22;
    character.m_wil = 23;
    CMatchSide side;
    // A level put in beforehand shows that filling overwrites what the side held.
    side.m_charInfo.m_level = 99;
    FillMatchSideFromEnemy(character, &side);
    EXPECT_EQ(CMatchSide::KindCharacter, side.m_kind);
    EXPECT_EQ(3, side.m_aiLevel) << "the side's second word";
    EXPECT_EQ(4, side.m_charInfo.m_charType);
    EXPECT_EQ(12, side.m_charInfo.m_level);
    EXPECT_EQ((std::vector<int>{ 20, 21, 22, 23 }),
              (std::vector<int>(side.m_charInfo.m_stats, side.m_charInfo.m_stats + 4)));
    EXPECT_EQ(CMatchSide().m_petInfo.m_type, side.m_petInfo.m_type) << "the pet's record untouched";

    EventEnemyRecord pet = character;
    pet.m_type = CMatchSide::KindPet;
    pet.m_model = 6;
    // The same side is filled again: the character level 12 from the first filling has to be gone
    // afterwards, so the side must return to its defaults before the pet is written.
    FillMatchSideFromEnemy(pet, &side);
    EXPECT_EQ(CMatchSide::KindPet, side.m_kind);
    EXPECT_EQ(6, side.m_petInfo.m_type);
    EXPECT_EQ(12, side.m_petInfo.m_level);
    EXPECT_EQ(20, side.m_petInfo.m_stats[0]);
    EXPECT_EQ(CMatchSide().m_charInfo.m_level, side.m_charInfo.m_level)
        << "a fresh side, the character's record at its defaults";
}

TEST(EventCommands, FishingAndTheFruitTreeWithoutTheirToolClickAndTellTheScreen)
{
    MapEventBed bed;
    EffectSoundLog sounds(32);
    ASSERT_TRUE(sounds.IsLoaded());
    CurrentCharacter(false, false);
    EventCommandFishing fishing;
    EventCommandFruitTree tree;
    // Both return true without the tool, so the event is not held up waiting for one; each plays
    // sound 17 and sets its own flag for the screen.
    EXPECT_TRUE(fishing.Execute());
    EXPECT_TRUE(tree.Execute());
    EXPECT_EQ((std::vector<int>{ 17, 17 }), sounds.Played());
    EXPECT_EQ(1, CMatchSetup::GetInstance()->m_noFishingRod);
    EXPECT_EQ(1, CMatchSetup::GetInstance()->m_noBasket);
}

TEST(EventCommands, WithTheirToolsFishingTurnsTheStandingPlayerAndTheTreeAsksForAShake)
{
    MapEventBed bed;
    CurrentCharacter(true, true);
    MapEventSpot* spot =
        bed.AddSpot("Pond", 6, 6, { EventOf(0, { "EVENT_COMMAND_FISHING", "EVENT_COMMAND_FRUITTREE" }) });
    MapEvent* event = spot->GetEvent(0);
    EXPECT_TRUE(event->GetCommand(0)->Execute()) << "no local player: nothing to turn";
    bed.Player(6, 7, 0.0f, 1.0f);
    MapCharacter* fisher = MapMgr::GetInstance()->GetLocalPlayer();
    ASSERT_NE(nullptr, fisher);
    // Read before the command runs, so that the turn can be seen. The player stands in row 7 and
    // the spot in row 6; smaller rows lie at greater z, so z goes from -1 to 1.
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, -1.0f), fisher->GetFishingAction()->GetFacing());
    EXPECT_TRUE(event->GetCommand(0)->Execute());
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 1.0f), fisher->GetFishingAction()->GetFacing()) << "towards the spot north of it";
    // The tree of the spot (no model without an engine), made once the gatherer runs: the map's
    // parse came before it.
    ScopedReset gatherer{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    GathererMgr::GetInstance()->Initialize(nullptr, MapMgr::GetInstance());
    // The tree has to stand on the spot's own cell, 6, 6, since that is where the command has the
    // player shake.
    GathererMgr::GetInstance()->CreateTree(MapMgr::GetInstance()->GetCurrentMapIndex(), 6, 6);
    MapCharacter* player = MapMgr::GetInstance()->GetLocalPlayer();
    EXPECT_TRUE(event->GetCommand(1)->Execute());
    EXPECT_EQ(6, player->GetTreeShakeAction()->GetTargetColumn()) << "the shake asks for the spot's tree";
    EXPECT_EQ(6, player->GetTreeShakeAction()->GetTargetRow());
    EXPECT_EQ(0, CMatchSetup::GetInstance()->m_noFishingRod);
    EXPECT_EQ(0, CMatchSetup::GetInstance()->m_noBasket);
}

TEST(EventCommands, OutsideTheQuestMapAChangeOfMapAsksTheServer)
{
    MapEventBed bed;
    bed.chars.bed.stage.currentScene = SceneKind::HouseRoom;
    struct Case
    {
        std::vector<std::string> lines;
        int mapIndex;
        std::vector<uint8_t> body;
    };
    // The body is 9 bytes: the map index in one, then x and y in four each, lowest byte first.
    // Town is index 0 and gives 0x00; an unknown name gives -1, sent as 0xFF. An x of -1 fills its
    // four bytes with 0xFF, while the y without a line stays 0. The mapIndex column is read only
    // where no lines are given.
    const Case cases[] = {
        { {}, 2, { 0x02, 10, 0, 0, 0, 20, 0, 0, 0 } },
        { { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM Town", "CHANGE_QVM 3", "CHANGE_QVM 4" },
          -1,
          { 0x00, 3, 0, 0, 0, 4, 0, 0, 0 } },
        { { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM Nowhere", "CHANGE_QVM -1" },
          -1,
          { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        EventCommandChangeQvm command;
        if (c.lines.empty())
            command.SetTarget(c.mapIndex, 10, 20);
        else
            command.Parse(&bed.owner, c.lines, 0);
        bed.chars.bed.session.sent.clear();
        EXPECT_TRUE(command.Execute());
        ASSERT_EQ(1u, bed.chars.bed.session.sent.size());
        EXPECT_EQ(GameProtocol::kMapChangeRequest, bed.chars.bed.session.sent[0].command);
        EXPECT_EQ(c.body, bed.chars.bed.session.sent[0].body);
    }
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex()) << "the server moves the player";
}

TEST(EventCommands, OnTheQuestMapAChangeOfMapMovesThePlayerThereOrKeepsItForAnUnknownMap)
{
    MapEventBed bed;
    bed.chars.bed.stage.currentScene = SceneKind::QuestMap;
    MapMgr* maps = MapMgr::GetInstance();
    TileMap* shore = maps->AddMap("Shore", 6, 6, false);
    MapCharacter* player = bed.Player(4, 4);
    // An unknown map still completes the command, so the event is not held up; map and player stay
    // as they were.
    EventCommandChangeQvm unknown;
    unknown.Parse(&bed.owner, { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM Nowhere", "CHANGE_QVM 2", "CHANGE_QVM 3" }, 0);
    EXPECT_TRUE(unknown.Execute());
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
    EXPECT_EQ(bed.Map(), player->GetMap()) << "the player stays";

    EventCommandChangeQvm known;
    // The name is written in lower case and still finds Shore, so the lookup does not depend on
    // case.
    known.Parse(&bed.owner, { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM shore", "CHANGE_QVM 2", "CHANGE_QVM 3" }, 0);
    EXPECT_TRUE(known.Execute());
    EXPECT_EQ(1, maps->GetCurrentMapIndex());
    EXPECT_TRUE(shore->IsActive());
    EXPECT_EQ(shore, player->GetMap());
    int col = 0, row = 0;
    player->GetCell(&col, &row);
    EXPECT_EQ(2, col);
    EXPECT_EQ(3, row);
    EXPECT_TRUE(bed.chars.bed.session.sent.empty() ||
                bed.chars.bed.session.sent.back().command != GameProtocol::kMapChangeRequest)
        << "no server is asked";
}

TEST(EventCommands, OnTheQuestMapARoomEntryMadeWithoutLinesMovesThePlayerToItsTarget)
{
    MapEventBed bed;
    bed.chars.bed.stage.currentScene = SceneKind::QuestMap;
    TileMap* floor = MapMgr::GetInstance()->AddMap("Floor", 6, 6, false);
    MapCharacter* player = bed.Player(4, 4);
    bed.Map()->AddRoomEntryEvent(4, 4, 1, 2, 3);
    // The entry is added behind the spots that are there already, so it is the last one. Its
    // numbers were 4, 4 for the cell it stands on, then map 1 and cell 2, 3 as the target.
    MapEventSpot* entry = bed.Map()->GetEventSpot(bed.Map()->GetEventSpotCount() - 1);
    ASSERT_EQ(1, entry->GetEvent(0)->GetCommandCount());
    EXPECT_TRUE(entry->GetEvent(0)->GetCommand(0)->Execute());
    EXPECT_EQ(1, MapMgr::GetInstance()->GetCurrentMapIndex());
    EXPECT_EQ(floor, player->GetMap());
    int col = 0, row = 0;
    player->GetCell(&col, &row);
    EXPECT_EQ(2, col);
    EXPECT_EQ(3, row);
}
