/*
 * Holds the fixed table that ties each custom-control type id to its name and to the function that
 * creates it. The ids run from 12 to 58 in ascending order without a gap, which gives 58 - 12 + 1
 * = 47 rows. Several ids may share one creator: 22 and 23 both use the StatBar creator, and 24, 25
 * and 26 the CharStats one. Only type 12 is made by CGuiCustomControl itself. LoadGuiFontLists
 * passes the table to CGuiCustomControl before any layout is loaded.
 */
#include "client/app/CustomControlTypes.h"

#include "client/popups/common/CustomControlCreators.h"

namespace
{

// One row per type id, its creator on a line of its own so that filling one slot never touches
// the line of another.
const CGuiCustomControl::TypeRow kCustomControlTypes[CGuiCustomControl::TypeCount] = {
    { 12, "Custom", CGuiCustomControl::CreatePlain },
    { 13, "MainAd", CreateGuiCtrlMainAd },
    { 14, "MoxiraBox", CreateGuiCtrlMoxiraBox },
    { 15, "LotteryBox", CreateGuiCtrlLotteryBox },
    { 16, "Furniture", CreateGuiCtrlFurniture },
    { 17, "OutDoorHouse", CreateGuiCtrlOutDoorHouse },
    { 18, "Character", CreateGuiCtrlCharacter },
    { 19, "CharCard", CreateGuiCtrlCharCard },
    { 20, "RoomCharCard", CreateGuiCtrlRoomCharCard },
    { 21, "Spectator", CreateGuiCtrlSpectator },
    { 22, "StatBar", CreateGuiCtrlStatBar },
    { 23, "StatBar_B", CreateGuiCtrlStatBar },
    { 24, "CharStats", CreateGuiCtrlCharStats },
    { 25, "CharStats_B", CreateGuiCtrlCharStats },
    { 26, "CharStats_C", CreateGuiCtrlCharStats },
    { 27, "ShopItem", CreateGuiCtrlShopItem },
    { 28, "ProductDetail", CreateGuiCtrlProductDetail },
    { 29, "PocketDetail", CreateGuiCtrlPocketItemDetail },
    { 30, "CartItem", CreateGuiCtrlCartItem },
    { 31, "ItemInfo", CreateGuiCtrlItemInfo },
    { 32, "PetInfo", CreateGuiCtrlPetInfo },
    { 33, "PocketItem", CreateGuiCtrlPocketItem },
    { 34, "ChatBox", CreateGuiCtrlChatBox },
    { 35, "ChatListBox", CreateGuiCtrlChatListBox },
    { 36, "ChatUser", CreateGuiCtrlChatUser },
    { 37, "RoomInfo", CreateGuiCtrlRoomInfo },
    { 38, "CharSlot", CreateGuiCtrlCharSlot },
    { 39, "CharInfoPreview", CreateGuiCtrlCharInfoPreview },
    { 40, "MemoInfo", CreateGuiCtrlMemoInfo },
    { 41, "Parcel_Info", CreateGuiCtrlParcelInfo },
    { 42, "ObtionItem", CreateGuiCtrlMaterialObtion },
    { 43, "QuestInfo", CreateGuiCtrlQuestInfo },
    { 44, "SkillButton", CreateGuiCtrlSkillButton },
    { 45, "SkillTree", CreateGuiCtrlSkillTree },
    { 46, "GuildUser", CreateGuiCtrlGuildUser },
    { 47, "GuildAppUser", CreateGuiCtrlGuildApplicationUser },
    { 48, "GuildGoldUse", CreateGuiCtrlGuildGoldUseInfo },
    { 49, "GuildVoteInfo", CreateGuiCtrlGuildVoteInfo },
    { 50, "QVGuildInfo", CreateGuiCtrlQVGuildInfo },
    { 51, "GameRecord", CreateGuiCtrlGameRecord },
    { 52, "QVGuildWarInfo", CreateGuiCtrlQVGuildWarInfo },
    { 53, "QVRankingInfo", CreateGuiCtrlRankingInfo },
    { 54, "QVGuildRankingInfo", CreateGuiCtrlGuildRankingInfo },
    { 55, "GameResultRank", CreateGuiCtrlGameResultRank },
    { 56, "GameResultDetail", CreateGuiCtrlGameResultDetail },
    { 57, "UserRankResult", CreateGuiCtrlUserRankResult },
    { 58, "GuardianGameItem", CreateGuiCtrlGuardianGameItem },
};

// Pairs the rows with their count. The array is declared with TypeCount elements, so one row too
// many does not compile, while a missing row would be filled with zeros and still be counted.
// TypeCount and the rows must change together.
const CGuiCustomControl::TypeTable kCustomControlTable = { kCustomControlTypes, CGuiCustomControl::TypeCount };

}

// The table is constant and has static storage, so the pointer stays valid for the whole run and
// the caller must not free it.
const CGuiCustomControl::TypeTable* GetCustomControlTypes()
{
    return &kCustomControlTable;
}
