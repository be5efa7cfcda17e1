#pragma once

#include "client/net/packets/CPacket.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// A packet as the readers' input: its whole wire image, header first.
inline std::string Bytes(const CSendPacket& sent)
{
    return std::string(reinterpret_cast<const char*>(sent.GetBuffer()), static_cast<size_t>(sent.GetPacketLength()));
}

// The input as a received packet, or null when its header announces a body no packet can carry.
inline std::unique_ptr<CReceivePacket> PacketOf(const std::string& input)
{
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket);
    std::memset(packet->GetBuffer(), 0, kPacketAreaSize);
    std::memcpy(packet->GetBuffer(), input.data(), std::min<size_t>(input.size(), kPacketAreaSize));
    if (packet->GetBodySize() < 0 || packet->GetBodySize() > kPacketMaxBodySize)
        return nullptr;
    return packet;
}

// A cut input keeps the length its header claims (the rest reads as zeros): the records must fit
// in that.
inline size_t ReadableSize(const std::string& input, const CReceivePacket& packet)
{
    return std::max(input.size(), size_t(packet.GetPacketLength()));
}
