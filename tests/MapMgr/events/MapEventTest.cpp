/*
 * Exercises a map's event spots by building them onto the bed's town, moving the local player or
 * raising a talk flag, and then stepping frames of 0.02 seconds. Commands leave their trace in the
 * shared match setup: the practice command writes request 0, the basic game 1 and the battle game
 * 2, so a test reads the request after a frame to learn what ran. Selection, NPC creation,
 * triggers and commands advance with the frame, so a newly built spot shows no result before its
 * first one. The last tests cover gate points, an event built by hand, the name tag and a town
 * loaded from its project file.
 */
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/EventCommandTalk.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/events/MapEventBed.h"
#include "tests/gui/windows/GuiDrawCapture.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The spots and events of a map at a fixed frame time on the events' bed: which event is
// selected, its NPC, the four triggers, the command runner and the NPC's wandering.
namespace
{

// Takes no parameter lines and completes in the frame it runs in, so an automatic event holding
// just this command is idle again after one update.
const char* const kPractice = "EVENT_COMMAND_PRACTICE";

// Reads the request as a plain int for comparison with 0, 1 and 2. RequestNone has to differ from
// 0, or a practice command that ran could not be told from one that did not.
int Requested()
{
    return CMatchSetup::GetInstance()->m_matchRequest;
}

// The request keeps its value from frame to frame. Without this reset, a 0 left by an earlier case
// would pass for a new run of the practice command.
void ClearRequest()
{
    CMatchSetup::GetInstance()->m_matchRequest = CMatchSetup::RequestNone;
}

}

// Both events are automatic, and event 1 needs the flag Guide at 1 or more. While the flag is
// unset event 0 wins; once it is raised to 1 both qualify and the higher index takes over.
TEST(MapEvents, TheHighestNumberedEventWhoseConditionsHoldIsSelected)
{
    MapEventBed bed;
    MapEventSpot* spot = bed.AddSpot(
        "Guide", 5, 5,
        { EventOf(3, { kPractice }), WithCondition(EventOf(3, { "EVENT_COMMAND_BASIC_GAME" }), "Guide", 1) });
    // Building a spot selects nothing: -1 stands until a frame has checked the conditions.
    EXPECT_EQ(-1, spot->GetSelectedEvent());
    bed.Frame();
    EXPECT_EQ(0, spot->GetSelectedEvent());
    EXPECT_EQ(0, Requested()) << "event 0 ran";
    MapMgr::GetInstance()->RaiseTalkFlag("Guide", "", 1);
    // Clears the 0 that event 0 left, so the 1 read below can come from nothing but event 1's
    // command in this frame.
    ClearRequest();
    bed.Frame();
    EXPECT_EQ(1, spot->GetSelectedEvent());
    EXPECT_EQ(1, Requested()) << "only event 1 runs";

    MapEventSpot* empty = bed.AddSpot("Empty", 2, 2, { WithCondition(EventOf(3, { kPractice }), "", 0) });
    bed.Frame();
    EXPECT_EQ(0, empty->GetSelectedEvent()) << "a condition on an empty flag name never holds";
}

// Creation of the NPC is tied to the event's conditions, not to building the spot. The object
// count goes from 0 to 1 when the flag reaches the threshold and must stay at 1 in the next frame,
// which shows that an existing NPC is kept and not made anew.
TEST(MapEvents, TheNpcIsMadeOnceWhenTheConditionsFirstHold)
{
    MapEventBed bed;
    MapEventSpot* spot = bed.AddSpot("Guide", 6, 4, { WithCondition(WithNpc(EventOf(2, {}), 0), "Guide", 1) });
    MapEvent* event = spot->GetEvent(0);
    bed.Frame();
    EXPECT_EQ(nullptr, event->GetNpc()) << "no NPC while the conditions fail";
    EXPECT_EQ(0, bed.Map()->GetObjectCount());
    MapMgr::GetInstance()->RaiseTalkFlag("Guide", "", 1);
    bed.Frame();
    MapNpc* npc = event->GetNpc();
    ASSERT_NE(nullptr, npc);
    // The NPC takes its cell from the spot (6, 4), its scale 1.5 from the event definition and its
    // model file from entry 0 of the object list. Facing +z, which is north on these maps, is its
    // starting direction.
    int col = 0, row = 0;
    npc->GetCell(&col, &row);
    EXPECT_EQ(6, col);
    EXPECT_EQ(4, row);
    EXPECT_EQ(MapObject::KindEventNpc, npc->m_kind);
    EXPECT_TRUE(npc->m_blocks);
    EXPECT_FLOAT_EQ(1.5f, npc->m_scale);
    EXPECT_FLOAT_EQ(1.0f, npc->m_facing.z);
    EXPECT_EQ("Res/MapRes/Npc/Guide01.dat", npc->GetModelFile());
    bed.Frame();
    EXPECT_EQ(1, bed.Map()->GetObjectCount()) << "made once";

    MapEventSpot* walkOn = bed.AddSpot("Rug", 2, 2, { WithNpc(EventOf(2, {}), 0, 0, true) });
    bed.Frame();
    ASSERT_NE(nullptr, walkOn->GetEvent(0)->GetNpc());
    EXPECT_FALSE(walkOn->GetEvent(0)->GetNpc()->m_blocks) << "a walk-on event's NPC lets characters onto its cell";
}

// Covers two ways for an NPC to fail: its model file does not load, or its index 9 has no entry in
// an object list that holds just number 0. Neither may stop the event, so the automatic practice
// command of the first spot still runs.
TEST(MapEvents, AnNpcThatCannotBeMadeIsLeftOutOnceAndTheEventStillRuns)
{
    MapEventBed bed;
    bed.chars.bed.engine.failingFiles.insert("Res/MapRes/Npc/Guide01.dat");
    MapEventSpot* missingModel = bed.AddSpot("A", 3, 3, { WithNpc(EventOf(3, { kPractice }), 0) });
    MapEventSpot* noEntry = bed.AddSpot("B", 5, 5, { WithNpc(EventOf(2, {}), 9) });
    // Counted before the first frame, so an engine object left behind by any attempt in the three
    // frames would change the total.
    const size_t made = bed.chars.bed.engine.objects.size();
    for (int frame = 0; frame < 3; ++frame)
        bed.Frame();
    EXPECT_EQ(nullptr, missingModel->GetEvent(0)->GetNpc());
    EXPECT_EQ(nullptr, noEntry->GetEvent(0)->GetNpc());
    EXPECT_EQ(0, Requested()) << "the event ran without its NPC";
    EXPECT_EQ(made, bed.chars.bed.engine.objects.size()) << "not tried again every frame";
}

// Trigger kind 7 and NPC action kind 9 are both out of range. They leave null pointers in the
// event, so code that uses GetTrigger or GetNpcAction must expect null.
TEST(MapEvents, KindsOutsideTheFourLeaveTheEventWithoutTriggerOrAction)
{
    MapEventBed bed;
    MapEventDef event = WithNpc(EventOf(7, { kPractice }), 0, 9);
    MapEventSpot* spot = bed.AddSpot("Odd", 3, 3, { event });
    EXPECT_EQ(nullptr, spot->GetEvent(0)->GetTrigger());
    EXPECT_EQ(nullptr, spot->GetEvent(0)->GetNpcAction());
    // Player south of the spot, facing north to it with D down: exactly what fires an action key
    // event. That nothing starts is therefore due to the missing trigger and not to the player's
    // position or keys.
    bed.Player(3, 4, 0.0f, 1.0f);
    bed.Keys().m_pressed.insert(KEP_KEY_D);
    EXPECT_FALSE(bed.Frame());
    EXPECT_EQ(CMatchSetup::RequestNone, Requested()) << "never started";
    EXPECT_NE(nullptr, spot->GetEvent(0)->GetNpc()) << "the NPC still stands";
}

// The key trigger needs three things together: the player on one of the eight neighbouring cells,
// facing the spot, and D pressed. For example, from (9, 11) the spot (10, 10) is one column east
// (+x) and one row north (+z), so the facing (1, 1) fits. The failing cases each break one
// condition.
TEST(MapEvents, TheActionKeyFiresFacingTheSpotFromAnyNeighbour)
{
    MapEventBed bed;
    bed.AddSpot("Guide", 10, 10, { EventOf(0, { kPractice }) });
    struct Case
    {
        int col, row;
        float dx, dz;
        bool key;
        bool fires;
        const char* why;
    };
    // Rows grow southward (toward -z): the spot lies north (+z) of a player on row 11.
    const Case cases[] = {
        { 10, 11, 0, 1, true, true, "from the south" },
        { 10, 9, 0, -1, true, true, "from the north" },
        { 9, 10, 1, 0, true, true, "from the west" },
        { 11, 10, -1, 0, true, true, "from the east" },
        { 9, 11, 1, 1, true, true, "from the south-west" },
        { 11, 11, -1, 1, true, true, "from the south-east" },
        { 9, 9, 1, -1, true, true, "from the north-west" },
        { 11, 9, -1, -1, true, true, "from the north-east" },
        { 10, 11, 0, -1, true, false, "facing away" },
        { 10, 12, 0, 1, true, false, "two cells away" },
        { 10, 11, 0, 1, false, false, "without D" },
        { 10, 10, 0, 1, true, false, "standing on the spot without the walk-on flag" },
    };
    for (const Case& c : cases)
    {
        // Moves the same local player from case to case, since Player makes a character just when
        // there is none yet. It also normalizes the facing, so the diagonal (1, 1) reaches the
        // trigger as a unit vector.
        bed.Player(c.col, c.row, c.dx, c.dz);
        bed.Keys().m_pressed.clear();
        if (c.key)
            bed.Keys().m_pressed.insert(KEP_KEY_D);
        ClearRequest();
        bed.Frame();
        EXPECT_EQ(c.fires ? 0 : CMatchSetup::RequestNone, Requested()) << c.why;
    }
}

// The walk-on flag turns the position rule round: the player has to stand on the spot itself, and
// facing it from the next cell no longer counts. The input lock overrides a pressed key even on
// the right cell.
TEST(MapEvents, TheActionKeyWithTheWalkOnFlagFiresOnTheSpotAndATalkClickServesAsTheKey)
{
    MapEventBed bed;
    MapEventDef event = EventOf(0, { kPractice });
    event.m_walkOn = true;
    bed.AddSpot("Rug", 10, 10, { event });
    CMatchSetup* setup = CMatchSetup::GetInstance();
    struct Case
    {
        int col, row;
        bool key, shown, clicked, locked;
        bool fires;
        const char* why;
    };
    // A click replaces the key just while a talk is shown: shown and clicked together fire without
    // D, the click alone does not.
    const Case cases[] = {
        { 10, 10, true, false, false, false, true, "standing on the spot" },
        { 10, 11, true, false, false, false, false, "facing it from beside" },
        { 10, 10, false, true, true, false, true, "a click on the shown talk window" },
        { 10, 10, false, false, true, false, false, "a click with no talk shown" },
        { 10, 10, true, false, false, true, false, "the map's input locked" },
    };
    for (const Case& c : cases)
    {
        bed.Player(c.col, c.row, 0.0f, 1.0f);
        bed.Keys().m_pressed.clear();
        if (c.key)
            bed.Keys().m_pressed.insert(KEP_KEY_D);
        // These two fields of the match setup carry the talk window's state for the trigger:
        // m_returnPointSet says that a talk is shown, m_house that it was clicked. Both are
        // written in every case, so nothing carries over from the case before.
        setup->m_returnPointSet = c.shown ? 1 : 0;
        setup->m_house = c.clicked ? 1 : 0;
        MapMgr::GetInstance()->SetInputLock(c.locked);
        ClearRequest();
        bed.Frame();
        EXPECT_EQ(c.fires ? 0 : CMatchSetup::RequestNone, Requested()) << c.why;
    }
    // The last case leaves the lock on, and the map manager is shared through GetInstance, so it
    // is released here.
    MapMgr::GetInstance()->SetInputLock(false);
}

// A step event fires on the change from off the spot to on it. Standing still does not repeat it,
// but leaving and returning does.
TEST(MapEvents, SteppingOnFiresOncePerArrivalAndTheAutomaticTriggerOnce)
{
    MapEventBed bed;
    MapEventDef step = EventOf(1, { kPractice });
    step.m_walkOn = true;
    bed.AddSpot("Step", 10, 10, { step });
    // Traced frame by frame: beside the spot 0, arriving 1, staying 0, leaving 0, arriving again
    // 1, which gives "01001".
    const int cells[][2] = { { 10, 11 }, { 10, 10 }, { 10, 10 }, { 10, 11 }, { 10, 10 } };
    std::string fired;
    for (const auto& cell : cells)
    {
        bed.Player(cell[0], cell[1]);
        ClearRequest();
        bed.Frame();
        fired += Requested() == 0 ? "1" : "0";
    }
    EXPECT_EQ("01001", fired);

    // The player still stands on the step spot here, but that arrival has already fired. The 0
    // below therefore comes from the automatic event, although both use the same command.
    MapEventSpot* automatic = bed.AddSpot("Auto", 2, 2, { EventOf(3, { kPractice }) });
    ClearRequest();
    bed.Frame();
    EXPECT_EQ(0, Requested());
    EXPECT_FALSE(automatic->GetEvent(0)->IsRunning());
    ClearRequest();
    bed.Frame();
    bed.Frame();
    EXPECT_EQ(CMatchSetup::RequestNone, Requested()) << "never again while the map stays";
}

// One command runs per frame, and UpdateEvents answers true while commands remain. The index moves
// on after each completed command and returns to 0 after the last, in the same frame in which the
// event goes idle.
TEST(MapEvents, CommandsRunOneAFrameAndTheEventGoesIdleAfterTheLast)
{
    MapEventBed bed;
    // Six lines make three commands, because the three QUEST_INFO lines are parameters of
    // EVENT_COMMAND_CHANGE_TALK: the flag name Run, an empty label and the value 4.
    MapEventSpot* spot = bed.AddSpot("Run", 2, 2,
                                     { EventOf(3, { kPractice, "EVENT_COMMAND_CHANGE_TALK", "QUEST_INFO Run",
                                                    "QUEST_INFO", "QUEST_INFO 4", "EVENT_COMMAND_BATTLE_GAME" }) });
    MapEvent* event = spot->GetEvent(0);
    ASSERT_EQ(3, event->GetCommandCount());
    EXPECT_EQ(3u, bed.Map()->GetCommandList()->size()) << "the commands joined the map's list";
    EXPECT_TRUE(bed.Frame());
    EXPECT_EQ(0, Requested());
    EXPECT_EQ(1, event->GetCommandIndex());
    // The second frame runs the flag change alone: the flag reads 4 while the request still holds
    // the 0 of the first frame.
    EXPECT_TRUE(bed.Frame());
    EXPECT_EQ(4, MapMgr::GetInstance()->GetTalkFlag("Run", 0));
    EXPECT_EQ(0, Requested()) << "the third command waits for its frame";
    EXPECT_FALSE(bed.Frame()) << "the last command completed";
    EXPECT_EQ(2, Requested());
    EXPECT_EQ(0, event->GetCommandIndex());
    EXPECT_FALSE(event->IsRunning());
}

// Two events that never finish but report differently. One without commands keeps the map busy in
// each frame; one held at the enemy entry answers not busy, yet its index stays at 0 and the
// practice command behind it is not reached.
TEST(MapEvents, KeptAnEventWithoutCommandsStaysBusyAndTheEnemyEntryHoldsItQuietly)
{
    MapEventBed bed;
    bed.AddSpot("Empty", 2, 2, { EventOf(3, {}) });
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(bed.Frame()) << frame;

    // The second bed sets the request to none as it is built, so the check at the end sees just
    // what this spot's event did.
    MapEventBed second;
    MapEventSpot* spot = second.AddSpot("Enemy", 2, 2, { EventOf(3, { "EVENT_COMMAND_ENTRY_ENEMY", kPractice }) });
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(second.Frame()) << frame;
    EXPECT_EQ(0, spot->GetEvent(0)->GetCommandIndex());
    EXPECT_EQ(CMatchSetup::RequestNone, Requested()) << "the command after it never runs";
}

// Each frame the wandering NPC draws two numbers from std::rand, and the first, modulo 8, picks
// its heading. Code that draws more or fewer numbers, or in another order, shifts the headings
// that follow and breaks this test.
TEST(MapEvents, AWanderingNpcTakesItsHeadingsFromTheSeededGenerator)
{
    MapEventBed bed;
    MapEventSpot* wanderer = bed.AddSpot("Walker", 4, 4, { WithNpc(EventOf(2, {}), 0, 1) });
    MapEventSpot* rug = bed.AddSpot("Rug", 8, 8, { WithNpc(EventOf(2, {}), 0, 1, true) });
    // The heading for a drawn index, in the order the NPC code must keep: 0 is (-1, 0), west, and
    // 5 is (-1, 1), north-west. Diagonals are not normalized, so x and z are compared with whole
    // numbers.
    static const float kX[8] = { -1, 1, 0, 0, -1, -1, 1, 1 };
    static const float kZ[8] = { 0, 0, -1, 1, -1, 1, -1, 1 };
    for (unsigned seed : { 3u, 11u })
    {
        std::srand(seed);
        std::vector<int> expected;
        for (int frame = 0; frame < 4; ++frame)
        {
            expected.push_back(std::rand() % 8);
            // Discards the second number of the frame, which does not affect the heading but moves
            // the generator on.
            std::rand();
        }
        // Seeding again replays the sequence that the expected indexes were taken from. The rug's
        // NPC must draw nothing from it, or the wanderer's headings would no longer match.
        std::srand(seed);
        for (int frame = 0; frame < 4; ++frame)
        {
            bed.Frame();
            const MapNpc* npc = wanderer->GetEvent(0)->GetNpc();
            ASSERT_NE(nullptr, npc);
            EXPECT_FLOAT_EQ(kX[expected[static_cast<size_t>(frame)]], npc->GetHeading().x) << seed << " " << frame;
            EXPECT_FLOAT_EQ(kZ[expected[static_cast<size_t>(frame)]], npc->GetHeading().z) << seed << " " << frame;
        }
    }
    ASSERT_NE(nullptr, rug->GetEvent(0)->GetNpc());
    EXPECT_FALSE(rug->GetEvent(0)->GetNpc()->GetHeadingFlag()) << "a walk-on NPC never turns";
}

// Unlike the other tests, this one goes through a whole frame of the bed's characters and not
// UpdateEvents on one map, so it checks which map the manager hands the frame to.
TEST(MapEvents, TheMapManagerRunsTheCurrentMapsEventsEveryFrame)
{
    MapEventBed bed;
    MapEventSpot* spot = bed.AddSpot("Auto", 2, 2, { EventOf(3, { kPractice }) });
    TileMap* other = MapMgr::GetInstance()->AddMap("Other", 4, 4, false);
    // Fills and builds the second map directly, because AddSpot works on the bed's town. Its event
    // would leave request 2 if it ran.
    other->m_eventDefinitions.push_back(std::unique_ptr<MapEventSpotDef>(new MapEventSpotDef));
    other->m_eventDefinitions.back()->m_events.push_back(EventOf(3, { "EVENT_COMMAND_BATTLE_GAME" }));
    other->BuildEventSpots();
    bed.chars.Frames(1);
    EXPECT_EQ(0, spot->GetSelectedEvent());
    EXPECT_EQ(0, Requested()) << "only the current map's events run";
    EXPECT_EQ(-1, other->GetEventSpot(0)->GetSelectedEvent());
}

// Gate points are found in the map's command list without any frame having run. The practice
// command between the two gates takes no number, so the second gate has index 1.
TEST(MapEvents, GatePointsAreCountedInTheOrderOfTheMapsCommands)
{
    MapEventBed bed;
    bed.AddSpot(
        "Gates", 1, 1,
        { EventOf(2, { "EVENT_COMMAND_GATE_POINT", "EVENT_GATE WEST", "EVENT_POS_X  4", "EVENT_POS_Y  5", kPractice }),
          EventOf(2, { "EVENT_COMMAND_GATE_POINT", "EVENT_GATE NORTH", "EVENT_POS_X  7", "EVENT_POS_Y  1" }) });
    TileMap* map = bed.Map();
    ASSERT_EQ(2, map->CountGatePoints());
    int direction = -1, x = -1, y = -1;
    // Asks for index 1 before 0, so that the outputs hold the first gate's values when index 2 is
    // tried. West is answered as 1 and north as 3.
    map->GetGatePoint(1, &direction, &x, &y);
    EXPECT_EQ((std::vector<int>{ 3, 7, 1 }), (std::vector<int>{ direction, x, y }));
    map->GetGatePoint(0, &direction, &x, &y);
    EXPECT_EQ((std::vector<int>{ 1, 4, 5 }), (std::vector<int>{ direction, x, y }));
    map->GetGatePoint(2, &direction, &x, &y);
    EXPECT_EQ((std::vector<int>{ 1, 4, 5 }), (std::vector<int>{ direction, x, y }))
        << "past the last: outputs untouched";
}

// Builds an event from a ready command object and not from command lines. Building it puts the
// command on the map's list, and adding the spot afterwards must not put it there a second time,
// hence the size of 1.
TEST(MapEvents, ARoomEntryIsAStepEventOfOneMapChange)
{
    MapEventBed bed;
    MapEventSpot* spot = new MapEventSpot;
    spot->SetNameAndCell("None", 3, 3);
    MapEvent* event = new MapEvent(spot);
    EventCommandChangeQvm* change = new EventCommandChangeQvm;
    change->SetTarget(2, 10, 20);
    event->BuildWithCommand(bed.Map()->GetCommandList(), EventTrigger::KindStep, change);
    spot->AddEvent(event);
    bed.Map()->AddEventSpot(spot);
    EXPECT_EQ(EventTrigger::KindStep, event->GetTrigger()->GetKind());
    ASSERT_EQ(1u, bed.Map()->GetCommandList()->size());
    EXPECT_EQ(change, bed.Map()->GetCommandList()->front());
}

// The tag is drawn just for a depth strictly between 0 and 1, and the font is not created before a
// tag is really drawn. The outline has to come first, so that the yellow text lies on top of it.
TEST(MapEvents, TheNameTagIsYellowOutlinedInNavyAroundThePointAboveTheNpc)
{
    MapEventBed bed;
    // Before the cache's guard, which releases them as it goes.
    std::vector<std::unique_ptr<RecordingKepFont>> made;
    std::vector<int> heights;
    ScopedReset fonts{ [] { CGuiFontCache::GetInstance()->Clear(); } };
    // Copies of the current default font, captured by value in the guard below, because the next
    // call replaces the setting they were read from.
    const std::wstring face = g_clientContext.GetDefaultFontFace();
    const int height = g_clientContext.GetDefaultFontHeight();
    ScopedReset font{ [face, height] { g_clientContext.SetDefaultFont(face.c_str(), height); } };
    g_clientContext.SetDefaultFont(L"Event Tag Face", 12);
    ON_CALL(bed.chars.bed.engine, CreateKepFont(testing::_, testing::_, testing::_, testing::_, testing::_, testing::_,
                                                testing::_, testing::_, testing::_, testing::_, testing::_))
        .WillByDefault(testing::Invoke(
            [&](int height, int, int, int, bool, int, int, int, int, const wchar_t*, IKepFont** font)
            {
                // The vector owns the font and the caller gets a bare pointer, so the drawing
                // calls can be read from it after the tag is done.
                made.emplace_back(new RecordingKepFont());
                heights.push_back(height);
                *font = made.back().get();
                return static_cast<HRESULT>(S_OK);
            }));
    ScriptedGuiSystem system;
    system.engine = &bed.chars.bed.engine;
    ScopedGuiSystem handed(&system);

    DrawEventNameTag(D3DXVECTOR3(300.7f, 200.2f, 0.0f), L"Guide");
    DrawEventNameTag(D3DXVECTOR3(300.7f, 200.2f, 1.0f), L"Guide");
    EXPECT_TRUE(made.empty()) << "nothing behind the camera or beyond the far plane";
    DrawEventNameTag(D3DXVECTOR3(300.7f, 200.2f, 0.5f), L"Guide");
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(std::vector<int>{ 18 }, heights) << "the default height and six";
    const std::vector<RecordingKepFont::Draw>& draws = made[0]->draws;
    ASSERT_EQ(9u, draws.size()) << "eight outline draws and the text";
    for (size_t index = 0; index < 8; ++index)
        EXPECT_EQ(0xFF000080u, draws[index].colour) << index;
    const RecordingKepFont::Draw& text = draws.back();
    EXPECT_EQ(L"Guide", text.text);
    EXPECT_EQ(0xFFFFFF00u, text.colour);
    EXPECT_EQ(1u, text.format);
    // The fraction is dropped and y moves down by 5, so (300.7, 200.2) becomes (300, 205). The
    // rectangle then runs from 300 - 100 to 300 + 100 across and from 205 + 5 to 205 + 25 down.
    EXPECT_EQ((std::vector<LONG>{ 200, 210, 400, 230 }),
              (std::vector<LONG>{ text.rect.left, text.rect.top, text.rect.right, text.rect.bottom }))
        << "x 300, y 205: 100 either side, 5 to 25 below";
}

// Loads the sample project from disk and follows it from the parsed spots to a change of map. The
// expected string lists each spot as name/event count in file order, so a change to the sample
// town has to be made here too.
TEST(MapEvents, TheSampleTownsSpotsAreBuiltWithItAndItsPathLeadsToTheShore)
{
    MapEventBed bed;
    // The project and object paths are relative, so the working directory and the data key have to
    // be in place before Load and LoadProject read them.
    ScopedCurrentDirectory cwd(MapFixturesPath("Sample"));
    ScopedDataKey key(SampleDataKey().c_str());
    bed.chars.bed.stage.currentScene = SceneKind::QuestMap;
    MapObjRes::GetInstance()->Load();
    MapMgr* maps = MapMgr::GetInstance();
    maps->LoadProject("Res/MapSet/Test.prj");
    ASSERT_EQ(2, maps->GetMapCount());
    TileMap* town = maps->GetMap(0);
    std::string spots;
    for (int index = 0; index < town->GetEventSpotCount(); ++index)
    {
        const MapEventSpot* spot = town->GetEventSpot(index);
        spots += std::string(spots.empty() ? "" : " ") + spot->GetName() + "/" + std::to_string(spot->GetEventCount());
    }
    EXPECT_EQ("Guide/2 Villager/1 Pond/1 FruitTree/1 ToShore/1", spots);
    EXPECT_TRUE(town->m_eventDefinitions.empty()) << "the definitions go once built";
    EXPECT_EQ(1, maps->GetMap(1)->GetEventSpotCount());
    const MapEvent* greeting = town->GetEventSpot(0)->GetEvent(0);
    ASSERT_EQ(2, greeting->GetCommandCount());
    const auto* raise = dynamic_cast<const EventCommandChangeTalk*>(greeting->GetCommand(1));
    ASSERT_NE(nullptr, raise);
    EXPECT_EQ("Guide", raise->GetFlagName());
    EXPECT_EQ("", raise->GetSlotLabel()) << "the empty label, the one a talk flag's slot 0 answers to";
    EXPECT_EQ(1, raise->GetValue());

    // Updates the loaded town through its own pointer, as bed.Frame would update the bed's town.
    // This first frame runs before the player is placed and creates the guide.
    town->UpdateEvents(0.02f);
    ASSERT_NE(nullptr, town->GetEventSpot(0)->GetEvent(0)->GetNpc()) << "the guide stands";
    // Cell (47, 21) is on the path to the shore. The next update moves the player to map 1 at (6,
    // 4), and the same character object is carried over to the new map.
    MapCharacter* player = bed.Player(47, 21);
    ASSERT_NE(nullptr, player);
    town->UpdateEvents(0.02f);
    EXPECT_EQ(1, maps->GetCurrentMapIndex());
    EXPECT_EQ(maps->GetMap(1), player->GetMap());
    int col = 0, row = 0;
    player->GetCell(&col, &row);
    EXPECT_EQ(6, col);
    EXPECT_EQ(4, row);
}
