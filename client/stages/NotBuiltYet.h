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

// GuardianInfoMgr::ClearSlots, as a game room opens and before 7503's guardians: waits for "The
// guardian-battle court".
inline void ClearGuardianSlots()
{
    TraceNotBuiltYetOnce("The guardian-battle court (GuardianInfoMgr::ClearSlots)");
}

// GuardianInfoMgr::SetSlotGuardians with 7503's three guardian ids: waits for "The
// guardian-battle court".
inline void SetGuardianSlotGuardians(const uint8_t*)
{
    TraceNotBuiltYetOnce("The guardian-battle court (GuardianInfoMgr::SetSlotGuardians)");
}

// GuardianInfoMgr::SetSlotInfo (slot, value, four bytes) for each of 7504's entries: waits for
// "The guardian-battle court".
inline void SetGuardianSlotInfo(int, int, const uint8_t*)
{
    TraceNotBuiltYetOnce("The guardian-battle court (GuardianInfoMgr::SetSlotInfo)");
}

// The screens of stage table slots 7 to 18, each made at start-up by the stage manager; until its
// screen is built a slot stays empty and a switch to it is refused. Each waits for the issue
// named: 7 the chat room ("The match screen"), 8 the house
// room, 15 the house ("The house"), 9 the shop, 12 the pocket ("The shop and the pocket"), 10 the
// match ("The match screen"), 11 the tutorial, 13 the quest map, 14 the quest room, 17 the single
// mode, 18 the challenge ("Playing alone"), 16 the ranking ("The ranking screen").
// The popups and views built for four of them, which those screens will own as members and open:
// - 12 the pocket: its pages of CGuiCtrlPocketItem cells (SetItem, SetTag; code 90 fills its two
//   CGuiCtrlPocketItemDetail tooltip panels, 47/48 tick and clear), CGuiPopItemSell (SetItem with
//   the price, from its sell button; reply 7433), CGuiPopSplitItemCount (SetItem, from its split
//   button; reply 7436), CGuiPopTransMutation (SetRecipe, from a recipe cell's use; codes 70/71,
//   UpdateButtons every frame, SendRequest once the box view's opening is half done; reply 9151
//   fills its CGuiPopTransMutationResult, whose code 72 reopens the transmutation) over its
//   CGuiCtrlMoxiraBox view (SetBoxModels, PlayLoopEffect, PlayOpenEffect, StopEffect), and
//   CGuiPopLottery (SetLotteryInfo with the coin's uid, from a lottery coin's use);
//   CGuiPopPetRebirth and CGuiPopPetRename (SetUseItemId with the revival or rename item's uid,
//   from its use; the rebirth does not open without dead pets; replies 5415 and 5413 reach the
//   open popup, the rename tells it 37); its cFurniture view, CGuiCtrlFurniture (OnInit when the
//   screen opens; on the house decoration tabs SetMode with the tab, ClearItems, and
//   SetShownItem with the picked decoration's Kind and Index, or AddItem for each pending house
//   part).
//   CGuiPopSendParcel (Reset, then SetItem with the chosen item's uid, from its parcel button; the
//   sent parcel's answer reaches the messenger data through AddSentParcel).
// - 9 the shop: CGuiPopLottery, opened centred with the just-bought coin on code 87 (after
//   "MSG_LOTTERY_DO_YOU_USE" answered yes); its cFurniture view, CGuiCtrlFurniture (house
//   decoration products: tab 0 mode 0 with the product's first item shown, tab 1 mode 1 with the
//   cart's decorations through AddItem), and its cOutdoorHouse view, CGuiCtrlOutDoorHouse (the
//   account's house level, taken at OnInit); CGuiPopGiftItem (Reset and SetProduct from a
//   product's gift button; on its code 18 the shop reads GetReceiverName and GetMemoText and sends
//   the gift, whose answer goes to CMessenger::AddSentMemo).
// - 15 the house: CGuiPopPetPickup (its pet button; code 12 on close) and CGuiPopHouseItem (its
//   decoration button; codes 69 place a piece, 76 use a house part, 77 clear all; the screen keeps
//   the popup's placed list with AddPlacedItem, ReturnItem and ClearPlacedItems).
// - 8 the house room: its CGuiCtrlMaterialObtion notice (SetItem (8, material) on an obtained
//   material, Update with its elapsed milliseconds every frame).
template <int Slot>
inline CStage* MakeStageNotBuiltYet()
{
    static const char* const screens[] = { "the chat room (stage 7)",
                                           "the house room (stage 8)", "the shop (stage 9)",
                                           "the match screen (stage 10)", "the tutorial (stage 11)",
                                           "the pocket (stage 12)", "the quest map (stage 13)",
                                           "the quest room (stage 14)", "the house (stage 15)",
                                           "the ranking (stage 16)", "the single mode (stage 17)",
                                           "the challenge (stage 18)" };
    static_assert(Slot >= 7 && Slot <= 18, "stage slots 7 to 18 wait for their screens");
    TraceNotBuiltYetOnce(screens[Slot - 7]);
    return nullptr;
}
