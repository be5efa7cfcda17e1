#pragma once

#include "client/net/CVirtualServer.h"

// The host's relay filter: while paused it drops the peers' player packets (3003); otherwise it
// forwards each one to the player it names and lets every packet through.
class CGameVirtualServer : public CVirtualServer
{
public:
    explicit CGameVirtualServer(CClientNet* owner) : CVirtualServer(owner), m_paused(false) {}
    ~CGameVirtualServer() override {}

    bool FilterPacket(CReceivePacket* packet) override;
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

private:
    bool m_paused;
};
