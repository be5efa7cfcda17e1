/*
 * Drives the real match screen with hand-built packets and explicit frame times, then checks what
 * reaches the stage, the match manager, the current character and the packets sent to the peer.
 * Three fixtures build on each other: the screen among fake stages, the same screen over the
 * sample court, and that court with running animations and player models for serves. A test
 * usually delivers a packet, which the screen decodes into the match, and compares the state
 * before and after. The match manager must exist before the stages are made and go after them,
 * because the screen borrows it.
 */
#include "client/stages/match/CGameStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/config/CClientContext.h"
#include "client/data/CEmotionList.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "client/popups/chat/CGuiCtrlChatBox.h"
#include "client/popups/results/CGuiCtrlGameRecord.h"
#include "client/popups/results/CGuiCtrlGameResultDetail.h"
#include "client/popups/results/CGuiCtrlGameResultRank.h"
#include "client/popups/results/CGuiCtrlGuardianGameItem.h"
#include "client/sound/CSoundManager.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/stages/ReceivedPackets.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/handdown/StderrCapture.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/EffectSoundLog.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPeerSends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Appends the raw bytes of the float, four of them, for the packet fields that carry coordinates
// and times as floats.
void AddFloat(CSendPacket* packet, float value)
{
    packet->AddData(&value, int16_t(sizeof value));
}

// The screenshots a finished match saves, counted.
class CountingScreenShots : public IResultScreenShots
{
public:
    // SetResultScreenShots returns the saver it replaces, so the constructor installs this counter
    // and keeps the old one in a single step. The destructor puts the old one back, which means
    // nested counters have to go in reverse order of their making.
    CountingScreenShots() : m_previous(SetResultScreenShots(this)) {}
    ~CountingScreenShots() override { SetResultScreenShots(m_previous); }
    void SaveScreenShot() override { ++saved; }
    int saved = 0;

private:
    IResultScreenShots* m_previous;
};

// The match screen in slot 10 of a manager of fake stages over the popup test bed (stage 6, the
// game room, records every packet handed on), with the match manager made on the match test bed's
// recording engine before the stages, so the screen borrows it; a local player 0 and a remote 1.
class GameStageTest : public StageManagerFixture
{
protected:
    // The order matters. The shared client settings are saved before they are changed, and the
    // match manager is made before the base SetUp creates the stages: a screen that finds no
    // manager makes and owns one, as the GameStageOwnership test shows, and the tests would then
    // look at the wrong match.
    void SetUp() override
    {
        m_previousGameMode = g_clientContext.GetGameMode();
        m_previousMatchType = g_clientContext.GetMatchType();
        m_previousLoginOption = g_clientContext.GetLoginOption();
        // An online channel: without one game types 0 and 2 read as 1.
        g_clientContext.SetLoginOption(1);
        g_clientContext.SetGameMode(0);
        g_clientContext.SetMatchType(0);
        match.reset(new TennisGameMgr(&matchEngine));
        StageManagerFixture::SetUp();
        // The cast is unchecked and relies on StageTable putting a CGameStage in slot 10.
        stage = static_cast<CGameStage*>(manager->GetStage(10));
        ASSERT_NE(nullptr, stage);
        g_userInfo.AddChar(1, 10, true);
        // Selects the character just added by taking the last index, so it works whatever number
        // of characters the shared user info already holds.
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Me");
        ASSERT_NE(nullptr, match->CreatePlayer(0, 0, 0));
        ASSERT_NE(nullptr, match->CreatePlayer(1, 1, 1));
        // Creating the stages and players may already have logged lines; clearing here leaves the
        // log to what the test itself causes.
        StageLog().clear();
    }

    // Undoes SetUp with the stages first and the match manager second, since the screen holds a
    // borrowed manager and must not outlive it. The room users and the client settings are shared
    // by the whole test program, so they are emptied and put back for the next test.
    void TearDown() override
    {
        StageManagerFixture::TearDown();
        match.reset();
        if (CRoomUserList* users = g_clientContext.GetRoomUserList())
            users->RemoveAll();
        g_clientContext.SetGameMode(m_previousGameMode);
        g_clientContext.SetMatchType(m_previousMatchType);
        g_clientContext.SetLoginOption(unsigned(m_previousLoginOption));
    }

    const StageTableRow* StageTable() override
    {
        // The table is static because the caller gets a pointer to it that has to stay valid after
        // the return. Its rows are written again on each call, with the same values.
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[10] = { MakeStage<CGameStage>, nullptr };
        return table;
    }

    // Turns a packet built for sending into a received one and hands it straight to the screen,
    // whichever stage the manager currently shows. The received packet is gone when this returns.
    // The result is the screen's own answer from OnPacket.
    bool Deliver(const CSendPacket& sent)
    {
        auto packet = Received(sent);
        return stage->OnPacket(packet.get());
    }
    // Like Deliver, but the body is cut to bodySize bytes, to show what the screen does when
    // fields are missing. The answer of OnPacket is dropped, because the callers look at the state
    // instead.
    void DeliverCut(const CSendPacket& sent, int bodySize)
    {
        auto packet = ReceivedCut(sent, int16_t(bodySize));
        stage->OnPacket(packet.get());
    }

    // Looks the player up by id on each call, so it gives null once a 6018 has removed that
    // player, and a new object after one has been made again under the same id.
    CTennisPlayer* Player(int id) { return match->FindPlayerById(id); }

    // 6206 with these rows {id, x, z, role}.
    static CSendPacket RoundStart(const std::vector<std::vector<float>>& rows)
    {
        // A count followed by 11 bytes a row: a two-byte id, two four-byte floats and a one-byte
        // role. Two rows make a body of 2 + 22 = 24 bytes.
        CSendPacket packet(6206);
        packet.AddShort(int16_t(rows.size()));
        for (const std::vector<float>& row : rows)
        {
            packet.AddShort(int16_t(row[0]));
            AddFloat(&packet, row[1]);
            AddFloat(&packet, row[2]);
            packet.AddByte(uint8_t(row[3]));
        }
        return packet;
    }

    static CSendPacket Point(int team, int ended, int a, int b)
    {
        CSendPacket packet(6208);
        packet.AddShort(int16_t(team));
        packet.AddByte(uint8_t(ended));
        packet.AddByte(uint8_t(a));
        packet.AddByte(uint8_t(b));
        return packet;
    }

    // The fixed values are chosen so that each can be told apart in the record. Experience is 100
    // and gold 200; 10 and 30 are the parts taken off the experience, 20 and 40 those taken off
    // the gold; 95 is the play time in seconds. petCosts goes in twice, once for the pet's energy
    // and once for its stomach.
    static CSendPacket OwnResult(int result, int level, int petLevel, int petCosts)
    {
        CSendPacket packet(6214);
        packet.AddByte(uint8_t(result));
        packet.AddByte(uint8_t(level));
        for (int value : { 10, 20, 30, 40, 100, 200 })
            packet.AddInt(value);
        packet.AddByte(3);
        packet.AddByte(4);
        for (int value : { 95, 1, 2, 3, 4 })
            packet.AddInt(value);
        packet.AddByte(uint8_t(petLevel));
        packet.AddInt(7);
        packet.AddInt(petCosts);
        packet.AddInt(petCosts);
        return packet;
    }

    // What the packets below may change, as one comparable value.
    std::string Snapshot()
    {
        // Each player gives eight values: team, court side, play state, round role, x, z, cast
        // block and tilt. A removed player gives "gone;" instead, so the string keeps its two
        // places.
        std::string state;
        for (int id = 0; id < 2; ++id)
        {
            const CTennisPlayer* player = Player(id);
            if (player == nullptr)
            {
                state += "gone;";
                continue;
            }
            const D3DXVECTOR3& at = player->GetPosition();
            // The coordinates are cut to whole numbers, so a move of less than one unit may not
            // show in the snapshot.
            state += std::to_string(player->GetTeam()) + "," + std::to_string(player->GetCourtSide()) + "," +
                     std::to_string(player->GetPlayState()) + "," + std::to_string(player->GetRoundRole()) + "," +
                     std::to_string(int(at.x)) + "," + std::to_string(int(at.z)) + "," +
                     std::to_string(player->IsCastBlocked()) + "," + std::to_string(player->GetTransformationTilt()) +
                     ";";
        }
        int pointsA = 0, pointsB = 0, gamesA = 0, gamesB = 0;
        match->GetScore(&pointsA, &pointsB, &gamesA, &gamesB);
        // The four scores run together without separators: points 2 and 3 with games 1 and 2 read
        // "2312". This stays readable only while each is a single digit.
        state += std::to_string(pointsA) + std::to_string(pointsB) + std::to_string(gamesA) + std::to_string(gamesB);
        state +=
            " placed " + std::to_string(stage->IsRoundPlaced()) + " teams " + std::to_string(stage->AreTeamsAssigned());
        state += " blocked " + std::to_string(match->IsItemBlocked()) + " phase " + std::to_string(match->GetPhase());
        // Card 1 alone stands for all the cards here, so a test that fills a card has to use id 1
        // to be seen.
        state += " record " + std::to_string(stage->GetRecord(1)->GetPlayerId());
        state += " level " + std::to_string(g_userInfo.GetCurrentChar()->m_level);
        return state;
    }

    // Keeps the log lines of the game room's OnPacket, in order, and drops the rest. A caller that
    // wants the packets of one delivery clears the log first.
    std::vector<std::string> HandedOn()
    {
        std::vector<std::string> handed;
        for (const std::string& line : StageLog())
        {
            // rfind with start position 0 can match only at the beginning of the line, which makes
            // it a prefix test.
            if (line.rfind("stage6.OnPacket", 0) == 0)
                handed.push_back(line);
        }
        return handed;
    }

    ScopedPlayerDataLinks playerData;
    // Declared before the match manager, which keeps its address: members are destroyed in reverse
    // order, so the engine is still there when the manager goes.
    RecordingMatchEngine matchEngine;
    std::unique_ptr<TennisGameMgr> match;
    // Not owned. It points into the manager's stages and is invalid once the base fixture has torn
    // them down.
    CGameStage* stage = nullptr;

private:
    int m_previousGameMode = 0;
    int m_previousMatchType = 0;
    int m_previousLoginOption = 0;
};

}

TEST_F(GameStageTest, LoadsItsLayoutAndBindsEveryControl)
{
    ASSERT_NE(nullptr, stage->GetChatBox());
    EXPECT_FALSE(stage->GetChatBox()->IsActive());
    ASSERT_NE(nullptr, stage->GetChatBox()->GetEditBox());
    for (int id = 0; id < CGameStage::PanelCount; ++id)
        EXPECT_NE(nullptr, stage->GetRecord(id)) << id;
    // Index 4 is one past the last card, and the answer is null rather than a read beyond the
    // cards.
    EXPECT_EQ(nullptr, stage->GetRecord(4));
    EXPECT_NE(nullptr, stage->GetResultRank());
    EXPECT_NE(nullptr, stage->GetResultDetail());
    EXPECT_NE(nullptr, stage->GetGuardianItem());
    EXPECT_STREQ("GAME", stage->GetName());
    EXPECT_FALSE(stage->OwnsMatch()) << "the test's manager existed before the stage";
}

TEST_F(GameStageTest, DecodesEachMatchPacketIntoTheMatchAndHandsItToTheGameRoom)
{
    struct Case
    {
        const char* what;
        CSendPacket packet;
        std::string expected;
    };
    auto teams = []
    {
        CSendPacket packet(6202);
        packet.AddShort(2);
        packet.AddShort(0);
        packet.AddShort(1);
        return packet;
    };
    auto records = []
    {
        // Id 9 belongs to no player and comes first on purpose: its whole row, name and numbers
        // included, has to be read past for the row of id 1 to line up.
        CSendPacket packet(6116);
        packet.AddShort(2);
        for (int id : { 9, 1 })
        {
            packet.AddShort(int16_t(id));
            packet.AddWString(L"Bob", 12);
            packet.AddByte(7);
            for (int value : { 1, 2, 3 })
                packet.AddInt(value);
        }
        return packet;
    };
    auto bytePacket = [](int16_t command, std::vector<uint8_t> bytes)
    {
        CSendPacket packet(command);
        for (uint8_t value : bytes)
            packet.AddByte(value);
        return packet;
    };
    auto tilt = []
    {
        CSendPacket packet(6320);
        packet.AddInt(1);
        // The byte on the wire is 251, which the screen has to read back as signed to get -5. Only
        // the sign is kept, so the snapshot shows a tilt of -1.
        packet.AddByte(uint8_t(-5));
        return packet;
    };
    const std::string start = Snapshot();
    // Pins the starting values, because the expected strings below are written as changes from
    // this one.
    ASSERT_EQ("0,1,1,0,0,0,0,0;1,1,1,0,0,0,0,0;0000 placed 0 teams 0 blocked 0 phase 0 record 0 level 1", start)
        << "the players as created";
    // The cases run on one stage and build on each other: each expected string is the one before
    // it with the fields changed that the packet touches. A case added or moved therefore changes
    // all the strings after it. For example 6206 turns player 1 from "1,1,1,0,0,0" into
    // "1,0,1,2,-5,40": court side 0, play state still 1 as the receiver, role 2 and the new place,
    // while player 0 as the server goes to play state 0.
    const Case cases[] = {
        { "6202 sets each id's team by its parity", teams(),
          "0,1,1,0,0,0,0,0;1,1,1,0,0,0,0,0;0000 placed 0 teams 1 blocked 0 phase 0 record 0 level 1" },
        { "6206 places both, the server first, and starts the round's play",
          RoundStart({ { 0, 5, -30, 1 }, { 1, -5, 40, 2 } }),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,0,0;0000 placed 1 teams 1 blocked 0 phase 4 record 0 level 1" },
        { "6208 with both scores 0 sets them without animation and ends the point", Point(0, 0, 0, 0),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,0,0;0000 placed 0 teams 1 blocked 0 phase 4 record 0 level 1" },
        { "6208 at a game's end keeps the scores it is given", Point(1, 1, 2, 3),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,0,0;2300 placed 0 teams 1 blocked 0 phase 4 record 0 level 1" },
        { "6210 sets the games", bytePacket(6210, { 1, 2 }),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,0,0;2312 placed 0 teams 1 blocked 0 phase 4 record 0 level 1" },
        { "6116 fills the card of id 1 and ignores id 9", records(),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,0,0;2312 placed 0 teams 1 blocked 0 phase 4 record 1 level 1" },
        { "6317 blocks player 1's casts", bytePacket(6317, { 1 }),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,1,0;2312 placed 0 teams 1 blocked 0 phase 4 record 1 level 1" },
        { "6320 tilts player 1 by the sign", tilt(),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,1,-1;2312 placed 0 teams 1 blocked 0 phase 4 record 1 level 1" },
        { "6212 blocks the computer players' items (the HUD's board alone is reset)", CSendPacket(6212),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,1,-1;2312 placed 0 teams 1 blocked 1 phase 4 record 1 level 1" },
        { "6214 sets the current character's level", OwnResult(1, 12, 0, 0),
          "0,1,0,1,5,-30,0,0;1,0,1,2,-5,40,1,-1;2312 placed 0 teams 1 blocked 1 phase 4 record 1 level 12" },
        { "6018 removes the player who left",
          []
          {
              CSendPacket p(6018);
              p.AddShort(1);
              return p;
          }(),
          "0,1,0,1,5,-30,0,0;gone;2312 placed 0 teams 1 blocked 1 phase 4 record 1 level 12" },
    };
    for (const Case& c : cases)
    {
        StageLog().clear();
        EXPECT_TRUE(Deliver(c.packet)) << c.what;
        EXPECT_EQ(c.expected, Snapshot()) << c.what;
        // The whole list is compared, so the packet must reach the game room exactly once, neither
        // lost nor doubled.
        const std::vector<std::string> handed = { "stage6.OnPacket " + std::to_string(c.packet.GetCommand()) };
        EXPECT_EQ(handed, HandedOn()) << c.what;
    }
}

// Takes the last byte off each body and expects the snapshot to stay as it was. This demands that
// the length is checked before anything is applied, not field by field along the way.
TEST_F(GameStageTest, ShortBodiesChangeNothing)
{
    auto teams = []
    {
        CSendPacket packet(6202);
        packet.AddShort(2);
        packet.AddShort(0);
        packet.AddShort(1);
        return packet;
    };
    auto levelUp = []
    {
        CSendPacket packet(6115);
        packet.AddShort(0);
        packet.AddShort(9);
        packet.AddInt(500);
        for (int stat = 0; stat < 4; ++stat)
            packet.AddByte(8);
        return packet;
    };
    auto guardian = []
    {
        CSendPacket packet(6220);
        for (int value : { 1, 2, 3 })
            packet.AddByte(uint8_t(value));
        return packet;
    };
    auto cast = []
    {
        CSendPacket packet(6317);
        packet.AddByte(1);
        return packet;
    };
    const CSendPacket packets[] = { teams(),
                                    RoundStart({ { 0, 5, -30, 1 }, { 1, -5, 40, 2 } }),
                                    Point(1, 1, 2, 3),
                                    OwnResult(1, 12, 0, 0),
                                    levelUp(),
                                    guardian(),
                                    cast() };
    const std::string before = Snapshot();
    for (const CSendPacket& packet : packets)
    {
        // The round start shows the point best: 24 bytes become 23, so the row of player 0 is
        // complete and only the role of player 1 is missing, yet player 0 must not move either.
        DeliverCut(packet, packet.GetBodySize() - 1);
        EXPECT_EQ(before, Snapshot()) << packet.GetCommand();
    }
    EXPECT_EQ(0, stage->GetResultRecord().m_resultWord) << "a cut 6214 fills no result";
}

// The body is complete here, so the rows are applied one after another until one fails. Player 0
// is placed at x 5, id 7 stops the reading, and player 1 keeps z 0 instead of getting 40. Compare
// the cut round start in ShortBodiesChangeNothing, where not even the first row takes effect.
TEST_F(GameStageTest, ARoundStartWithAnUnknownIdKeepsTheEarlierPlacesAndStartsNoRound)
{
    Deliver(RoundStart({ { 0, 5, -30, 1 }, { 7, 0, 0, 1 }, { 1, -5, 40, 2 } }));
    EXPECT_EQ(5, int(Player(0)->GetPosition().x));
    EXPECT_EQ(0, int(Player(1)->GetPosition().z));
    EXPECT_FALSE(stage->IsRoundPlaced());
}

TEST_F(GameStageTest, AGuardianRoundWithoutAGuardianPlacesNobody)
{
    // All three bytes are there this time, so it is not the length that stops the packet: the
    // match holds just the two players of the fixture.
    CSendPacket packet(6220);
    for (int value : { 0, 2, 50 })
        packet.AddByte(uint8_t(value));
    const std::string before = Snapshot();
    Deliver(packet);
    EXPECT_EQ(before, Snapshot());
}

TEST_F(GameStageTest, TheOwnResultFillsTheRecordAndUpdatesCharacterAndPetDownToZero)
{
    // Gives the character and the pet known values first, since the record must show level 10 and
    // experience 1000 from before the result while the character itself ends with the new ones.
    CCharInfo* me = g_userInfo.GetCurrentChar();
    me->m_level = 10;
    me->m_experience = 1000;
    me->m_gold = 50;
    std::wcscpy(me->m_guildName, L"Guild");
    ASSERT_TRUE(g_userInfo.HandlePacket(OnePetList().get()));
    // Ties the character to the pet from the list by its key; GetCurrentPet finds the pet through
    // it, which the next assertion makes sure of.
    me->m_petKey = 2;
    CPetInfo* pet = g_userInfo.GetCurrentPet();
    ASSERT_NE(nullptr, pet);
    pet->m_energy = 30;
    pet->m_stomach = 500;
    // Read beforehand so that the test asks for one win more, whatever the record already held.
    const int winsBefore = me->GetMatchRecord(-1)->m_basicWins;
    Deliver(OwnResult(1, 11, 6, 40));
    const GameResultValues& record = stage->GetResultRecord();
    EXPECT_STREQ(L"Me", record.m_name);
    EXPECT_STREQ(L"Guild", record.m_guildName);
    EXPECT_EQ(10, record.m_levelBefore);
    EXPECT_EQ(1000, record.m_experienceBefore);
    // One word holds two bytes of the packet: the result in the low byte and the new level in the
    // next one, here 1 + 11 * 256 = 2817.
    EXPECT_EQ(1 | (11 << 8), record.m_resultWord);
    // The special share is what remains of the total after the two named parts: 100 - 30 - 10 = 60
    // experience, and below it 200 - 20 - 40 = 140 gold.
    EXPECT_EQ(100 - 30 - 10, record.m_specialExperience);
    EXPECT_EQ(200 - 20 - 40, record.m_specialGold);
    EXPECT_EQ(95, record.m_playSeconds);
    EXPECT_EQ(winsBefore + 1, me->GetMatchRecord(-1)->m_basicWins);
    EXPECT_EQ(11, me->m_level);
    // The totals of the packet are added to what was there, 1000 + 100 and 50 + 200, whereas the
    // level is replaced by the one sent.
    EXPECT_EQ(1100, me->m_experience);
    EXPECT_EQ(250, me->m_gold);
    EXPECT_EQ(6, pet->m_level);
    // 30 - 40 would be negative and stops at 0. The stomach has enough and goes from 500 to 460.
    EXPECT_EQ(0, pet->m_energy) << "the cost is above what is left";
    EXPECT_EQ(460, pet->m_stomach);
}

TEST_F(GameStageTest, TracesTheOwnResultAndTheRankingInAutomatedRuns)
{
    // Every test program runs as an automated run (KORVEL_NO_MODAL_BOXES).
    StderrCapture captured;
    Deliver(OwnResult(0, 3, 0, 0));
    CSendPacket ranking(6216);
    // A ranking without rows is valid: it is traced and still brings the match to the result
    // phase, as the last check shows.
    ranking.AddByte(0);
    Deliver(ranking);
    const std::string text = captured.Text();
    EXPECT_NE(std::string::npos, text.find("Match result 0")) << text;
    EXPECT_NE(std::string::npos, text.find("Match ranking: 0 rows")) << text;
    EXPECT_EQ(TennisGameMgr::kPhaseResult, match->GetPhase());
}

TEST_F(GameStageTest, ShowsTheRankingForFourSecondsThenTheDetailWithItsSoundForSixty)
{
    EffectSoundLog sounds;
    CountingScreenShots shots;
    // Switches the automatic capture on for this test, so that opening a result screen saves a
    // shot, and puts the old setting back at the end.
    ScopedValue<int> capture(g_clientConfig.m_autoCaptureResultScreen, 1);
    struct Case
    {
        int result;
        std::vector<int> sounds;
    };
    // The music by result (4, 3, 4) needs a BGM device, which the scripted sound has not.
    const Case cases[] = { { 0, { 62 } }, { 1, { 63 } }, { 2, { 117 } }, { 7, {} } };
    // The cases share one stage and one sound log, so each pass ends with the result screens
    // closed, sets the shot counter to 0 and remembers how many sounds were played before it.
    // Result 7 has no sound of its own and must add nothing to the log.
    for (const Case& c : cases)
    {
        const size_t playedBefore = sounds.Played().size();
        shots.saved = 0;
        Deliver(OwnResult(c.result, 5, 0, 0));
        // The phase has to be set before the notice: outside the result phase the screen refuses
        // to show the ranking.
        match->SetPhase(TennisGameMgr::kPhaseResult);
        stage->OnNotify(CGameStage::NotifyMatchPhase, nullptr, TennisGameMgr::kPhaseResult);
        ASSERT_EQ(CGameStage::ResultRanking, stage->GetResultState()) << c.result;
        EXPECT_TRUE(stage->GetResultRank()->IsActive());
        // Tests the limit from both sides: after 3999 ms the ranking still stands, and the one
        // further millisecond that makes 4000 moves on to the detail. The 60 seconds of the detail
        // are tested the same way below, with 59999 and 1.
        stage->AdvanceResultTimer(3999.0f);
        EXPECT_EQ(CGameStage::ResultRanking, stage->GetResultState());
        stage->AdvanceResultTimer(1.0f);
        EXPECT_EQ(CGameStage::ResultDetail, stage->GetResultState()) << c.result;
        EXPECT_FALSE(stage->GetResultRank()->IsActive());
        EXPECT_TRUE(stage->GetResultDetail()->IsActive());
        const std::vector<int> played = sounds.Played();
        // Compares only the sounds added in this pass, the part of the log from playedBefore on.
        EXPECT_EQ(c.sounds, std::vector<int>(played.begin() + long(playedBefore), played.end())) << c.result;
        stage->AdvanceResultTimer(59999.0f);
        EXPECT_EQ(CGameStage::ResultDetail, stage->GetResultState());
        stage->AdvanceResultTimer(1.0f);
        EXPECT_EQ(CGameStage::ResultNone, stage->GetResultState());
        EXPECT_FALSE(stage->GetResultDetail()->IsActive());
        EXPECT_EQ(2, shots.saved) << "the ranking and the detail each leave a shot";
    }
}

// The server's way back (6016) comes 10 s into the detail's 60 s: closing the screen takes the
// result screens with it, so the next match does not open under the last one's result.
TEST_F(GameStageTest, ClosingTheScreenTakesTheResultScreensWithIt)
{
    EffectSoundLog sounds;
    Deliver(OwnResult(1, 5, 0, 0));
    match->SetPhase(TennisGameMgr::kPhaseResult);
    stage->OnNotify(CGameStage::NotifyMatchPhase, nullptr, TennisGameMgr::kPhaseResult);
    // Exactly the four seconds of the ranking, so the detail is open with its full time still to
    // run when the screen closes.
    stage->AdvanceResultTimer(4000.0f);
    ASSERT_EQ(CGameStage::ResultDetail, stage->GetResultState());
    stage->OnClose();
    EXPECT_EQ(CGameStage::ResultNone, stage->GetResultState());
    EXPECT_FALSE(stage->GetResultRank()->IsActive());
    EXPECT_FALSE(stage->GetResultDetail()->IsActive());
}

TEST_F(GameStageTest, RefusesTheResultScreensOutsideTheResultPhase)
{
    EXPECT_FALSE(stage->GetResultRank()->IsActive()) << "hidden from the start";
    // Both screens are switched on by hand first. If they were left hidden, the checks below would
    // pass even when the refusal did nothing; this way it has to switch them off.
    stage->GetResultRank()->SetActive(true);
    stage->GetResultDetail()->SetActive(true);
    stage->SetResultState(CGameStage::ResultRanking);
    EXPECT_EQ(CGameStage::ResultNone, stage->GetResultState());
    EXPECT_FALSE(stage->GetResultRank()->IsActive());
    EXPECT_FALSE(stage->GetResultDetail()->IsActive());
}

TEST_F(GameStageTest, ShowsThePanelsOfTheGameType)
{
    struct Case
    {
        int gameType;
        int players;
        bool open[4];
    };
    // Panels 0 and 1 belong to the local player's team and 2 and 3 to the other one, as the next
    // test shows. Two players in game type 0 therefore open 0 and 3, one on each side, and two
    // players in type 2 open the two of a single side.
    const Case cases[] = {
        { 0, 2, { true, false, false, true } },
        { 0, 4, { true, true, true, true } },
        { 2, 2, { true, true, false, false } },
    };
    for (const Case& c : cases)
    {
        // The game type first: setting it sets the room's player count too.
        g_clientContext.SetGameMode(c.gameType);
        ScopedPlayerCount count(c.players);
        stage->SetupPanels(match.get());
        for (int index = 0; index < CGameStage::PanelCount; ++index)
            EXPECT_EQ(c.open[index], stage->GetPanel(index).IsOpen()) << c.gameType << " " << c.players << " " << index;
        // Opens all the panels again, so that a panel found closed in the next case was closed by
        // that case's own SetupPanels and not by an earlier one. GetPanel gives a const reference,
        // hence the cast.
        for (int index = 0; index < CGameStage::PanelCount; ++index)
            const_cast<CInGameGamerInfo&>(stage->GetPanel(index)).SetOpen(true);
    }
    g_clientContext.SetGameMode(0);
}

TEST_F(GameStageTest, ShowsTheRoomUsersOnThePanelsByTeam)
{
    ScopedPlayerCount count(4);
    CRoomUserList* users = g_clientContext.GetRoomUserList();
    for (int id = 0; id < 4; ++id)
    {
        CCharInfo user;
        user.m_roomId = int16_t(id);
        user.m_name[0] = wchar_t(L'A' + id);
        users->Add(user);
    }
    // The teams come from the parity of the ids, so they have to be delivered before the panels
    // are filled.
    CSendPacket teams(6202);
    teams.AddShort(4);
    for (int id = 0; id < 4; ++id)
        teams.AddShort(int16_t(id));
    Deliver(teams);
    stage->UpdatePanelCharacters();
    // Ids 0 and 2 are team 0 and ids 1 and 3 team 1. The local player 0 is A, so his team's A and
    // C fill panels 0 and 1, and B and D fill panels 2 and 3.
    const wchar_t expected[] = { L'A', L'C', L'B', L'D' };
    for (int index = 0; index < CGameStage::PanelCount; ++index)
    {
        ASSERT_NE(nullptr, stage->GetPanelCharacter(index)) << index;
        EXPECT_EQ(expected[index], stage->GetPanelCharacter(index)->m_name[0]) << index;
    }
}

TEST_F(GameStageTest, ChatLinesTakeTheirTypesColourAndForgedTypesReadAsNormalChat)
{
    // The sender has to be known: Bob is entered both as the name of match player 1 and as a user
    // of the room. GetCharInfo's result is copied, changed and set again as a whole.
    CCharInfo named = Player(1)->GetCharInfo();
    std::wcscpy(named.m_name, L"Bob");
    Player(1)->SetCharInfo(named);
    CCharInfo bob;
    bob.m_roomId = 1;
    std::wcscpy(bob.m_name, L"Bob");
    g_clientContext.GetRoomUserList()->Add(bob);
    struct Case
    {
        int type;
        const wchar_t* name;
        const wchar_t* text;
        std::wstring shown;
        uint32_t colour;
    };
    // Types 0 and 1 show the name before the text, types 2 and 4 the text alone, each in its own
    // colour. Types 3 and 6 are not accepted from a packet and fall back to type 0, name and white
    // included, so a player cannot make his line look like one of the system's.
    const Case cases[] = {
        { 0, L"Bob", L"hello", L"Bob : hello", 0xFFFFFFFF },
        { 1, L"Bob", L"team", L"Bob : team", 0xFF00FFFF },
        { 2, L"Bob", L"Bob blocked all", L"Bob blocked all", 0xFF64FFFF },
        { 4, L"Bob", L"Bob blocked you", L"Bob blocked you", 0xFFFF64FF },
        { 3, L"Bob", L"forged system line", L"Bob : forged system line", 0xFFFFFFFF },
        { 6, L"Bob", L"no chat mark", L"Bob : no chat mark", 0xFFFFFFFF },
    };
    for (const Case& c : cases)
    {
        stage->GetChatHistory().Clear();
        CSendPacket line(6008);
        line.AddByte(uint8_t(c.type));
        line.AddWString(c.name, 12);
        line.AddWString(c.text, 83);
        Deliver(line);
        ASSERT_EQ(1, stage->GetChatHistory().GetLineCount()) << c.type;
        // The name part and the text are kept apart in the line; joined, they give what the player
        // reads.
        EXPECT_EQ(c.shown, stage->GetChatHistory().GetLine(0).m_name + stage->GetChatHistory().GetLine(0).m_text)
            << c.type;
        EXPECT_EQ(c.colour, stage->GetChatHistory().GetLine(0).m_colour) << c.type;
    }
    stage->GetChatHistory().Clear();
    CSendPacket stranger(6008);
    stranger.AddByte(0);
    stranger.AddWString(L"Eve", 12);
    stranger.AddWString(L"not a player", 83);
    Deliver(stranger);
    EXPECT_EQ(0, stage->GetChatHistory().GetLineCount()) << "only the match players' lines show";
}

// The manager already stands at the game room before the packet, so this checks that 6016 keeps it
// there and locks the movement of each player. The way from slot 10 back to slot 6 is played on
// the sample court below.
TEST_F(GameStageTest, TheMatchEndReturnsToTheGameRoom)
{
    manager->ChangeStage(6);
    Deliver(CSendPacket(6016));
    EXPECT_EQ(6, manager->GetCurrentIndex());
    for (int index = 0; index < match->GetPlayerCount(); ++index)
        EXPECT_TRUE(match->GetPlayer(index)->IsMovementLocked()) << index;
}

// Uses no fixture, because GameStageTest makes a match manager before its stages and the screen
// would borrow that one. The first assertion guards the same condition against a manager left over
// from elsewhere. The engine is declared before the stage so that it outlives it.
TEST(GameStageOwnership, TheStageAloneMakesTheMatchManagerAndDeletesItWhenItGoes)
{
    RecordingMatchEngine engine;
    ASSERT_EQ(nullptr, TennisGameMgr::GetInstance());
    CGameStage stage;
    stage.CreateWithId(nullptr, 10);
    ASSERT_NE(nullptr, TennisGameMgr::GetInstance());
    EXPECT_TRUE(stage.OwnsMatch());
    stage.Destroy();
    EXPECT_EQ(nullptr, TennisGameMgr::GetInstance());
}

TEST_F(GameStageTest, OnlyTheHostAnswersAPickupRequestWithTheGrant)
{
    g_clientContext.SetMatchType(2);
    // Runs the same request once as host and once as guest. The guest pass must send no grant at
    // all, not merely a different one.
    for (bool host : { true, false })
    {
        RecordingPeerSends peers(host);
        std::unique_ptr<FieldItem> item(new FieldItem);
        item->m_id = 4;
        D3DXMatrixIdentity(&item->m_world);
        // Direct3D matrices keep the translation in the fourth row, so _43 is z and the item lies
        // at z -20.
        item->m_world._43 = -20.0f;
        match->GetFieldItems()->SpawnItem(std::move(item));
        // The request names the item in a byte, 4, and the player who wants it in an int, 1. The
        // grant carries both back as its first two bytes.
        CSendPacket pickup(3102);
        pickup.AddByte(4);
        pickup.AddInt(1);
        Deliver(pickup);
        const std::vector<RecordingPeerSends::Sent> grants = peers.Of(3104);
        ASSERT_EQ(host ? 1u : 0u, grants.size()) << host;
        if (host)
        {
            // The length is asserted before the body is indexed, so a shorter grant ends the test
            // instead of reading past its end.
            ASSERT_EQ(3u, grants[0].body.size());
            EXPECT_EQ(4, grants[0].body[0]);
            EXPECT_EQ(1, grants[0].body[1]);
            EXPECT_TRUE(grants[0].reliable);
        }
        // Empties the field, since the next pass spawns an item under the same id 4.
        match->GetFieldItems()->Reset();
    }
}

namespace
{

// The match screen over the real match manager on the sample tree's court 0 (its folder current
// and its key set while the test runs), entered from the game room as a match starts.
class GameStageOnSampleCourt : public GameStageTest
{
protected:
    // Init comes last because it loads the court: the sample tree has to be the current folder,
    // and the room and the player count have to be set by then.
    void SetUp() override
    {
        GameStageTest::SetUp();
        m_tree.reset(new SampleFixtureTree);
        m_room.reset(new ScopedMatchRoom(0, 0));
        m_players.reset(new ScopedPlayerCount(2));
        ASSERT_TRUE(match->Init());
    }
    // The tree goes last, so that the stages and the match are taken down while the folder they
    // loaded from is still current.
    void TearDown() override
    {
        m_players.reset();
        m_room.reset();
        GameStageTest::TearDown();
        m_tree.reset();
    }

private:
    std::unique_ptr<SampleFixtureTree> m_tree;
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<ScopedPlayerCount> m_players;
};

}

TEST_F(GameStageOnSampleCourt, PlaysAMatchToItsResultScreensAndReturnsToTheRoom)
{
    // Goes through the game room first, so that slot 10 is entered by a stage change, as at a real
    // match start, and becomes the current stage that receives the match's notices.
    manager->ChangeStage(6);
    manager->ChangeStage(10);
    ASSERT_EQ(10, manager->GetCurrentIndex()) << "the match began on the sample court";
    CSendPacket teams(6202);
    teams.AddShort(2);
    teams.AddShort(0);
    teams.AddShort(1);
    Deliver(teams);
    Deliver(CSendPacket(6112));
    EXPECT_EQ(TennisGameMgr::kPhaseIntro, match->GetPhase());
    Deliver(RoundStart({ { 0, 10, -120, 1 }, { 1, -10, 120, 2 } }));
    EXPECT_EQ(TennisGameMgr::kPhasePlay, match->GetPhase());
    EXPECT_TRUE(stage->IsRoundPlaced());
    // The ended flag is set, so the scores of 0 are taken as they are and the round is no longer
    // placed.
    Deliver(Point(0, 1, 0, 0));
    EXPECT_FALSE(stage->IsRoundPlaced());
    // The own result comes before the ranking: it fills the record, and the ranking then brings
    // the result phase that opens the screens.
    Deliver(OwnResult(1, 2, 0, 0));
    CSendPacket ranking(6216);
    ranking.AddByte(2);
    for (int id : { 0, 1 })
    {
        ranking.AddShort(int16_t(id));
        ranking.AddShort(0);
        for (int value : { 100, 50, 0 })
            ranking.AddInt(value);
    }
    // No notice is sent by hand here, unlike in the timer tests. The phase change itself has to
    // reach the current stage and open the ranking.
    Deliver(ranking);
    EXPECT_EQ(TennisGameMgr::kPhaseResult, match->GetPhase());
    EXPECT_EQ(CGameStage::ResultRanking, stage->GetResultState()) << "the phase's notice opened the ranking";
    EXPECT_EQ(2, stage->GetResultRank()->GetEntryCount());
    stage->AdvanceResultTimer(4000.0f);
    EXPECT_EQ(CGameStage::ResultDetail, stage->GetResultState());
    stage->AdvanceResultTimer(60000.0f);
    EXPECT_EQ(CGameStage::ResultNone, stage->GetResultState());
    Deliver(CSendPacket(6016));
    EXPECT_EQ(6, manager->GetCurrentIndex());
    EXPECT_EQ(TennisGameMgr::kPhaseIdle, match->GetPhase()) << "closing the screen returned the match to the room";
}

TEST_F(GameStageOnSampleCourt, ClearsBehindTheMatchToTransparentBlackAndLeavesThePaleGreenOfTheRooms)
{
    manager->ChangeStage(6);
    // Opaque black is what the manager has before a match. Leaving the match sets the pale green
    // instead of bringing this value back, so the colour in the room differs before and after.
    EXPECT_EQ(D3DCOLOR(0xFF000000), manager->GetClearColour());
    manager->ChangeStage(10);
    ASSERT_EQ(10, manager->GetCurrentIndex());
    EXPECT_EQ(D3DCOLOR(0x00000000), manager->GetClearColour());
    Deliver(CSendPacket(6016));
    EXPECT_EQ(6, manager->GetCurrentIndex());
    EXPECT_EQ(D3DCOLOR(0xFFB4E6B1), manager->GetClearColour());
}

TEST_F(GameStageOnSampleCourt, CountsEverySecondFunEmoteAsASpecialPointOutsideGameTypesOneAndThree)
{
    // The emotion list is one object for the whole program. The reset empties it at the end even
    // when an assertion leaves the test early.
    ScopedReset emotions([] { CEmotionList::GetInstance()->Clear(); });
    ASSERT_TRUE(CEmotionList::GetInstance()->Load("Res/Script/Word/Emotion.xml", "_en"));
    CTennisPlayer* local = match->GetLocalPlayer();
    ASSERT_NE(nullptr, local);
    local->SetRacketStats(3, 0);
    KepGuiEditBox* edit = stage->GetChatBox()->GetEditBox();
    struct Case
    {
        int gameType;
        std::vector<int> counts;
    };
    // In game type 0 the first emote raises the counter to 1, and the second completes the pair
    // and sets it back to 0. In type 3 the counter must stay at 0 after both.
    const Case cases[] = { { 0, { 1, 0 } }, { 3, { 0, 0 } } };
    for (const Case& c : cases)
    {
        g_clientContext.SetGameMode(c.gameType);
        local->ResetRacketBonusCount();
        std::vector<int> counts;
        for (size_t send = 0; send < c.counts.size(); ++send)
        {
            // Clears the motion asked for by the previous send, so that each send starts from the
            // same state.
            local->SetRequestedMotion(0);
            edit->SetText(L":)", false);
            stage->SendChat();
            counts.push_back(local->GetRacketBonusCount());
            EXPECT_EQ(0, edit->GetTextLength());
        }
        EXPECT_EQ(c.counts, counts) << c.gameType;
    }
    g_clientContext.SetGameMode(0);
}

// Follows two things over the same frames: the players stay locked as long as no round is placed,
// and the chat clears by the time added up since the notice.
TEST_F(GameStageOnSampleCourt, LocksThePlayersUntilTheRoundIsPlacedAndClearsTheChatFiveSecondsAfterANotice)
{
    manager->ChangeStage(6);
    manager->ChangeStage(10);
    ASSERT_EQ(10, manager->GetCurrentIndex());
    const std::wstring notice = L"Server restart at noon";
    // OnNotify takes its data as a pointer that is not const, hence the cast; the string lives
    // until the end of the test.
    stage->OnNotify(CGameStage::NotifyNotice, const_cast<wchar_t*>(notice.c_str()), 0);
    ASSERT_EQ(1, stage->GetChatHistory().GetLineCount());
    EXPECT_EQ(0xFFFF0000u, stage->GetChatHistory().GetLine(0).m_colour);
    stage->FrameMove(16.0f);
    EXPECT_TRUE(match->FindPlayerById(0)->IsMovementLocked()) << "no round placed yet";
    EXPECT_TRUE(match->FindPlayerById(0)->IsInputLocked());
    // 16 + 4900 = 4916 ms is still below the five seconds, so the line stays. The next 100 ms
    // bring it to 5016 and the chat is cleared.
    stage->FrameMove(4900.0f);
    EXPECT_EQ(1, stage->GetChatHistory().GetLineCount());
    stage->FrameMove(100.0f);
    EXPECT_EQ(0, stage->GetChatHistory().GetLineCount()) << "five seconds after the notice";
    EXPECT_FALSE(stage->IsChatClearPending());
    Deliver(RoundStart({ { 0, 10, -120, 1 }, { 1, -10, 120, 2 } }));
    stage->FrameMove(16.0f);
    EXPECT_FALSE(match->FindPlayerById(0)->IsMovementLocked()) << "the round is placed";
}

namespace
{

// Built on the first call and kept for the rest of the program, since the engine is given the
// address of the table and not a copy.
const std::vector<RecordedAnimation>& SampleAnimations()
{
    static const std::vector<RecordedAnimation> table = SampleMatchAnimations();
    return table;
}

// The match screen on the sample court with the sample characters' animations running on the
// match's time and their hands holding the ball, as a serve needs them.
class GameStageServing : public GameStageOnSampleCourt
{
protected:
    // Done in the constructor and not in SetUp, so the engine is prepared before
    // GameStageTest::SetUp makes the match manager on it. The base class members already exist at
    // this point, so the address of matchEngine is valid.
    GameStageServing()
    {
        RunAnimationsOnTheirOwn(&matchEngine, &SampleAnimations());
        HoldTheBallInTheSampleHands(&matchEngine);
    }
    void SetUp() override
    {
        GameStageOnSampleCourt::SetUp();
        // The players made again now that the sample tree is current, with their models.
        m_models.reset(new ScopedPlayerModels);
        ASSERT_TRUE(m_models->IsLoaded());
        for (int id : { 0, 1 })
        {
            // The base SetUp has already made these two players, so each is removed before its id
            // is used again. Pointers to the old players are invalid from here on.
            match->RemovePlayer(id);
            ASSERT_NE(nullptr, match->CreatePlayer(id, id, id));
            ASSERT_NE(nullptr, Player(id)->GetModelObject());
        }
    }
    void TearDown() override
    {
        // The models go first, while the match and the sample tree are still there.
        m_models.reset();
        GameStageOnSampleCourt::TearDown();
    }

private:
    std::unique_ptr<ScopedPlayerModels> m_models;
};

}

// Online rounds on the host (this client) whose serving user presses nothing, each frame the
// main session taking the match's shots to the peer as the client's frame does. Served by the
// local player: the HUD's countdown runs out 12 s after the round start and the server tosses; its
// gauge lets go by itself after its two five-second fills and the serve motion strikes the ball,
// some 22 s in. A ball in a server's hand is no idle ball, so the host's 20-s watchdog throws no
// shot of its own meanwhile: the first 3003 to the peer is the serve, and it flies. Served by the
// remote player, whose stand-in here holds the ball until its serve arrives: nothing goes out.
TEST_F(GameStageServing, TheOnlineServerWhoPressesNothingTossesWhenTheCountdownEndsAndServes)
{
    struct Case
    {
        int serverId;
        bool serves;
        const char* why;
    };
    const Case cases[] = {
        { 0, true, "the local player serves" },
        { 1, false, "the remote player serves" },
    };
    for (const Case& c : cases)
    {
        RecordingPeerSends peers(true);
        manager->ChangeStage(6);
        manager->ChangeStage(10);
        ASSERT_EQ(10, manager->GetCurrentIndex()) << c.why;
        CSendPacket teams(6202);
        teams.AddShort(2);
        teams.AddShort(0);
        teams.AddShort(1);
        Deliver(teams);
        Deliver(CSendPacket(6112));
        // The local player 0 stands at the near end, z -120, and the remote one at the far end, z
        // 120. The round start puts the server on his own end and the other player opposite, with
        // x turned round as well.
        const float serverZ = c.serverId == 0 ? -120.0f : 120.0f;
        Deliver(RoundStart({ { float(c.serverId), 20, serverZ, 1 }, { float(1 - c.serverId), -20, -serverZ, 3 } }));
        CTennisPlayer* server = Player(c.serverId);
        // Play state 0 marks the server, so this confirms that the round start gave the serve to
        // the intended player.
        ASSERT_EQ(0, server->GetPlayState()) << c.why;
        CTennisBall* ball = match->GetBall(0);
        ASSERT_NE(nullptr, ball) << c.why;

        const float stepMs = 50.0f;
        float playedMs = 0.0f;
        float tossMs = -1.0f;
        // Bounded: the countdown, the gauge's two fills and the serve motion fit well within.
        while (playedMs < 30000.0f && peers.Count(GameProtocol::kNetObject) == 0)
        {
            // The frame comes first and the sending second, so a shot struck in a frame goes out
            // in that same frame and playedMs is its time.
            stage->FrameMove(stepMs);
            GetGameNet()->PumpNetObjects();
            playedMs += stepMs;
            // Notes the first frame in which the serve has left its starting phase; the negative
            // value means not yet. The time is known to one step, which is the tolerance of the
            // check below.
            if (tossMs < 0.0f && server->GetServePhase() >= 1)
                tossMs = playedMs;
        }
        const std::vector<RecordingPeerSends::Sent> shots = peers.Of(GameProtocol::kNetObject);
        if (!c.serves)
        {
            EXPECT_TRUE(shots.empty()) << c.why << ": no watchdog shot while the server holds the ball";
            // Returns to the game room, so that the next case enters the match screen afresh.
            Deliver(CSendPacket(6016));
            continue;
        }
        EXPECT_NEAR(12000.0f, tossMs, stepMs) << "the countdown's 2 s delay and its 10 digits";
        ASSERT_EQ(1u, shots.size()) << c.why;
        // The body has the layout that RemoteShot builds below: one byte of net id, a four-byte
        // float, one byte, seven shorts and five bytes, 25 in all. That puts the shot type at
        // offset 20 and the id of the striker at 24.
        ASSERT_EQ(25u, shots[0].body.size());
        EXPECT_EQ(HitAct_Serve, shots[0].body[20]) << "the first shot out is the serve, at " << playedMs << " ms";
        EXPECT_EQ(0, shots[0].body[24]) << "struck by the server";
        EXPECT_GT(playedMs, 20000.0f) << "later than the watchdog's 20 s";
        // Back through the host's own dispatch: the serve flies.
        for (int frame = 0; frame < 10 && ball->GetShotCount() == 0; ++frame)
        {
            stage->FrameMove(stepMs);
            GetGameNet()->PumpNetObjects();
        }
        EXPECT_EQ(1, ball->GetShotCount());
        EXPECT_TRUE(ball->IsInPlay());
        Deliver(CSendPacket(6016));
    }
}

namespace
{

// The ball's shot (3003) as the remote player 1 sends it from the far end toward the near one.
std::vector<uint8_t> RemoteShot(int type, int hitRow)
{
    // The shot starts at x -20, y 20, z 120 and is displaced by 40 in x and -240 in z, so it ends
    // at x 20, z -120, the near end. The last byte is the striker, player 1.
    CSendPacket packet(GameProtocol::kNetObject);
    packet.AddByte(uint8_t(CTennisBall::kNetId));
    AddFloat(&packet, 0.0f);
    packet.AddByte(0);
    // Start, displacement x and z, curve and added speed, each x 100.
    for (int value : { -2000, 2000, 12000, 4000, -24000, 0, 0 })
        packet.AddShort(int16_t(value));
    for (int value : { type, hitRow, 0, 0, 1 })
        packet.AddByte(uint8_t(value));
    // The buffer begins with the packet header, which is skipped because the tests pass the
    // command and the body separately. The bytes are copied out, as the packet ends with this
    // function.
    const uint8_t* body = packet.GetBuffer() + kPacketHeaderSize;
    return std::vector<uint8_t>(body, body + packet.GetBodySize());
}

// The host's relay filter as start-up attaches it to the main session, taken off again when it goes.
class ScopedHostRelay
{
public:
    // The session is given the address of the relay member. The destructor detaches it in its
    // body, which runs before the member is destroyed, so the session is not left with a dead
    // relay.
    ScopedHostRelay() : relay(GetGameNet()) { GetGameNet()->SetVirtualServer(&relay, false); }
    ~ScopedHostRelay() { GetGameNet()->SetVirtualServer(nullptr, false); }
    // A copy would hold a second relay that the session does not know, and its end would detach
    // the first one, so copying is ruled out.
    ScopedHostRelay(const ScopedHostRelay&) = delete;
    ScopedHostRelay& operator=(const ScopedHostRelay&) = delete;

    CGameVirtualServer relay;
};

}

// On the host between points, its relay paused since the point was decided, a shot of the remote
// player 1 arrives before the next round start. A serve can only be of the next round, begun on that
// player's client before the round start reached the host: when the round start names its striker
// the server, it is played then, and the server's stand-in lets go of the ball (else it held it for
// good, and with a ball in a server's hand the host's idle watchdog stays quiet: nobody served
// again); of two such serves the later one. A return of the point just decided stays dropped, and so
// does a serve when the round start gives the serve to someone else.
TEST_F(GameStageServing, AServeThatOvertakesTheRoundStartOnThePausedHostIsPlayedWhenTheRoundStarts)
{
    struct Case
    {
        int serverId;
        int shotType;
        std::vector<int> hitRows;
        bool played;
        const char* why;
    };
    const Case cases[] = {
        { 1, HitAct_Serve, { 5 }, true, "the remote server's serve" },
        { 1, HitAct_Serve, { 4, 6 }, true, "the remote server's later serve" },
        { 1, HitAct_Stroke, { 5 }, false, "a return of the point just decided" },
        { 0, HitAct_Serve, { 5 }, false, "player 1's serve when the round start gives player 0 the serve" },
    };
    for (const Case& c : cases)
    {
        RecordingPeerSends peers(true);
        ScopedHostRelay host;
        manager->ChangeStage(6);
        manager->ChangeStage(10);
        ASSERT_EQ(10, manager->GetCurrentIndex()) << c.why;
        CSendPacket teams(6202);
        teams.AddShort(2);
        teams.AddShort(0);
        teams.AddShort(1);
        Deliver(teams);
        Deliver(CSendPacket(6112));
        // Plays a first round, served by player 1, and decides its point, so that the shots below
        // arrive between two rounds.
        Deliver(RoundStart({ { 1, 20, 120, 1 }, { 0, -20, -120, 3 } }));
        Deliver(Point(0, 0, 1, 0));
        // As the host's ball does once its referee has decided the point.
        host.relay.SetPaused(true);
        CTennisBall* ball = match->GetBall(0);
        ASSERT_NE(nullptr, ball) << c.why;

        for (int hitRow : c.hitRows)
        {
            // Arrive puts the shot in as if the peer had sent it, and ReceivePacket then takes it
            // through the session, where the relay sees it. Deliver would go straight to the
            // screen and pass the relay by.
            peers.Arrive(GameProtocol::kNetObject, RemoteShot(c.shotType, hitRow));
            GetGameNet()->GetUDPConnector()->ReceivePacket();
        }
        // A serve is held whoever will serve next, since the paused host cannot know that yet; a
        // return is not. The fourth case is therefore held here and dropped only at the round
        // start.
        EXPECT_EQ(c.shotType == HitAct_Serve, host.relay.HasHeldServe()) << c.why;
        stage->FrameMove(50.0f);
        EXPECT_EQ(0, ball->GetShotCount()) << c.why << ": nothing is played while the host is paused";

        const float serverZ = c.serverId == 1 ? 120.0f : -120.0f;
        // This round start ends the pause and decides about the held serve: it is played if its
        // striker is the server named here.
        Deliver(RoundStart({ { float(c.serverId), 20, serverZ, 1 }, { float(1 - c.serverId), -20, -serverZ, 3 } }));
        EXPECT_FALSE(host.relay.IsPaused()) << c.why;
        // Bounded: a serve let through flies at the first frame or two.
        for (int frame = 0; frame < 10 && ball->GetShotCount() == 0; ++frame)
        {
            stage->FrameMove(50.0f);
            GetGameNet()->PumpNetObjects();
        }
        EXPECT_EQ(c.played ? 1 : 0, ball->GetShotCount()) << c.why;
        EXPECT_EQ(c.played, ball->IsInPlay()) << c.why;
        if (c.played)
        {
            // With the hit rows 4 and 6 the ball must show 6: the later serve has replaced the
            // earlier one.
            EXPECT_EQ(c.hitRows.back(), ball->GetLastShot().m_hitRow) << c.why;
        }
        EXPECT_EQ(c.played || c.serverId != 1, !Player(1)->IsBallHeld()) << c.why;
        Deliver(CSendPacket(6016));
    }
}
