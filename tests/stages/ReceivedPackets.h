#pragma once

#include "tests/support/net/ShellPackets.h"

#include <memory>

// A received packet with only a command and the given body bytes.
inline std::unique_ptr<CReceivePacket> CommandPacket(int16_t command, const void* body = nullptr, int16_t size = 0)
{
    CSendPacket sent(command);
    if (size > 0)
        sent.AddData(body, size);
    return Received(sent);
}

// The server's pet list (5403) with one pet of type 2, "Fluff", level 10.
inline std::unique_ptr<CReceivePacket> OnePetList()
{
    CSendPacket list(5403);
    list.AddByte(1);
    list.AddByte(2);
    list.AddWString(L"Fluff", 12);
    list.AddByte(10);
    for (int value : { 40, 300 })
        list.AddInt(value);
    for (int stat = 0; stat < 4; ++stat)
        list.AddByte(11);
    for (int value : { 80, 90, 30 })
        list.AddInt(value);
    list.AddInt64(1000, 0);
    list.AddByte(1);
    for (int counter = 0; counter < 8; ++counter)
        list.AddInt(0);
    return Received(list);
}
