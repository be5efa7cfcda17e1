#include "client/app/CPacketRoutes.h"

#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/config/RunTrace.h"
#include "client/data/CMessenger.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/stages/CStage.h"
#include "client/stages/CStageManager.h"

#include <iterator>

using namespace GameProtocol;

namespace
{

const PacketRouteRow kRows[] = {
    { kRelayServer, PacketRoute::Relay },
    { kRelayJoinResult, PacketRoute::Relay },
    { kRelayFailed, PacketRoute::Relay },
    { kRelayHostServer, PacketRoute::Relay },
    { kRelayPeerInfo, PacketRoute::Relay },
    { kRelayClosed, PacketRoute::Relay },

    { kNotice, PacketRoute::StageManager },
    { kMoneyUpdate, PacketRoute::StageManager },
    { kEventNotice, PacketRoute::StageManager },

    { kCharacterList, PacketRoute::Account },
    { kCurrentCharacter, PacketRoute::Account },
    { kHouseInfo, PacketRoute::Account },
    { kPetList, PacketRoute::Account },
    { kPetUpdate, PacketRoute::Account },
    { kPetSelectReply, PacketRoute::Account },
    { kNewPet, PacketRoute::Account },
    { kStatsChanged, PacketRoute::Account },
    { kMatchRecordUpdate, PacketRoute::Account },
    { kAccountNotice1, PacketRoute::Account },
    { kAccountNotice2, PacketRoute::Account },

    { kInventoryList, PacketRoute::Inventory },
    { kItemsRemoved, PacketRoute::Inventory },
    { kWearReply, PacketRoute::Inventory },
    { kItemsChanged, PacketRoute::Inventory },
    { kSpecialSlots, PacketRoute::Inventory },
    { kItemCount, PacketRoute::Inventory },
    { kItemRemoved, PacketRoute::Inventory },
    { kQuickSlots, PacketRoute::Inventory },
    { kPetItemSlots, PacketRoute::Inventory },
    { kInventoryIgnored, PacketRoute::Inventory },
    { kCardSlots, PacketRoute::Inventory },
    { kToolSlots, PacketRoute::Inventory },
    { kItemsReceived, PacketRoute::Inventory },

    { kFriendRequestResult, PacketRoute::Messenger },
    { kFriendRequests, PacketRoute::Messenger },
    { kFriendList, PacketRoute::Messenger },
    { kFriendAdded, PacketRoute::Messenger },
    { kFriendChannel, PacketRoute::Messenger },
    { kFriendDeleted, PacketRoute::Messenger },
    { kFriendDeletedNotices, PacketRoute::Messenger },
    { kMemoSent, PacketRoute::Messenger },
    { kMemoReceived, PacketRoute::Messenger },
    { kMemoPage, PacketRoute::Messenger },
    { kGiftReceived, PacketRoute::Messenger },
    { kParcelReceived, PacketRoute::Messenger },
    { kParcelPage, PacketRoute::Messenger },
    { kHouseInviteResult, PacketRoute::Messenger },
    { kHouseInvite, PacketRoute::Messenger },
    { kHouseInviteAnswer, PacketRoute::Messenger },

    { kDungeonGateOpened, PacketRoute::DungeonGate },
    { kDungeonGateClosed, PacketRoute::DungeonGate },

    // The character selection: a character's details, a deletion, and the channel list it picks
    // a quick-join channel from; its creation and model popups' answers.
    { kCharDetails, PacketRoute::CurrentStage },
    { kDeleteCharacterReply, PacketRoute::CurrentStage },
    { kChannelList, PacketRoute::CurrentStage },
    { kNameCheckReply, PacketRoute::CurrentStage },
    { kCreateCharacterReply, PacketRoute::CurrentStage },
    { kSelectModelReply, PacketRoute::CurrentStage },
    // The lobbies.
    { kMakeRoomResult, PacketRoute::CurrentStage },
    { kEnterRoomResult, PacketRoute::CurrentStage },
    { kRoomList, PacketRoute::CurrentStage },
    // The game rooms (and, during a match, the match screen, which hands them on to the room).
    { kRoomUserList, PacketRoute::CurrentStage },
    { kRoomUserAdded, PacketRoute::CurrentStage },
    { kRoomUserLeft, PacketRoute::CurrentStage },
    { kRoomUserInfo, PacketRoute::CurrentStage },
    { kRoomClosed, PacketRoute::CurrentStage },
    { kRoomMaster, PacketRoute::CurrentStage },
    { kRoomReadyEcho, PacketRoute::CurrentStage },
    { kRoomChatEcho, PacketRoute::CurrentStage },
    { kRoomInfo, PacketRoute::CurrentStage },
    { kRoomHostPeer, PacketRoute::CurrentStage },
    { kRoomBack, PacketRoute::CurrentStage },
    { kRoomAllReady, PacketRoute::CurrentStage },
    { kRoomMoved, PacketRoute::CurrentStage },
    { kRoomSwapped, PacketRoute::CurrentStage },
    { kRoomCourt, PacketRoute::CurrentStage },
    { kRoomKicked, PacketRoute::CurrentStage },
    { kRoomMatchHost, PacketRoute::CurrentStage },
    { kRoomProbeAddresses, PacketRoute::CurrentStage },
    { kRoomHostAddress, PacketRoute::CurrentStage },
    { kRoomMatchStart, PacketRoute::CurrentStage },
    { kRoomStartRefused, PacketRoute::CurrentStage },
    { kRoomMatchType, PacketRoute::CurrentStage },
    { kRoomEquipment, PacketRoute::CurrentStage },
    { kRoomPlacesClosed, PacketRoute::CurrentStage },
    { kRoomPlaceClosed, PacketRoute::CurrentStage },
    { kRoomGuardianSlots, PacketRoute::CurrentStage },
    { kRoomGuardianSlotInfo, PacketRoute::CurrentStage },
    // The match screen: the server's match packets and the other players' match events.
    { kMatchPlayerLeft, PacketRoute::CurrentStage },
    { kMatchIntro, PacketRoute::CurrentStage },
    { kMatchCameraReset, PacketRoute::CurrentStage },
    { kMatchLevelUp, PacketRoute::CurrentStage },
    { kMatchGameRecords, PacketRoute::CurrentStage },
    { kMatchTeams, PacketRoute::CurrentStage },
    { kMatchScoreReset, PacketRoute::CurrentStage },
    { kMatchRoundStart, PacketRoute::CurrentStage },
    { kMatchPointResult, PacketRoute::CurrentStage },
    { kMatchGameScore, PacketRoute::CurrentStage },
    { kMatchOver, PacketRoute::CurrentStage },
    { kMatchOwnResult, PacketRoute::CurrentStage },
    { kGameResultRank, PacketRoute::CurrentStage },
    { kMatchLineUp, PacketRoute::CurrentStage },
    { kMatchGuardianRound, PacketRoute::CurrentStage },
    { kHitPointResult, PacketRoute::CurrentStage },
    { kSkillCastStart, PacketRoute::CurrentStage },
    { kCastBlock, PacketRoute::CurrentStage },
    { kPlayerStats, PacketRoute::CurrentStage },
    { kStruggleDirection, PacketRoute::CurrentStage },
    { kStruggleFree, PacketRoute::CurrentStage },
    { kGuardianRewards, PacketRoute::CurrentStage },
    { kGuardianChoice, PacketRoute::CurrentStage },
    { kGuardianItemsAdded, PacketRoute::CurrentStage },
    { kFieldItemSpawn, PacketRoute::CurrentStage },
    { kFieldItemExpire, PacketRoute::CurrentStage },
    { kFieldItemPickup, PacketRoute::CurrentStage },
    { kFieldItemGive, PacketRoute::CurrentStage },
    { kDropObjectPlaced, PacketRoute::CurrentStage },
    { kDropObjectTriggered, PacketRoute::CurrentStage },
    { kDropObjectTouched, PacketRoute::CurrentStage },
    { kAreaObjectTouched, PacketRoute::CurrentStage },
    { kAreaObjectRemoved, PacketRoute::CurrentStage },
    { kAreaSkillPlaced, PacketRoute::CurrentStage },
    { kAreaObjectSpawned, PacketRoute::CurrentStage },
    // The chat room's walks.
    { kChatRoomWalk, PacketRoute::CurrentStage },
    // The house room's steps of other players and of monsters, which it hands to the map manager
    // (MapMgr::HandleStepPacket).
    { kMapRemoteStep, PacketRoute::CurrentStage },
    { kMapMonsterStep, PacketRoute::CurrentStage },
    // The house's and the house room's own: motions, changes of map, the furniture, the items that
    // come into the inventory, obtained materials, the monsters and item boxes the room hands to the
    // map manager, the fishing and fruit-tree answers, and the fish messages it hands to the
    // fishing manager.
    { kHouseMotion, PacketRoute::CurrentStage },
    { kHouseMapMove, PacketRoute::CurrentStage },
    { kHouseFurnitureList, PacketRoute::CurrentStage },
    { kHouseItemsAdded, PacketRoute::CurrentStage },
    { kMaterialObtained, PacketRoute::CurrentStage },
    { kMonsterSpawn, PacketRoute::CurrentStage },
    { kMonsterSpawning, PacketRoute::CurrentStage },
    { kItemBoxSpawn, PacketRoute::CurrentStage },
    { kItemBoxRemove, PacketRoute::CurrentStage },
    { kFishBite, PacketRoute::CurrentStage },
    { kBaitRemoved, PacketRoute::CurrentStage },
    { kStartFishingReply, PacketRoute::CurrentStage },
    { kRemoteFloat, PacketRoute::CurrentStage },
    { kShakeTreeReply, PacketRoute::CurrentStage },
    { kTreeShakeEnded, PacketRoute::CurrentStage },
    { kFruitDropped, PacketRoute::CurrentStage },
    { kFishSpawn, PacketRoute::CurrentStage },
    { kFishState, PacketRoute::CurrentStage },
    { kFishDestroy, PacketRoute::CurrentStage },
    { kFishGoes, PacketRoute::CurrentStage },
    { kFishDashes, PacketRoute::CurrentStage },
    { kFishCaught, PacketRoute::CurrentStage },
    // The guild window, open over a screen.
    { kGuildNameCheckReply, PacketRoute::CurrentStage },
    { kGuildCreateReply, PacketRoute::CurrentStage },
    { kGuildOwn, PacketRoute::CurrentStage },
    { kGuildList, PacketRoute::CurrentStage },
    { kGuildJoinReply, PacketRoute::CurrentStage },
    { kGuildLeaveReply, PacketRoute::CurrentStage },
    { kGuildApplicants, PacketRoute::CurrentStage },
    { kGuildMembers, PacketRoute::CurrentStage },
    { kGuildDecideApplicantReply, PacketRoute::CurrentStage },
    { kGuildNominateMasterReply, PacketRoute::CurrentStage },
    { kGuildSubMasterReply, PacketRoute::CurrentStage },
    { kGuildExpelReply, PacketRoute::CurrentStage },
    { kGuildDissolveReply, PacketRoute::CurrentStage },
    { kGuildWithdrawGoldReply, PacketRoute::CurrentStage },
    { kGuildGoldLog, PacketRoute::CurrentStage },
    // The shop's purchase, gift and coupon answers (the character purchase popup waits for 7016).
    { kBuyProductsReply, PacketRoute::CurrentStage },
    { kGiftProductReply, PacketRoute::CurrentStage },
    { kCouponReply, PacketRoute::CurrentStage },
    // The pocket's item answers.
    { kSellPrice, PacketRoute::CurrentStage },
    { kSellReply, PacketRoute::CurrentStage },
    { kItemsSold, PacketRoute::CurrentStage },
    { kSplitReply, PacketRoute::CurrentStage },
    { kMergeReply, PacketRoute::CurrentStage },
    { kParcelSendReply, PacketRoute::CurrentStage },
    { kTransmuteReply, PacketRoute::CurrentStage },
    // The lottery machine, open over the pocket or the shop.
    { kLotteryResult, PacketRoute::CurrentStage },
    // The pet rename and revival popups, open over the pocket.
    { kPetRenameReply, PacketRoute::CurrentStage },
    { kPetReviveReply, PacketRoute::CurrentStage },
    // The ranking screen's search and page answers.
    { kRankingSearchAnswer, PacketRoute::CurrentStage },
    { kRankingPage, PacketRoute::CurrentStage },
    // The messenger window's parcel answers.
    { kParcelCancelResult, PacketRoute::CurrentStage },
    { kParcelReturnResult, PacketRoute::CurrentStage },
    { kParcelAcceptResult, PacketRoute::CurrentStage },
    // The single mode's quest log, asked for as it opens.
    { kMapQuestLog, PacketRoute::CurrentStage },
};

}

CPacketRoutes::CPacketRoutes(CGameNet* relayHandlers, CStageManager* stages)
    : m_relayHandlers(relayHandlers), m_stages(stages)
{
}

const PacketRouteRow* CPacketRoutes::Find(int command)
{
    for (const PacketRouteRow& row : kRows)
    {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

const PacketRouteRow* CPacketRoutes::GetRows()
{
    return kRows;
}

int CPacketRoutes::GetRowCount()
{
    return static_cast<int>(std::size(kRows));
}

bool CPacketRoutes::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const PacketRouteRow* row = Find(packet->GetCommand());
    // A command of no row goes where every other command would end: the current stage, whose
    // screen and open popup take what they know.
    if (row == nullptr && m_tracedCommands.insert(packet->GetCommand()).second)
        TraceRunLine("Command %d has no owner in the command table; offered to the current stage.\n",
                     packet->GetCommand());
    const bool taken = Deliver(row != nullptr ? row->route : PacketRoute::CurrentStage, packet);
    // Its owner read fields the body did not hold (zeros, by CReceivePacket's rule) and dropped
    // what it could not use.
    if (packet->HasReadError())
        TraceRunLine("Command %d: its %d-byte body is cut short; what did not fit was dropped.\n", packet->GetCommand(),
                     packet->GetBodySize());
    return taken;
}

bool CPacketRoutes::Deliver(PacketRoute route, CReceivePacket* packet)
{
    switch (route)
    {
    case PacketRoute::Relay:
        // Taken even without the session: relay commands are nobody else's.
        if (m_relayHandlers != nullptr)
            m_relayHandlers->HandleRelayPacket(packet);
        return true;
    case PacketRoute::StageManager:
        return m_stages != nullptr && m_stages->HandlePacket(packet);
    case PacketRoute::Account:
        return g_userInfo.HandlePacket(packet);
    case PacketRoute::Inventory:
        return CInventory::GetInstance()->HandlePacket(packet);
    case PacketRoute::Messenger:
        return CMessenger::GetInstance()->HandlePacket(packet);
    case PacketRoute::DungeonGate:
        return DungeonGateMgr::GetInstance()->ProcessPacket(packet);
    case PacketRoute::CurrentStage:
    {
        CStage* stage = m_stages != nullptr ? m_stages->GetCurrentStage() : nullptr;
        return stage != nullptr && stage->OnPacket(packet);
    }
    }
    return false;
}
