/*
 * Runs a tennis match from set-up to the return to the room. BeginMatch prepares players, stage
 * and round, and the match then moves through its phases: SetPhase starts the motions and camera
 * of a phase, and EnterPhase stores it and tells the phase HUD and the stage host. Update is the
 * frame step: it moves the camera first, because culling reads the view back from the engine, then
 * draws solid things, translucent things, trails, effects and the HUD, and last of all advances
 * the intro. ReturnToRoom and the destructor share ClearMatchObjects to take the match down.
 */
#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/court/CStageObject.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/camera/CFrustum.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/config/RunTrace.h"
#include "client/gui/windows/CSprite2D.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

namespace
{

TennisGameMgr* g_instance = nullptr;

}

TennisGameMgr::TennisGameMgr(IKepEngine* engine)
    : m_engine(engine), m_stage(engine), m_camera(new CMatchCamera(this, engine))
{
    m_fade.SetEngine(engine);
    for (D3DXVECTOR3& corner : m_chatFloor)
        corner = D3DXVECTOR3(0, 0, 0);
    // The manager built last is the one GetInstance answers, and through it the tutorial's own
    // GetInstance.
    g_instance = this;
}

TennisGameMgr::~TennisGameMgr()
{
    // First, while the engine's emitters and the definitions' effects its casts hold still live.
    m_battleSkills.Clear();
    ReleaseResources();
    DeleteAllPlayers();
    // This enters the idle phase too, so the phase HUD and the stage host are still notified from
    // inside the destructor, before the instance pointer is cleared.
    ClearMatchObjects();
    m_tutorial.ReleaseTexture();
    // A newer manager may have taken the pointer over already, and it must stay registered when
    // the older one goes.
    if (g_instance == this)
        g_instance = nullptr;
}

TennisGameMgr* TennisGameMgr::GetInstance()
{
    return g_instance;
}

// The tutorial's guide is the match's member, so the match answers for it.
CInGameTutorial* CInGameTutorial::GetInstance()
{
    TennisGameMgr* manager = TennisGameMgr::GetInstance();
    return manager != nullptr ? &manager->GetTutorial() : nullptr;
}

// The result is that of the AI scripts alone; nothing LoadResources does is reflected in it.
bool TennisGameMgr::Init()
{
    // A flat square 2000 units wide around the origin. The low bit of the index picks the side in
    // x and the next bit the side in z, so corner 2 is at x -1000, z 1000.
    m_chatFloor[0] = D3DXVECTOR3(-1000, 0, -1000);
    m_chatFloor[1] = D3DXVECTOR3(1000, 0, -1000);
    m_chatFloor[2] = D3DXVECTOR3(-1000, 0, 1000);
    m_chatFloor[3] = D3DXVECTOR3(1000, 0, 1000);
    MakeLocalInputSource();
    LoadResources();
    return TennisAIMgr::GetInstance()->LoadScripts();
}

// StartMatch has to come first, since it creates the extra players and resets the state the later
// steps build on. False leaves what was done so far in place, with the HUD not enabled by this
// call.
bool TennisGameMgr::BeginMatch()
{
    m_readyNoticeTime = 0.0f;
    const int gameType = GetGameType();
    if (gameType == 5 && GetMatchStageHost()->GetCurrentScene() == SceneKind::Tutorial)
        SetupTeamNames();
    if (!StartMatch() || !SetupStage())
        return false;
    // Game type 1 has no round entrance: no ball or scores are set up here, and camera mode 5
    // replaces the mode 2 that StartMatch chose.
    if (gameType == 1)
        m_camera->SetMode(5);
    else if (!StartRoundEntrance())
        return false;
    LineUpForTutorial(0);
    m_hudEnabled = true;
    return true;
}

bool TennisGameMgr::StartMatch()
{
    m_paused = false;
    const int guardianMode = GetGuardianMode();
    if (guardianMode == 1 || guardianMode == 2)
        LoadGuardianEffects();
    if (guardianMode == 2)
    {
        // The partners are added before the Init loop below so that it covers them as well.
        AddGuardianPartners();
        for (const auto& player : m_players)
        {
            // Ids 0 to 3 play together as team 0 in this mode; higher ids keep the team they have.
            if (player->GetId() < 4)
                player->SetTeam(0);
        }
    }
    for (const auto& player : m_players)
        player->Init();
    if ((guardianMode == 1 || guardianMode == 2) && GetMatchStageHost()->GetCurrentScene() != SceneKind::Tutorial)
    {
        // Created after the Init loop, which therefore does not reach it. It starts hidden and
        // becomes the AI's target player. ReturnToRoom removes player 4 for the same two modes.
        CTennisPlayer* guardian = CreatePlayer(2, 4, 5);
        if (guardian != nullptr)
        {
            guardian->SetShown(false);
            guardian->SetName(L"Guardian");
            guardian->SetPlayState(1);
            TennisAIMgr::GetInstance()->SetTargetPlayer(guardian);
        }
    }
    m_readySent = false;
    EnterPhase(kPhaseIdle);
    ResetCameraToLocalPlayer();
    m_camera->SetMode(2);
    m_hud.Setup();
    m_movies.LoadActorModels();
    m_battleSkills.ResetForMatch();
    LoadHudTextures();
    GetMatchMaps()->ClearFloatingNumbers();
    return true;
}

// False means that the ball settings are missing. The scores are reset by then, and the cinema
// bars are already up unless the game type is 5.
bool TennisGameMgr::StartRoundEntrance()
{
    const int gameType = GetGameType();
    if (gameType != 5)
        m_hud.ShowCinemaBars();
    SetScores(0, 0, 0, 0);
    CTennisPlayer* local = GetLocalPlayer();
    // Without a local player or its hit row the serve gauge keeps its defaults.
    const CHitSettings* hits = local != nullptr ? GetHitData(local->GetControlType(), local->GetModel()) : nullptr;
    if (GetBallSettings() == nullptr)
    {
        KepTraceA("The match has no ball settings (Res/Script/ETC/BallASet.ini): no ball, no match.\n");
        return false;
    }
    CTennisBall* ball = CreateBall();
    if (ball != nullptr)
        SetupBallEffects(ball);
    if (hits != nullptr)
        // The hit row's window is its shortest control time; its longest is not read.
        m_serveGauge.Setup(hits->m_serveMaxSpeed, hits->m_serveMinSpeed, hits->m_serveControlTime,
                           hits->m_serveControlMinTime, hits->m_serveTryCount);
    m_infoPanel.ResetBars();
    m_fieldItems.ResetForRound();
    m_fieldItems.SetItemModelPath("Res/Object/FieldItem/fielditem.dat");
    if (IsLocalGameType(gameType))
    {
        // No ready notice in a local match: nobody waits for it. It stays idle until its
        // screen starts a round (BeginRoundPlay) or a tutorial lesson begins.
        m_readySent = true;
        EnterPhase(kPhaseIdle);
        m_camera->SetMode(2);
        return true;
    }
    // Clearing the flag arms UpdateReadyNotice, which Update calls while the phase entered next
    // lasts. BeginMatch has set the time counted there to zero.
    m_readySent = false;
    EnterPhase(kPhaseWaitIntro);
    const int guardianMode = GetGuardianMode();
    for (const auto& player : m_players)
    {
        if (player->GetControlType() == 2)
            continue;
        PlacePlayerForEntrance(player.get(), guardianMode);
        player->PlayMotion("MT_EntranceIdle", 0.0f, 0, 0);
    }
    return true;
}

// Sets the starting spot and facing by player id. For player 1, mode 2 gives w -1 and b 10, so the
// position is (-10, 0, -30) facing +z; in other modes it is (-20, 0, 20) facing -z.
void TennisGameMgr::PlacePlayerForEntrance(CTennisPlayer* player, int guardianMode)
{
    // Guardian mode 2 puts players 1 and 3 on the near side, facing the far side.
    const float w = guardianMode == 2 ? -1.0f : 1.0f;
    const float b = guardianMode == 2 ? 10.0f : 0.0f;
    const int id = player->GetId();
    // Used for ids 10 to 12 alone: in mode 2 a partner of model 3 or higher starts 90 units out
    // instead of 20.
    const float d = guardianMode == 2 && player->IsGuardianPartner() && player->GetModel() >= 3 ? 90.0f : 20.0f;
    // These values stand for ids the switch does not place, such as 4.
    D3DXVECTOR3 position(20, 10, 20);
    D3DXVECTOR3 direction(0, 0, 1);
    switch (id)
    {
    case 0:
        position = D3DXVECTOR3(-20, 0, -20);
        break;
    case 1:
        position = D3DXVECTOR3(b - 20, 0, 20 * w - b), direction = D3DXVECTOR3(0, 0, -w);
        break;
    case 2:
        position = D3DXVECTOR3(20, 0, -20);
        break;
    case 3:
        position = D3DXVECTOR3(b + 20, 0, 20 * w - b), direction = D3DXVECTOR3(0, 0, -w);
        break;
    case 10:
        position = D3DXVECTOR3(0, 0, d), direction = D3DXVECTOR3(0, 0, -1);
        break;
    case 11:
        position = D3DXVECTOR3(-30, 0, d), direction = D3DXVECTOR3(0, 0, -1);
        break;
    case 12:
        position = D3DXVECTOR3(30, 0, d), direction = D3DXVECTOR3(0, 0, -1);
        break;
    default:
        if (id >= 5 && id <= 9)
        {
            // Ids 5 to 9 form a row at x 80, ten units apart: id 7 gets z = -40 - 10 * 2 = -60.
            position = D3DXVECTOR3(80, 0, -40.0f - 10.0f * (id - 5));
            direction = D3DXVECTOR3(0, 0, -1);
        }
        break;
    }
    player->SetPosition(position);
    player->SetDirection(direction);
}

// Stores the phase before telling anyone, so a listener that asks back sees the new one. The
// notifications go out even when the phase is unchanged; the trace line alone needs a change.
// Unlike SetPhase, this starts no motion or camera.
void TennisGameMgr::EnterPhase(int phase)
{
    const bool changed = phase != m_phase;
    m_phase = phase;
    m_phaseHud.OnPhaseChange(phase);
    GetMatchStageHost()->OnNotify(kStageNotification, nullptr, phase);
    if (changed)
        TraceRunLine("match phase %d\n", phase);
}

// Outside mode 2 the answer points into the stage info's string, so use it before that string can
// change. In mode 2 the guardians in the three slots decide, and model 4 wins over model 3: models
// 3 and 4 together give the Scarlo camera, model 3 without a 4 the Titanor one. An empty slot
// counts as model -1 and matches neither.
const char* TennisGameMgr::EntranceCameraAnimation(int guardianMode) const
{
    if (guardianMode != 2)
        return m_stage.GetInfo().m_camEnter.c_str();
    bool scarlo = false;
    bool titanor = false;
    for (int slot = 0; slot < 3; ++slot)
    {
        const GuardianInfoMgr* guardians = GuardianInfoMgr::GetInstance();
        const GuardianEntry* guardian = guardians->IsSlotUsed(slot) ? guardians->GetSlotGuardian(slot) : nullptr;
        const int model = guardian != nullptr ? guardian->m_model : -1;
        scarlo = scarlo || model == 4;
        titanor = titanor || model == 3;
    }
    if (scarlo)
        return "CAM_STAGE_ENTER_Scarlo";
    return titanor ? "CAM_STAGE_ENTER_Titanor" : "CAM_GUARDIAN_ENTER";
}

// Starts what belongs to the phase and calls EnterPhase last, so the stage host hears of the phase
// when the motions and camera are already set. Phases without a branch here are just entered.
void TennisGameMgr::SetPhase(int phase)
{
    const int guardianMode = GetGuardianMode();
    if (phase == kPhaseEntrance)
    {
        m_camera->PlayAnimation(GetLocalPlayer(), EntranceCameraAnimation(guardianMode));
        for (const auto& player : m_players)
        {
            if (player->IsGuardianPartner())
            {
                player->PlayMotion("MT_Entrance_1", 0.0f, 0, 1);
                if (player->GetModel() == 4)
                    player->PlayGuardianEffect(26, 1.3f);
                else if (player->GetModel() == 3)
                    CEffSeqMgr::GetInstance().Play(player->GetId(), 0);
                continue;
            }
            // Drawn separately for each player, so two players may enter with different motions.
            player->PlayMotion(std::rand() % 2 == 0 ? "MT_Entrance_1" : "MT_Entrance_2", 0.0f, 0, 1);
        }
    }
    else if (phase == kPhasePlay)
    {
        for (const auto& player : m_players)
        {
            player->PlayMotion("MT_RootIdle", 0.0f, 0, 1);
            if (player->IsGuardianPartner() && player->GetModel() == 4)
                player->PlayGuardianEffect(20, 1.3f);
        }
        m_camera->SetMode(2);
    }
    else if (phase == kPhaseResult)
    {
        // The result is framed by the cinema bars.
        m_hud.ShowCinemaBars();
    }
    EnterPhase(phase);
}

void TennisGameMgr::StartIntro()
{
    // A call that comes in a later phase is ignored, so it cannot throw a running match back to
    // the intro.
    if (m_phase != kPhaseIdle && m_phase != kPhaseWaitIntro)
        return;
    EnterPhase(kPhaseIntro);
}

// Jumps to play from any earlier phase, skipping whatever is left of the intro and entrance. Once
// play is reached a late timeout does nothing.
void TennisGameMgr::OnEntranceTimeout()
{
    if (m_phase < kPhasePlay)
        SetPhase(kPhasePlay);
}

// Serves the first round and later ones. The referee, the announcement and the AI are renewed on
// each call, while the play phase is set just when it has not been reached, so later rounds do not
// restart the idle motions and camera mode.
void TennisGameMgr::BeginRoundPlay()
{
    m_referee.ResetRound();
    const int guardianMode = GetGuardianMode();
    if (guardianMode == 1 || guardianMode == 2)
    {
        m_hud.StartRoundPlay();
    }
    else
    {
        AnnounceScore(true);
        CTennisPlayer* receiver = FindReceiver();
        if (receiver != nullptr)
            receiver->PlayMarkerEffect();
    }
    if (m_phase < kPhasePlay)
        SetPhase(kPhasePlay);
    TennisAIMgr::GetInstance()->ResetAll();
}

void TennisGameMgr::ReturnToRoom()
{
    m_readySent = false;
    EnterPhase(kPhaseIdle);
    if (m_engine != nullptr)
        m_engine->ShowCollisionMesh(false);
    for (const auto& player : m_players)
        player->ResetToRoom();
    // Makes the next Update treat its frame as the first of a match: it starts the fade-in and
    // resets the engine's frame timer.
    m_firstFrame = true;
    m_freeCamera = false;
    ClearMatchObjects();
    m_battleSkills.ReleaseAll();
    m_fieldItems.Reset();
    m_movies.Stop();
    if (IsLocalGameType(GetGameType()))
        RemoveAllPlayers();
    const int guardianMode = GetGuardianMode();
    if (guardianMode == 1 || guardianMode == 2)
        RemovePlayer(4);
    if (guardianMode == 2)
    {
        RemovePlayer(10);
        RemovePlayer(11);
        RemovePlayer(12);
    }
    for (const auto& player : m_players)
    {
        // A start between 0 and 0.99 (a remainder of 37 gives 0.37) keeps the players' idle
        // motions from running in step. Both motion calls get the same value.
        const float start = (std::rand() % 100) * 0.01f;
        player->PlayMotionDirect(89, start);
        player->PlayMotion("MT_RoomIdle", start, 0, 0);
        player->ClearEventQueues();
    }
    // Calls still queued by the finished match must not run from the Update of a later one.
    CDelayedCallQueue::GetInstance()->Clear();
}

void TennisGameMgr::ClearMatchObjects()
{
    // The stage's own effect instances are stopped here too; the court stays loaded.
    m_stage.StopEffects();
    if (m_engine != nullptr)
        m_engine->StopAllEffects();
    CEffSeqMgr::GetInstance().StopAll();
    ReleaseTextures(&m_hudTextures);
    // The loop walks m_balls while UnregisterBall runs, so that call has to leave the list alone;
    // it is emptied afterwards.
    for (CTennisBall* ball : m_balls)
        UnregisterBall(ball);
    m_balls.clear();
    m_fade.Stop();
    // From here on FollowCamera takes its other path and no longer runs the match camera.
    m_matchCameraActive = false;
    m_readySent = false;
    EnterPhase(kPhaseIdle);
    m_referee.ClearTeams();
    m_hudEnabled = false;
}

// Sends a packet made of the command alone, and just in session modes 0 and 2. In other modes the
// command is dropped without a trace, and callers are not told.
void TennisGameMgr::SendMatchCommand(int16_t command)
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(command);
    session->SendTCP(&packet);
}

void TennisGameMgr::UpdateReadyNotice(float elapsedMs)
{
    if (m_readySent)
        return;
    // Update passes its pausable time, so the wait stands still while the match is paused.
    m_readyNoticeTime += elapsedMs;
    if (m_readyNoticeTime < kReadyNoticeDelay)
        return;
    SendMatchCommand(GameProtocol::kMatchReady);
    // Set whether or not the session mode let the packet out, so the notice is tried once per
    // arming.
    m_readySent = true;
}

void TennisGameMgr::UpdateCamera(float elapsedMs)
{
    if (g_clientConfig.m_enableDebugKey != 0 && IsFreeCameraKeyDown())
    {
        m_freeCamera = !m_freeCamera;
        if (m_freeCamera)
        {
            UpdateFreeCamera(1.0f);
            if (m_engine != nullptr)
            {
                D3DXMATRIX view;
                D3DXMATRIX projection;
                // The frustum is built from the transforms the engine holds after the free
                // camera's step, projection included; the frame update in Update replaces just the
                // view.
                m_engine->GetTransform(2, &view);
                m_engine->GetTransform(3, &projection);
                CFrustum::GetInstance()->Build(&view, &projection);
            }
        }
        else
            m_camera->MarkModeChanged();
    }
    FollowCamera(elapsedMs);
}

// The matrices must reach the engine here, because Update reads the view back from it to cull this
// frame's objects.
void TennisGameMgr::RunMatchCamera(float elapsedMs)
{
    m_camera->Update(elapsedMs);
    if (m_engine != nullptr)
    {
        m_engine->SetTransform(2, &m_camera->GetViewMatrix());
        m_engine->SetTransform(3, &m_camera->GetProjectionMatrix());
    }
}

// Chooses who moves the view. The match camera runs when it is active and the free camera is off.
// Otherwise the free camera runs, and while no match camera is active the match camera is also
// reset to the local player on each call.
void TennisGameMgr::FollowCamera(float elapsedMs)
{
    if (!m_freeCamera && m_matchCameraActive)
    {
        RunMatchCamera(elapsedMs);
        return;
    }
    if (!m_matchCameraActive)
        ResetCameraToLocalPlayer();
    UpdateFreeCamera(elapsedMs);
}

void TennisGameMgr::DrawWorldObjects(float seconds)
{
    const CFrustum* frustum = CFrustum::GetInstance();
    for (IKepObject* object : m_stage.GetWorldObjects())
    {
        object->Update(seconds);
        int parts = 0;
        object->GetPartCount(&parts);
        for (int part = 0; part < parts; ++part)
        {
            // Each part is hidden first and shown again if its bounding sphere meets the frustum.
            // The translucent pass in Update goes over the same objects later without testing
            // again, so this has to run before it.
            object->SetPartVisible(static_cast<unsigned>(part), false);
            // Preset so that a part whose centre and radius are not filled in is tested as a point
            // at the origin.
            D3DXVECTOR3 centre(0, 0, 0);
            float radius = 0.0f;
            object->GetVariantCenter(part, 0, &centre);
            object->GetVariantRadius(part, 0, &radius);
            if (frustum->IsSphereVisible(&centre, radius, 0.0f))
                object->SetPartVisible(static_cast<unsigned>(part), true);
        }
        object->Render();
    }
}

// Takes the unpaused time, so stage objects keep moving while the match is paused. Objects that
// are not culled get all their parts shown without regard to the frustum.
void TennisGameMgr::DrawStageObjects(float rawSeconds)
{
    const CFrustum* frustum = CFrustum::GetInstance();
    for (const auto& stageObject : m_stage.GetStageObjects())
    {
        stageObject->Update(rawSeconds);
        IKepObject* object = stageObject->GetObject();
        if (object != nullptr)
        {
            int parts = 0;
            object->GetPartCount(&parts);
            for (int part = 0; part < parts; ++part)
            {
                object->SetPartVisible(static_cast<unsigned>(part), false);
                D3DXVECTOR3 centre(0, 0, 0);
                float radius = 0.0f;
                object->GetVariantCenter(part, 0, &centre);
                object->GetVariantRadius(part, 0, &radius);
                if (!stageObject->IsCulled() || frustum->IsSphereVisible(&centre, radius, 0.0f))
                    object->SetPartVisible(static_cast<unsigned>(part), true);
            }
        }
        stageObject->UpdateTransform();
    }
}

void TennisGameMgr::Update(float elapsedMs)
{
    const float raw = elapsedMs;
    // Pausing zeroes dt, which stops the balls, players, camera and delayed calls. The stage
    // objects, HUD and fade use raw and go on.
    float dt = m_paused ? 0.0f : raw;
    const float seconds = dt * 0.001f;
    const int gameType = GetGameType();
    const int guardianMode = GetGuardianMode();
    const bool guardianBattle = guardianMode == 1 || guardianMode == 2;
    if (m_engine == nullptr)
        return;
    m_engine->SetAlphaBlendMode(false);
    if (m_firstFrame)
    {
        m_fade.SetDuration(1.0f);
        m_fade.Start(CScreenFade::ModeIn);
        // The long load's frame time would jump everything: the first frame counts 300 ms.
        dt = 300.0f;
        m_firstFrame = false;
        m_engine->ResetFrameTimer();
    }
    m_engine->ProfileBegin("match sky and movies");
    UpdateCamera(dt);
    CDelayedCallQueue::GetInstance()->Update(dt);
    CEffSeqMgr::GetInstance().Update(dt, this);
    D3DXMATRIX view;
    // Read after UpdateCamera, so the culling below works with this frame's view and not the last
    // one.
    m_engine->GetTransform(2, &view);
    CFrustum::GetInstance()->SetViewMatrix(&view);
    const std::vector<MatchInputRecord> inputs = ReadPlayerInputs(gameType, dt);
    CSkyDome* sky = m_stage.GetSky();
    // Only game type 1 asks the map whether it is a house; in other types a loaded sky is always
    // drawn.
    if (sky != nullptr && (gameType != 1 || !GetMatchMaps()->IsInHouse()))
    {
        sky->Update(dt);
        sky->Render();
    }
    m_engine->EnableFog(true);
    m_engine->SetRenderState(D3DRS_ALPHAREF, 127);
    m_movies.Update(seconds);
    m_movies.Render();
    if (guardianBattle)
    {
        m_fieldItems.Tick(dt);
        m_fieldItems.UpdateModels();
        m_battleSkills.Update(seconds);
    }
    m_engine->ProfileEnd("match sky and movies");
    m_engine->ProfileBegin("match world objects");
    DrawWorldObjects(seconds);
    DrawStageObjects(raw * 0.001f);
    m_engine->ProfileEnd("match world objects");
    m_engine->ProfileBegin("match players update");
    // Balls move before the players, who therefore meet them at this frame's position. They move
    // even while the scene is hidden, when the players are not updated.
    for (CTennisBall* ball : m_balls)
        ball->Update(dt);
    if (m_sceneShown)
    {
        for (size_t index = 0; index < m_players.size(); ++index)
            m_players[index]->Update(index < inputs.size() ? inputs[index] : MatchInputRecord{}, dt);
    }
    m_engine->ProfileEnd("match players update");
    m_engine->ProfileBegin("match players render");
    if (guardianBattle)
        m_battleSkills.RenderDropModels(false);
    if (m_sceneShown)
    {
        for (CTennisBall* ball : m_balls)
            ball->Render();
    }
    m_engine->SetAlphaBlendMode(true);
    // Translucent surfaces are still tested against depth but do not write it, so they cannot hide
    // what is drawn after them. Writing is turned on again before the players are drawn.
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    for (IKepObject* object : m_stage.GetWorldObjects())
        object->RenderTranslucent();
    m_tutorial.DrawMarkers();
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    for (const auto& player : m_players)
        player->Render();
    m_engine->ProfileEnd("match players render");
    m_engine->ProfileBegin("match shadows and trails");
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_movies.RenderOverlay();
    // With culling off the shot streaks show from both sides; the usual mode is restored right
    // after them.
    m_engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const auto& player : m_players)
        player->RenderShotStreak();
    m_engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (m_sceneShown)
    {
        if (m_blobShadows)
            DrawShadows();
        if (m_shadowTexture != nullptr)
            m_engine->SetTexture(0, m_shadowTexture->GetTexture());
        m_serveGauge.DrawAimMarker(m_engine);
        m_battleSkills.DrawCastMarkers();
        m_battleSkills.DrawDropMarkers();
    }
    for (CTennisBall* ball : m_balls)
        ball->RenderTrails();
    if (guardianBattle)
        m_battleSkills.RenderDropModels(true);
    for (const auto& player : m_players)
        player->RenderPartTrails();
    // Depth writing and blending go back to their solid-drawing state before the effects and HUD.
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_engine->SetAlphaBlendMode(false);
    m_engine->ProfileEnd("match shadows and trails");
    m_engine->ProfileBegin("match effects");
    if (m_sceneShown)
        m_engine->UpdateAndRenderEffects();
    m_fieldItems.RenderModels();
    m_engine->UpdateParticles();
    m_engine->RenderParticles();
    m_engine->ProfileEnd("match effects");
    m_engine->ProfileBegin("match hud");
    UpdateHud(raw);
    m_engine->ProfileEnd("match hud");
    m_fade.Update(raw);
    if (m_phase < kPhaseWaitIntro || m_phase > kPhaseEntrance)
        return;
    m_phaseHud.Update(dt * 0.001f);
    if (m_phase == kPhaseWaitIntro)
    {
        UpdateReadyNotice(dt);
        return;
    }
    if (m_phase != kPhaseIntro)
        return;
    const CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
    for (int key = 0; key < 4; ++key)
    {
        // A key press just sends the command and leaves the phase alone. The break keeps it to one
        // command when several keys go down in the same frame.
        if (keys->m_actionPressed[key] != 0)
        {
            SendMatchCommand(GameProtocol::kMatchIntroDone);
            break;
        }
    }
    // The end of the camera animation moves this client on to the entrance at once, without
    // waiting for an answer to the command.
    if (!IsCameraAnimating())
    {
        SetPhase(kPhaseEntrance);
        SendMatchCommand(GameProtocol::kMatchIntroDone);
    }
}

void TennisGameMgr::RenderServeGauge()
{
    const CTennisPlayer* local = GetLocalPlayer();
    if (local == nullptr)
        return;
    const D3DXVECTOR3 screenPoint = local->GetScreenPosition();
    m_serveGauge.Render(GetHudTexture(2), &screenPoint);
}

// Leaving early skips the updates as well as the drawing, so the gauge, panel and floating numbers
// stand still while the HUD is off. The sprites are drawn between Sprite2DBegin and Sprite2DEnd,
// so a return added between them would leave the batch open.
void TennisGameMgr::UpdateHud(float rawMs)
{
    const int gameType = GetGameType();
    if (!m_interfaceShown || !m_hudEnabled || gameType == 1 || gameType == 3)
        return;
    m_hud.Update(rawMs);
    m_serveGauge.Update(rawMs);
    m_infoPanel.Update(rawMs);
    IMatchMaps* maps = GetMatchMaps();
    maps->UpdateFloatingNumbers(rawMs * 0.001f);
    Sprite2DBegin();
    m_hud.Render();
    if (m_phase == kPhasePlay)
    {
        for (const auto& player : m_players)
            player->UpdateStatusHud(rawMs);
        const int guardianMode = GetGuardianMode();
        const SceneKind scene = GetMatchStageHost()->GetCurrentScene();
        if (guardianMode == 1 || guardianMode == 2)
        {
            for (const auto& player : m_players)
                player->UpdateItemHud(rawMs);
            m_infoPanel.Render();
            m_fieldItems.UpdateSlotHud();
        }
        else
        {
            m_infoPanel.Render();
            // The quest-room and challenge screens' own flag allows the gauge there.
            const ILocalMatchScreen* screen = GetLocalMatchScreen();
            const bool localScreen = scene == SceneKind::QuestRoom || scene == SceneKind::Challenge;
            // Outside the two local scenes the gauge is drawn without asking. Inside them it needs
            // a screen that allows it, so a null screen means no gauge.
            if (!localScreen || (screen != nullptr && screen->IsServeGaugeShown()))
                RenderServeGauge();
        }
    }
    else if (m_phase < kPhasePlay)
    {
        m_phaseHud.Render();
    }
    m_tutorial.RenderFeedback(rawMs);
    maps->RenderFloatingNumbers();
    Sprite2DEnd();
}

// The counterpart of the blob shadows: when m_blobShadows is set, Update draws those through
// DrawShadows and this does nothing, so the two kinds do not appear together. Hiding the scene
// drops the players and balls, but stage objects with a shadow still cast it.
void TennisGameMgr::DrawShadowCasters()
{
    if (m_blobShadows)
        return;
    if (m_sceneShown)
    {
        for (const auto& player : m_players)
            player->RenderShadow();
        for (CTennisBall* ball : m_balls)
            ball->RenderUntextured();
    }
    for (const auto& stageObject : m_stage.GetStageObjects())
    {
        if (stageObject->HasShadow())
            stageObject->RenderShadowCaster();
    }
}
