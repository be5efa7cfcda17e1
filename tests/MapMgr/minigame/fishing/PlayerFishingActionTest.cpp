/*
 * Plays the local player's fishing action frame by frame and checks what it sends, shows and
 * plays. Most tests share one pattern: make a bed, start fishing, run frames until a condition
 * holds or a time limit passes, then compare the requests, states and effects recorded on the way.
 * Presses are decided from the action's current state rather than from fixed times, so a catch
 * does not depend on when the fish bites. Where the time limits for answers are tested, no local
 * server runs and the test gives or withholds the answers itself.
 */
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "tests/MapMgr/minigame/fishing/FishingFixtures.h"

#include "engine/include/KepExports.h"

#include <gtest/gtest.h>

#include <algorithm>

// The local player's fishing at a fixed frame of 1/16 s: against the quest map's local server on
// a seeded C library generator (the bar driven by presses the test makes when the action can take
// them), and against a scripted server (the test sets the answers' flags as the house room does)
// for the waits the action bounds.
namespace
{

// The states the action went through, each once in a row.
struct StateTrail
{
    // Repeats in a row fold into one entry, but a state entered again later is added again. That
    // is why INACTIVE stands at both ends of a whole catch's trail.
    void Note(int state)
    {
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }
    bool Saw(int state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    std::vector<int> states;
};

// Frames until the player is free again (at most limit seconds), noting the states; the presses
// the script asks for are made before each frame.
float PlayUntilFree(FishingBed* bed, StateTrail* trail, float limit, const std::function<bool()>& pressNow = nullptr)
{
    // The starting state is noted before any frame runs, since the end condition below counts the
    // states from it.
    trail->Note(bed->Action()->GetState());
    return bed->FramesUntil(
        [&]
        {
            // Noted before the press, so the trail holds the state the press was decided on.
            trail->Note(bed->Action()->GetState());
            if (pressNow && pressNow())
                bed->Press();
            // The player may count as free before the action has begun. Asking for a second state
            // in the trail keeps the wait from ending on the first check.
            return trail->states.size() > 1 && bed->Free();
        },
        limit);
}

// The action can take a strike or a bar press this frame.
// What happened, for a failure's message.
std::string Story(const FishingBed& bed, const StateTrail& trail)
{
    std::string text = "states";
    for (int state : trail.states)
        text += std::string(" ") + PlayerFishingAction::GetStateName(state);
    for (const std::string& line : bed.Timeline())
        text += "\n" + line;
    return text;
}

// Being in the state is not enough: a press counts while the state is at its step 0 and the bar is
// running. The same test serves the strike in BAITBITTEN and the hits in FIGHT4FISH.
bool BarRunning(FishingBed* bed, int state)
{
    return bed->Action()->GetState() == state && bed->Action()->GetStep() == 0 && bed->Bar()->IsActive();
}

// The answers and requests of a catch, without the fish's own commands.
std::vector<std::string> CatchTimeline(const FishingBed& bed)
{
    std::vector<std::string> kept;
    for (const std::string& line : bed.Timeline())
    {
        // A timeline line opens with a direction sign, a space and a five-digit command. From ">
        // 11208 ..." this reads 11208, and "> 11208" is what is kept. A command of another length
        // would break both cuts.
        const int command = std::stoi(line.substr(2, 5));
        if (command != GameProtocol::kFishSpawn && command != GameProtocol::kFishGoes &&
            command != GameProtocol::kFishDashes && command != GameProtocol::kFishCaught)
            kept.push_back(line.substr(0, 7));
    }
    return kept;
}

FishingBed::Options ScriptedServer()
{
    FishingBed::Options options;
    // With no local server, an answer reaches the action when the test supplies it.
    options.localServer = false;
    return options;
}

}

TEST(PlayerFishingAction, AWholeCatchAsksCastsWaitsStrikesFightsAndReelsTheFishIn)
{
    struct Case
    {
        const char* group;
        int successA;
        int presses;
    };
    // B needs one hit; A with a success count of 0 is won by the first press, hit or not.
    const Case cases[] = { { "B", 0, 2 }, { "A", 0, 2 } };
    for (const Case& test : cases)
    {
        FishingBed::Options options;
        // The item table puts the fish into the case's group, which selects the bar settings used
        // in the fight.
        options.itemTable = FishingItemTable(test.group);
        options.bar = FishingBarIni(test.successA);
        FishingBed bed(options);
        bed.StartFishing();
        StateTrail trail;
        int presses = 0;
        bool busyThroughout = true;
        // The script is called once per check, so the lambda can also watch the busy state
        // throughout and count the presses it asks for.
        const float took =
            PlayUntilFree(&bed, &trail, 30.0f,
                          [&]
                          {
                              // The range check relies on the numeric order of the states, from
                              // THROWLURE up to SUCCEED. A state inserted between them falls under
                              // the busy check as well.
                              const int state = bed.Action()->GetState();
                              if (state >= PlayerFishingAction::THROWLURE && state <= PlayerFishingAction::SUCCEED &&
                                  bed.local->GetBusyAction() != PlayerFishingAction::kBusyFishing)
                                  busyThroughout = false;
                              // Presses at the first chance: one strike in BAITBITTEN and one hit
                              // in FIGHT4FISH make the two presses expected.
                              const bool press = BarRunning(&bed, PlayerFishingAction::BAITBITTEN) ||
                                                 BarRunning(&bed, PlayerFishingAction::FIGHT4FISH);
                              presses += press ? 1 : 0;
                              return press;
                          });
        // A negative time means the limit passed first; the message then tells the states and the
        // exchange up to that point.
        ASSERT_GE(took, 0.0f) << test.group << " " << Story(bed, trail);
        EXPECT_EQ(test.presses, presses) << test.group;
        EXPECT_TRUE(busyThroughout) << test.group;
        // Compared whole, so a skipped, extra or reordered state fails, and CANCEL must not
        // appear.
        EXPECT_EQ(std::vector<int>({ PlayerFishingAction::INACTIVE, PlayerFishingAction::THROWLURE,
                                     PlayerFishingAction::WAIT4FISH, PlayerFishingAction::BAITBITTEN,
                                     PlayerFishingAction::FIGHT4FISH, PlayerFishingAction::SUCCEED,
                                     PlayerFishingAction::END, PlayerFishingAction::INACTIVE }),
                  trail.states)
            << test.group;
        EXPECT_EQ(std::vector<std::string>({ "> 11205", "< 11206", "> 11208", "< 11124", "> 11226" }),
                  CatchTimeline(bed))
            << test.group;
        // The whole exchange, fish commands included, in the test report (--gtest_output=xml).
        std::string exchange;
        for (const std::string& line : bed.Timeline())
            exchange += line + "; ";
        testing::Test::RecordProperty(std::string("catch_") + test.group, exchange);
        // The body is three little-endian floats: 00 00 a0 41 is 0x41a00000, which is 20, then -3
        // and -20 in the same way.
        EXPECT_EQ("11208 00 00 a0 41 00 00 40 c0 00 00 a0 c1", bed.Requests()[1]) << "(20, -3, -20)";
        // Turn to the spot, cast, wait, struggle, reel in, stand.
        EXPECT_EQ(std::vector<int>({ MapCharacter::MotionTurnOnly, MapCharacter::MotionThrowLure,
                                     MapCharacter::MotionFishWait, MapCharacter::MotionStruggle,
                                     MapCharacter::MotionFishFinish, MapCharacter::MotionChatIdle }),
                  bed.Motions());
        EXPECT_EQ(0, bed.local->GetBusyAction());
        EXPECT_FALSE(bed.Action()->IsFloatVisible());
        EXPECT_EQ(-1, bed.Action()->GetFishId()) << "the bite cleared";
        const std::vector<int> sounds = bed.Sounds();
        for (int sound : { PlayerFishingAction::kCastSound, PlayerFishingAction::kSplashSound,
                           PlayerFishingAction::kClickSound, PlayerFishingAction::kCatchSound })
            EXPECT_NE(sounds.end(), std::find(sounds.begin(), sounds.end(), sound)) << sound;
        // The landing's splash, the nibble's ripple started once and stopped by the strike, the
        // reel's splash.
        std::vector<std::string> effects;
        // The search for a space starts at position 3, past the one after a two-digit index, so
        // the text is cut after its second number and the rest of the entry is dropped.
        for (const std::string& played : bed.effects.played)
            effects.push_back(played.substr(0, played.find(' ', 3)));
        // Entries of "37 1" are taken out wherever they stand, so their number and place are not
        // tested here; the order of the others is.
        effects.erase(std::remove(effects.begin(), effects.end(), "37 1"), effects.end());
        EXPECT_EQ(std::vector<std::string>({ "39 1", "38 1" }), effects) << test.group;
        EXPECT_EQ(1, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), "StopEffect 101"));
    }
}

TEST(PlayerFishingAction, WithoutACatchTheLineComesInEmptyAndThePlayerGoesFree)
{
    struct Case
    {
        const char* why;
        std::map<std::string, std::string> settings;
        std::vector<std::string> spawns;
        const char* group;
        // When to press, given the bed.
        std::function<bool(FishingBed*)> pressNow;
        // The exact list of request commands. A request sent twice fails the case, which is how
        // the first case proves that pressing on every frame of the wait still sends one reel-in.
        std::vector<int> requests;
    };
    const Case cases[] = {
        { "giving up in the wait: the reel-in goes once however often the key is pressed",
          {},
          {},
          "B",
          [](FishingBed* bed)
          { return bed->Action()->GetState() == PlayerFishingAction::WAIT4FISH && bed->Action()->GetStep() == 0; },
          { GameProtocol::kStartFishing, GameProtocol::kCreateBait, GameProtocol::kReelIn } },
        { "the bait left too long: the server removes it unasked",
          { { "Maximum_Fishing_Time", "FLOAT 3.0" } },
          {},
          "B",
          nullptr,
          { GameProtocol::kStartFishing, GameProtocol::kCreateBait } },
        { "no strike before the struggle bar filled: a press after it does nothing",
          { { "Struggle_Time", "FLOAT 1.0" } },
          { "Fish_Spawn 4 2" },
          "B",
          [](FishingBed* bed)
          { return bed->Action()->GetState() == PlayerFishingAction::BAITBITTEN && bed->Action()->GetStep() == 1; },
          { GameProtocol::kStartFishing, GameProtocol::kCreateBait, GameProtocol::kReelIn } },
        { "a bite whose group no bar has: the reel-in goes at once",
          {},
          { "Fish_Spawn 4 2" },
          "X",
          [](FishingBed* bed) { return BarRunning(bed, PlayerFishingAction::BAITBITTEN); },
          { GameProtocol::kStartFishing, GameProtocol::kCreateBait, GameProtocol::kReelIn } },
    };
    for (const Case& test : cases)
    {
        FishingBed::Options options;
        // Settings, spawns and item table must be in the options before the bed is made from them.
        options.settings = test.settings;
        options.spawns = test.spawns;
        options.itemTable = FishingItemTable(test.group);
        FishingBed bed(options);
        bed.StartFishing();
        StateTrail trail;
        // The case without a press script holds an empty function; testing it first avoids calling
        // it, which would throw.
        const float took = PlayUntilFree(&bed, &trail, 40.0f, [&] { return test.pressNow && test.pressNow(&bed); });
        ASSERT_GE(took, 0.0f) << test.why << " " << Story(bed, trail);
        EXPECT_EQ(test.requests, bed.RequestCommands()) << test.why;
        // However the attempt ends, it must pass through CANCEL and not SUCCEED.
        EXPECT_TRUE(trail.Saw(PlayerFishingAction::CANCEL)) << test.why;
        EXPECT_FALSE(trail.Saw(PlayerFishingAction::SUCCEED)) << test.why;
        // The removal of the bait is expected in all the cases, including the one where the player
        // sent no reel-in.
        const std::vector<int> answers = bed.receiver.Commands();
        EXPECT_NE(answers.end(), std::find(answers.begin(), answers.end(), GameProtocol::kBaitRemoved)) << test.why;
        EXPECT_FALSE(bed.Action()->IsFloatVisible()) << test.why;
        EXPECT_EQ(0, bed.local->GetBusyAction()) << test.why;
    }
}

TEST(PlayerFishingAction, AStartNotAcceptedFreesThePlayerAfterFiveSecondsAndMayBeAskedAgain)
{
    struct Case
    {
        const char* why;
        // Whether the server's refusal is delivered; the time until the player is free is the same
        // either way.
        bool refusal;
    };
    const Case cases[] = { { "no answer", false }, { "a refusal shows the box and waits all the same", true } };
    for (const Case& test : cases)
    {
        FishingBed bed(ScriptedServer());
        bed.StartFishing();
        bed.Frame();
        ASSERT_EQ(std::vector<std::string>{ "11205" }, bed.Requests()) << test.why;
        if (test.refusal)
        {
            CSendPacket refused(GameProtocol::kStartFishingReply);
            refused.AddShort(1);
            refused.AddByte(1);
            // Hands the packet straight to the manager, as no server is there to send it.
            ClientFishingMgr::GetInstance()->ProcessLocalPacket(refused);
            EXPECT_EQ(std::vector<std::wstring>{ L"STOP HACKING U NOOB!" }, bed.boxes.Texts());
        }
        // Stops two frames short of the limit, where the player must still be busy. The two frames
        // after it cross the limit, so the release is pinned to a narrow window. A frame of 1/16 s
        // is exact in a float, so adding frames up brings no rounding drift.
        bed.Frames(PlayerFishingAction::kStartAnswerLimit - 2 * kFrame);
        EXPECT_EQ(PlayerFishingAction::kBusyFishing, bed.local->GetBusyAction()) << test.why;
        bed.Frames(2 * kFrame);
        EXPECT_EQ(0, bed.local->GetBusyAction()) << test.why;
        EXPECT_EQ(PlayerFishingAction::INACTIVE, bed.Action()->GetState()) << test.why;
        EXPECT_STREQ("Possible hacking attempt...\n", KepGetTraceMsgA()) << test.why;
        // The same bed is used again, which shows that the timeout left nothing behind to block a
        // new request.
        bed.StartFishing();
        bed.Frame();
        EXPECT_EQ(std::vector<std::string>({ "11205", "11205" }), bed.Requests()) << test.why;
    }
}

TEST(PlayerFishingAction, AReelInNeverAnsweredReelsInAnEmptyLineTenSecondsLater)
{
    FishingBed bed(ScriptedServer());
    bed.StartFishing();
    bed.Frame();
    // Stands in for the server's acceptance, without which the cast would not go on.
    bed.Action()->SetStartAccepted();
    ASSERT_GE(bed.FramesUntil([&] { return bed.Action()->GetState() == PlayerFishingAction::WAIT4FISH; }, 5.0f), 0.0f);
    bed.Frame();
    // A press during the wait gives up and sends the reel-in, which this test then leaves
    // unanswered.
    bed.Press();
    bed.Frame();
    ASSERT_EQ(std::vector<int>({ GameProtocol::kStartFishing, GameProtocol::kCreateBait, GameProtocol::kReelIn }),
              bed.RequestCommands());
    // Again two frames short of the limit, to show that the action has not given up early.
    bed.Frames(PlayerFishingAction::kReelAnswerLimit - 2 * kFrame);
    EXPECT_EQ(PlayerFishingAction::WAIT4FISH, bed.Action()->GetState()) << "still waiting";
    StateTrail trail;
    // The trail starts in WAIT4FISH, so leaving that state supplies the second entry the helper
    // needs.
    ASSERT_GE(PlayUntilFree(&bed, &trail, 5.0f), 0.0f);
    EXPECT_TRUE(trail.Saw(PlayerFishingAction::CANCEL));
    EXPECT_EQ(3u, bed.Requests().size()) << "nothing more sent";
}

TEST(PlayerFishingAction, ACastLandsFourCellsAheadAndADiagonalOneThirtyNinePercentCloser)
{
    struct Case
    {
        // The spot gives the direction and the landing is worked out from it. A cell is 5 units,
        // so four cells are 20. A diagonal cast goes 20 on both axes, about 28.3 in length; pulled
        // back by 0.39 it is about 17.3. For the third case, 40 - 0.39 x 20 = 32.2 and -20 - 0.39
        // x 20 = -27.8.
        D3DXVECTOR3 spot;
        D3DXVECTOR3 landing;
    };
    // The player stands on (4, 8) at (20, 0, -40).
    const Case cases[] = {
        { D3DXVECTOR3(20.0f, 0.0f, -20.0f), D3DXVECTOR3(20.0f, -3.0f, -20.0f) },
        { D3DXVECTOR3(40.0f, 0.0f, -40.0f), D3DXVECTOR3(40.0f, -3.0f, -40.0f) },
        // Cell (8, 4) at (40, -20), pulled back by 0.39 of (-20, -20).
        { D3DXVECTOR3(40.0f, 0.0f, -20.0f), D3DXVECTOR3(32.2f, -3.0f, -27.8f) },
        { D3DXVECTOR3(0.0f, 0.0f, -60.0f), D3DXVECTOR3(7.8f, -3.0f, -52.2f) },
    };
    for (const Case& test : cases)
    {
        FishingBed bed;
        bed.Frames(PlayerFishingAction::kRetryDelay + kFrame);
        bed.Action()->StartTowards(test.spot);
        // The landing is read once the throw has reached its step 1 or later.
        ASSERT_GE(bed.FramesUntil(
                      [&] {
                          return bed.Action()->GetState() == PlayerFishingAction::THROWLURE &&
                                 bed.Action()->GetStep() >= 1;
                      },
                      2.0f),
                  0.0f);
        const D3DXVECTOR3 landing = bed.Action()->GetLandingPoint();
        EXPECT_NEAR(test.landing.x, landing.x, 1e-4f) << test.spot.x << "," << test.spot.z;
        // The height is compared exactly, being -3 in all cases whatever the direction; x and z go
        // through the pull-back and may carry rounding.
        EXPECT_EQ(test.landing.y, landing.y);
        EXPECT_NEAR(test.landing.z, landing.z, 1e-4f) << test.spot.x << "," << test.spot.z;
    }
}

TEST(PlayerFishingAction, TheFloatFliesFromTheRodTipAndComesDownOnTheLandingPoint)
{
    FishingBed bed;
    bed.StartFishing();
    ASSERT_GE(bed.FramesUntil([&] { return bed.Action()->IsFloatVisible(); }, 3.0f), 0.0f);
    D3DXVECTOR3 tip;
    bed.local->GetHeldItemBonePosition(&tip);
    const D3DXVECTOR3 fromTip = bed.Action()->GetFloat()->GetPosition() - tip;
    // The float is first seen at the end of a frame and may have moved by then, hence the
    // tolerance of a whole unit.
    EXPECT_NEAR(0.0f, D3DXVec3Length(&fromTip), 1.0f) << "leaves at the tip";
    // Starts far below the water so that the first height seen replaces it.
    float highest = -100.0f;
    ASSERT_GE(bed.FramesUntil(
                  [&]
                  {
                      // The height is sampled before the state is tested, so the peak covers the
                      // flight up to its last check.
                      highest = std::max(highest, bed.Action()->GetFloat()->GetPosition().y);
                      return bed.Action()->GetState() == PlayerFishingAction::WAIT4FISH;
                  },
                  3.0f),
              0.0f);
    EXPECT_GT(highest, tip.y) << "thrown up in an arc";
    EXPECT_EQ(D3DXVECTOR3(20.0f, -3.0f, -20.0f), bed.Action()->GetFloat()->GetPosition());
    EXPECT_TRUE(bed.Action()->IsLineVisible());
    const FishingLine& line = bed.Action()->GetLine();
    // The tip was read when the float appeared, so this also needs the rod's bone to be back at
    // that same place once the flight is over.
    EXPECT_EQ(tip, line.GetStart());
    EXPECT_EQ(D3DXVECTOR3(20.0f, -3.0f, -20.0f), line.GetEnd());
    EXPECT_EQ(FishingLine::kSagHeight2, line.GetControl2().y) << "the slack line sags below the water";
}
