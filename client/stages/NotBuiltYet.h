#pragma once

#include "NotBuiltYetTrace.h"

class CCharInfo;
class CGuiDialogWindow;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// CGuiPopMessenger made as shared popup 1: waits for the messenger popup.
inline CGuiDialogWindow* CreateMessengerPopup()
{
    TraceNotBuiltYetOnce("the messenger popup (made)");
    return nullptr;
}

// The messenger buttons' CStage::OpenSharedPopup (1): waits for the messenger popup.
inline void OpenMessengerPopup()
{
    TraceNotBuiltYetOnce("the messenger popup (opened)");
}

// CGuiPopMyInfo made as shared popup 2: waits for the own-information popup.
inline CGuiDialogWindow* CreateMyInfoPopup()
{
    TraceNotBuiltYetOnce("the own-information popup (made)");
    return nullptr;
}

// The information buttons' CStage::OpenSharedPopup (2): waits for the own-information popup.
inline void OpenMyInfoPopup()
{
    TraceNotBuiltYetOnce("the own-information popup (opened)");
}

// CGuiPopMyInfo::SetCharInfo: waits for the own-information popup.
inline void SetMyInfoChar(CGuiDialogWindow*, CCharInfo*)
{
    TraceNotBuiltYetOnce("the own-information popup (SetCharInfo)");
}

// CGuiPopMyInfo::SetCardAnimate (the lobbies and main menus show the card moving): waits for the
// own-information popup.
inline void SetMyInfoCardAnimate(CGuiDialogWindow*, bool)
{
    TraceNotBuiltYetOnce("the own-information popup (SetCardAnimate)");
}

// CGuiPopPetPickup, made by the lobbies: waits for the pet pickup popup.
inline CGuiDialogWindow* CreatePetPickupPopup()
{
    TraceNotBuiltYetOnce("the pet pickup popup (made)");
    return nullptr;
}

// The lobbies' btPetPickup with pets to pick: waits for the pet pickup popup.
inline void OpenPetPickupPopup()
{
    TraceNotBuiltYetOnce("the pet pickup popup (opened)");
}

// Whether TennisGameMgr exists: waits for the match manager.
inline bool HasTennisGameMgr()
{
    TraceNotBuiltYetOnce("the match manager (HasTennisGameMgr)");
    return false;
}

// TennisGameMgr::ShowMyCharacter: waits for the match manager.
inline void ShowMyCharacter()
{
    TraceNotBuiltYetOnce("the match manager (ShowMyCharacter)");
}

// TennisGameMgr::RemoveAllPlayers: waits for the match manager.
inline void RemoveAllPlayers()
{
    TraceNotBuiltYetOnce("the match manager (RemoveAllPlayers)");
}
