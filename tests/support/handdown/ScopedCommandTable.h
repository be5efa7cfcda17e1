#pragma once

#include "client/app/CPacketRoutes.h"
#include "tests/support/net/SessionHandDown.h"

class CStageManager;

// The client's command table handed to a main session for a test, as client/app hands it, and
// taken back when it goes. Without a stage manager the stage manager's and the screens' commands
// are not taken.
class ScopedCommandTable
{
public:
    explicit ScopedCommandTable(CGameNet* main, CStageManager* stages = nullptr)
        : m_routes(main, stages), m_handed(main, &m_routes)
    {
    }

    CPacketRoutes& Routes() { return m_routes; }

private:
    CPacketRoutes m_routes;
    ScopedPacketReceiver m_handed;
};
