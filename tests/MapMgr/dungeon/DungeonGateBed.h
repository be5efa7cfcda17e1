#pragma once

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/config/CClientContext.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cstring>
#include <vector>

// The house map of the character bed (map 0, current) in a game room (game type 1, room kind 1)
// with the local player on cell (4, 6); the gate, the message box, the effects and the sends
// recorded, the gate on the map manager's maps, and the gate, the floors and the room put back when
// it goes.
struct DungeonGateBed
{
    MapCharacterBed chars;
    RecordingMapEffects effects;
    RecordingMessageBoxHost boxes;
    ScopedMessageBoxHost boxesHanded{ &boxes };
    ScopedMatchRoom room{ 1, 0 };
    ScopedReset roomKind{ [previous = g_clientContext.GetRoomKind()] { g_clientContext.SetRoomKind(previous); } };
    ScopedReset gate{ []
                      {
                          DungeonGateMgr::GetInstance()->ResetForTests();
                          RandomMapBuilder::GetInstance()->ResetFloorState();
                      } };
    ScopedObjectHandDown<DungeonGateMgr, IDungeonMaps, &DungeonGateMgr::SetMaps> gateMaps{
        DungeonGateMgr::GetInstance(), MapMgr::GetInstance()
    };
    MapCharacter* local = nullptr;

    DungeonGateBed()
    {
        g_clientContext.SetRoomKind(1);
        local = chars.Make(MapObject::KindStartPoint, 3, 4, 6);
    }

    // A packet of the server as the session hands it on.
    static bool Arrive(const CSendPacket& sent)
    {
        CReceivePacket packet;
        std::memcpy(packet.GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
        packet.Rewind();
        return DungeonGateMgr::GetInstance()->ProcessPacket(&packet);
    }

    static CSendPacket Opened(uint8_t error, int32_t quest, int32_t seed, uint8_t col, uint8_t row, uint8_t origin)
    {
        CSendPacket packet(GameProtocol::kDungeonGateOpened);
        packet.AddByte(error);
        packet.AddInt(quest);
        packet.AddInt(seed);
        packet.AddByte(col);
        packet.AddByte(row);
        packet.AddByte(origin);
        return packet;
    }

    std::vector<std::vector<uint8_t>> Sent(int16_t command) const
    {
        std::vector<std::vector<uint8_t>> bodies;
        for (const RecordingMainSession::Sent& packet : chars.bed.session.sent)
        {
            if (packet.command == command)
                bodies.push_back(packet.body);
        }
        return bodies;
    }
    void ClearSent() { chars.bed.session.sent.clear(); }
};
