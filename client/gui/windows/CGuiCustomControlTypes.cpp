/*
 * Maps the custom-control type ids to their layout names and creators and makes that map known to
 * the layout loader. RegisterTypes installs CreateByType as the factory and registers each name
 * with its id; CreateByType and GetTypeName then find a row by its position, without a search. The
 * rows must therefore stay in id order without gaps.
 */
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiCustomControlCreators.h"
#include "engine/include/KepExports.h"

#include <new>

namespace
{

// With nothrow a failed allocation answers null, the same result CreateByType gives for an unknown
// id, so a caller has one failure to test.
KepGuiControl* CreateCustom(KepGuiDialog* owningLayout, int typeId)
{
    return new (std::nothrow) CGuiCustomControl(owningLayout, typeId);
}

// The lookup does not read m_id, only RegisterTypes does, so it has to agree with the row's
// position: a row out of place would register its name for one type and create another.
struct CustomControlType
{
    int m_id;
    const char* m_name;
    CGuiCustomControl::Creator m_creator;
};

// One row per type id, its creator on a line of its own so that filling one slot never touches
// the line of another.
const CustomControlType kTypes[CGuiCustomControl::TypeCount] = {
    {12, "Custom",
     CreateCustom},
    {13, "MainAd",
     CreateGuiCtrlMainAd},
    {14, "MoxiraBox",
     CreateGuiCtrlMoxiraBox},
    {15, "LotteryBox",
     CreateGuiCtrlLotteryBox},
    {16, "Furniture",
     CreateGuiCtrlFurniture},
    {17, "OutDoorHouse",
     CreateGuiCtrlOutDoorHouse},
    {18, "Character",
     CreateGuiCtrlCharacter},
    {19, "CharCard",
     CreateGuiCtrlCharCard},
    {20, "RoomCharCard",
     CreateGuiCtrlRoomCharCard},
    {21, "Spectator",
     CreateGuiCtrlSpectator},
    {22, "StatBar",
     CreateGuiCtrlStatBar},
    {23, "StatBar_B",
     CreateGuiCtrlStatBar},
    {24, "CharStats",
     CreateGuiCtrlCharStats},
    {25, "CharStats_B",
     CreateGuiCtrlCharStats},
    {26, "CharStats_C",
     CreateGuiCtrlCharStats},
    {27, "ShopItem",
     CreateGuiCtrlShopItem},
    {28, "ProductDetail",
     CreateGuiCtrlProductDetail},
    {29, "PocketDetail",
     CreateGuiCtrlPocketItemDetail},
    {30, "CartItem",
     CreateGuiCtrlCartItem},
    {31, "ItemInfo",
     CreateGuiCtrlItemInfo},
    {32, "PetInfo",
     CreateGuiCtrlPetInfo},
    {33, "PocketItem",
     CreateGuiCtrlPocketItem},
    {34, "ChatBox",
     CreateGuiCtrlChatBox},
    {35, "ChatListBox",
     CreateGuiCtrlChatListBox},
    {36, "ChatUser",
     CreateGuiCtrlChatUser},
    {37, "RoomInfo",
     CreateGuiCtrlRoomInfo},
    {38, "CharSlot",
     CreateGuiCtrlCharSlot},
    {39, "CharInfoPreview",
     CreateGuiCtrlCharInfoPreview},
    {40, "MemoInfo",
     CreateGuiCtrlMemoInfo},
    {41, "Parcel_Info",
     CreateGuiCtrlParcelInfo},
    {42, "ObtionItem",
     CreateGuiCtrlMaterialObtion},
    {43, "QuestInfo",
     CreateGuiCtrlQuestInfo},
    {44, "SkillButton",
     CreateGuiCtrlSkillButton},
    {45, "SkillTree",
     CreateGuiCtrlSkillTree},
    {46, "GuildUser",
     CreateGuiCtrlGuildUser},
    {47, "GuildAppUser",
     CreateGuiCtrlGuildApplicationUser},
    {48, "GuildGoldUse",
     CreateGuiCtrlGuildGoldUseInfo},
    {49, "GuildVoteInfo",
     CreateGuiCtrlGuildVoteInfo},
    {50, "QVGuildInfo",
     CreateGuiCtrlQVGuildInfo},
    {51, "GameRecord",
     CreateGuiCtrlGameRecord},
    {52, "QVGuildWarInfo",
     CreateGuiCtrlQVGuildWarInfo},
    {53, "QVRankingInfo",
     CreateGuiCtrlRankingInfo},
    {54, "QVGuildRankingInfo",
     CreateGuiCtrlGuildRankingInfo},
    {55, "GameResultRank",
     CreateGuiCtrlGameResultRank},
    {56, "GameResultDetail",
     CreateGuiCtrlGameResultDetail},
    {57, "UserRankResult",
     CreateGuiCtrlUserRankResult},
    {58, "GuardianGameItem",
     CreateGuiCtrlGuardianGameItem},
};

// The index is the id less 12: 27 gives row 15, "ShopItem", and 58 gives row 46, the last. The
// array has 47 slots however many rows are written; a row too few would leave a zeroed slot at the
// end.
const CustomControlType* FindType(int typeId)
{
    if (typeId < CGuiCustomControl::FirstTypeId || typeId > CGuiCustomControl::LastTypeId)
        return nullptr;
    return &kTypes[typeId - CGuiCustomControl::FirstTypeId];
}

}

// The id is passed on because some creators serve several types, as with 22 and 23 or 24 to 26.
// The creator is called untested, so every row needs one.
KepGuiControl* CGuiCustomControl::CreateByType(KepGuiDialog* owningLayout, int typeId)
{
    const CustomControlType* type = FindType(typeId);
    return type != nullptr ? type->m_creator(owningLayout, typeId) : nullptr;
}

const char* CGuiCustomControl::GetTypeName(int typeId)
{
    const CustomControlType* type = FindType(typeId);
    return type != nullptr ? type->m_name : nullptr;
}

// The factory is in place before the first name is registered, so no name is known without
// something to make it.
void CGuiCustomControl::RegisterTypes()
{
    KepGuiDialog::SetCustomControlFactory(&CGuiCustomControl::CreateByType);
    for (const CustomControlType& type : kTypes)
        KepGuiDialog::RegisterControlTypeName(type.m_name, type.m_id);
}
