/*
 * Gives the room slot controls their kick question, their place request and their room type test,
 * and keeps no state of its own.
 */
#include "client/popups/room/RoomSlotRules.h"

#include "client/config/CClientContext.h"
#include "client/data/CCharInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"

namespace
{
const size_t kKickTextUnits = 512;
const int kGuardianMatchType = 2;
}

void AskKickPlayer(const CCharInfo& player)
{
    wchar_t text[kKickTextUnits];
    FormatPopupText(text, kKickTextUnits, L"%s\n\n'%s'", { g_clientContext.GetText("MSG_KICK_CHAR"), player.m_name });
    // The room id travels with the question, so the answer can be tied to this player.
    ShowPopupMessage(text, 2, NotifyKickAsked, nullptr, player.m_roomId);
}

void SendRoomPlaceClose(int slotIndex, bool closed)
{
    CSendPacket packet(GameProtocol::kRoomPlaceClose);
    // The index is sent as one byte, so it must stay within 0 to 255; 256 would go out as 0.
    packet.AddByte(uint8_t(slotIndex));
    packet.AddByte(closed ? 0 : 1);
    SendPopupRequest(&packet);
}

bool IsGuardianRoom()
{
    return g_clientContext.GetMatchType() == kGuardianMatchType;
}
