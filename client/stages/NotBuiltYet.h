#pragma once

#include "client/config/NotBuiltYetTrace.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class CStage;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// DungeonGateMgr::RequestClose as a room is left (the master asks the server to close an open
// gate, the others close it locally): waits for the dungeon gates ("Dungeons").
inline void RequestCloseDungeonGate(bool)
{
    TraceNotBuiltYetOnce("the dungeon gates (RequestClose)");
}

// ClientFishingMgr::Initialize, Update, Render and Shutdown, the quest map's pond with its fish:
// waits for "Fishing: the pond's fish..."; the quest map shows no fish.
inline void ClientFishingMgrInitialize()
{
    TraceNotBuiltYetOnce("the client fishing manager (Initialize)");
}

inline void ClientFishingMgrUpdate(float)
{
    TraceNotBuiltYetOnce("the client fishing manager (Update)");
}

inline void ClientFishingMgrRender()
{
    TraceNotBuiltYetOnce("the client fishing manager (Render)");
}

inline void ClientFishingMgrShutdown()
{
    TraceNotBuiltYetOnce("the client fishing manager (Shutdown)");
}

// GathererMgr::RenderTrees and RenderFruits, the quest map's fruit trees: waits for "Fruit trees
// and the taiko rhythm game..."; no tree is drawn.
inline void GathererMgrRenderTrees()
{
    TraceNotBuiltYetOnce("the gatherer manager (RenderTrees)");
}

inline void GathererMgrRenderFruits()
{
    TraceNotBuiltYetOnce("the gatherer manager (RenderFruits)");
}

// MapQuestMgr::LoadMapQuestFile: waits for the map quests.
inline void LoadMapQuestFile(const char*)
{
    TraceNotBuiltYetOnce("the map quests (LoadMapQuestFile)");
}

// MapQuestMgr::OnQuestLogPacket (8711 into quest log 1, clearing the quest-log refresh flag):
// waits for the map quests; the log stays empty and the flag set.
inline void OnMapQuestLogPacket(CReceivePacket*)
{
    TraceNotBuiltYetOnce("the map quests (OnQuestLogPacket)");
}

// MapQuestMgr::FindLocation as the single mode's unlock rule reads it: its game type and its
// "IndexCondition" numbers; waits for the map quests: no location (false).
inline bool FindMapQuestLocationConditions(int, int*, std::vector<int>*)
{
    TraceNotBuiltYetOnce("the map quests (FindLocation, IndexCondition)");
    return false;
}

// MapQuestMgr::GetQuestLogEntry (log, n)'s cleared flag: -1 no entry, 0 not cleared, 1 cleared;
// waits for the map quests: no entry.
inline int GetMapQuestLogCleared(int, int)
{
    TraceNotBuiltYetOnce("the map quests (GetQuestLogEntry, cleared)");
    return -1;
}

// TalkScriptMgr's current talk as the tutorial screen's guide speaks it: SelectTalk (label) makes
// a talk current at line 0 (false when unknown), NextLine advances it (inactive after the last
// line), GetLineText (n) gives text key n of the current line and GetLinePictures its three
// portrait indices; the active flag tells whether a talk runs. Wait for the talk texts ("Map
// events"): no talk is known, so a lesson's talk shows nothing.
inline bool TalkScriptSelectTalk(const char*)
{
    TraceNotBuiltYetOnce("the talk scripts (SelectTalk)");
    return false;
}

inline void TalkScriptNextLine()
{
    TraceNotBuiltYetOnce("the talk scripts (NextLine)");
}

inline bool TalkScriptIsActive()
{
    return false;
}

inline const char* TalkScriptGetLineText(int)
{
    TraceNotBuiltYetOnce("the talk scripts (GetLineText)");
    return nullptr;
}

inline void TalkScriptGetLinePictures(int* left, int* middle, int* right)
{
    *left = *middle = *right = -1;
}

// The screens of stage table slots 8 and 15, each made at start-up by the stage manager; until
// its screen is built a slot stays empty and a switch to it is refused. Both wait for "The house":
// 8 the house room, 15 the house.
// The popups and views built for two of them, which those screens will own as members and open:
// - 15 the house: CGuiPopPetPickup (its pet button; code 12 on close) and CGuiPopHouseItem (its
//   decoration button; codes 69 place a piece, 76 use a house part, 77 clear all; the screen keeps
//   the popup's placed list with AddPlacedItem, ReturnItem and ClearPlacedItems).
// - 8 the house room: its CGuiCtrlMaterialObtion notice (SetItem (8, material) on an obtained
//   material, Update with its elapsed milliseconds every frame).
template <int Slot>
inline CStage* MakeStageNotBuiltYet()
{
    struct Waiting
    {
        int m_slot;
        const char* m_screen;
    };
    static const Waiting screens[] = { { 8, "the house room (stage 8)" }, { 15, "the house (stage 15)" } };
    static_assert(Slot == 8 || Slot == 15, "stage slots 8 and 15 wait for their screens");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
