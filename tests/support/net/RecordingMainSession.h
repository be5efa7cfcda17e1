#pragma once

#include "client/config/IMainSession.h"
#include "client/net/packets/CPacket.h"
#include "client/net/packets/CSendPacket.h"

#include <cstdint>
#include <functional>
#include <vector>

// The main session played by a test (header only; the program links the configuration library
// for IMainSession): what is sent is recorded and goes out unless sendWorks is cleared, the
// mode is the test's (-1, no connection, unless set), and waits, channel searches and channel
// moves answer what the test scripts (by default no reply comes, there is no channel and no move
// succeeds).
class RecordingMainSession : public IMainSession
{
public:
    struct Sent
    {
        int16_t command;
        std::vector<uint8_t> body;
    };

    int32_t GetSessionMode() const override { return mode; }

    bool SendTCP(CSendPacket* packet) override
    {
        if (!sendWorks)
            return false;
        const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
        sent.push_back({ packet->GetCommand(), std::vector<uint8_t>(body, body + packet->GetBodySize()) });
        return true;
    }

    bool WaitForPacket(int16_t command, DWORD timeout) override { return wait ? wait(command, timeout) : false; }
    bool IsConnected() const override { return connected; }

    const CChannelInfo* FindBestChannel(int type) const override { return bestChannel ? bestChannel(type) : nullptr; }
    const CChannelInfo* FindConnectedChannel() const override { return connectedChannel; }
    bool ConnectChannel(const CChannelInfo* channel) override { return connect ? connect(channel) : false; }

    std::vector<int16_t> SentCommands() const
    {
        std::vector<int16_t> commands;
        for (const Sent& packet : sent)
            commands.push_back(packet.command);
        return commands;
    }

    int32_t mode = -1;
    bool sendWorks = true;
    bool connected = true;
    std::vector<Sent> sent;
    std::function<bool(int16_t command, DWORD timeout)> wait;
    std::function<const CChannelInfo*(int type)> bestChannel;
    const CChannelInfo* connectedChannel = nullptr;
    std::function<bool(const CChannelInfo* channel)> connect;
};
