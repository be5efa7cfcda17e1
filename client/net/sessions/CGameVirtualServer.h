#pragma once

#include "client/net/CVirtualServer.h"

#include <cstdint>
#include <vector>

// The host's relay filter: it drops the commands only the host sends (a peer's copy is forged);
// while paused it drops the peers' player packets (3003); otherwise it forwards each one to the
// player it names and lets every other packet through.
class CGameVirtualServer : public CVirtualServer
{
public:
    explicit CGameVirtualServer(CClientNet* owner) : CVirtualServer(owner), m_paused(false) {}
    ~CGameVirtualServer() override {}

    bool FilterPacket(CReceivePacket* packet) override;
    // Paused between points, a peer's serve that comes over UDP is held (the latest one) instead of
    // dropped: its round may have started on that peer before the round start reached the host.
    bool ProcessPacket(CReceivePacket* packet, const sockaddr_in* source) override;
    // 3100, 3101, 3104, 3200, 3201 and 3204 to 3206: the field items' and battle skills' own.
    static bool IsHostOnlyCommand(int command);
    // Unpausing this way drops a held serve: nobody said whose serve it is.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // Unpauses as a round starts with serverId serving (-1: nobody named): the held serve goes on as
    // if it arrived now when that player struck it, else it is dropped.
    void ResumeRound(int serverId);
    bool HasHeldServe() const { return !m_heldServe.empty(); }

private:
    bool m_paused;
    // The held serve's whole packet, header included, and whom it came from.
    std::vector<uint8_t> m_heldServe;
    sockaddr_in m_heldSource = {};
};
