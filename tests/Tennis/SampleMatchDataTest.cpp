/*
 * Loads the sample tree's ball, shot, hit, stage, camera, effect and guardian data through the
 * client's loaders and checks that the values can be used in a match. The fixture makes the tree
 * the current folder, sets the data key found there and writes a marker to the engine's trace
 * before a test body runs. A test then loads its files and expects the marker unchanged, so a
 * loader that traces a message fails the test even when it returns a result. The tables that are
 * singletons are emptied again by scope guards.
 */
#include "client/Tennis/camera/CEffSeqMgr.h"
#include "client/Tennis/camera/CamMgr.h"
#include "client/Tennis/court/CStageInfo.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/tables/CBallFlight.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/config/CClientContext.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/RecordingStageBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kMarker = "Sample match data: nothing traced since.\n";

// The shot table is a singleton whose rows would otherwise stay for the tests run later; a plain
// function gives ScopedReset something to call.
void EmptyShotInfo()
{
    CShotInfoTable::GetInstance()->Clear();
}

// The sample tree as the data tool installs it (its scripts loose), read with the data key of
// its own Config.ini; every load must leave the trace alone.
class SampleMatchData : public testing::Test
{
protected:
    // Members are built in the order they are declared: the folder has to be current before the
    // key's initialiser runs, because ConfigKey opens a relative path.
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ ConfigKey().c_str() };

    // Runs after the members are built, so whatever reading Config.ini traced is replaced by the
    // marker and does not count against the test.
    void SetUp() override { KepTraceA("%s", kMarker); }
    static void ExpectNoTrace() { EXPECT_STREQ(kMarker, KepGetTraceMsgA()) << "a sample file was traced"; }

    // Static, as it is called while the fixture is still being built. It gives an empty key when
    // the file does not open, has no Default section or names no DataKey.
    static std::string ConfigKey()
    {
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        char key[256] = {};
        if (config && config->SelectSection("Default"))
            config->GetString("DataKey", "", key, sizeof(key));
        return key;
    }
};

}

TEST_F(SampleMatchData, BallSettingsGiveEveryShotTypeItsTrailsAndAFlightIntoTheCourt)
{
    ScriptedGuiEngine engine;
    engine.files = { "Res/Object/Ball/Tail01" };
    std::unique_ptr<CBallSetTable> table(LoadBallSettings("Res/Script/ETC/BallASet.ini", &engine.engine));
    ASSERT_NE(nullptr, table);
    ExpectNoTrace();
    EXPECT_GT(table->m_distDivide, 0.0f);
    CBallFlight flight;
    flight.SetBallSettings(table.get());
    for (int type = 0; type < kShotTypeCount; ++type)
    {
        const BallSetRow* row = table->FindRowByType(type);
        ASSERT_NE(nullptr, row);
        for (IKepTextureHandle* texture : row->m_trailTextures)
            EXPECT_NE(nullptr, texture) << kShotTypeNames[type];
        EXPECT_GT(row->m_divide[0], 0.0f) << kShotTypeNames[type];
        EXPECT_GT(row->m_reduceDist, 0.0f) << kShotTypeNames[type];
        CShotRecord shot;
        shot.m_shotType = type;
        // The nominal landing is x = 10 - 20 = -10 and z = -100 + 190 = 90; the limits of 45 and
        // 115 below leave a shot type room to bend or shorten its flight, but not to leave the
        // court.
        shot.m_start = D3DXVECTOR3(10, 12, -100);
        shot.m_displacement = D3DXVECTOR3(-20, 0, 190);
        flight.BuildFlight(shot);
        const D3DXVECTOR3& landing = flight.GetCurve(0)[3];
        EXPECT_LE(std::fabs(landing.x), 45.0f) << kShotTypeNames[type];
        EXPECT_LE(std::fabs(landing.z), 115.0f) << kShotTypeNames[type];
        EXPECT_GT(flight.GetStartSpeed(0), CBallFlight::kSpeedFloor) << kShotTypeNames[type];
        // The rally's shots clear the ground where they cross the net.
        float t = 0.0f;
        D3DXVECTOR3 atNet;
        // Types after HitAct_Serve are left out. The others start at z = -100 and head for z = 90,
        // so the flight must have a point at the net, z = 0, and it has to be higher than 3.
        if (type <= HitAct_Serve)
        {
            ASSERT_TRUE(flight.PointAtZ(0.0f, 0, &t, &atNet)) << kShotTypeNames[type];
            EXPECT_GT(atNet.y, 3.0f) << kShotTypeNames[type];
        }
    }
    // Free has to come before the count: the table itself is destroyed only at the end of the
    // test, after the check, so its textures would still be counted as live.
    table->Free();
    EXPECT_EQ(0, engine.LiveHandles());
}

TEST_F(SampleMatchData, ShotInformationGivesTheRacketSpecialsTheirShots)
{
    ScopedReset table(&EmptyShotInfo);
    CShotInfoTable* shots = CShotInfoTable::GetInstance();
    shots->Load("Res/Script/ETC/ShotInfo.ini");
    ExpectNoTrace();
    ASSERT_GE(shots->GetRowCount(), 3);
    for (int index = 0; index < shots->GetRowCount(); ++index)
    {
        const ShotInfoRow& row = *shots->GetRow(index);
        EXPECT_NE('\0', row.m_name[0]) << index;
        // The range is half open: HitAct_AttSpec0 is the lowest type allowed and kShotTypeCount -
        // 1 the highest, so a type below the specials fails.
        EXPECT_GE(row.m_shotType, HitAct_AttSpec0) << row.m_name;
        EXPECT_LT(row.m_shotType, kShotTypeCount) << row.m_name;
    }
}

TEST_F(SampleMatchData, EveryHitFileOfEveryCharacterAndPetDefinesEveryRow)
{
    std::vector<const char*> files(std::begin(kPlayerHitFiles), std::end(kPlayerHitFiles));
    files.insert(files.end(), std::begin(kPetHitFiles), std::end(kPetHitFiles));
    for (const char* file : files)
    {
        const std::string path = HitFilePath("EU", file);
        std::unique_ptr<CHitSettings> record(LoadHitSettings(path.c_str()));
        ASSERT_NE(nullptr, record) << path;
        EXPECT_GT(record->m_hitZOffset, 0.0f) << path;
        EXPECT_GT(record->m_maxRunSpeed, 0.0f) << path;
        // Checked before the loop, so that a wrong number of rows is reported as such and not as a
        // series of undefined rows.
        ASSERT_EQ(kHitRowCount, record->m_rowCount);
        for (const HitRow& row : record->m_rows)
        {
            EXPECT_EQ(1, row.m_defined) << path << " " << kHitRowNames[row.m_rowNumber];
            EXPECT_GT(row.m_planeMax.x, row.m_planeMin.x) << path << " " << kHitRowNames[row.m_rowNumber];
            EXPECT_GT(row.m_planeMax.y, row.m_planeMin.y) << path << " " << kHitRowNames[row.m_rowNumber];
            // Both hands have six motions a row, and one slot left at kNoMotion is enough to fail
            // the file.
            for (int motion = 0; motion < 6; ++motion)
            {
                EXPECT_NE(kNoMotion, row.m_leftMotions[motion]) << path << " " << kHitRowNames[row.m_rowNumber];
                EXPECT_NE(kNoMotion, row.m_rightMotions[motion]) << path << " " << kHitRowNames[row.m_rowNumber];
            }
        }
    }
    ExpectNoTrace();
}

TEST_F(SampleMatchData, EveryCourtHasAStageFileWithADecorationOnABoneAnEffectAndADetailSection)
{
    for (int court = 0; court < 8; ++court)
    {
        SCOPED_TRACE(court);
        EngineMessageBoxRecorder boxes;
        CStageInfo highest;
        RecordingStageBuilder highestBuilt;
        // The third argument is the detail level and the second picks the chat room's version of
        // the court. Each load gets its own info and builder, so the counts compared below do not
        // mix.
        ASSERT_TRUE(LoadStageInfo(court, 0, 2, &highest, &highestBuilt));
        CStageInfo lowest;
        RecordingStageBuilder lowestBuilt;
        ASSERT_TRUE(LoadStageInfo(court, 0, 0, &lowest, &lowestBuilt));
        CStageInfo chat;
        RecordingStageBuilder chatBuilt;
        ASSERT_TRUE(LoadStageInfo(court, 1, 0, &chat, &chatBuilt));
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_FALSE(highest.m_skyFile.empty());
        EXPECT_GT(highest.m_fogFar, highest.m_fogNear);
        ASSERT_FALSE(highestBuilt.decorations.empty());
        EXPECT_FALSE(highestBuilt.decorations[0].decoration.m_boneName.empty());
        EXPECT_FALSE(highestBuilt.decorations[0].decoration.m_particle.empty());
        EXPECT_EQ(1u, highestBuilt.effects.size());
        // Level 2 must build exactly one thing more than level 0: if the lowest detail builds 5,
        // the highest builds 6.
        EXPECT_EQ(highestBuilt.Built().size(), lowestBuilt.Built().size() + 1) << "the Level 2 section";
    }
    ExpectNoTrace();
}

TEST_F(SampleMatchData, EveryCameraFlightTheMatchAndTheCourtsNameIsLoaded)
{
    EngineMessageBoxRecorder boxes;
    CamMgr flights;
    ASSERT_TRUE(flights.LoadList("Res/Script/Cam/CamAnimList.xml"));
    std::vector<std::string> names = { "CAM_DEATH_00",          "CAM_DEATH_01",
                                       "CAM_DEATH_02",          "CAM_GET_POINT_0",
                                       "CAM_GET_POINT_1",       "CAM_GET_POINT_2",
                                       "CAM_GUARDIAN_ENTER",    "CAM_STAGE_ENTER_Titanor",
                                       "CAM_STAGE_ENTER_Scarlo" };
    // The courts name their own intro and entrance flights, two names a court, so 16 join the nine
    // fixed ones.
    for (int court = 0; court < 8; ++court)
    {
        CStageInfo info;
        RecordingStageBuilder built;
        ASSERT_TRUE(LoadStageInfo(court, 0, 2, &info, &built));
        names.push_back(info.m_camIntro);
        names.push_back(info.m_camEnter);
    }
    // These gather over all the flights: no single one has to follow the player, follow the ball
    // or cycle, but the set must hold an example of each.
    bool linkedToPlayer = false;
    bool linkedToBall = false;
    bool cycling = false;
    for (const std::string& name : names)
    {
        const CamAnim* flight = flights.Find(name.c_str());
        ASSERT_NE(nullptr, flight) << name;
        ASSERT_FALSE(flight->m_steps.empty()) << name;
        cycling = cycling || flight->m_cycle;
        for (const auto& step : flight->m_steps)
        {
            EXPECT_GT(step->m_time, 0.0f) << name;
            EXPECT_EQ(1, step->m_eyePath.GetSegmentCount()) << name;
            EXPECT_EQ(1, step->m_targetPath.GetSegmentCount()) << name;
            linkedToPlayer = linkedToPlayer || step->m_link == 1;
            linkedToBall = linkedToBall || step->m_link == 2;
        }
    }
    EXPECT_TRUE(linkedToPlayer && linkedToBall && cycling);
    for (int court = 0; court < 8; ++court)
    {
        CStageInfo info;
        RecordingStageBuilder built;
        ASSERT_TRUE(LoadStageInfo(court, 0, 2, &info, &built));
        // Find is used without a null check, since the loop over the names has already asserted
        // that these flights exist.
        EXPECT_FALSE(flights.Find(info.m_camIntro.c_str())->m_cycle) << "an intro ends so the match can start";
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectNoTrace();
}

TEST_F(SampleMatchData, TheEffectSequencesLoadAndTheGuardiansEntranceHasAnAttachedAPlacedEffectAndSounds)
{
    // The sequences live in a singleton, so they are released on every way out of the test, a
    // failed assertion included.
    ScopedReset released{ [] { CEffSeqMgr::GetInstance().Release(); } };
    CEffSeqMgr& sequences = CEffSeqMgr::GetInstance();
    ASSERT_TRUE(sequences.LoadList("Res/Script/EffSeq/EffSeqList.ini"));
    ASSERT_EQ(2, sequences.GetSequenceCount());
    const EffSeq* entrance = sequences.GetSequence(0);
    ASSERT_EQ(2u, entrance->m_entries.size());
    EXPECT_TRUE(entrance->m_entries[0].m_attach);
    EXPECT_FALSE(entrance->m_entries[1].m_attach);
    EXPECT_NE(entrance->m_entries[0].m_time, entrance->m_entries[1].m_time);
    for (const EffSeqEntry& entry : entrance->m_entries)
    {
        EXPECT_NE(-1, entry.m_sound);
        EXPECT_LE(entry.m_time, entrance->m_totalTime);
    }
    ExpectNoTrace();
}

TEST_F(SampleMatchData, TheGuardiansAndTheirBattleItemListsLoadInEveryLanguageWithoutABox)
{
    EngineMessageBoxRecorder boxes;
    // Read before the loop changes the language; each pass puts this one back when chosen goes out
    // of scope.
    const int restoredLanguage = g_clientContext.GetLanguageIndex();
    for (int language : { 3, int(CClientContext::LanguageGerman), int(CClientContext::LanguageEnglishUK),
                          int(CClientContext::LanguageSpanish), int(CClientContext::LanguageFrench),
                          int(CClientContext::LanguageItalian) })
    {
        ScopedSetting<int> chosen([](int index) { g_clientContext.SetLanguage(index); }, language, restoredLanguage);
        // A new manager for each language, so the 3 guardians and 2 item lists are one load's and
        // do not add up.
        GuardianInfoMgr guardians;
        EXPECT_TRUE(guardians.LoadList("Res/Script/MonSet/GuadianInfo.xml")) << g_clientContext.GetLanguageSuffix(true);
        ASSERT_EQ(3, guardians.GetGuardianCount());
        EXPECT_EQ(2, guardians.GetBattleItemListCount());
        for (int id = 1; id <= 3; ++id)
        {
            const GuardianEntry* guardian = guardians.FindGuardian(id);
            ASSERT_NE(nullptr, guardian);
            EXPECT_FALSE(guardian->m_name.empty()) << id << g_clientContext.GetLanguageSuffix(true);
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    ExpectNoTrace();
}
