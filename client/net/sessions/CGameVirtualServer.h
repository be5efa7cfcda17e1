#pragma once

#include "client/net/CVirtualServer.h"

// The host's relay filter: it drops the commands only the host sends (a peer's copy is forged);
// while paused it drops the peers' player packets (3003); otherwise it forwards each one to the
// player it names and lets every other packet through.
class CGameVirtualServer : public CVirtualServer
{
public:
    explicit CGameVirtualServer(CClientNet* owner) : CVirtualServer(owner), m_paused(false) {}
    ~CGameVirtualServer() override {}

    bool FilterPacket(CReceivePacket* packet) override;
    // 3100, 3101, 3104, 3200, 3201 and 3204 to 3206: the field items' and battle skills' own.
    static bool IsHostOnlyCommand(int command);
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

private:
    bool m_paused;
};
