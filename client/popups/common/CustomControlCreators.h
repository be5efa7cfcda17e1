/*
 * Declares the functions that build the custom controls, one per class and all with the same
 * signature, so that a table can hold them as plain function pointers. Each takes the layout the
 * control will belong to and answers the new control through its base class. With the nothrow form
 * described below, a creator answers null when memory runs out, so its caller has to test the
 * result.
 */
#pragma once

// Forward declarations are enough because only pointers are passed, and the header stays free of
// the control classes.
class KepGuiControl;
class KepGuiDialog;

// One creator per custom-control class, each defined in its class's own file as
//     KepGuiControl* CreateGuiCtrlX(KepGuiDialog* owningLayout, int typeId) { return new (std::nothrow) CGuiCtrlX(owningLayout); }
// and named in its rows of the type table (client/app/CustomControlTypes.cpp).

KepGuiControl* CreateGuiCtrlMainAd(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlMoxiraBox(KepGuiDialog* owningLayout, int typeId);
// Since the signatures are equal, the compiler cannot notice a table row that names the wrong
// creator.
KepGuiControl* CreateGuiCtrlLotteryBox(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlFurniture(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlOutDoorHouse(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCharacter(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCharCard(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlRoomCharCard(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlSpectator(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlStatBar(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCharStats(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlShopItem(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlProductDetail(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlPocketItemDetail(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCartItem(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlItemInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlPetInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlPocketItem(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlChatBox(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlChatListBox(KepGuiDialog* owningLayout, int typeId);
// The definition ignores typeId, so each row that names this creator gets the same kind of
// control.
KepGuiControl* CreateGuiCtrlChatUser(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlRoomInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCharSlot(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlCharInfoPreview(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlMemoInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlParcelInfo(KepGuiDialog* owningLayout, int typeId);
// The spelling is part of the linked name; a change here has to be made in the definition and the
// table too.
KepGuiControl* CreateGuiCtrlMaterialObtion(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlQuestInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlSkillButton(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlSkillTree(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGuildUser(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGuildApplicationUser(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGuildGoldUseInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGuildVoteInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlQVGuildInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGameRecord(KepGuiDialog* owningLayout, int typeId);
// Easily mistaken for CreateGuiCtrlQVGuildInfo above, and a mix-up would still compile.
KepGuiControl* CreateGuiCtrlQVGuildWarInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlRankingInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGuildRankingInfo(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGameResultRank(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlGameResultDetail(KepGuiDialog* owningLayout, int typeId);
KepGuiControl* CreateGuiCtrlUserRankResult(KepGuiDialog* owningLayout, int typeId);
// A creator added here without a definition compiles as well; the error comes only from the
// linker, once something uses it.
KepGuiControl* CreateGuiCtrlGuardianGameItem(KepGuiDialog* owningLayout, int typeId);
