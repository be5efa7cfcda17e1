/*
 * Reads hit settings from files or from text in memory and checks the record, its rows and the
 * helpers that find row keys and build file paths. The HitSettings tests load prepared files
 * through the fixture tree, which suits odd line endings and overlong input; the HitSettingsText
 * tests pass their text straight to ParseHitSettings. Record keys stand on their own lines, while
 * a Hit_Plane block fills the row it names. After reading, the planes are finished: they are moved
 * by the record's z offset, mirrored, and the top plane is levelled. Tests look rows up by name
 * and compare motions by lookup too, so they don't depend on motion numbers.
 */
#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

class HitSettings : public testing::Test
{
protected:
    TennisFixtureTree m_tree;

    // A file that can't be loaded comes back as an empty pointer, so callers check it before
    // reading the record.
    static std::unique_ptr<CHitSettings> Load(const char* name)
    {
        return std::unique_ptr<CHitSettings>(LoadHitSettings((std::string("Res/Script/HitCases/") + name).c_str()));
    }
};

// The text needs a line feed after its last line, closing brace included, because a last line
// without one is never read.
std::unique_ptr<CHitSettings> Parse(const std::string& text)
{
    return std::unique_ptr<CHitSettings>(ParseHitSettings(text.data(), text.size()));
}

}

TEST_F(HitSettings, KeysAndRowNamesMatchWithoutCase)
{
    std::unique_ptr<CHitSettings> record = Load("LowerCase.txt");
    ASSERT_NE(nullptr, record);
    EXPECT_FLOAT_EQ(5.0f, record->m_hitZOffset);
    const HitRow& row = *record->FindRow("HIT_PNAME_NearLow");
    // Set only for a block that was closed; NoClose.txt below shows the opposite.
    EXPECT_EQ(1, row.m_defined);
    // Compared with a lookup by properly cased name, so the motion name in the file is matched
    // without case as well.
    EXPECT_EQ(FindMotionByName("BackHand_Near_Low"), row.m_leftMotions[kHitMotion]);
    EXPECT_FLOAT_EQ(8.0f, row.m_planeMax.x);
    EXPECT_FLOAT_EQ(12.0f, row.m_planeMax.y);
    // PlaneColor keeps the low eight bits of each value: 256 for red is red 0, alpha always 100.
    EXPECT_EQ(0x64000000u, row.m_planeColour);
    // Mended: ArriveLevel picks one of three aim targets, so 7 reads as 2.
    EXPECT_EQ(2, row.m_arriveLevel);
}

TEST_F(HitSettings, AFileTellsItsEdgeCases)
{
    // The expected values also tell how far the reading got. A scale of 1 is the record's default,
    // so 1.5 shows that the scale key was reached, while 1 beside a nonzero offset shows that
    // reading took in the offset but no scale.
    struct Case
    {
        const char* file;
        float hitZOffset;
        float characterScale;
        int guardCount;
        bool midStrokeDefined;
        const char* why;
    };
    const Case cases[] = {
        { "NoClose.txt", 0.0f, 1.5f, 4, false, "a block without } stays undefined; record keys in it still count" },
        { "LastLine.txt", 6.0f, 1.0f, 0, false, "a last line without a line feed is never read" },
        { "LongLine.txt", 4.0f, 1.0f, 0, false, "a 600-byte line ends the reading" },
        { "LongWord.txt", 0.0f, 1.5f, 0, false, "a 200-character word neither overflows nor stops the reading" },
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CHitSettings> record = Load(c.file);
        ASSERT_NE(nullptr, record) << c.file;
        EXPECT_FLOAT_EQ(c.hitZOffset, record->m_hitZOffset) << c.why;
        EXPECT_FLOAT_EQ(c.characterScale, record->m_characterScale) << c.why;
        EXPECT_EQ(c.guardCount, record->m_guardCount) << c.why;
        EXPECT_EQ(c.midStrokeDefined, record->FindRow("HIT_PNAME_MidStroke")->m_defined != 0) << c.why;
        // The row count is fixed: rows exist whether or not the file defines them.
        EXPECT_EQ(kHitRowCount, record->m_rowCount);
    }
}

TEST_F(HitSettings, CutsWordsAt127CharactersAndDropsTheirRest)
{
    std::unique_ptr<CHitSettings> record = Load("LongWord.txt");
    ASSERT_NE(nullptr, record);
    const HitRow& row = *record->FindRow("HIT_PNAME_NearLow");
    EXPECT_EQ(1, row.m_defined);
    // 199 zeros and a 7 read as 0; the next words are still 8 and 9.
    EXPECT_FLOAT_EQ(0.0f, row.m_planeMax.x);
    EXPECT_FLOAT_EQ(8.0f, row.m_planeMax.y);
    // The left motion ends up with no match, yet the right one is still read, so a word that fails
    // to resolve costs only its own field.
    EXPECT_EQ(kNoMotion, row.m_leftMotions[kHitMotion]);
    EXPECT_EQ(FindMotionByName("ForeHand_Low"), row.m_rightMotions[kHitMotion]);
}

TEST_F(HitSettings, AMissingFileGivesNoRecordAndTracesItsPath)
{
    EXPECT_EQ(nullptr, Load("Missing.txt"));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Res/Script/HitCases/Missing.txt")) << KepGetTraceMsgA();
    // A null text is refused even when the length claims there is something to read.
    EXPECT_EQ(nullptr, ParseHitSettings(nullptr, 10));
}

TEST(HitSettingsText, ReadsTheRowKeysIntoTheirFields)
{
    // One block that touches many row keys, each with its own value, so that a key stored in the
    // wrong field is noticed. NoSuchMotion, the negative ArriveLevel and UnknownKey are there for
    // their edge cases.
    std::unique_ptr<CHitSettings> record = Parse(
        "Hit_Zoffset 6\nHit_Plane HIT_PNAME_MidSmash\n{\n"
        "LMovingMotion RunLeft\nLReadyMotion BackHand_Stroke_Ready\nLVolReadyMotion Volley_BackHand\n"
        "LHitMotion BackHand_Smash\nLVolleyHitMotion Volley_BackHand_Stroke\nLRobHitMotion Lob_BackHand_Volley\n"
        "RMovingMotion RunRight\nRHitMotion ForeHand_Smash\nRVolReadyMotion NoSuchMotion\n"
        "L_HitXpos 12.5\nR_ChXpos 3\nL_Vol_HitTime 0.25\nR_Stk_HitTime 0.3\nL_Rob_HitTime 0.35\nR_SlidingTime 0.5\n"
        "L_MoveSpeed 45\nIdle2MoveInterval 100\nHit2IdleInterval 250\nPlaneColor 255 0 0\nArriveLevel -3\n"
        "BallAddSpeedPower2 4\nBallSpinPower1 2\nBallLobAddSpeedPower0 1.5\nUnknownKey 9\n}\n");
    ASSERT_NE(nullptr, record);
    const HitRow& row = *record->FindRow("HIT_PNAME_MidSmash");
    // The number belongs to the row's name, not to its place in the text, where this is the only
    // block.
    EXPECT_EQ(7, row.m_rowNumber);
    // UnknownKey was skipped without spoiling the block, which still counts as defined.
    EXPECT_EQ(1, row.m_defined);
    // Listed in the order of the motion indices: moving, ready, volley ready, hit, volley hit, lob
    // hit. The keys spell the last one Rob.
    const int left[6] = { FindMotionByName("RunLeft"),
                          FindMotionByName("BackHand_Stroke_Ready"),
                          FindMotionByName("Volley_BackHand"),
                          FindMotionByName("BackHand_Smash"),
                          FindMotionByName("Volley_BackHand_Stroke"),
                          FindMotionByName("Lob_BackHand_Volley") };
    for (int motion = 0; motion < 6; ++motion)
        EXPECT_EQ(left[motion], row.m_leftMotions[motion]) << motion;
    EXPECT_EQ(FindMotionByName("RunRight"), row.m_rightMotions[kMovingMotion]);
    EXPECT_EQ(FindMotionByName("ForeHand_Smash"), row.m_rightMotions[kHitMotion]);
    // An unknown motion name gives kNoMotion and doesn't stop the reading.
    EXPECT_EQ(kNoMotion, row.m_rightMotions[kVolleyReadyMotion]);
    // In the paired fields that follow, index 0 is the side with the L prefix and index 1 the one
    // with R.
    EXPECT_FLOAT_EQ(12.5f, row.m_hitX[0]);
    EXPECT_FLOAT_EQ(3.0f, row.m_chaseX[1]);
    EXPECT_FLOAT_EQ(0.25f, row.m_volleyHitTime[0]);
    EXPECT_FLOAT_EQ(0.3f, row.m_strokeHitTime[1]);
    EXPECT_FLOAT_EQ(0.35f, row.m_lobHitTime[0]);
    EXPECT_FLOAT_EQ(0.5f, row.m_slidingTime[1]);
    EXPECT_FLOAT_EQ(45.0f, row.m_moveSpeed[0]);
    EXPECT_EQ(100, row.m_blendIntervals[0]);
    EXPECT_EQ(250, row.m_blendIntervals[3]);
    // Alpha 100 is 0x64 in the top byte, followed by red 255 as FF and zero for green and blue.
    EXPECT_EQ(0x64FF0000u, row.m_planeColour);
    // The lower end of the range: -3 is held to 0, as 7 is held to 2.
    EXPECT_EQ(0, row.m_arriveLevel);
    // The digit that ends the key is the index into the array, so BallAddSpeedPower2 lands in
    // element 2.
    EXPECT_FLOAT_EQ(4.0f, row.m_ballAddSpeed[2]);
    EXPECT_FLOAT_EQ(2.0f, row.m_ballSpin[1]);
    EXPECT_FLOAT_EQ(1.5f, row.m_lobAddSpeed[0]);
}

TEST(HitSettingsText, FinishingMirrorsThePlanesAndLevelsTheTopPlaneAtTheTopOfTheZone)
{
    std::unique_ptr<CHitSettings> record = Parse(
        "Hit_Zoffset 6\nHit_Plane HIT_PNAME_NearSmash\n{\nPlaneMax 9 36 1\nPlaneMin 1 22 1\n"
        "TopPlaneMax 9 0 12\nTopPlaneMin 1 0 0\n}\nHit_Plane HIT_PNAME_NearLow\n{\nPlaneMax 9 5 0\nPlaneMin 1 0 0\n"
        "TopPlaneMax 0.1 0.05 0\nTopPlaneMin 0 0 0.1\n}\n");
    ASSERT_NE(nullptr, record);
    const HitRow& smash = *record->FindRow("HIT_PNAME_NearSmash");
    // Mirroring negates x and swaps the ends, so max stays above min: x from 1 to 9 becomes -9 to
    // -1. Negating without the swap would turn the range inside out. Height is kept as it is.
    EXPECT_FLOAT_EQ(-1.0f, smash.m_mirroredPlaneMax.x);
    EXPECT_FLOAT_EQ(-9.0f, smash.m_mirroredPlaneMin.x);
    EXPECT_FLOAT_EQ(36.0f, smash.m_mirroredPlaneMax.y);
    // The z of 1 in the text is replaced by the Hit_Zoffset of 6, on the mirrored corners too.
    for (const D3DXVECTOR3* corner :
         { &smash.m_planeMax, &smash.m_planeMin, &smash.m_mirroredPlaneMax, &smash.m_mirroredPlaneMin })
        EXPECT_FLOAT_EQ(6.0f, corner->z);
    EXPECT_EQ(1, smash.m_hasTopPlane);
    EXPECT_FLOAT_EQ(-1.0f, smash.m_mirroredTopPlaneMax.x);
    EXPECT_FLOAT_EQ(-9.0f, smash.m_mirroredTopPlaneMin.x);
    // The text gives y as 0 for the top plane; finishing sets it to the y of PlaneMax, 36, so the
    // top plane lies flat on the upper edge of the zone.
    for (const D3DXVECTOR3* corner :
         { &smash.m_topPlaneMax, &smash.m_topPlaneMin, &smash.m_mirroredTopPlaneMax, &smash.m_mirroredTopPlaneMin })
        EXPECT_FLOAT_EQ(36.0f, corner->y);
    // Unlike the upright plane, the top plane keeps its own depth and has the offset added: 12 + 6
    // = 18 and 0 + 6 = 6.
    EXPECT_FLOAT_EQ(18.0f, smash.m_topPlaneMax.z);
    EXPECT_FLOAT_EQ(6.0f, smash.m_topPlaneMin.z);
    // Values of 0.1 and below make no top plane.
    EXPECT_EQ(0, record->FindRow("HIT_PNAME_NearLow")->m_hasTopPlane);
}

TEST(HitSettingsText, ARowBlockOfAnUnknownNameReadsNothing)
{
    // The second block leaves out the HIT_PNAME_ prefix, which makes its name unknown too, so no
    // row may end up defined.
    std::unique_ptr<CHitSettings> record =
        Parse("Hit_Plane HIT_PNAME_Nowhere\n{\nPlaneMax 9 5 0\nGuardCount 3\n}\nHit_Plane NearLow\n{\n}\n");
    ASSERT_NE(nullptr, record);
    for (const HitRow& row : record->m_rows)
    {
        EXPECT_EQ(0, row.m_defined) << row.m_rowNumber;
        EXPECT_FLOAT_EQ(0.0f, row.m_planeMax.x);
    }
    // GuardCount is a record key, so it counts even inside a block whose row keys are dropped.
    EXPECT_EQ(3, record->m_guardCount);
}

TEST(HitSettingsText, ARecordStartsFromItsDefaults)
{
    // Text with nothing to read still gives a record, unlike a missing file or a null text.
    std::unique_ptr<CHitSettings> record = Parse("// nothing\n\n");
    ASSERT_NE(nullptr, record);
    EXPECT_FLOAT_EQ(1.0f, record->m_characterScale);
    EXPECT_FLOAT_EQ(40.0f, record->m_halfCourtZ);
    // Rows are numbered by their index from the start, before a block has named them.
    for (int number = 0; number < kHitRowCount; ++number)
        EXPECT_EQ(number, record->m_rows[static_cast<size_t>(number)].m_rowNumber);
    record = Parse("MAX_POWER 3\nCONST_CHARGE_SPEED 0.5\nBallArriveSpeed2 100\nBallConUnbalAdd 7\nADD_ITEM_RATE 0.2\n");
    EXPECT_FLOAT_EQ(3.0f, record->m_abilities[0]);
    // MAX_POWER and CONST_CHARGE_SPEED are the two ends of the ability array, so a shift in the
    // key order would show at one of them.
    EXPECT_FLOAT_EQ(0.5f, record->m_abilities[kHitAbilityCount - 1]);
    EXPECT_FLOAT_EQ(100.0f, record->m_arriveSpeeds[2]);
    EXPECT_FLOAT_EQ(7.0f, record->m_unbalancedAdd);
    EXPECT_FLOAT_EQ(0.2f, record->m_addItemRate);
}

TEST(HitSettingsText, FindsRowKeysByNameWithoutCase)
{
    struct Case
    {
        const char* name;
        int number;
    };
    // These numbers pin the order of the row keys; inserting a key in front of one of them changes
    // its number.
    for (const Case& c :
         { Case{ "LMovingMotion", 0 }, Case{ "planecolor", 30 }, Case{ "TopPlaneMin", 44 }, Case{ "ArriveLevel", 33 } })
    {
        ASSERT_NE(nullptr, FindRowKey(c.name)) << c.name;
        EXPECT_EQ(c.number, FindRowKey(c.name)->m_number);
    }
    // A record key isn't a row key, so it is not found here.
    EXPECT_EQ(nullptr, FindRowKey("Hit_Zoffset"));
    EXPECT_EQ(nullptr, FindRowKey(nullptr));
}

TEST(HitSettingsText, BuildsTheHitFilePathFromTheRegionFolderTwice)
{
    // The region is both the folder and the prefix of the file name. Only the text of the path is
    // compared, so no such file has to exist.
    EXPECT_EQ("Res/Script/Hit/EU/EU_PlayerAHit.txt", HitFilePath("EU", kPlayerHitFiles[0]));
    EXPECT_EQ("Res/Script/Hit/EU/EU_NpcGuardianHit_R.txt", HitFilePath("EU", kPlayerHitFiles[11]));
    EXPECT_EQ("Res/Script/Hit/EU/EU_PetEHit.txt", HitFilePath("EU", kPetHitFiles[4]));
}
