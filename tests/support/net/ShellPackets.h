#pragma once

#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <cstring>
#include <memory>

// The packet a server would send, as the client receives it.
inline std::unique_ptr<CReceivePacket> Received(const CSendPacket& sent)
{
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket);
    std::memcpy(packet->GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    return packet;
}

// The same packet with its body cut to bodySize bytes.
inline std::unique_ptr<CReceivePacket> ReceivedCut(const CSendPacket& sent, int16_t bodySize)
{
    std::unique_ptr<CReceivePacket> packet = Received(sent);
    packet->SetBodySize(bodySize);
    return packet;
}
