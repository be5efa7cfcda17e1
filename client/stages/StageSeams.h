#pragma once

class CCharInfo;
class CGuiDialogWindow;

// What the screens call of services that are not built yet, one namespace each. Every entry is a
// replaceable function that does nothing (or answers "not taken") until its owner fills it in;
// tests swap single entries and put them back with ResetStageSeams.

// The match manager: there is none yet, so the screens that would show characters show none.
namespace MatchSeam
{
inline bool HasTennisGameMgr() { return false; }
inline void NoMatch() {}
inline void (*ShowMyCharacter)() = NoMatch;
inline void (*RemoveAllPlayers)() = NoMatch;
}

// The four popups every stage can open from its menus: their constructors give null until the
// popups exist, so no stage opens them.
namespace SharedPopupSeam
{
inline CGuiDialogWindow* NoPopup() { return nullptr; }
inline void NoCharInfo(CGuiDialogWindow*, CCharInfo*) {}
inline void NoCardAnimate(CGuiDialogWindow*, bool) {}
inline CGuiDialogWindow* (*CreateOptionPopup)() = NoPopup;
inline CGuiDialogWindow* (*CreateMessengerPopup)() = NoPopup;
inline CGuiDialogWindow* (*CreateMyInfoPopup)() = NoPopup;
inline CGuiDialogWindow* (*CreateGuildSystemPopup)() = NoPopup;
// CGuiPopMyInfo::SetCharInfo on the own-information popup.
inline void (*SetMyInfoChar)(CGuiDialogWindow* popup, CCharInfo* character) = NoCharInfo;
// CGuiPopMyInfo::SetCardAnimate on the own-information popup (the lobbies show it moving).
inline void (*SetMyInfoCardAnimate)(CGuiDialogWindow* popup, bool animate) = NoCardAnimate;
}

// The lobbies' pet pickup popup: null until it exists, so the pet pickup button only traces.
namespace PetPickupSeam
{
inline CGuiDialogWindow* NoPopup() { return nullptr; }
inline CGuiDialogWindow* (*CreatePetPickupPopup)() = NoPopup;
}

inline void ResetStageSeams()
{
    MatchSeam::ShowMyCharacter = MatchSeam::NoMatch;
    MatchSeam::RemoveAllPlayers = MatchSeam::NoMatch;
    SharedPopupSeam::CreateOptionPopup = SharedPopupSeam::NoPopup;
    SharedPopupSeam::CreateMessengerPopup = SharedPopupSeam::NoPopup;
    SharedPopupSeam::CreateMyInfoPopup = SharedPopupSeam::NoPopup;
    SharedPopupSeam::CreateGuildSystemPopup = SharedPopupSeam::NoPopup;
    SharedPopupSeam::SetMyInfoChar = SharedPopupSeam::NoCharInfo;
    SharedPopupSeam::SetMyInfoCardAnimate = SharedPopupSeam::NoCardAnimate;
    PetPickupSeam::CreatePetPickupPopup = PetPickupSeam::NoPopup;
}
