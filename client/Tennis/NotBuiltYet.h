#pragma once

#include "client/config/NotBuiltYetTrace.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.

class CTennisPlayer;
struct MapCharacterPose;
class TennisAIBase;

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

// CInGameTutorial::GetInstance's lesson, which the tutorial's line-up reads (lesson 8 marks the
// local player): waits for "Special shots"; no lesson runs.
inline int TutorialLesson()
{
    TraceNotBuiltYetOnce("the in-game tutorial (its lesson)");
    return -1;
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

// TennisAIMgr::LoadScripts (nothing loaded, nothing failed), ResetAll, SetTargetPlayer and
// SignalEndOfRound (guardian mode), the AI: wait for "Computer opponents in singles".
inline bool AILoadScripts()
{
    TraceNotBuiltYetOnce("the AI manager (LoadScripts)");
    return true;
}

inline void AIResetAll()
{
    TraceNotBuiltYetOnce("the AI manager (ResetAll)");
}

inline void AISetTargetPlayer(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the AI manager (SetTargetPlayer)");
}

inline void AISignalEndOfRound(int)
{
    TraceNotBuiltYetOnce("the AI manager (SignalEndOfRound)");
}

// The player's AI, when it exists and is active: its level's Ball_Speed_Modifier, added to the
// shots it hits: waits for "Computer opponents in singles"; no player has an AI.
inline float AIBallSpeedModifier(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the AI manager (Ball_Speed_Modifier)");
    return 0.0f;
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

// The player's computer control by game type, guardian mode, team and pet (the doubles and
// singles AIs with their levels): waits for "Computer opponents in singles"; no player gets one.
inline TennisAIBase* CreatePlayerAI(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the computer control (CreatePlayerAI)");
    return nullptr;
}
