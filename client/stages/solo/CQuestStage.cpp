/*
 * Runs the quest map the player walks on. OnOpen loads the map and the character, and each
 * FrameMove updates the view, marks the visible tiles, updates and draws the world, and only then
 * reads the input. CMatchSetup is the shared state: it holds the talk line to show, the match
 * request that ActOnMatchRequest polls, and m_backFromMatch. That flag, set before leaving for a
 * match, makes OnClose keep the map and the next OnOpen reuse it with its character.
 */
#include "client/stages/solo/CQuestStage.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/TownMapPasses.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/camera/CFrustum.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/data/CMatchSetup.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/common/PopupServices.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <string>

namespace
{

const unsigned kButton = 1;
const unsigned kCharStats = 24;

const GuiControlBinding kBindings[CQuestStage::BindingCount] = {
    { 0, "cStats", kCharStats },
    { 1, "btTutorial", kButton },
    { 2, "btBack", kButton },
};

const int kQuestMapCamera = 6;
const float kTileSize = 10.0f;
const float kHalfTile = 5.0f;

}

CQuestStage::CQuestStage() : m_stats(nullptr)
{
}

CQuestStage::~CQuestStage()
{
    CQuestStage::Destroy();
}

void CQuestStage::Destroy()
{
    // The popup was created inside this stage, so it goes before the stage's own controls do.
    m_questMessage.Destroy();
    CStage::Destroy();
    // The stats control went with the layout.
    m_stats = nullptr;
}

void CQuestStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    if (!LoadLayout("Gui_Quest.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    if (m_stats != nullptr)
        m_stats->SetReadOnly(true);
    m_questMessage.CreateInParent(this);
}

bool CQuestStage::OnOpen()
{
    ChooseGameMode(GameModeQuestMap);
    FakeServer::GetInstance()->Initialize();
    MapMgr* maps = MapMgr::GetInstance();
    ClientFishingMgr::GetInstance()->Initialize(maps);
    IKepEngine* engine = GetDisplayEngine();
    GathererMgr::GetInstance()->Initialize(engine, maps);
    CMatchSetup* setup = CMatchSetup::GetInstance();
    // After a match the map, the character and the setup are still as they were left, so loading
    // and Reset are skipped and the player goes on from there.
    if (setup->m_backFromMatch == 0)
    {
        maps->LoadProject(ProjectName);
        setup->Reset();
        // Needs the loaded map, which it asks for the start cell.
        CreateLocalCharacter();
    }
    if (MapCharacter* local = maps->GetLocalPlayer())
    {
        local->SetPendingMotion(MotionIdle);
        local->PlayMotion(MotionIdle, 0.0f, 0);
    }
    // Used up here: left at 1, it would make the next OnClose keep the map and the next OnOpen
    // skip the loading, whatever the reason for leaving.
    setup->m_backFromMatch = 0;
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
        match->ResetToDefaultSky();
    TennisGameMgr::SetUpTownView(engine);
    maps->RebuildPathFinders();
    CSoundManager::GetInstance()->PlayBGMFile(MusicFile, TRUE);
    setup->m_returnPointSet = 0;
    setup->m_mapChangePending = 0;
    m_questMessage.SetOpen(false);
    if (match != nullptr)
        match->SetCameraMode(kQuestMapCamera);
    return true;
}

void CQuestStage::CreateLocalCharacter()
{
    // A missing character, map or model leaves the map without anybody on it; the stage still
    // draws and leaves by its buttons.
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
    {
        KepTraceA("The quest map has no current character to walk.\n");
        return;
    }
    // The session's peer id and the character's id both come from m_roomId, so they name the same
    // player.
    if (CGameNet* session = GetGameNet())
        session->SetMyPeerId(current->m_roomId);
    MapMgr* maps = MapMgr::GetInstance();
    const uint16_t id = static_cast<uint16_t>(current->m_roomId);
    MapCharacter* character =
        maps->CreateCharacter(MapObject::KindStartPoint, static_cast<int16_t>(id), current->m_charType);
    if (character == nullptr)
    {
        KepTraceA("The quest map could not make the character (map %d, model %d).\n", maps->GetCurrentMapIndex(),
                  current->m_charType);
        return;
    }
    character->SetCharInfo(*current);
    character->m_scale = CharacterScale;
    int col = 0;
    int row = 0;
    maps->GetStartCell(&col, &row);
    character->SetCell(col, row);
}

void CQuestStage::OnClose()
{
    // ActOnMatchRequest sets the flag before it asks for the change of stage, so the map is still
    // loaded on the way back from a match.
    if (CMatchSetup::GetInstance()->m_backFromMatch == 0)
        MapMgr::GetInstance()->Unload();
    GathererMgr::GetInstance()->Shutdown();
    ClientFishingMgr::GetInstance()->Shutdown();
    FakeServer::GetInstance()->Stop();
    if (IKepEngine* engine = GetDisplayEngine())
        engine->StopAllEffects();
    if (TennisGameMgr* match = GetMatch())
        match->ReleaseSky();
}

bool CQuestStage::FrameMove(float elapsed)
{
    // The map and the minigame managers are given seconds: a 16 ms frame gives 0.016.
    const float seconds = elapsed * 0.001f;
    IKepEngine* engine = GetDisplayEngine();
    // The town view's camera takes milliseconds (the quest map's camera mode scales them itself).
    if (TennisGameMgr* match = GetMatch())
        match->UpdateTownView(elapsed);
    // The frustum takes this frame's view before MarkVisibleTiles tests against it; the other way
    // round, tiles would be chosen by the previous frame's view.
    TennisGameMgr::PassViewToFrustum(engine);
    MarkVisibleTiles();
    MapMgr::GetInstance()->Update(seconds);
    FakeServer::GetInstance()->Update(seconds);
    ClientFishingMgr::GetInstance()->Update(seconds);
    GathererMgr::GetInstance()->Update(seconds);
    if (engine != nullptr)
        DrawScene(engine);
    IKepInput* input = GetMatchControls()->GetInput();
    UpdateTalk(input);
    ClickToMove(input, engine);
    ActOnMatchRequest();
    return CStage::FrameMove(elapsed);
}

void CQuestStage::DrawScene(IKepEngine* engine)
{
    RenderTownMapPasses(engine);
    engine->UpdateParticles();
    engine->RenderParticles();
    // The gatherer brackets its screen pass between the sprite begin and end itself.
    GathererMgr::GetInstance()->Render();
    engine->UpdateAndRenderEffects();
}

// m_mapChangePending asks for the setup's line to be shown. A key here, the popup's own
// notification in OnNotify and the first showing all set it, and within this class only OnOpen
// clears it. While it stays set, the line is fetched anew every frame. With no return point the
// popup is closed and nothing else runs.
void CQuestStage::UpdateTalk(IKepInput* input)
{
    CMatchSetup* setup = CMatchSetup::GetInstance();
    if (setup->m_returnPointSet == 0)
    {
        m_questMessage.SetOpen(false);
        return;
    }
    // Tested before the flag below, so a key press brings the line in the same frame.
    if (input != nullptr && m_questMessage.IsOpen() &&
        (input->IsKeyPressed(KeyEnter) || input->IsKeyPressed(KeyD) || input->IsKeyPressed(KeySpace)))
        setup->m_mapChangePending = 1;
    if (setup->m_mapChangePending != 0)
    {
        ShowTalkLine();
        return;
    }
    if (m_questMessage.IsOpen())
        return;
    ShowTalkLine();
    setup->m_mapChangePending = 1;
}

void CQuestStage::ShowTalkLine()
{
    int left = -1;
    int middle = -1;
    int right = -1;
    std::wstring text;
    CMatchSetup::GetInstance()->GetReturnPoint(&left, &middle, &right, &text);
    // An empty line leaves the popup as it is, open or closed.
    if (text.empty())
        return;
    // Opening is refused while the popup is up; the line is replaced all the same.
    m_questMessage.SetMessage(left, middle, right, text.c_str(), NotifyQuestMessageOk);
    OpenPopup(&m_questMessage, true);
}

void CQuestStage::ClickToMove(IKepInput* input, IKepEngine* engine)
{
    // A click an open popup or a control took walks nobody.
    if (m_activePopup != nullptr || m_messageHandled || input == nullptr || !input->IsMouseButtonPressed(0))
        return;
    // Without a character on the map there is nobody to walk, so nothing is picked.
    MapMgr* maps = MapMgr::GetInstance();
    MapCharacter* local = maps->GetLocalPlayer();
    if (local == nullptr)
        return;
    int col = -1;
    int row = -1;
    if (!maps->PickCellAtCursor(engine, &col, &row))
        return;
    const D3DXVECTOR3 position = local->GetPosition();
    int standingCol = 0;
    int standingRow = 0;
    MapMgr::CellOfPosition(position.x, position.z, &standingCol, &standingRow);
    // A click on the cell the character already stands in starts no walk.
    if (col != standingCol || row != standingRow)
        local->MoveTo(maps->GetCurrentMapIndex(), col, row);
}

// Turns a request left in the setup into a change of stage. Each case clears the request first, so
// that it is not acted on again after the return, and sets m_backFromMatch before the change,
// because OnClose reads it to decide whether the map stays.
void CQuestStage::ActOnMatchRequest()
{
    CMatchSetup* setup = CMatchSetup::GetInstance();
    switch (setup->m_matchRequest)
    {
    case RequestPractice:
        setup->m_matchRequest = CMatchSetup::RequestNone;
        setup->m_backFromMatch = 1;
        ::ChangeStage(StageTutorial);
        break;
    case RequestBasicMatch:
    case RequestBattleMatch:
        // Basic (match type 0) or battle (1) in the quest room.
        g_clientContext.SetMatchType(setup->m_matchRequest == RequestBasicMatch ? 0 : 1);
        setup->m_matchRequest = CMatchSetup::RequestNone;
        setup->m_backFromMatch = 1;
        ::ChangeStage(StageQuestRoom);
        break;
    default:
        break;
    }
}

void CQuestStage::MarkVisibleTiles()
{
    MapMgr* maps = MapMgr::GetInstance();
    maps->ClearVisibleTiles();
    int width = 0;
    int height = 0;
    maps->GetTileGridSize(&width, &height);
    const CFrustum* frustum = CFrustum::GetInstance();
    for (int row = 0; row < height; ++row)
    {
        for (int col = 0; col < width; ++col)
        {
            // Columns run along +x and rows along -z, with the centre half a tile in: column 3,
            // row 2 gives (35, 0, -25).
            const D3DXVECTOR3 centre(kTileSize * static_cast<float>(col) + kHalfTile, 0.0f,
                                     -(kTileSize * static_cast<float>(row) + kHalfTile));
            if (frustum->IsSphereVisible(&centre, TileSphereRadius, 0.0f))
                maps->MarkTileVisible(col, row);
        }
    }
}

void CQuestStage::OnCommand(int id)
{
    switch (id)
    {
    // Unlike the practice request, this does not set m_backFromMatch, so the map is unloaded on
    // leaving and loaded afresh next time.
    case IdTutorial:
        ::ChangeStage(StageTutorial);
        break;
    case IdBack:
        // Only asks; the change to the main menu is made in OnNotify when NotifyGotoMain arrives.
        ShowPopupMessageKey("GUI_GOTO_MAIN", MessageYesNo, NotifyGotoMain);
        break;
    default:
        break;
    }
}

void CQuestStage::OnNotify(int code, void* object, int value)
{
    if (code == NotifyGotoMain)
        ::ChangeStage(StageMainMenu);
    else if (code == NotifyQuestMessageOk)
        CMatchSetup::GetInstance()->m_mapChangePending = 1;
    // The base class gets every code, the two handled here included.
    CStage::OnNotify(code, object, value);
}
