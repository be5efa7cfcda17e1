#pragma once

#include "client/config/NotBuiltYetTrace.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.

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

// TalkScriptMgr::LoadIndex (index file) and Clear, the talk texts the tutorial screen's lessons
// select: wait for "Map events"; there is no talk.
inline void TalkScriptLoadIndex(const char*)
{
    TraceNotBuiltYetOnce("the talk scripts (LoadIndex)");
}

inline void TalkScriptClear()
{
    TraceNotBuiltYetOnce("the talk scripts (Clear)");
}

// The feeding player's drill timer (milliseconds ahead), which the tutorial's computer players
// keep: waits for "Computer partners in doubles, scripted players".
inline void TutorialAdvanceFeedTimer(float)
{
    TraceNotBuiltYetOnce("the tutorial's computer players (feed timer)");
}

// The battle-skill manager's drop objects, area skills, blasts and zones: a player's blast hits
// and drop touches, the drop models' animation (seconds), a projectile's drop touches, the frame's
// blast, area-skill and zone steps (seconds), a host's drop object (kind, position), an area
// skill (id, caster, item; with its 3205 to the peers), a zone (caster, radius, property, rate),
// the blasted drops' removal, the clearing of all four, the drop models' passes (translucent) and
// their ground markers: wait for "The guardian-battle court"; the court holds none of them.
inline void BattleSkillsCheckPlayerContacts(CTennisPlayer*)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (player contacts)");
}

inline void BattleSkillsAnimateDrops(float)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (drop models)");
}

inline void BattleSkillsCheckProjectileDrops(const D3DXVECTOR3&)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (projectile drop touches)");
}

inline void BattleSkillsUpdateCourtObjects(float)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (blasts, area skills, zones)");
}

inline void BattleSkillsSpawnDropObject(int32_t, const D3DXVECTOR3&)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (SpawnDropObject)");
}

inline void BattleSkillsAddAreaSkill(int32_t, int32_t, int32_t)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (AddAreaSkill)");
}

inline void BattleSkillsAddZone(CTennisPlayer*, float, int32_t, float)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (AddZone)");
}

inline void BattleSkillsRemoveBlastedDrops()
{
    TraceNotBuiltYetOnce("the battle skills' court objects (RemoveBlastedDrops)");
}

inline void BattleSkillsClearCourtObjects()
{
    TraceNotBuiltYetOnce("the battle skills' court objects (Clear)");
}

inline void BattleSkillsRenderDropModels(bool)
{
    TraceNotBuiltYetOnce("the battle skills' court objects (RenderDropModels)");
}

inline void BattleSkillsDrawDropMarkers()
{
    TraceNotBuiltYetOnce("the battle skills' court objects (DrawDropMarkers)");
}

// FloatingNumberMgr::Add, a hit-point change shown over a player's head (player, change): waits
// for "Characters that walk the map"; no number shows.
inline void FloatingNumberAdd(CTennisPlayer*, int32_t)
{
    TraceNotBuiltYetOnce("the floating numbers (Add)");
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

// CFieldItemMgr::StartCooldown (milliseconds) and IsCooldownRunning, the item slot panel's
// cool-down that rests the skill keys after a skill: wait for "The guardian-battle court"; no
// cool-down runs.
inline void FieldItemsStartCooldown(float)
{
    TraceNotBuiltYetOnce("the field items (StartCooldown)");
}

inline bool FieldItemsIsCooldownRunning()
{
    TraceNotBuiltYetOnce("the field items (IsCooldownRunning)");
    return false;
}
