#pragma once

#include "client/config/NotBuiltYetTrace.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.

class CTennisBall;
class CTennisPlayer;
struct MapCharacterPose;

// The match manager's calls into the parts later issues build. Each comment names the class and
// the replacing issue's opening words; each answers neutrally: nothing made, nothing drawn, no
// animation running, a load that did what it could.

// MapMgr::GetLocalPlayer, the local map character the map camera follows (its place, cell, fishing
// float and activity): waits for "Characters that walk the map"; there is none.
inline bool MapLocalCharacter(MapCharacterPose*)
{
    TraceNotBuiltYetOnce("the map characters (GetLocalPlayer)");
    return false;
}

// CReferee::ResetRound, ClearTeams, AddPlayer (team list), RemovePlayer (id), OnPointEnd (team)
// and LineUpPlayers (n): wait for "Points judged".
inline void RefereeResetRound()
{
    TraceNotBuiltYetOnce("the referee (ResetRound)");
}

inline void RefereeClearTeams()
{
    TraceNotBuiltYetOnce("the referee (ClearTeams)");
}

inline void RefereeAddPlayer(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the referee (its team lists)");
}

inline void RefereeRemovePlayer(int)
{
    TraceNotBuiltYetOnce("the referee (RemovePlayer)");
}

inline void RefereeOnPointEnd(int)
{
    TraceNotBuiltYetOnce("the referee (OnPointEnd)");
}

inline void RefereeLineUpPlayers(int)
{
    TraceNotBuiltYetOnce("the referee (LineUpPlayers)");
}

// The judging step on the ball's frame (CTennisBall::RefereeCheck, and GuardianRefereeCheck for
// the guardian modes): the faults, bounces and points of the ball's state: wait for "Points
// judged"; nothing is judged, judging stays armed.
inline void RefereeJudgeBall(CTennisBall*)
{
    TraceNotBuiltYetOnce("the referee (RefereeCheck)");
}

inline void RefereeJudgeGuardianBall(CTennisBall*)
{
    TraceNotBuiltYetOnce("the referee (GuardianRefereeCheck)");
}

// CMatchHud's modes: a new match, round mode n, the guardian round start, the result (seconds):
// wait for "Points judged".
inline void HudResetForMatch()
{
    TraceNotBuiltYetOnce("the HUD (a new match)");
}

inline void HudSetRoundMode(int)
{
    TraceNotBuiltYetOnce("the HUD (round mode)");
}

inline void HudStartRoundPlay()
{
    TraceNotBuiltYetOnce("the HUD (StartRoundPlay)");
}

inline void HudEnterResult(float)
{
    TraceNotBuiltYetOnce("the HUD (result mode)");
}

// CMatchHud::Update (0, 0, ms) and Render: wait for "Points judged".
inline void HudUpdate(float)
{
    TraceNotBuiltYetOnce("the HUD (Update)");
}

inline void HudRender()
{
    TraceNotBuiltYetOnce("the HUD (Render)");
}

// CMatchHud's point display opened (true, sound 54) or closed (false, sound 60), and lead banner
// n (1 sound 64, 2 sound 57, 3 sound 61, each 1.5 s later): wait for "Points judged".
inline void HudShowPointDisplay(bool)
{
    TraceNotBuiltYetOnce("the HUD (point display)");
}

inline void HudShowLeadBanner(int)
{
    TraceNotBuiltYetOnce("the HUD (lead banner)");
}

// CMatchHud's score (a, b, animate, seconds), game count (a, b, show), game total display,
// cleared board, game-end animation and serve countdown: wait for "Points judged".
inline void HudSetScore(int, int, bool, float)
{
    TraceNotBuiltYetOnce("the HUD (score)");
}

inline void HudSetGameCount(int, int, bool)
{
    TraceNotBuiltYetOnce("the HUD (game count)");
}

inline void HudShowGameTotal()
{
    TraceNotBuiltYetOnce("the HUD (game total)");
}

inline void HudResetScore()
{
    TraceNotBuiltYetOnce("the HUD (score board cleared)");
}

inline void HudPlayGameEnd()
{
    TraceNotBuiltYetOnce("the HUD (game-end animation)");
}

inline void HudStartCountdown(bool)
{
    TraceNotBuiltYetOnce("the HUD (serve countdown)");
}

inline bool HudIsCountdownDone()
{
    TraceNotBuiltYetOnce("the HUD (serve countdown done)");
    return true;
}

// The intro banner: set up, told the phase, updated (seconds) and drawn: waits for "Points
// judged".
inline void IntroBannerSetup()
{
    TraceNotBuiltYetOnce("the intro banner (set up)");
}

inline void IntroBannerSetPhase(int)
{
    TraceNotBuiltYetOnce("the intro banner (phase)");
}

inline void IntroBannerUpdate(float)
{
    TraceNotBuiltYetOnce("the intro banner (Update)");
}

inline void IntroBannerRender()
{
    TraceNotBuiltYetOnce("the intro banner (Render)");
}

// CPlayerInfoPanel's reset, update (ms) and draw: wait for "Points judged".
inline void InfoPanelReset()
{
    TraceNotBuiltYetOnce("the player info panel (reset)");
}

inline void InfoPanelUpdate(float)
{
    TraceNotBuiltYetOnce("the player info panel (Update)");
}

inline void InfoPanelRender()
{
    TraceNotBuiltYetOnce("the player info panel (Render)");
}

// CRtMovieMgr::Load (file), LoadActorModels, Update (seconds), Render, RenderOverlay, Stop and
// Clear, the scripted movies: wait for "Special shots".
inline void MoviesLoad(const char*)
{
    TraceNotBuiltYetOnce("the scripted movies (Load)");
}

inline void MoviesLoadActorModels()
{
    TraceNotBuiltYetOnce("the scripted movies (LoadActorModels)");
}

inline void MoviesUpdate(float)
{
    TraceNotBuiltYetOnce("the scripted movies (Update)");
}

inline void MoviesRender()
{
    TraceNotBuiltYetOnce("the scripted movies (Render)");
}

inline void MoviesRenderOverlay()
{
    TraceNotBuiltYetOnce("the scripted movies (RenderOverlay)");
}

inline void MoviesStop()
{
    TraceNotBuiltYetOnce("the scripted movies (Stop)");
}

inline void MoviesClear()
{
    TraceNotBuiltYetOnce("the scripted movies (Clear)");
}

// CRtMovieMgr::Start (movie), IsIdle and IsBallHitTimeReached, a special shot's cut-scene: wait
// for "Special shots"; no movie runs, so the manager is idle and a held shot's hit time has come.
inline void MoviesStart(int)
{
    TraceNotBuiltYetOnce("the scripted movies (Start)");
}

inline bool MoviesIsIdle()
{
    TraceNotBuiltYetOnce("the scripted movies (IsIdle)");
    return true;
}

inline bool MoviesIsBallHitTimeReached()
{
    TraceNotBuiltYetOnce("the scripted movies (IsBallHitTimeReached)");
    return true;
}

// CInGameTutorial's ground markers, HUD draw and release: wait for "Special shots".
inline void TutorialRenderMarkers()
{
    TraceNotBuiltYetOnce("the in-game tutorial (markers)");
}

inline void TutorialRender()
{
    TraceNotBuiltYetOnce("the in-game tutorial (Render)");
}

inline void TutorialRelease()
{
    TraceNotBuiltYetOnce("the in-game tutorial (release)");
}

// CInGameTutorial::OnPlayerHit (player id), a hit the lessons count: waits for "Special shots".
inline void TutorialOnPlayerHit(int)
{
    TraceNotBuiltYetOnce("the in-game tutorial (OnPlayerHit)");
}

// CScreenEffectMgr::LoadAll and Clear, the screen effects' loading: wait for "Special shots".
inline void ScreenEffectsLoadAll()
{
    TraceNotBuiltYetOnce("the screen effects (LoadAll)");
}

inline void ScreenEffectsClear()
{
    TraceNotBuiltYetOnce("the screen effects (Clear)");
}

// CFieldItemMgr::Load (file) and ClearDefinitions, the field items' loading: wait for "Battle
// items and skills".
inline void FieldItemsLoad(const char*)
{
    TraceNotBuiltYetOnce("the field items (Load)");
}

inline void FieldItemsClearDefinitions()
{
    TraceNotBuiltYetOnce("the field items (ClearDefinitions)");
}

// CBattleSkillMgr::ResetForMatch, ReleaseAll, Update (seconds), RenderDropModels (translucent),
// DrawCastMarkers and DrawDropMarkers, the battle skills: wait for "Battle items and skills".
inline void BattleSkillsResetForMatch()
{
    TraceNotBuiltYetOnce("the battle skills (ResetForMatch)");
}

inline void BattleSkillsReleaseAll()
{
    TraceNotBuiltYetOnce("the battle skills (ReleaseAll)");
}

inline void BattleSkillsUpdate(float)
{
    TraceNotBuiltYetOnce("the battle skills (Update)");
}

inline void BattleSkillsRenderDropModels(bool)
{
    TraceNotBuiltYetOnce("the battle skills (RenderDropModels)");
}

inline void BattleSkillsDrawMarkers()
{
    TraceNotBuiltYetOnce("the battle skills (cast and drop markers)");
}

// GuardianInfoMgr::LoadList (file): waits for "The guardian-battle court".
inline void GuardiansLoadList(const char*)
{
    TraceNotBuiltYetOnce("the guardians (LoadList)");
}

// GuardianInfoMgr's slots 0 to 2: their guardian's model ResID, -1 for an unused slot: waits for
// "The guardian-battle court"; every slot is unused.
inline int GuardianSlotModel(int)
{
    TraceNotBuiltYetOnce("the guardians (slots)");
    return -1;
}

// CFieldItemMgr's runtime: ResetForRound, SetItemModelPath, Reset, Enable, Tick (ms),
// UpdateModels, RenderModels and UpdateSlotHud: wait for "The guardian-battle court".
inline void FieldItemsResetForRound()
{
    TraceNotBuiltYetOnce("the field items (ResetForRound)");
}

inline void FieldItemsSetItemModelPath(const char*)
{
    TraceNotBuiltYetOnce("the field items (SetItemModelPath)");
}

inline void FieldItemsReset()
{
    TraceNotBuiltYetOnce("the field items (Reset)");
}

inline void FieldItemsEnable()
{
    TraceNotBuiltYetOnce("the field items (Enable)");
}

inline void FieldItemsTick(float)
{
    TraceNotBuiltYetOnce("the field items (Tick)");
}

inline void FieldItemsUpdateModels()
{
    TraceNotBuiltYetOnce("the field items (UpdateModels)");
}

inline void FieldItemsRenderModels()
{
    TraceNotBuiltYetOnce("the field items (RenderModels)");
}

inline void FieldItemsUpdateSlotHud()
{
    TraceNotBuiltYetOnce("the field items (UpdateSlotHud)");
}

// CCombatSkillTable::LoadAll and Clear, the combat skills: wait for "Computer partners in
// doubles".
inline void CombatSkillsLoadAll()
{
    TraceNotBuiltYetOnce("the combat skills (LoadAll)");
}

inline void CombatSkillsClear()
{
    TraceNotBuiltYetOnce("the combat skills (Clear)");
}

// The match player's calls into the parts later issues build.

// CTennisPlayer::GetSendPacket and ReceivePacket, the player's packets 3001 and 3106: wait for
// "Players as others see them"; nothing to send, nothing taken.
inline bool PlayerGetSendPacket()
{
    TraceNotBuiltYetOnce("the players' networking (GetSendPacket)");
    return false;
}

inline bool PlayerReceivePacket()
{
    TraceNotBuiltYetOnce("the players' networking (ReceivePacket)");
    return false;
}

// CTennisPlayer::DropActionEvents, QueueStateEvent, ReplayRemoteState and UpdateServeRing, a
// player's state sent to and replayed from the other players: wait for "Players as others see
// them".
inline void PlayerDropActionEvents(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the players' networking (DropActionEvents)");
}

inline void PlayerQueueStateEvent(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the players' networking (QueueStateEvent)");
}

inline void PlayerReplayRemoteState(CTennisPlayer*, float)
{
    TraceNotBuiltYetOnce("the players' networking (ReplayRemoteState)");
}

inline void PlayerUpdateServeRing(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the players' networking (UpdateServeRing)");
}

// CTennisPlayer's racket and part attachments (AttachPartModel, their effects, draws and
// trails) and the costume's variants and skins: wait for "Players as others see them".
inline void PlayerShowRacketEffects(CTennisPlayer*, bool)
{
    TraceNotBuiltYetOnce("the players' attachments (racket effects)");
}

inline void PlayerAssembleVariants(CTennisPlayer*, const int32_t*)
{
    TraceNotBuiltYetOnce("the players' costume (variants and attachments)");
}

// CTennisPlayer::UpdateScene (ms) and UpdateNpc (ms), the chat-room walk and the scripted computer
// player without an AI: wait for the chat-room scene, computer serves and tutorial players.
inline void PlayerUpdateScene(CTennisPlayer*, float)
{
    TraceNotBuiltYetOnce("the chat-room scene (UpdateScene)");
}

inline void PlayerUpdateNpc(CTennisPlayer*, float)
{
    TraceNotBuiltYetOnce("the scripted computer players (UpdateNpc)");
}

// The player's conditions and casting: the condition step (seconds), the condition display, the
// casting update (seconds), CancelCasting, a skill's effect on the player and the dive toward a
// far ball: wait for "Battle items and skills"; no item slot, no condition, no
// cast.
inline void PlayerUpdateConditions(CTennisPlayer*, float)
{
    TraceNotBuiltYetOnce("the battle items (conditions)");
}

inline void PlayerUpdateConditionDisplay(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the battle items (condition display)");
}

inline void PlayerUpdateCasting(CTennisPlayer*, float)
{
    TraceNotBuiltYetOnce("the battle items (casting)");
}

inline void PlayerCancelCasting(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the battle items (CancelCasting)");
}

inline void PlayerApplySkillEffect(CTennisPlayer*, int32_t, int32_t, int32_t)
{
    TraceNotBuiltYetOnce("the battle items (ApplySkillEffect)");
}

inline void PlayerStartDive(CTennisPlayer*, const D3DXVECTOR3&)
{
    TraceNotBuiltYetOnce("the battle items (dive toward the ball)");
}

// CInGameTutorial::OnLocalPlayerAction, a served ball the lessons count: waits for "Special shots
// as scripted cut-scenes".
inline void TutorialOnLocalPlayerAction()
{
    TraceNotBuiltYetOnce("the in-game tutorial (OnLocalPlayerAction)");
}
