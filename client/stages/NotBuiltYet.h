#pragma once

#include "client/config/NotBuiltYetTrace.h"

#include <cstdint>

class CStage;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// DungeonGateMgr::RequestClose as a room is left (the master asks the server to close an open
// gate, the others close it locally): waits for the dungeon gates ("Dungeons").
inline void RequestCloseDungeonGate(bool)
{
    TraceNotBuiltYetOnce("the dungeon gates (RequestClose)");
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

// The screens of stage table slots 8, 13, 15 and 17, each made at start-up by the stage manager;
// until its screen is built a slot stays empty and a switch to it is refused. Each waits for the
// issue named: 8 the house room, 15 the house ("The house"), 13 the quest map, 17 the single mode
// ("Playing alone").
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
    static const Waiting screens[] = { { 8, "the house room (stage 8)" },
                                       { 13, "the quest map (stage 13)" },
                                       { 15, "the house (stage 15)" },
                                       { 17, "the single mode (stage 17)" } };
    static_assert(Slot == 8 || Slot == 13 || Slot == 15 || Slot == 17,
                  "stage slots 8, 13, 15 and 17 wait for their screens");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
