/*
 * Feeds stage descriptions to CStageInfo and checks both the values it keeps and the calls it
 * makes on a recording builder. Most tests compose their text with StageText and run it through
 * Parse, which gathers the result, the info, the builder's record and the message boxes in one
 * Parsed. Parsing and building happen in a single pass, so the builder's record also shows how far
 * a failed file got. The later tests cover the path lookup, the fixture files on disk and the
 * random placing of decorations.
 */
#include "client/Tennis/court/CStageInfo.h"

#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/match/RecordingStageBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace
{

// Holds the keys of both game types, so one text serves either. Each key follows a CRLF, which
// StageText relies on to find its line.
const char* const kRequired =
    "[Default]\r\nWorldFile = World.dat\r\nWorld_Chat = Chat.dat\r\nCollision = Col.dat\r\nColl_Chat = ChatCol.dat\r\n"
    "LightMap2X = 1\r\nFogNear = 100\r\nFogFar = 5000\r\nBGM = a.ogg\r\nBGM_Battle = b.ogg\r\nBGM_Chat = c.ogg\r\n"
    "Cam_Intro = Intro\r\nCam_Enter = Enter\r\n";

// The required keys with one line taken out (none when missing is empty) and sections after them.
std::string StageText(const std::string& missing, const std::string& sections = "")
{
    std::string text = kRequired;
    if (!missing.empty())
    {
        // The leading CRLF and trailing " =" make the match exact, so "BGM" does not find
        // BGM_Battle. Adding 2 steps past the CRLF, and the erase takes the line with its own
        // ending. The key must be present: a failed find plus 2 would wrap round to 1 and cut into
        // the header.
        const size_t start = text.find("\r\n" + missing + " =") + 2;
        text.erase(start, text.find("\r\n", start) + 2 - start);
    }
    return text + sections;
}

// One parse with all it left behind, returned by value so that a test can look at it after the
// stream and box recorder are gone.
struct Parsed
{
    bool ok;
    CStageInfo info;
    RecordingStageBuilder builder;
    std::vector<std::wstring> boxes;
};

// The defaults mean a match court at the highest detail used here, with a builder that refuses
// nothing. Names in failing are files the builder reports as impossible to make.
Parsed Parse(std::string text, int gameType = 0, int graphicObject = 2, std::set<std::string> failing = {})
{
    Parsed parsed;
    parsed.builder.failing = failing;
    // Has to exist before the parse to catch the boxes it raises. It ends with this function, so
    // the texts are copied out below.
    EngineMessageBoxRecorder boxes;
    std::unique_ptr<IKepStream> stream = TextStream(text);
    parsed.ok = parsed.info.Parse(stream.get(), gameType, graphicObject, &parsed.builder);
    for (const MessageBoxRecorder::Box& box : boxes.Boxes())
        parsed.boxes.push_back(box.text);
    return parsed;
}

// "o:<file>", "d:<file>" and "e:<file>" for the built sections, in file order.
std::string Sections(const RecordingStageBuilder& builder)
{
    std::string list;
    for (const std::string& built : builder.Built())
    {
        // A built entry is a kind, a space and a file: "deco Tree.dat" becomes "d:Tree.dat".
        const size_t space = built.find(' ');
        list += (list.empty() ? "" : " ") + built.substr(0, 1) + ":" + built.substr(space + 1);
    }
    return list;
}

TEST(StageInfo, ReadsEveryRequiredKeyOfAMatchCourt)
{
    const Parsed parsed = Parse(StageText(""));
    ASSERT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.boxes.empty());
    EXPECT_EQ("World.dat", parsed.info.m_worldFile);
    EXPECT_EQ("Col.dat", parsed.info.m_collisionFile);
    EXPECT_TRUE(parsed.info.m_lightMap2X);
    EXPECT_FLOAT_EQ(100.0f, parsed.info.m_fogNear);
    EXPECT_FLOAT_EQ(5000.0f, parsed.info.m_fogFar);
    // Joining the five strings lets one comparison name whichever of them is wrong.
    EXPECT_EQ("a.ogg b.ogg c.ogg Intro Enter", parsed.info.m_bgm + " " + parsed.info.m_bgmBattle + " " +
                                                   parsed.info.m_bgmChat + " " + parsed.info.m_camIntro + " " +
                                                   parsed.info.m_camEnter);
    // The sky is optional: leaving its key out gives an empty name, not a failure.
    EXPECT_TRUE(parsed.info.m_skyFile.empty());
}

// The court is built as the file is read: the tint, the sky and the world from Default, then each
// section after it in file order, each announced before it is looked at (a skipped one too).
TEST(StageInfo, HandsTheBuilderEachItemAsItReadsIt)
{
    std::string text = StageText("", "[Object]\r\nFile = Stands.dat\r\n[DecoObj]\r\nFile = Tree.dat\r\n"
                                     "[Effect]\r\nLevel = 2\r\nFile = Glow.eft\r\n[Object]\r\nFile = Crowd.dat\r\n");
    // Inserted just after the "[Default]" line, because keys appended at the end would belong to
    // the last section.
    text.insert(text.find("\r\n") + 2, "ShadowColor = 1,2,3,4\r\nSkyFile = Sky.dat\r\n");
    // At detail 1 the level 2 Effect is skipped, which shows in the expected calls as a "section"
    // with nothing built before the next one.
    const Parsed parsed = Parse(text, 0, 1);
    ASSERT_TRUE(parsed.ok);
    const std::vector<std::string> expected = { "tint 1 2 3 4",      "sky Sky.dat",     "world World.dat", "section",
                                                "object Stands.dat", "section",         "deco Tree.dat",   "section",
                                                "section",           "object Crowd.dat" };
    EXPECT_EQ(expected, parsed.builder.calls);
}

// The first thing that cannot be made or read ends the parse; what was handed over before it
// stays with the builder, and nothing after it is read.
TEST(StageInfo, StopsBuildingAtTheFirstFailure)
{
    const std::string sections = "[DecoObj]\r\nFile = Tree.dat\r\n[Object]\r\nFile = Broken.dat\r\n"
                                 "[Effect]\r\nFile = Glow.eft\r\n";
    struct Case
    {
        std::string text;
        std::set<std::string> failing;
        std::vector<std::string> built;
        const char* why;
    };
    // Without their keys the tint is still handed over as zeros and the sky with an empty name, so
    // both precede the world in each case. A refused item is itself recorded, as "object
    // Broken.dat" shows, but the Effect after it is not even announced.
    const Case cases[] = {
        { StageText("", sections), { "World.dat" }, { "tint 0 0 0 0", "sky", "world World.dat" }, "the world" },
        { StageText("Collision", sections),
          {},
          { "tint 0 0 0 0", "sky", "world World.dat" },
          "a required key after the world" },
        { StageText("", sections),
          { "Broken.dat" },
          { "tint 0 0 0 0", "sky", "world World.dat", "section", "deco Tree.dat", "section", "object Broken.dat" },
          "an Object in a later section" },
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse(c.text, 0, 2, c.failing);
        EXPECT_FALSE(parsed.ok) << c.why;
        EXPECT_EQ(c.built, parsed.builder.calls) << c.why;
    }
}

TEST(StageInfo, TheChatRoomReadsItsOwnWorldAndCollision)
{
    // Game type 1 picks World_Chat and Coll_Chat out of the same text that gives a match World.dat
    // and Col.dat.
    const Parsed parsed = Parse(StageText(""), 1);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ("Chat.dat", parsed.info.m_worldFile);
    EXPECT_EQ("ChatCol.dat", parsed.info.m_collisionFile);
}

TEST(StageInfo, AMissingRequiredKeyShowsItsLineAndFails)
{
    struct Case
    {
        const char* key;
        int gameType;
        int line;
    };
    // The last number is the one printed in the message, so it is part of the expected text and
    // differs per key. World and collision keys are paired with a game type that reads them; type
    // 2 reads Collision just as a match does.
    const Case cases[] = {
        { "WorldFile", 0, 716 },  { "World_Chat", 1, 712 }, { "Collision", 2, 742 }, { "Coll_Chat", 1, 738 },
        { "LightMap2X", 0, 751 }, { "FogNear", 0, 754 },    { "FogFar", 0, 755 },    { "BGM", 0, 758 },
        { "BGM_Battle", 0, 762 }, { "BGM_Chat", 0, 766 },   { "Cam_Intro", 0, 770 }, { "Cam_Enter", 0, 774 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const Parsed parsed = Parse(StageText(c.key), c.gameType);
        EXPECT_FALSE(parsed.ok);
        // Exactly one box: the first missing key ends the parse, so no later key can complain as
        // well.
        ASSERT_EQ(1u, parsed.boxes.size());
        // Widens the key character by character, which is enough because the keys are plain ASCII.
        const std::wstring key(c.key, c.key + std::strlen(c.key));
        // For FogFar this gives: .\Tennis\TennisGameMgr_Load (755) : [ERROR] Could not find label.
        // "FogFar"
        EXPECT_EQ(L".\\Tennis\\TennisGameMgr_Load (" + std::to_wstring(c.line) +
                      L") : [ERROR] Could not find label. \"" + key + L"\"",
                  parsed.boxes[0]);
    }
}

TEST(StageInfo, AKeyOfTheOtherGameTypeIsNotRequired)
{
    // Only the keys the current game type uses are looked up, so the absence of the other type's
    // world goes unnoticed.
    EXPECT_TRUE(Parse(StageText("World_Chat"), 0).ok);
    EXPECT_TRUE(Parse(StageText("WorldFile"), 1).ok);
}

TEST(StageInfo, RefusesTextsWithoutADefaultSection)
{
    // Neither an empty text nor one that has only an Object section can succeed, since the
    // required keys are read from Default.
    EXPECT_FALSE(Parse("").ok);
    EXPECT_FALSE(Parse("[Object]\r\nFile = a.dat\r\n").ok);
}

TEST(StageInfo, ReadsTheSkyKeysOnlyWithASkyFile)
{
    const std::string sky =
        "SkyFile = Sky.dat\r\nSkyColor = 1,2,3\r\nSkyPos = 0,-10,0\r\nSkyRotation = 90\r\nSkyScale = 2\r\n";
    std::string text = StageText("");
    text.insert(text.find("\r\n") + 2, sky);
    const Parsed parsed = Parse(text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ("Sky.dat", parsed.info.m_skyFile);
    EXPECT_EQ(3, parsed.info.m_skyColor[2]);
    EXPECT_FLOAT_EQ(-10.0f, parsed.info.m_skyPos.y);
    EXPECT_FLOAT_EQ(90.0f, parsed.info.m_skyRotation);
    EXPECT_FLOAT_EQ(2.0f, parsed.info.m_skyScale);

    std::string noFile = text;
    // The 17 characters are the whole of "SkyFile = Sky.dat", so the key stays but its value is
    // empty. The other sky keys remain in the text and must be ignored: scale reads 1 instead of
    // 2, and the third colour part 0 instead of 3.
    noFile.replace(noFile.find("SkyFile = Sky.dat"), 17, "SkyFile =");
    const Parsed without = Parse(noFile);
    ASSERT_TRUE(without.ok);
    EXPECT_FLOAT_EQ(1.0f, without.info.m_skyScale);
    EXPECT_EQ(0, without.info.m_skyColor[2]);
}

TEST(StageInfo, KeepsSectionsUpToTheObjectDetail)
{
    const std::string sections =
        "[Object]\r\nFile = Stands.dat\r\n[DecoObj]\r\nLevel = 1\r\nFile = Tree.dat\r\n"
        "[Effect]\r\nLevel = 2\r\nFile = Glow.eft\r\n[Object]\r\nLevel = 2\r\nFile = Crowd.dat\r\n";
    struct Case
    {
        int detail;
        const char* kept;
    };
    // A section is kept when its level is no higher than the detail, and one without a level
    // counts as 0. Detail 1 therefore keeps Stands and Tree but drops the two sections at level 2.
    const Case cases[] = {
        { 0, "o:Stands.dat" },
        { 1, "o:Stands.dat d:Tree.dat" },
        { 2, "o:Stands.dat d:Tree.dat e:Glow.eft o:Crowd.dat" },
    };
    for (const Case& c : cases)
    {
        const Parsed parsed = Parse(StageText("", sections), 0, c.detail);
        ASSERT_TRUE(parsed.ok) << c.detail;
        EXPECT_EQ(c.kept, Sections(parsed.builder)) << c.detail;
        // Skipped sections are announced too, so the count is 4 at each detail.
        EXPECT_EQ(4, parsed.builder.sections) << c.detail;
    }
}

TEST(StageInfo, SectionsThatCannotBeMadeFailTheFile)
{
    struct Case
    {
        const char* sections;
        int detail;
        bool ok;
        const char* why;
    };
    // The first two rows differ in order of checks: at detail 0 a level 2 section is passed over
    // before its unknown kind is noticed, whereas at detail 2 the kind is examined and fails the
    // file. Object and DecoObj need a file; Effect does not.
    const Case cases[] = {
        { "[Scoreboard]\r\nFile = a.dat\r\n", 2, false, "a section of no known kind" },
        { "[Scoreboard]\r\nLevel = 2\r\nFile = a.dat\r\n", 0, true, "the level decides before the kind" },
        { "[Object]\r\nFile =\r\n", 2, false, "an Object without a file" },
        { "[DecoObj]\r\nPosition = 1,2,3\r\n", 2, false, "a DecoObj without a file" },
        { "[Effect]\r\nPosition = 1,2,3\r\n", 2, true, "an Effect keeps its record without a file" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ok, Parse(StageText("", c.sections), 0, c.detail).ok) << c.why;
}

TEST(StageInfo, ADecorationTakesItsDefaults)
{
    const Parsed parsed = Parse(StageText("", "[DecoObj]\r\nFile = Tree.dat\r\n"));
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(1u, parsed.builder.decorations.size());
    // The builder's record pairs the parsed decoration with its final place; the defaults are read
    // from the parsed part.
    const StageDecoration& tree = parsed.builder.decorations[0].decoration;
    EXPECT_FALSE(tree.m_hasPosition2);
    EXPECT_FALSE(tree.m_hasRotation2);
    EXPECT_EQ(0, tree.m_animIndex);
    EXPECT_FLOAT_EQ(-1.0f, tree.m_animPos);
    EXPECT_FLOAT_EQ(1.0f, tree.m_scale);
    EXPECT_FALSE(tree.m_shadow);
    EXPECT_TRUE(tree.m_culling);
    EXPECT_TRUE(tree.m_particle.empty());
    EXPECT_TRUE(tree.m_boneName.empty());
}

TEST(StageInfo, AValueThatIsNoNumberReadsAsItsDefault)
{
    // 1e39 is beyond the largest float, about 3.4e38, so it cannot be stored as a finite number.
    // Each value falls back on its own: scale to 1, rotation to 0, and in the position only the
    // first and third parts, leaving the 2 between them intact.
    const Parsed parsed = Parse(StageText(
        "", "[DecoObj]\r\nFile = Tree.dat\r\nScale = 1e39\r\nRotation = -1e39\r\nPosition = 1e39,2,-1e39\r\n"));
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(1u, parsed.builder.decorations.size());
    const StageDecoration& tree = parsed.builder.decorations[0].decoration;
    EXPECT_FLOAT_EQ(1.0f, tree.m_scale);
    EXPECT_FLOAT_EQ(0.0f, tree.m_rotation);
    EXPECT_EQ("0 2 0", std::to_string(static_cast<int>(tree.m_position.x)) + " " +
                           std::to_string(static_cast<int>(tree.m_position.y)) + " " +
                           std::to_string(static_cast<int>(tree.m_position.z)));
}

TEST(StageInfo, OnlyCourtsZeroToSevenHaveAFile)
{
    // The values just outside each end of the range give null, and the two ends give a path.
    EXPECT_EQ(nullptr, StageInfoPath(-1));
    EXPECT_EQ(nullptr, StageInfoPath(8));
    EXPECT_STREQ("Res/Stage/Info/0_Tutorial.ini", StageInfoPath(0));
    EXPECT_STREQ("Res/Stage/Info/7_GuardianArena.ini", StageInfoPath(7));
    CStageInfo info;
    RecordingStageBuilder builder;
    // A court without a path fails before parsing starts, so the builder must not have been called
    // at all.
    EXPECT_FALSE(LoadStageInfo(8, 0, 2, &info, &builder));
    EXPECT_TRUE(builder.calls.empty());
}

// The installed fixtures, read through the encrypted-file path as the match reads its courts.
Parsed ParseFixture(const char* name)
{
    // Declared ahead of the stream so that the fixtures are in place when the file is opened and
    // stay there until the parse is done.
    TennisFixtureTree tree;
    Parsed parsed;
    EngineMessageBoxRecorder boxes;
    std::unique_ptr<IKepStream> stream(
        KepStreamFactory::OpenFromEncryptedFileExt((std::string("Res/Stage/Info/") + name).c_str(), "set", nullptr));
    // A file that cannot be opened leaves a null stream; testing it first turns that into a failed
    // result instead of a call through null.
    parsed.ok = stream && parsed.info.Parse(stream.get(), 0, 2, &parsed.builder);
    for (const MessageBoxRecorder::Box& box : boxes.Boxes())
        parsed.boxes.push_back(box.text);
    return parsed;
}

TEST(StageInfo, FixtureFilesReadAsTheirCasesSay)
{
    const Parsed noFogFar = ParseFixture("NoFogFar.ini");
    EXPECT_FALSE(noFogFar.ok);
    ASSERT_EQ(1u, noFogFar.boxes.size());
    // The same number that a missing FogFar gives for composed text, so the file path raises the
    // same message.
    EXPECT_NE(std::wstring::npos, noFogFar.boxes[0].find(L"(755)"));

    EXPECT_FALSE(ParseFixture("UnknownSection.ini").ok);

    // No failing names are given to the builder here, so it accepts Broken.Dat and the parse
    // succeeds with both items in file order.
    const Parsed failing = ParseFixture("FailingMesh.ini");
    ASSERT_TRUE(failing.ok);
    EXPECT_EQ("d:Res/Stage/Court01/Broken.Dat e:EftA/EF_Hit_A.eft", Sections(failing.builder));
    EXPECT_EQ(10, failing.info.m_shadowColor[0]);
    EXPECT_EQ(40, failing.info.m_shadowColor[3]);
    EXPECT_EQ(250, failing.info.m_skyColor[2]);
}

// The parser places each decoration as it reads it and hands the builder that place.
TEST(StageInfo, ASecondPositionAndRotationPlaceTheDecorationBetweenTheTwo)
{
    // Seeds the generator, draws the four fractions the parser is expected to draw, then seeds it
    // again so the parse sees the same sequence. Braced initialisers run left to right, so the
    // fractions are in draw order: x, y, z, rotation. Each lies from 0 to 1 in steps of 0.001.
    std::srand(7);
    const float fractions[4] = { std::rand() % 1001 * 0.001f, std::rand() % 1001 * 0.001f, std::rand() % 1001 * 0.001f,
                                 std::rand() % 1001 * 0.001f };
    std::srand(7);
    const Parsed parsed = ParseFixture("RandomPlace.ini");
    ASSERT_TRUE(parsed.ok);
    ASSERT_EQ(1u, parsed.builder.decorations.size());
    const RecordingStageBuilder::Decoration& tree = parsed.builder.decorations[0];
    ASSERT_TRUE(tree.decoration.m_hasPosition2 && tree.decoration.m_hasRotation2);
    // Each result is the first value plus the distance to the second times its own fraction. A
    // fraction of 0.5 in all four would give x 200, y 5, z -150 and rotation 30.
    EXPECT_FLOAT_EQ(100.0f + 200.0f * fractions[0], tree.position.x);
    EXPECT_FLOAT_EQ(10.0f * fractions[1], tree.position.y);
    EXPECT_FLOAT_EQ(-200.0f + 100.0f * fractions[2], tree.position.z);
    EXPECT_FLOAT_EQ(10.0f + 40.0f * fractions[3], tree.rotation);
}

TEST(StageInfo, WithoutASecondPositionNoRandomNumberIsDrawn)
{
    StageDecoration fixed;
    fixed.m_position = D3DXVECTOR3(1, 2, 3);
    fixed.m_rotation = 30.0f;
    std::srand(11);
    // Remembers the first number of the sequence. After reseeding, the same number must still be
    // next once the decoration is placed; a single draw inside PlaceDecoration would move the
    // sequence on.
    const int first = std::rand();
    std::srand(11);
    D3DXVECTOR3 position;
    float rotation = 0.0f;
    // With no second position or rotation set, the first ones are passed through unchanged.
    PlaceDecoration(fixed, &position, &rotation);
    EXPECT_FLOAT_EQ(3.0f, position.z);
    EXPECT_FLOAT_EQ(30.0f, rotation);
    EXPECT_EQ(first, std::rand());
}

}
