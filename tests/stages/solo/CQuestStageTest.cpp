// The quest map over the popup test bed with the map characters' bed (the recording engine, a
// model 0 character's mesh and motions) and the sample project read from the installed sample
// tree: the layout, entering and leaving with and without the keep-map flag, the event match
// modes, the talk lines with their flags and keys, the cell rounding of click to move and the
// visible tiles.

#include "client/stages/solo/CQuestStage.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/camera/CFrustum.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Shared ground for the quest map tests. The stage under test is driven from outside by stage
// changes, single frames and direct calls to its handlers, while flags in the CMatchSetup
// singleton carry the requests and the talk state in and the results out.
class QuestStageTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because the manager used below comes from it.
        StageManagerFixture::SetUp();
        m_characters.reset(new MapCharacterBed);
        CMatchSetup::GetInstance()->Reset();
        // A value left at 1 by an earlier test would make the next entry resume a kept map instead
        // of starting on the start cell.
        CMatchSetup::GetInstance()->m_backFromMatch = 0;
        g_userInfo.AddChar(0, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        g_userInfo.GetCurrentChar()->m_roomId = 1;
        // The cast is unchecked and holds only because StageTable puts a CQuestStage in row 13;
        // the assertion after it catches a null pointer, not a wrong type.
        quest = static_cast<CQuestStage*>(manager->GetStage(13));
        ASSERT_NE(nullptr, quest);
        ASSERT_NE(nullptr, quest->GetLayout());
    }

    void TearDown() override
    {
        // Leaving the stage comes first, so that its exit runs while the character bed still
        // exists. The rest is taken down in the reverse of the order in SetUp.
        manager->ChangeStage(3);
        CMatchSetup::GetInstance()->Reset();
        CMatchSetup::GetInstance()->m_backFromMatch = 0;
        FakeServer::GetInstance()->Stop();
        GathererMgr::GetInstance()->Shutdown();
        m_characters.reset();
        StageManagerFixture::TearDown();
    }

    // Fills every row with a fake stage and then replaces row 13, so moves to the tutorial, the
    // quest room or the main menu change the index without running a real stage. The table is
    // static because the caller receives a pointer to it.
    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[13] = { MakeStage<CQuestStage>, nullptr };
        return table;
    }

    // The quest map entered from the stage given, its project read from the installed sample tree.
    void Enter(int from = 3)
    {
        // Skipped when the manager already stands on that stage, as after a practice event, where
        // the test comes back directly from the tutorial.
        if (manager->GetCurrentIndex() != from)
            manager->ChangeStage(from);
        // Must be in place before the change to stage 13, which loads the project while the sample
        // tree is the current directory.
        ScopedCurrentDirectory sample(MapFixturesPath("Sample"));
        manager->ChangeStage(13);
        // A fatal assertion in a helper returns only from the helper, so the calling test carries
        // on; that is why tests check Local() again before using it.
        ASSERT_EQ(13, manager->GetCurrentIndex());
    }
    // One frame of the stage manager's, 20 ms.
    void Frame() { manager->Frame(20.0f); }

    MapCharacter* Local() const { return MapMgr::GetInstance()->GetLocalPlayer(); }
    // The outputs start at -1, so a start cell that is never filled in cannot pass for cell 0, 0.
    void StartCell(int* col, int* row) const
    {
        *col = -1;
        *row = -1;
        MapMgr::GetInstance()->GetStartCell(col, row);
    }
    CMatchSetup* Setup() const { return CMatchSetup::GetInstance(); }
    // Stores the line and then raises the flag that keeps the talk going. It leaves
    // m_mapChangePending alone, so a 1 found there after a frame comes from the stage.
    void SetTalkLine(const wchar_t* text)
    {
        Setup()->SetReturnPoint(1, -1, 2, text);
        Setup()->m_returnPointSet = 1;
    }
    ScriptedMouseInput& Keys() { return m_characters->controls.input; }

    CQuestStage* quest = nullptr;

private:
    // Held by pointer so that it can be built after the base SetUp and destroyed before the base
    // TearDown.
    std::unique_ptr<MapCharacterBed> m_characters;
};

TEST_F(QuestStageTest, LoadsItsLayoutWithReadOnlyStatsAndAClosedTalkPopup)
{
    // Binding ids run without gaps from 0 to BindingCount - 1, so a control missing from the
    // layout is reported by its id.
    for (int id = 0; id < CQuestStage::BindingCount; ++id)
        EXPECT_NE(nullptr, quest->GetControl(id)) << id;
    ASSERT_NE(nullptr, quest->GetStats());
    EXPECT_TRUE(quest->GetStats()->IsReadOnly());
    EXPECT_NE(nullptr, quest->GetQuestMessage().GetLayout());
    EXPECT_FALSE(quest->GetQuestMessage().IsOpen());
}

TEST_F(QuestStageTest, EnteringLoadsTheSampleProjectAndPutsTheCharacterOnItsStartCell)
{
    Enter();
    EXPECT_EQ(CQuestStage::GameModeQuestMap, g_clientContext.GetGameMode());
    // The count belongs to the sample project and changes if maps are added to it or removed.
    EXPECT_EQ(2, MapMgr::GetInstance()->GetMapCount());
    MapCharacter* local = Local();
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(1, local->GetId());
    EXPECT_FLOAT_EQ(CQuestStage::CharacterScale, local->m_scale);
    EXPECT_EQ(CQuestStage::MotionIdle, local->GetPendingMotion());
    int col = 0;
    int row = 0;
    int startCol = 0;
    int startRow = 0;
    local->GetCell(&col, &row);
    StartCell(&startCol, &startRow);
    EXPECT_EQ(startCol, col);
    EXPECT_EQ(startRow, row);
    EXPECT_TRUE(FakeServer::GetInstance()->IsActive());
    EXPECT_TRUE(GathererMgr::GetInstance()->IsActive());
    EXPECT_EQ(0, Setup()->m_backFromMatch);
}

TEST_F(QuestStageTest, LeavingWithoutAMatchUnloadsAndTheNextEntryStartsAgainOnTheStartCell)
{
    Enter();
    ASSERT_NE(nullptr, Local());
    // Moves the character away first; otherwise a position wrongly kept over the reload could not
    // be told from a fresh start.
    Local()->SetCell(3, 3);
    manager->ChangeStage(3);
    EXPECT_EQ(0, MapMgr::GetInstance()->GetMapCount());
    EXPECT_FALSE(FakeServer::GetInstance()->IsActive());
    EXPECT_FALSE(GathererMgr::GetInstance()->IsActive());
    Enter();
    ASSERT_NE(nullptr, Local());
    int col = 0;
    int row = 0;
    int startCol = 0;
    int startRow = 0;
    Local()->GetCell(&col, &row);
    StartCell(&startCol, &startRow);
    EXPECT_EQ(startCol, col);
    EXPECT_EQ(startRow, row);
}

// An event's practice takes the user to the tutorial with the map kept; coming back carries on
// where the character stood, and the flag is cleared again.
TEST_F(QuestStageTest, APracticeEventKeepsTheMapAcrossTheTutorial)
{
    Enter();
    ASSERT_NE(nullptr, Local());
    Local()->SetCell(3, 3);
    // Comparing this pointer after the return shows that the same character object survived, not
    // merely that a new one was put on the same cell.
    MapCharacter* before = Local();
    Setup()->m_matchRequest = CQuestStage::RequestPractice;
    Frame();
    EXPECT_EQ(CQuestStage::StageTutorial, manager->GetCurrentIndex());
    EXPECT_EQ(CMatchSetup::RequestNone, Setup()->m_matchRequest);
    EXPECT_EQ(1, Setup()->m_backFromMatch);
    EXPECT_EQ(2, MapMgr::GetInstance()->GetMapCount());
    // Keeping the map does not keep the server running: it stops on leaving and is expected to be
    // active again after the return.
    EXPECT_FALSE(FakeServer::GetInstance()->IsActive());
    Enter(CQuestStage::StageTutorial);
    EXPECT_EQ(before, Local());
    int col = 0;
    int row = 0;
    Local()->GetCell(&col, &row);
    EXPECT_EQ(3, col);
    EXPECT_EQ(3, row);
    EXPECT_EQ(0, Setup()->m_backFromMatch);
    EXPECT_TRUE(FakeServer::GetInstance()->IsActive());
}

// One request with the stage it leads to. A matchType of -1 means that the match type is not
// checked for that request.
struct MatchRequestCase
{
    int request;
    int stage;
    int matchType;
};

// Adds only the parameter interface, because the fixture already derives from the test base class.
class QuestStageMatchRequests : public QuestStageTest, public testing::WithParamInterface<MatchRequestCase>
{
};

TEST_P(QuestStageMatchRequests, AnEventsMatchLeavesForTheQuestRoomInItsMatchType)
{
    const MatchRequestCase& request = GetParam();
    Enter();
    // Starts from a value no mode uses, so the 0 expected for a basic match must have been written
    // by the stage and cannot be a leftover.
    g_clientContext.SetMatchType(-1);
    Setup()->m_matchRequest = request.request;
    Frame();
    EXPECT_EQ(request.stage, manager->GetCurrentIndex());
    EXPECT_EQ(CMatchSetup::RequestNone, Setup()->m_matchRequest);
    EXPECT_EQ(1, Setup()->m_backFromMatch);
    if (request.matchType >= 0)
    {
        EXPECT_EQ(request.matchType, g_clientContext.GetMatchType());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, QuestStageMatchRequests,
    testing::Values(MatchRequestCase{ CQuestStage::RequestPractice, CQuestStage::StageTutorial, -1 },
                    MatchRequestCase{ CQuestStage::RequestBasicMatch, CQuestStage::StageQuestRoom, 0 },
                    MatchRequestCase{ CQuestStage::RequestBattleMatch, CQuestStage::StageQuestRoom, 1 }));

// An unhandled request is neither acted on nor cleared: 3 and 7 are still in m_matchRequest after
// the frame, whereas a handled one goes back to RequestNone.
TEST_F(QuestStageTest, AnyOtherRequestStaysOnTheMap)
{
    Enter();
    for (int request : { int(CMatchSetup::RequestNone), 3, 7 })
    {
        Setup()->m_matchRequest = request;
        Frame();
        EXPECT_EQ(13, manager->GetCurrentIndex()) << request;
        EXPECT_EQ(request, Setup()->m_matchRequest);
    }
}

TEST_F(QuestStageTest, EnteringClearsTheTalkFlagsAndClosesTheTalk)
{
    // Both flags are raised before entering, so the zeros below can only come from the entry.
    Setup()->m_returnPointSet = 1;
    Setup()->m_mapChangePending = 1;
    Enter();
    EXPECT_EQ(0, Setup()->m_returnPointSet);
    EXPECT_EQ(0, Setup()->m_mapChangePending);
    EXPECT_FALSE(quest->GetQuestMessage().IsOpen());
}

// With a line pending and the popup closed, the line shows at once and counts as acknowledged;
// the popup's OK and the keys Enter, D and Space acknowledge it again while it is open.
TEST_F(QuestStageTest, APendingTalkLineShowsAtOnceAndIsAcknowledged)
{
    Enter();
    SetTalkLine(L"Welcome to the town!");
    Frame();
    EXPECT_TRUE(quest->GetQuestMessage().IsOpen());
    EXPECT_EQ(&quest->GetQuestMessage(), quest->GetActivePopup());
    EXPECT_EQ(CQuestStage::NotifyQuestMessageOk, quest->GetQuestMessage().GetCode());
    EXPECT_EQ(1, Setup()->m_mapChangePending);

    // The talk command moved on: the next line replaces the text of the open popup.
    for (int key : { int(CQuestStage::KeyEnter), int(CQuestStage::KeyD), int(CQuestStage::KeySpace) })
    {
        // Cleared before each key, so the 1 expected afterwards is that key's own acknowledgement.
        Setup()->m_mapChangePending = 0;
        Keys().m_pressed.insert(key);
        Frame();
        // The key is held for one frame only; left in the set, it would also acknowledge the later
        // frame that expects nothing to happen.
        Keys().m_pressed.erase(key);
        EXPECT_EQ(1, Setup()->m_mapChangePending) << key;
        EXPECT_TRUE(quest->GetQuestMessage().IsOpen()) << key;
    }
    Setup()->m_mapChangePending = 0;
    Frame();
    EXPECT_EQ(0, Setup()->m_mapChangePending) << "open, not acknowledged: nothing";
    // Sends the code the open popup carries straight to the stage, in place of a click on its OK
    // button.
    quest->OnNotify(CQuestStage::NotifyQuestMessageOk, nullptr, 0);
    EXPECT_EQ(1, Setup()->m_mapChangePending);
}

// With no text there is nothing for the user to confirm, so the line is acknowledged in the same
// frame without a popup.
TEST_F(QuestStageTest, AnEmptyLineNeverOpensThePopupButCountsAsShown)
{
    Enter();
    SetTalkLine(L"");
    Frame();
    EXPECT_FALSE(quest->GetQuestMessage().IsOpen());
    EXPECT_EQ(1, Setup()->m_mapChangePending);
}

TEST_F(QuestStageTest, ThePopupClosesInTheFrameTheTalkEnds)
{
    Enter();
    SetTalkLine(L"Bye.");
    Frame();
    ASSERT_TRUE(quest->GetQuestMessage().IsOpen());
    // Dropping this flag alone ends the talk; no key or OK is needed for the popup to close.
    Setup()->m_returnPointSet = 0;
    Frame();
    EXPECT_FALSE(quest->GetQuestMessage().IsOpen());
}

TEST_F(QuestStageTest, BackAsksBeforeTheMainMenuAndTutorialGoesStraightThere)
{
    Enter();
    // The Back command only opens the message box. The move itself waits for NotifyGotoMain, which
    // the test sends by hand after closing the box.
    quest->OnCommand(CQuestStage::IdBack);
    EXPECT_TRUE(manager->IsMessageBoxOpen());
    EXPECT_EQ(13, manager->GetCurrentIndex());
    manager->CloseMessageBox();
    quest->OnNotify(CQuestStage::NotifyGotoMain, nullptr, 0);
    EXPECT_EQ(CQuestStage::StageMainMenu, manager->GetCurrentIndex());
    EXPECT_EQ(0, MapMgr::GetInstance()->GetMapCount());
    Enter();
    quest->OnCommand(CQuestStage::IdTutorial);
    EXPECT_EQ(CQuestStage::StageTutorial, manager->GetCurrentIndex());
}

// A map project that does not load, or no current character, leaves nobody to walk; the stage
// still runs its frames and leaves by its buttons.
TEST_F(QuestStageTest, WithoutACharacterNobodyWalksAndTheStageStillLeaves)
{
    // Has to come before Enter, since entering is what puts the current character on the map.
    g_userInfo.ResetForTests();
    Enter();
    EXPECT_EQ(nullptr, Local());
    // Holds the left button through a frame, so that the click to move is tried with nobody there
    // to walk.
    Keys().leftPressed = true;
    Frame();
    Keys().leftPressed = false;
    quest->OnNotify(CQuestStage::NotifyGotoMain, nullptr, 0);
    EXPECT_EQ(CQuestStage::StageMainMenu, manager->GetCurrentIndex());
}

struct CellCase
{
    float x;
    float z;
    int col;
    int row;
};

// Needs no stage or map, because CellOfPosition is static and works from the position alone.
class QuestStageCells : public testing::TestWithParam<CellCase>
{
};

TEST_P(QuestStageCells, RoundsAPositionToItsCellBeyondHalfACell)
{
    const CellCase& cell = GetParam();
    int col = -1;
    int row = -1;
    MapMgr::CellOfPosition(cell.x, cell.z, &col, &row);
    EXPECT_EQ(cell.col, col) << cell.x;
    EXPECT_EQ(cell.row, row) << cell.z;
}

INSTANTIATE_TEST_SUITE_P(Positions, QuestStageCells,
                         testing::Values(CellCase{ 0.0f, 0.0f, 0, 0 }, CellCase{ 2.5f, -2.5f, 0, 0 },
                                         CellCase{ 2.6f, -2.6f, 1, 1 }, CellCase{ 5.0f, -5.0f, 1, 1 },
                                         CellCase{ 7.4f, -7.4f, 1, 1 }, CellCase{ 7.6f, -7.6f, 2, 2 },
                                         CellCase{ 52.6f, -12.4f, 11, 2 }));

// Looking straight down on the first tiles from close by: only the tiles whose sphere the frustum
// holds are marked, and a frame after looking away marks none of them.
TEST_F(QuestStageTest, MarksTheTilesInsideTheViewFrustum)
{
    Enter();
    TileMap* map = MapMgr::GetInstance()->GetCurrentMap();
    ASSERT_NE(nullptr, map);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(5.0f, 40.0f, -5.0f);
    const D3DXVECTOR3 at(5.0f, 0.0f, -5.0f);
    // The view runs straight down the y axis, so up must point along z; an up vector along y would
    // be parallel to the view and give no usable matrix.
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The angle is 0.5 radians with a square aspect. From a height of 40 it covers about 40 *
    // tan(0.25) = 10.2 units to each side, so x from about -5 to 15 on the ground, which lies well
    // between the near plane at 1 and the far plane at 100.
    D3DXMatrixPerspectiveFovLH(&projection, 0.5f, 1.0f, 1.0f, 100.0f);
    // The frustum has to be rebuilt before each marking, as the tiles are tested against this
    // shared object and not against the local matrices.
    CFrustum::GetInstance()->Build(&view, &projection);
    quest->MarkVisibleTiles();
    EXPECT_TRUE(map->IsTileVisible(0, 0));
    EXPECT_TRUE(map->IsTileVisible(1, 0));
    EXPECT_FALSE(map->IsTileVisible(5, 5));
    // The eye moves to z = 500 and looks on towards z = 1000, which leaves the first tiles behind
    // it. Tile 0, 0 was marked by the first pass, so the last check also shows that old marks are
    // dropped.
    const D3DXVECTOR3 away(5.0f, 40.0f, 500.0f);
    const D3DXVECTOR3 sky(5.0f, 80.0f, 1000.0f);
    D3DXMatrixLookAtLH(&view, &away, &sky, &up);
    CFrustum::GetInstance()->Build(&view, &projection);
    quest->MarkVisibleTiles();
    EXPECT_FALSE(map->IsTileVisible(0, 0));
}

}
