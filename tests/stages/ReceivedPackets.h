#pragma once

#include "ShellPackets.h"

#include <memory>

// A received packet with only a command and the given body bytes.
inline std::unique_ptr<CReceivePacket> CommandPacket(int16_t command, const void* body = nullptr, int16_t size = 0)
{
    CSendPacket sent(command);
    if (size > 0)
        sent.AddData(body, size);
    return Received(sent);
}
