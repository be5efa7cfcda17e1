/*
 * Drives the dungeon gate with requests and server answers, then reads what it did from recorded
 * packets, message boxes, effects and the map manager's list of maps. The first tests run without
 * random-map infos, so an accepted answer fails to build floors and the gate stays closed. The
 * fixture further down loads the infos and covers an open gate: stepping on it, replacing it and
 * closing it. The gate, the maps and the floor builder are singletons shared by the tests, and the
 * bed puts the gate and floor state back. The local player starts on cell (4, 6), which places a
 * requested gate on (5, 6).
 */
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/dungeon/DungeonGateBed.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The dungeon gate without floors to build: its requests as bytes and when they go, the server's
// answers it takes, and a gate whose floors cannot be built staying closed.
namespace
{

// The commands the client sends: 9800 asks to open the gate, 9802 asks to close it and 6410 asks
// for a change of map. The server answers the first two with 9801 and 9803.
const int16_t kOpen = 9800;
const int16_t kClose = 9802;
const int16_t kChangeMap = 6410;

}

TEST(DungeonGate, AnOpenRequestGoesOnlyFromAGameTypeOrRoomKindOfOneWithTheCellRightOfThePlayer)
{
    struct Case
    {
        int gameType;
        int roomKind;
        bool sent;
    };
    // Either value being 1 is enough, so (1, 0) and (0, 1) both send. The pair (2, 3) shows that
    // other nonzero values do not count.
    for (const Case& c :
         { Case{ 1, 1, true }, Case{ 1, 0, true }, Case{ 0, 1, true }, Case{ 0, 0, false }, Case{ 2, 3, false } })
    {
        // A new bed for each case resets the gate, so the quest stored by one case cannot hide a
        // missing or wrong store in the next.
        DungeonGateBed bed;
        // Overrides the game type the bed has set, and is undone before the bed itself goes.
        ScopedMatchRoom room(c.gameType, 0);
        g_clientContext.SetRoomKind(c.roomKind);
        bed.ClearSent();
        DungeonGateMgr::GetInstance()->RequestOpen(258);
        const std::vector<std::vector<uint8_t>> sent = bed.Sent(kOpen);
        ASSERT_EQ(c.sent ? 1u : 0u, sent.size()) << c.gameType << " " << c.roomKind;
        if (!c.sent)
        {
            EXPECT_EQ(-1, DungeonGateMgr::GetInstance()->GetQuestIndex()) << "nothing is stored";
            continue;
        }
        // The quest is four bytes, low byte first: 258 is 1 * 256 + 2, giving 2, 1, 0, 0. The
        // column is the player's 4 plus 1, the row is the player's own 6, and the last byte is the
        // map.
        EXPECT_EQ(std::vector<uint8_t>({ 2, 1, 0, 0, 5, 6, 0 }), sent[0]) << "quest 258, cell (5, 6), map 0";
        EXPECT_EQ(258, DungeonGateMgr::GetInstance()->GetQuestIndex());
        EXPECT_TRUE(bed.Sent(kClose).empty()) << "no gate was open";
    }
}

TEST(DungeonGate, AnAnswerWithAnErrorShowsTheFixedTextAndChangesNothing)
{
    DungeonGateBed bed;
    // The nonzero first byte decides the outcome. Quest 4, seed 99 and cell (7, 8) come with it
    // and must not be stored.
    EXPECT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(1, 4, 99, 7, 8, 0)));
    EXPECT_EQ(std::vector<std::wstring>({ L"what the fuck!!" }), bed.boxes.Texts());
    EXPECT_EQ(1, bed.boxes.boxes[0].mode);
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    EXPECT_FALSE(gate->IsActive());
    EXPECT_EQ(-1, gate->GetQuestIndex());
    EXPECT_EQ(0, gate->GetSeed());
    EXPECT_TRUE(bed.effects.played.empty());
}

TEST(DungeonGate, AGateWhoseFloorsCannotBeBuiltStaysClosedTraced)
{
    DungeonGateBed bed;
    const int mapsBefore = MapMgr::GetInstance()->GetMapCount();
    // The error byte is 0, so the answer is accepted, but no infos are loaded and the floors
    // cannot be built.
    EXPECT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 4, 99, 7, 8, 0)));
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    EXPECT_FALSE(gate->IsActive());
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "stays closed")) << KepGetTraceMsgA();
    // Quest and seed are stored before the build is tried and are not rolled back when it fails.
    // They therefore do not tell whether the gate is open; IsActive does.
    EXPECT_EQ(4, gate->GetQuestIndex()) << "the answer is kept";
    EXPECT_EQ(99, gate->GetSeed());
    EXPECT_EQ(mapsBefore, MapMgr::GetInstance()->GetMapCount());
    EXPECT_TRUE(bed.effects.played.empty());
    EXPECT_TRUE(bed.boxes.boxes.empty());

    // Closed, standing on its cell asks for nothing.
    bed.local->SetCell(7, 8);
    // The player now stands on the cell named by the answer, so the closed state is what holds the
    // request back.
    bed.ClearSent();
    gate->Update(0.02f);
    EXPECT_TRUE(bed.Sent(kChangeMap).empty());
}

TEST(DungeonGate, TheGateTakesItsTwoAnswersWholeOrCutShortAndNothingElse)
{
    DungeonGateBed bed;
    CSendPacket keep(GameProtocol::kDungeonGateClosed);
    keep.AddByte(1);
    CSendPacket close(GameProtocol::kDungeonGateClosed);
    close.AddByte(0);
    CSendPacket emptyClose(GameProtocol::kDungeonGateClosed);
    // Holds the error byte and the quest, 5 bytes of the 12 in a whole answer. The quest could be
    // read, yet it must not be kept without the rest.
    CSendPacket shortOpen(GameProtocol::kDungeonGateOpened);
    shortOpen.AddByte(0);
    shortOpen.AddInt(4);
    CSendPacket other(GameProtocol::kMapMonsterStep);
    other.AddByte(0);
    EXPECT_TRUE(DungeonGateBed::Arrive(keep)) << "9803 with 1 is taken though ignored";
    EXPECT_TRUE(DungeonGateBed::Arrive(close));
    EXPECT_TRUE(DungeonGateBed::Arrive(emptyClose));
    EXPECT_TRUE(DungeonGateBed::Arrive(shortOpen));
    EXPECT_FALSE(DungeonGateBed::Arrive(other));
    // A null packet is refused like a foreign command, with false.
    EXPECT_FALSE(DungeonGateMgr::GetInstance()->ProcessPacket(nullptr));
    EXPECT_EQ(-1, DungeonGateMgr::GetInstance()->GetQuestIndex()) << "a 9801 cut short stores nothing";
    EXPECT_TRUE(bed.boxes.boxes.empty());
}

TEST(DungeonGate, ACloseOfAnInactiveGateDoesNothing)
{
    DungeonGateBed bed;
    bed.ClearSent();
    // Neither form acts on a closed gate: true would otherwise send a 9802 and false would close
    // locally.
    DungeonGateMgr::GetInstance()->RequestClose(true);
    DungeonGateMgr::GetInstance()->RequestClose(false);
    DungeonGateMgr::GetInstance()->CloseGate();
    EXPECT_TRUE(bed.Sent(kClose).empty());
    EXPECT_TRUE(bed.effects.played.empty());
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex());
}

TEST(DungeonGate, TheReturnCellIsBesideTheGateAndTheDestinationIsKept)
{
    DungeonGateBed bed;
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    bed.ClearSent();
    // The request alone stores the gate's cell, (5, 6) here; no answer from the server is needed
    // before the return cell can be asked for.
    gate->RequestOpen(1);
    int map = -1, col = -1, row = -1;
    gate->GetGateInfo(&map, &col, &row);
    EXPECT_EQ(0, map);
    EXPECT_EQ(4, col) << "the gate's column less one: the player's own";
    EXPECT_EQ(6, row);
    gate->SetDestination(2, 11, 13);
    int x = 0, y = 0;
    gate->GetDestination(&map, &x, &y);
    EXPECT_EQ(2, map);
    EXPECT_EQ(11, x);
    EXPECT_EQ(13, y);
}

namespace
{

// The gate bed in the sample tree with its random-map infos loaded, the floors leading back to
// the gate: the gate opens on the sample dungeon's three floors.
class DungeonGateFloors : public testing::Test
{
protected:
    // Runs after the members are built, so the sample tree and the bed are already in place when
    // the infos load.
    void SetUp() override
    {
        // This is what the tests above go without; with the infos loaded, an accepted answer can
        // build its floors.
        ASSERT_TRUE(RandomMapBuilder::GetInstance()->LoadInfoList());
        MapMgr::GetInstance()->SetRandomFloorGate(DungeonGateMgr::GetInstance());
    }

    // The start of a recorded effect at a cell's position. Cells are 5 units wide and z falls as
    // rows grow, so cell (5, 6) gives "26 1 25,0,-30".
    static std::string Effect(int col, int row)
    {
        return "26 1 " + std::to_string(5 * col) + ",0," + std::to_string(-5 * row);
    }
    std::vector<std::string> EffectsPlayed() const
    {
        std::vector<std::string> played;
        // Drops the last field of each record, from the final space on, so the comparison covers
        // the text up to the position.
        for (const std::string& effect : m_bed.effects.played)
            played.push_back(effect.substr(0, effect.rfind(' ')));
        return played;
    }

    // The order matters on the way out: the bed goes first and resets the floors, then the infos
    // are cleared, and the sample tree goes last.
    SampleTree m_sample;
    ScopedReset m_infos{ [] { RandomMapBuilder::GetInstance()->Clear(); } };
    DungeonGateBed m_bed;
};

}

TEST_F(DungeonGateFloors, AnAnswerBuildsTheFloorsAndOpensTheGateBesideThePlayerWithItsEffect)
{
    EXPECT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0)));
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    ASSERT_TRUE(gate->IsActive());
    EXPECT_EQ(2, gate->GetQuestIndex());
    EXPECT_EQ(4, MapMgr::GetInstance()->GetMapCount()) << "the house map and three floors";
    EXPECT_EQ(0, MapMgr::GetInstance()->GetCurrentMapIndex()) << "the players stay until they step on the gate";
    EXPECT_EQ(std::vector<std::string>({ Effect(5, 6) }), EffectsPlayed());
    int map = -1, x = -1, y = -1;
    // The destination was not set by the test; building the floors filled it in. It has to be a
    // walkable cell, since the move request sends the player there.
    gate->GetDestination(&map, &x, &y);
    EXPECT_EQ(1, map) << "the first floor";
    EXPECT_TRUE(MapMgr::GetInstance()->GetMap(1)->IsCellWalkable(x, y)) << x << "," << y;
    EXPECT_TRUE(m_bed.boxes.boxes.empty());
}

TEST_F(DungeonGateFloors, StandingOnTheGateCellOfTheHouseMapAsksToBeMovedEveryFrameAndNowhereElse)
{
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0)));
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    int map = 0, x = 0, y = 0;
    gate->GetDestination(&map, &x, &y);
    // One byte for the map, then column and row as four bytes each, low byte first, nine in total.
    // The upper two bytes are written as 0 because the cells fit in 16 bits.
    const std::vector<uint8_t> expected = {
        uint8_t(map), uint8_t(x), uint8_t(x >> 8), 0, 0, uint8_t(y), uint8_t(y >> 8), 0, 0
    };
    m_bed.ClearSent();
    gate->Update(0.02f);
    EXPECT_TRUE(m_bed.Sent(kChangeMap).empty()) << "beside the gate";
    m_bed.local->SetCell(5, 6);
    // The gate does not remember that it has asked: three updates on the cell send three equal
    // requests, until something else moves the player or closes the gate.
    for (int frame = 0; frame < 3; ++frame)
        gate->Update(0.02f);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(3, expected), m_bed.Sent(kChangeMap)) << "once a frame";
    m_bed.ClearSent();
    // The gate stands on map 0. With floor map 2 current the request must stop, as the same column
    // and row there would be a different place.
    MapMgr::GetInstance()->ChangeMap(2);
    gate->Update(0.02f);
    EXPECT_TRUE(m_bed.Sent(kChangeMap).empty()) << "another map shown";
}

TEST_F(DungeonGateFloors, ASecondAnswerClosesTheGateAndOpensItAgainFromTheNewSeedWhereItSays)
{
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0)));
    // Differs from the first answer in quest, seed and cell, so a value left over from the old
    // gate would show.
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 1, 99, 8, 9, 0)));
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    EXPECT_TRUE(gate->IsActive());
    EXPECT_EQ(99, gate->GetSeed());
    EXPECT_EQ(1, gate->GetQuestIndex());
    int col = 0, row = 0;
    gate->GetGateCell(&col, &row);
    EXPECT_EQ(8, col);
    EXPECT_EQ(9, row);
    // One house map and three new floors. Had the old floors stayed, the count would be 7.
    EXPECT_EQ(4, MapMgr::GetInstance()->GetMapCount()) << "the floors replaced, not added";
    // Kept: the answer is stored before the old gate closes, so its closing effect plays on the
    // new cell.
    EXPECT_EQ(std::vector<std::string>({ Effect(5, 6), Effect(8, 9), Effect(8, 9) }), EffectsPlayed())
        << "opened, closed in a game room, opened";

    // An answer with an error leaves the open gate as it was.
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(3, 4, 5, 1, 1, 0)));
    EXPECT_TRUE(gate->IsActive());
    EXPECT_EQ(99, gate->GetSeed());
    // The one box comes from the answer with error 3; the two good answers showed none.
    EXPECT_EQ(1u, m_bed.boxes.boxes.size());
}

TEST_F(DungeonGateFloors, ClosingReturnsToTheHouseMapAndThrowsTheFloorsAway)
{
    struct Case
    {
        const char* how;
        std::function<void()> close;
    };
    // Three ways to the same end. RequestClose with false closes at once, without waiting for the
    // server.
    const Case cases[] = {
        { "the server's 9803 with 0",
          []
          {
              CSendPacket closed(GameProtocol::kDungeonGateClosed);
              closed.AddByte(0);
              DungeonGateBed::Arrive(closed);
          } },
        { "a local close", [] { DungeonGateMgr::GetInstance()->RequestClose(false); } },
        { "CloseGate", [] { DungeonGateMgr::GetInstance()->CloseGate(); } },
    };
    // The cases share one bed, so each later pass also shows that a closed gate can be opened
    // again.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0))) << c.how;
        MapMgr* maps = MapMgr::GetInstance();
        // Puts the game on the first floor with monsters spawning, so the return to map 0 and the
        // end of spawning are real changes.
        maps->ChangeMap(1);
        maps->SetMonsterSpawning(true);
        // Forgets the opening effect, which looks the same as the closing one on this cell.
        m_bed.effects.played.clear();
        c.close();
        EXPECT_FALSE(DungeonGateMgr::GetInstance()->IsActive()) << c.how;
        EXPECT_EQ(0, maps->GetCurrentMapIndex()) << c.how;
        EXPECT_EQ(1, maps->GetMapCount()) << c.how;
        EXPECT_FALSE(maps->HasRandomFloors()) << c.how;
        EXPECT_FALSE(maps->IsMonsterSpawning()) << c.how;
        EXPECT_EQ(0, RandomMapBuilder::GetInstance()->GetFloorCount()) << c.how;
        EXPECT_EQ(std::vector<std::string>({ Effect(5, 6) }), EffectsPlayed()) << c.how;
    }
}

TEST_F(DungeonGateFloors, AskingToCloseOrReopenAnOpenGateGoesToTheServerFirst)
{
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0)));
    DungeonGateMgr* gate = DungeonGateMgr::GetInstance();
    m_bed.ClearSent();
    // With true the call sends the 9802 and leaves the gate and its floors alone; the closing
    // itself is left to the server's answer.
    gate->RequestClose(true);
    EXPECT_TRUE(gate->IsActive()) << "until the server's 9803";
    EXPECT_EQ(std::vector<int16_t>({ kClose }), m_bed.chars.bed.session.SentCommands());
    CSendPacket ignored(GameProtocol::kDungeonGateClosed);
    ignored.AddByte(1);
    EXPECT_TRUE(DungeonGateBed::Arrive(ignored));
    EXPECT_TRUE(gate->IsActive()) << "9803 with 1 changes nothing";

    m_bed.ClearSent();
    // On an open gate the close request goes out ahead of the open request. The comparison is of
    // the whole list, so order and number both count.
    gate->RequestOpen(1);
    EXPECT_EQ(std::vector<int16_t>({ kClose, kOpen }), m_bed.chars.bed.session.SentCommands());
}

TEST_F(DungeonGateFloors, OutsideAGameRoomTheGateClosesWithoutItsEffect)
{
    ASSERT_TRUE(DungeonGateBed::Arrive(DungeonGateBed::Opened(0, 2, 7316, 5, 6, 0)));
    // The game type is 1 as before, so the room kind set to 0 below makes the difference. That
    // pair still allows an open request, but it is not enough for the closing effect.
    ScopedMatchRoom room(1, 0);
    g_clientContext.SetRoomKind(0);
    m_bed.effects.played.clear();
    DungeonGateMgr::GetInstance()->CloseGate();
    // The room kind decides the effect alone; the gate closes either way.
    EXPECT_FALSE(DungeonGateMgr::GetInstance()->IsActive());
    EXPECT_TRUE(m_bed.effects.played.empty());
}
