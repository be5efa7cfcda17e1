#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class CSendPacket;
struct CChannelInfo;

// The main network session as the context, the data models, the popups and the lobbies use it:
// its mode, sending over its TCP connection, waiting for a reply, the channel list and the move
// to another channel. The session
// (CGameNet) implements it; client/app hands it down with SetMainSession.
class IMainSession
{
public:
    virtual ~IMainSession() = default;

    // CClientNet's connection mode: 0 TCP, 1 UDP, 2 both.
    virtual int32_t GetSessionMode() const = 0;
    // False when the packet did not go out.
    virtual bool SendTCP(CSendPacket* packet) = 0;
    // Pumps the connectors until the reply has been dispatched on the normal packet road; true
    // when it came within the time-out (milliseconds).
    virtual bool WaitForPacket(int16_t command, DWORD timeout) = 0;
    // False once the server's connection is lost (its box, which ends the game, is then shown).
    virtual bool IsConnected() const = 0;
    // The least loaded open channel of a type; null when there is none.
    virtual const CChannelInfo* FindBestChannel(int type) const = 0;
    // The listed channel whose game server the session is on; null when none.
    virtual const CChannelInfo* FindConnectedChannel() const = 0;
    // Leaves the game server for the channel's and logs the current character in there; false
    // when that did not happen.
    virtual bool ConnectChannel(const CChannelInfo* channel) = 0;
};
