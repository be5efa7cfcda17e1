#pragma once

#include "client/config/NotBuiltYetTrace.h"

class CStage;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// The screen of stage table slot 15, the house, made at start-up by the stage manager; until it is
// built the slot stays empty and a switch to it is refused. It waits for "The house".
// The popups built for it, which the screen will own as members and open: CGuiPopPetPickup (its pet button; code 12 on close) and CGuiPopHouseItem (its
//   decoration button; codes 69 place a piece, 76 use a house part, 77 clear all; the screen keeps
//   the popup's placed list with AddPlacedItem, ReturnItem and ClearPlacedItems).
template <int Slot>
inline CStage* MakeStageNotBuiltYet()
{
    struct Waiting
    {
        int m_slot;
        const char* m_screen;
    };
    static const Waiting screens[] = { { 15, "the house (stage 15)" } };
    static_assert(Slot == 15, "stage slot 15 waits for its screen");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
