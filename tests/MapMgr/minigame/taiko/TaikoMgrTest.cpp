/*
 * Plays short songs through the taiko game at fixed frames and checks judged presses, tones,
 * animation frames and the final result. TaikoPlay writes the song file, loads it and starts the
 * game, so those tests just choose the frames to press or run to. The last tests hand prepared
 * files to LoadSongFile instead and check the parsed notes, the choice of song and the boxes
 * raised by broken settings. Sound logs and box recorders are created before the game they listen
 * to.
 */
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/minigame/taiko/TaikoFixtures.h"

#include "engine/include/KepExports.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/match/EffectSoundLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The taiko game's judging, results and files at a fixed frame of 1/16 s: notes move 10 pixels a
// frame, so a note due at 1 s is 10 pixels away after frame 15 and on the drum after frame 16.
namespace
{

const int kSounds = 310;

// The tone a miss plays on a generator seeded with seed: 298 + its first draw mod 10.
int MissToneAfterSeed(unsigned seed)
{
    // This reseeds the global generator and leaves it one draw on, so a test must seed again
    // before it plays.
    std::srand(seed);
    return TaikoMgr::kFirstToneSound + std::rand() % 10;
}

// The end comes at 5 s, frame 80, so a test that stops at frame 40 sees the note judged but no
// result yet.
const std::vector<SongNote> kOneNote = {
    { 0, "1.0", "Note_1", "E", "Basic" },
    { 0, "5.0", "none", "none", "End" },
};

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}

// The one note is on the drum at frame 16 and each case presses once, |16 - frame| x 10 pixels
// away. Frame 14 gives 20, inside 30 but not inside 10, so a miss; frame 13 gives exactly 30,
// which is already outside.
TEST(Taiko, APressIsJudgedByStrictWindowsAroundTheDrum)
{
    const int wrong = TaikoMgr::kWrongPressSound;
    const int missTone = MissToneAfterSeed(17);
    struct Case
    {
        int frame;
        int hits;
        int misses;
        std::vector<int> sounds;
        const char* why;
    };
    // The two sides differ: 20 pixels before the drum a press is still judged, while 20 pixels
    // past it the note has already been counted as missed.
    const Case cases[] = {
        { 13, 0, 0, { wrong }, "30 pixels: beyond the miss window, a wrong press counts nothing" },
        { 14, 0, 1, { missTone }, "20 pixels: a miss with a random tone" },
        { 15, 0, 1, { missTone }, "exactly the hit window: a miss" },
        { 16, 1, 0, { 300 }, "on the drum: a hit with the note's tone E" },
        { 17, 0, 1, { missTone }, "exactly the hit window past the drum: still judged, a miss" },
        { 18, 0, 1, { wrong }, "passed unattempted, counted as missed: the press finds no note" },
    };
    for (const Case& c : cases)
    {
        // The expected tone is the first draw after this seed, so nothing may draw from rand
        // between here and the press.
        ScopedRandSeed seed(17);
        EffectSoundLog sounds(kSounds);
        TaikoPlay play(kOneNote);
        play.PressAtFrame(c.frame);
        EXPECT_EQ(c.hits, play.game.GetHits()) << c.why;
        EXPECT_EQ(c.misses, play.game.GetMisses()) << c.why;
        EXPECT_EQ(c.sounds, sounds.Played()) << c.why;
        // A judged note is over: passing the drum later counts it no more.
        play.ToFrame(40);
        // In the first case the early press did not use up the note, so it passes the drum and
        // becomes the one miss; in the others the total was already 1.
        EXPECT_EQ(1, play.game.GetHits() + play.game.GetMisses()) << c.why;
    }
}

TEST(Taiko, AWrongPressFlashesTheLaneBadForTheNoteToCome)
{
    EffectSoundLog sounds(kSounds);
    TaikoPlay play(kOneNote);
    // Four frames in, the note is still (16 - 4) x 10 = 120 pixels away, far outside the 30 of the
    // miss window.
    play.PressAtFrame(4);
    EXPECT_EQ(std::vector<int>{ TaikoMgr::kWrongPressSound }, sounds.Played());
    EXPECT_EQ(0, play.game.GetHitEffect());
    EXPECT_EQ(0.5f, play.game.GetLaneFlashTimer());
    EXPECT_EQ(0, play.game.GetHits() + play.game.GetMisses());
}

TEST(Taiko, ANoteOfAnUnknownButtonStillCountsAndItsUnknownToneStaysSilent)
{
    const std::vector<SongNote> notes = {
        { 0, "1.0", "Note_9", "H", "none" },
        { 0, "2.0", "Note_9", "H", "none" },
        { 0, "5.0", "none", "none", "End" },
    };
    EffectSoundLog sounds(kSounds);
    TaikoPlay play(notes);
    ASSERT_EQ(TaikoMgr::kButtonUnknown, play.game.GetSong(0)->notes.at(1000).button);
    play.ToFrame(20);
    EXPECT_EQ(1, play.game.GetMisses()) << "the first passed unattempted";
    play.PressAtFrame(32);
    EXPECT_EQ(1, play.game.GetHits()) << "a press on the second is a hit";
    EXPECT_TRUE(sounds.Played().empty()) << "no tone for a pitch the file did not name";
}

TEST(Taiko, TheResultFailsWhenMissesReachMissToFailAndTheScoreIsTheHitsShare)
{
    const std::vector<SongNote> notes = {
        { 0, "1.0", "Note_1", "C", "none" }, { 0, "2.0", "Note_2", "D", "none" }, { 0, "3.0", "Note_3", "E", "none" },
        { 0, "4.0", "Note_1", "F", "none" }, { 0, "5.0", "none", "none", "End" },
    };
    struct Case
    {
        int hits;
        int result;
        int score;
    };
    // The share of misses decides the result and the share of hits the score: 3 hits leave 1 miss
    // of 4, 25 %, under the limit of 50, and score 3 / 4 = 75.
    const Case cases[] = {
        { 4, TaikoMgr::kResultSuccess, 100 },
        { 3, TaikoMgr::kResultSuccess, 75 },
        // Two misses of four notes: exactly Miss_To_Fail (50 %).
        { 2, TaikoMgr::kResultFailed, 50 },
        { 0, TaikoMgr::kResultFailed, 0 },
    };
    for (const Case& c : cases)
    {
        EffectSoundLog sounds(kSounds);
        TaikoPlay play(notes);
        for (int note = 1; note <= c.hits; ++note)
            play.PressAtFrame(16 * note);
        play.ToFrame(79);
        EXPECT_TRUE(play.game.IsActive()) << c.hits;
        EXPECT_EQ(-1, play.game.GetScorePercent()) << "no result yet";
        play.ToFrame(80);
        EXPECT_FALSE(play.game.IsActive()) << c.hits;
        EXPECT_EQ(c.result, play.game.GetResult()) << c.hits;
        EXPECT_EQ(c.score, play.game.GetScorePercent()) << c.hits;
        // The result stays until the next song starts.
        play.ToFrame(100);
        EXPECT_EQ(c.result, play.game.GetResult()) << c.hits;
        play.game.SetActive(true);
        EXPECT_EQ(-1, play.game.GetScorePercent()) << c.hits;
    }
}

// With no notes there is no share to divide: the trace shows the misses taken as 100 %, which
// reaches Miss_To_Fail, while the score is 0.
TEST(Taiko, ASongOfNoNotesFailsWithScoreZero)
{
    TaikoPlay play({ { 0, "1.0", "none", "none", "End" } });
    ASSERT_EQ(0, play.game.GetSong(0)->noteCount);
    play.ToFrame(16);
    EXPECT_EQ(TaikoMgr::kResultFailed, play.game.GetResult());
    EXPECT_EQ(0, play.game.GetScorePercent());
    EXPECT_STREQ("Result = Miss(0) / Total(0) = 100.00% -- Failed\n", KepGetTraceMsgA());
}

TEST(Taiko, ASongWithoutAnEndFailsTenSecondsAfterItsLastNote)
{
    EffectSoundLog sounds(kSounds);
    TaikoPlay play({ { 0, "1.0", "Note_1", "C", "none" }, { 0, "2.0", "Note_2", "D", "none" } });
    play.PressAtFrame(16);
    play.PressAtFrame(32);
    // The last note is due at 2 s, so the limit falls at 12 s, frame 12 x 16 = 192; one frame
    // earlier the song still runs.
    play.ToFrame(191);
    EXPECT_TRUE(play.game.IsActive());
    EXPECT_EQ(TaikoMgr::kResultNone, play.game.GetResult());
    play.ToFrame(192);
    EXPECT_FALSE(play.game.IsActive());
    EXPECT_EQ(TaikoMgr::kResultFailed, play.game.GetResult()) << "failed although every note was hit";
}

TEST(Taiko, FlagsSwitchTheLaneAndNotesStepThroughTheirFourFrames)
{
    TaikoPlay play({ { 0, "0.5", "none", "none", "Shiny" },
                     { 0, "1.0", "none", "none", "Basic" },
                     { 0, "9.0", "Note_1", "C", "none" } });
    // This must be a reference and not a copy, because the animation writes its frame into the
    // stored note's own button. Due at 9 s, the note is not judged within the 16 frames played.
    const TaikoNote& note = play.game.GetSong(0)->notes.at(9000);
    // Basic mode: a new frame every fifth update, as the 0.25 s timer runs out.
    const int frames[] = { 6, 6, 6, 6, 7, 7, 7, 7 };
    for (int frame = 1; frame <= 8; ++frame)
    {
        play.ToFrame(frame);
        EXPECT_EQ(frames[frame - 1], note.button) << frame;
        // Entries with button none still carry their flag: Shiny at 0.5 s takes effect at frame 8,
        // and Basic at 1.0 s at frame 16.
        EXPECT_EQ(frame >= 8 ? 1 : 0, play.game.GetAnimMode()) << frame;
    }
    play.ToFrame(16);
    EXPECT_EQ(0, play.game.GetAnimMode());
}

TEST(Taiko, ReadsTheSongsAsTheFileHasThem)
{
    MapFixtureTree fixtures;
    TaikoMgr game;
    ASSERT_TRUE(game.LoadSongFile("Res/Script/ETC/Taiko/Songs.xml"));
    const TaikoSong& song = *game.GetSong(0);
    // Notes are keyed by their millisecond, so two at the same time share one entry although
    // noteCount counts both.
    ASSERT_EQ(4u, song.notes.size()) << "1000 (twice), 2000, 2500, 3000";
    EXPECT_EQ(2, song.noteCount) << "both notes of 1000 ms count; the unknown button does not";
    const TaikoNote& later = song.notes.at(1000);
    EXPECT_EQ(7, later.button) << "the later note of one millisecond stays";
    EXPECT_EQ(1, later.pitch);
    const TaikoNote& unknown = song.notes.at(2000);
    EXPECT_EQ(TaikoMgr::kButtonUnknown, unknown.button);
    EXPECT_EQ(10, unknown.pitch);
    EXPECT_EQ(TaikoMgr::kFlagUnknown, unknown.flag);
    const TaikoNote& bare = song.notes.at(2500);
    EXPECT_EQ(TaikoMgr::kButtonNone, bare.button) << "a note without keywords is none of each";
    EXPECT_EQ(TaikoMgr::kNoPitch, bare.pitch);
    EXPECT_EQ(TaikoMgr::kFlagNone, bare.flag);
    // Keywords in any case.
    const TaikoNote& shiny = game.GetSong(1)->notes.at(1000);
    EXPECT_EQ(8, shiny.button);
    EXPECT_EQ(9, shiny.pitch);
    EXPECT_EQ(TaikoMgr::kFlagShiny, shiny.flag);
    EXPECT_EQ(1, game.GetSong(1)->noteCount);
    EXPECT_TRUE(game.GetSong(2)->notes.empty());
    EXPECT_EQ(0, game.GetSong(3)->noteCount);
    EXPECT_EQ(1u, game.GetSong(9)->notes.size()) << "twelve announced, ten read";
    // The slots are 0 to 9 whatever the file announces; index 10 gives null, so a caller must
    // check the pointer.
    EXPECT_EQ(nullptr, game.GetSong(10));
    EXPECT_EQ(1, game.GetCurrentSong()) << "Default_Song";
}

TEST(Taiko, ASongIndexOutsideTheTenOrAnEmptySongIsRefused)
{
    MapFixtureTree fixtures;
    TaikoMgr game;
    ASSERT_TRUE(game.LoadSongFile("Res/Script/ETC/Taiko/DefaultSong12.xml"));
    EXPECT_EQ(0, game.GetCurrentSong()) << "Default_Song 12 is refused";
    ASSERT_TRUE(game.LoadSongFile("Res/Script/ETC/Taiko/Songs.xml"));
    struct Case
    {
        int index;
        bool selected;
    };
    // Default_Song leaves song 1 current, so the four refusals must keep 1 before 3 and 0 are each
    // accepted. Song 2 is inside the ten but empty, while song 3 is accepted although its
    // noteCount is 0.
    const Case cases[] = { { -1, false }, { 10, false }, { 12, false }, { 2, false }, { 3, true }, { 0, true } };
    for (const Case& c : cases)
    {
        const int before = game.GetCurrentSong();
        EXPECT_EQ(c.selected, game.SelectSong(c.index)) << c.index;
        EXPECT_EQ(c.selected ? c.index : before, game.GetCurrentSong()) << c.index;
        if (!c.selected)
        {
            EXPECT_EQ("Song(" + std::to_string(c.index) + ") dosen't exist you boob!\n", KepGetTraceMsgA());
        }
    }
}

TEST(Taiko, ASettingsElementMissingOrMisnamingAnAttributeStopsTheLoadWithABox)
{
    struct Case
    {
        const char* file;
        const char* box;
    };
    // A box text is compared whole, with its number in brackets and its line break. The last two
    // cases expect nullptr: the load fails there too, but raises no box.
    const Case cases[] = {
        { "NoSettings", ".\\MapMgr\\TaikoMgr (128) : Failed to find attribute. \"Settings\".\n" },
        { "NoType", ".\\MapMgr\\TaikoMgr (129) : Failed to find attribute. \"Type\".\n" },
        { "NoIntValue", ".\\MapMgr\\TaikoMgr (132) : Failed to find attribute. \"Value\".\n" },
        { "NoFloatValue", ".\\MapMgr\\TaikoMgr (134) : Failed to find attribute. \"Value\".\n" },
        { "UnknownKey", ".\\MapMgr\\TaikoMgr (128) : Error unknown Settings. \"Drum_Colour\".\n" },
        { "UnknownType", ".\\MapMgr\\TaikoMgr (129) : Error unknown Type. \"DOUBLE\".\n" },
        { "NoTables", nullptr },
        { "Missing", nullptr },
    };
    MapFixtureTree fixtures;
    for (const Case& c : cases)
    {
        EngineMessageBoxRecorder boxes;
        TaikoMgr game;
        const std::string path = std::string("Res/Script/ETC/Taiko/") + c.file + ".xml";
        EXPECT_FALSE(game.LoadSongFile(path.c_str())) << c.file;
        std::vector<std::wstring> shown;
        for (const MessageBoxRecorder::Box& box : boxes.Boxes())
            shown.push_back(box.text);
        EXPECT_EQ(c.box != nullptr ? std::vector<std::wstring>{ Wide(c.box) } : std::vector<std::wstring>{}, shown)
            << c.file;
        EXPECT_TRUE(game.GetSong(0)->notes.empty()) << c.file << ": no song is read";
        // Still a game to start: it has no notes and fails after its limit.
        game.Initialize(nullptr);
        game.SetActive(true);
        // 160 frames of 1/16 s are 10 s: with no last note, the limit counts from the song's
        // start.
        for (int frame = 0; frame < 160; ++frame)
            game.Update(kFrame);
        EXPECT_EQ(TaikoMgr::kResultFailed, game.GetResult()) << c.file;
    }
}
