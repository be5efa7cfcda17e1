/*
 * Tests how effect sequences are loaded from encrypted script files and played against a match.
 * The fixture writes a list and numbered sequence files into a temporary folder, loads them,
 * starts a sequence for a player id with Play and moves time on with Update. What was fired is
 * read back from two recordings, the engine's log and the sound entries. The manager is one shared
 * instance, so the fixture releases it around a test. The list and its files must be written
 * before Load, and Load must come before Play.
 */
#include "client/Tennis/camera/CEffSeqMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "engine/include/KepExports.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The files are encrypted with this key and m_key makes the same one current for the loader, so
// both must use this constant.
const char kKey[] = "Effect sequence fixtures";

// One AddEffSeq section: time, attach, effects and sound, placed at (1, 2, 3) heading +z.
std::string Entry(int time, bool attach, int effect1, int effect2, int sound)
{
    // An id of -1 means no effect or no sound. Place, scale and particle keys are the same in
    // every entry, so tests tell entries apart by time, attachment and ids.
    return "[AddEffSeq]\nTime = " + std::to_string(time) + "\nAttach = " + (attach ? "1" : "0") +
           "\nPos = 1,2,3\nHead = 0,0,1\nScale = 1.5\nEff1ID = " + std::to_string(effect1) +
           "\nEff2ID = " + std::to_string(effect2) +
           "\nParPath = Res/Effect/Particle/Att_000.ssp\nParBone = Bip01\nSoundID = " + std::to_string(sound) + "\n";
}

std::string Sequence(int totalTime, const std::string& entries = "")
{
    return "[Default]\nTotalTime = " + std::to_string(totalTime) + "\n" + entries;
}

// A tree of sequence files of the test's own, current and keyed while it lives; a match on the
// test bed with its effect tables, and the sequences released before and after.
class EffectSequences : public testing::Test
{
protected:
    // Declaration order matters, since members are destroyed in reverse: the match goes first,
    // then the sequences are released while the bed still exists, and the folder goes last.
    TempDirectory m_folder;
    ScopedCurrentDirectory m_cwd{ m_folder.Path() };
    ScopedDataKey m_key{ kKey };
    MatchTestBed bed{ 5 };
    ScopedMatchRoom room{ 6, 0 };
    ScopedReset m_sequences{ [] { CEffSeqMgr::GetInstance().Release(); } };
    TennisGameMgr match{ &bed.engine };
    CEffSeqMgr& sequences = CEffSeqMgr::GetInstance();

    void SetUp() override
    {
        // The tables come before any sequence, because loading one checks its effect ids against
        // them.
        ASSERT_TRUE(match.LoadEffectTable());
        ASSERT_TRUE(match.LoadGuardianEffects());
        bed.engine.log.clear();
    }

    void Write(const std::string& name, const std::string& text)
    {
        // Load asks for the list by an .ini name while the file on disk ends in .set; the loads
        // that succeed rely on the loader making that change.
        ASSERT_TRUE(m_folder.WriteFile("Res/Script/EffSeq/" + name + ".set", EncryptSetFile(text, kKey)));
    }

    void WriteList(int count) { Write("EffSeqList", "[Default]\nEffSeqCnt = " + std::to_string(count) + "\n"); }

    bool Load() { return sequences.LoadList("Res/Script/EffSeq/EffSeqList.ini"); }

    std::vector<std::string> EngineEffects() const
    {
        std::vector<std::string> effects;
        for (const std::string& entry : bed.engine.log)
        {
            // Searching backwards from position 0 matches a prefix only. An entry without " group"
            // is kept whole, because substr then receives npos.
            if (entry.rfind("PlayEffect", 0) == 0 || entry.rfind("StopEffect", 0) == 0)
                effects.push_back(entry.substr(0, entry.find(" group")));
        }
        return effects;
    }
};
}

TEST_F(EffectSequences, LoadsAsManyFilesAsTheListCountsInTheirNumberOrder)
{
    // Twelve files take the index past one digit, so the names run from EffSeq000 to EffSeq011.
    WriteList(12);
    for (int index = 0; index < 12; ++index)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "EffSeq%03d", index);
        // The total time carries the index, 700 for file 7, so a swapped or skipped file shows up
        // in the comparison.
        Write(name, Sequence(100 * index));
    }
    ASSERT_TRUE(Load());
    ASSERT_EQ(12, sequences.GetSequenceCount());
    for (int index = 0; index < 12; ++index)
        EXPECT_EQ(static_cast<uint32_t>(100 * index), sequences.GetSequence(index)->m_totalTime);
}

TEST_F(EffectSequences, FailsTheLoadAtTheFirstBadFile)
{
    struct Case
    {
        std::string list;
        std::string second;
        bool loaded;
        int count;
        const char* why;
    };
    // The count is checked on failure too: files read before the bad one stay loaded, so a missing
    // third file leaves 2 and a bad second one leaves 1. An entry with nothing but a Time fails
    // the load after a Default section, yet passes in the file that has no Default.
    const Case cases[] = {
        { "[Default]\nEffSeqCnt = 2\n", Sequence(100, Entry(0, false, 1, 2, 3)), true, 2, "a good pair" },
        { "[Default]\nEffSeqCnt = 3\n", Sequence(100), false, 2, "a third file that is not there" },
        { "[Default]\nEffSeqCnt = 2\n", Sequence(100, "[AddEffSq]\nTime = 0\n"), false, 1, "a misnamed section" },
        { "[Default]\nEffSeqCnt = 2\n", "[Default]\nTime = 100\n", false, 1, "Default without TotalTime" },
        { "[Default]\nEffSeqCnt = 2\n", "[AddEffSeq]\nTime = 0\n", true, 2, "no Default: a total time of 0" },
        { "[Default]\nEffSeqCnt = 2\n", Sequence(100, Entry(0, false, 1, 2, 3) + "[AddEffSeq]\nTime = 5\n"), false, 1,
          "an entry without its other keys" },
        { "[Default]\nCount = 2\n", Sequence(100), false, 0, "a list without EffSeqCnt" },
        { "[Other]\nEffSeqCnt = 2\n", Sequence(100), true, 0, "a list without Default loads nothing" },
        { "[Default]\nEffSeqCnt = 0\n", Sequence(100), true, 0, "a count of 0" },
    };
    // The rounds share one manager without a release between them, so the counts also show that a
    // new Load drops the earlier sequences: the sixth case leaves 1 and the seventh expects 0.
    for (const Case& c : cases)
    {
        Write("EffSeqList", c.list);
        Write("EffSeq000", Sequence(50));
        Write("EffSeq001", c.second);
        EXPECT_EQ(c.loaded, Load()) << c.why;
        EXPECT_EQ(c.count, sequences.GetSequenceCount()) << c.why;
    }
}

TEST_F(EffectSequences, FailsWithoutTheListAndTracesAListItCannotParse)
{
    EXPECT_FALSE(Load()) << "no list file";
    Write("EffSeqList", "[Default]\nEffSeqCnt = 1\n[Default]\nEffSeqCnt = 2\n");
    EXPECT_FALSE(Load()) << "a repeated section in the list";
    // The traced path is the .ini name given to Load, not the name of the file written.
    EXPECT_STREQ("An Error has occurred trying to open (Res/Script/EffSeq/EffSeqList.ini) for parsing. \n",
                 KepGetTraceMsgA());
}

TEST_F(EffectSequences, ReadsEveryKeyOfAnEntryAndTracesEffectsOutsideTheirTables)
{
    WriteList(1);
    // 47 and 29 are the last ids their tables accept. An id outside its table becomes -1 and the
    // load still succeeds, so the entry keeps its place in the list.
    Write("EffSeq000",
          Sequence(900, Entry(250, true, 47, 29, 12) + Entry(300, false, 48, 30, -1) + Entry(350, false, -2, -1, -1)));
    ASSERT_TRUE(Load());
    const EffSeq* sequence = sequences.GetSequence(0);
    ASSERT_NE(nullptr, sequence);
    ASSERT_EQ(3u, sequence->m_entries.size());
    const EffSeqEntry& first = sequence->m_entries[0];
    EXPECT_EQ(250u, first.m_time);
    EXPECT_TRUE(first.m_attach);
    EXPECT_EQ(D3DXVECTOR3(1, 2, 3), first.m_position);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), first.m_heading);
    EXPECT_EQ(1.5f, first.m_scale);
    EXPECT_EQ(47, first.m_effect1);
    EXPECT_EQ(29, first.m_effect2);
    EXPECT_TRUE(first.m_hasParticle);
    EXPECT_STREQ("Res/Effect/Particle/Att_000.ssp", first.m_particlePath);
    EXPECT_STREQ("Bip01", first.m_particleBone);
    EXPECT_EQ(12, first.m_sound);
    EXPECT_EQ(-1, sequence->m_entries[1].m_effect1) << "48 is past the global table";
    EXPECT_EQ(-1, sequence->m_entries[1].m_effect2) << "30 is past the guardian table";
    EXPECT_EQ(-1, sequence->m_entries[2].m_effect1);
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Eff1ID -2"));
}

TEST_F(EffectSequences, RefusesANegativeOrUnloadedIndex)
{
    WriteList(1);
    Write("EffSeq000", Sequence(100));
    ASSERT_TRUE(Load());
    // Play takes the player id first and the sequence index second. With one file loaded, index 1
    // is the first past the end. No player 0 was created, and starting index 0 still succeeds.
    EXPECT_FALSE(sequences.Play(0, -1));
    EXPECT_FALSE(sequences.Play(0, 1));
    EXPECT_EQ(0, sequences.GetRunningCount());
    EXPECT_TRUE(sequences.Play(0, 0));
    EXPECT_EQ(1, sequences.GetRunningCount());
}

TEST_F(EffectSequences, FiresEntriesOnceWhenTheirTimeComesInFileOrder)
{
    match.CreatePlayer(0, 3, 0);
    WriteList(1);
    // The entry at 100 is written after the two at 200, so the manager may not stop looking at the
    // first entry that is not yet due.
    Write("EffSeq000", Sequence(500, Entry(0, true, 5, -1, 1) + Entry(200, false, 11, -1, 2) +
                                         Entry(200, true, -1, 26, 3) + Entry(100, false, -1, -1, -1)));
    ASSERT_TRUE(Load());
    ASSERT_TRUE(sequences.Play(3, 0));
    struct Case
    {
        float ms;
        std::vector<std::string> sounds;
        int running;
        const char* why;
    };
    // The clock reads 50, 100, 200, 499 and 500 after the first five frames. An entry fires in the
    // frame whose added time reaches it, but the end is tested on the time the frame starts with,
    // so the sequence outlives the frame that reaches 500 by one.
    const Case frames[] = {
        { 50.0f, { "1" }, 1, "time 0 fires in the first update" },
        { 50.0f, {}, 1, "the empty entry at 100 fires and does nothing" },
        { 100.0f, { "2", "3" }, 1, "two entries at 200 in file order" },
        { 299.0f, {}, 1, "499 of 500 ms" },
        { 1.0f, {}, 1, "500 reached in this frame" },
        { 16.0f, {}, 0, "ends in the first frame that starts at its total time" },
    };
    for (const Case& c : frames)
    {
        // Sounds are cleared so that a case sees its own frame, while the engine log keeps growing
        // and is checked once for the whole run.
        bed.sound.entries.clear();
        sequences.Update(c.ms, &match);
        EXPECT_EQ(c.sounds, bed.sound.entries) << c.why;
        EXPECT_EQ(c.running, sequences.GetRunningCount()) << c.why;
    }
    const std::vector<std::string> effects = EngineEffects();
    ASSERT_EQ(4u, effects.size());
    EXPECT_NE(std::string::npos, effects[0].find(" follow")) << "the first entry's effect is attached to the player";
    EXPECT_EQ(std::string::npos, effects[1].find(" follow")) << "the second is placed";
    EXPECT_NE(std::string::npos, effects[2].find("/EftG/")) << "the third plays from the guardian table";
    EXPECT_EQ(1, std::count_if(effects.begin(), effects.end(),
                               [](const std::string& entry) { return entry.rfind("StopEffect", 0) == 0; }))
        << "the one placed effect is stopped when the sequence ends; the attached one is the player's";
    EXPECT_EQ(0u, effects.back().rfind("StopEffect", 0));
}

TEST_F(EffectSequences, EndsASequenceOfNoTimeOrOnlyDefaultWithoutPlayingAnything)
{
    match.CreatePlayer(0, 3, 0);
    WriteList(2);
    // The end is tested before entries fire, so with a total time of 0 even an entry at time 0
    // stays silent.
    Write("EffSeq000", Sequence(0, Entry(0, false, 11, -1, 1)));
    Write("EffSeq001", Sequence(300));
    ASSERT_TRUE(Load());
    ASSERT_EQ(0u, sequences.GetSequence(1)->m_entries.size());
    ASSERT_TRUE(sequences.Play(3, 0));
    ASSERT_TRUE(sequences.Play(3, 1));
    sequences.Update(16.0f, &match);
    EXPECT_EQ(1, sequences.GetRunningCount()) << "total time 0 ends in the first update";
    // With the update above, 19 frames of 16 ms make 304, past 300, and the 20th ends the
    // sequence; the loop leaves one frame to spare.
    for (int frame = 0; frame < 20; ++frame)
        sequences.Update(16.0f, &match);
    EXPECT_EQ(0, sequences.GetRunningCount());
    EXPECT_TRUE(bed.sound.entries.empty());
    EXPECT_TRUE(EngineEffects().empty());
}

TEST_F(EffectSequences, SkipsAttachedEffectsOfAPlayerWhoHasLeftAndStopsPlacedOnesWithStopAll)
{
    WriteList(1);
    Write("EffSeq000", Sequence(1000, Entry(0, true, 5, 26, -1) + Entry(0, false, 11, 20, -1)));
    ASSERT_TRUE(Load());
    // No player 9 exists, and Play accepts the id all the same. The missing player matters when
    // the attached entry fires; placed effects need none.
    ASSERT_TRUE(sequences.Play(9, 0));
    sequences.Update(16.0f, &match);
    const std::vector<std::string> played = EngineEffects();
    ASSERT_EQ(2u, played.size()) << "only the two placed effects";
    sequences.StopAll();
    EXPECT_EQ(0, sequences.GetRunningCount());
    const std::vector<std::string> after = EngineEffects();
    EXPECT_EQ(2, std::count_if(after.begin(), after.end(),
                               [](const std::string& entry) { return entry.rfind("StopEffect", 0) == 0; }));
}

// The guardian battle with computer partners: entering the entrance starts sequence 0 on each
// partner of model 3 (Titanor), and on nobody else; its entries then play on that partner.
TEST_F(EffectSequences, TheEntranceStartsSequenceZeroOnEveryModelThreePartnerOnly)
{
    // This room takes the place of the fixture's until the test ends.
    ScopedMatchRoom guardianRoom{ 0, 2 };
    WriteList(1);
    Write("EffSeq000", Sequence(300, Entry(0, true, 5, -1, 7)));
    ASSERT_TRUE(Load());
    struct Who
    {
        int controlType;
        int id;
        int model;
        bool partner;
        D3DXVECTOR3 at;
    };
    const Who players[] = {
        { 0, 0, 3, false, D3DXVECTOR3(-20, 0, -20) }, // a player of the same model, not a partner
        { 3, 10, 3, true, D3DXVECTOR3(0, 0, 90) },    // Titanor
        { 3, 11, 4, true, D3DXVECTOR3(-30, 0, 90) },  // Scarlo: a guardian effect, no sequence
        { 3, 12, 3, true, D3DXVECTOR3(30, 0, 90) },   // a second Titanor
    };
    for (const Who& who : players)
    {
        CTennisPlayer* player = match.CreatePlayer(who.controlType, who.id, who.model);
        ASSERT_NE(nullptr, player) << who.id;
        player->SetGuardianPartner(who.partner);
        player->SetPosition(who.at);
        player->SetDirection(D3DXVECTOR3(0, 0, 1));
    }
    match.SetPhase(3);
    EXPECT_EQ(2, sequences.GetRunningCount()) << "one for each Titanor";

    // Whatever the phase change itself logged is dropped, leaving just what the sequences play.
    bed.engine.log.clear();
    bed.sound.entries.clear();
    sequences.Update(16.0f, &match);
    EXPECT_EQ((std::vector<std::string>{ "7", "7" }), bed.sound.entries);
    std::vector<std::string> placesPlayed;
    // Cuts the first two space-separated fields, so the rest starts with the scale, 1.5 from
    // Entry, followed by position, heading and the follow mark.
    for (const std::string& effect : EngineEffects())
        placesPlayed.push_back(effect.substr(effect.find(' ', effect.find(' ') + 1) + 1));
    const D3DXVECTOR3 heading(0, 0, 1);
    // The expected places are the partners' own positions rather than the file's Pos of 1,2,3, in
    // the order the partners were created.
    const std::vector<std::string> onTheTitanors = {
        MatchLogNumber(1.5f) + " " + MatchLogVector(&players[1].at) + " " + MatchLogVector(&heading) + " follow",
        MatchLogNumber(1.5f) + " " + MatchLogVector(&players[3].at) + " " + MatchLogVector(&heading) + " follow",
    };
    EXPECT_EQ(onTheTitanors, placesPlayed) << "attached to each Titanor where it stands";

    // Stopping the running sequences first means that a count above 0 afterwards could come only
    // from phase 4.
    sequences.StopAll();
    match.SetPhase(4);
    EXPECT_EQ(0, sequences.GetRunningCount()) << "only the entrance starts it";
}
