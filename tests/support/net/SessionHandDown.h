#pragma once

#include "client/net/IPacketReceiver.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionEvents.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <string>
#include <vector>

using ScopedPacketReceiver = ScopedObjectHandDown<CGameNet, IPacketReceiver, &CGameNet::SetPacketReceiver>;
using ScopedSessionEvents = ScopedObjectHandDown<CGameNet, ISessionEvents, &CGameNet::SetEvents>;

// The screens as a session sees them: disconnects and errors are recorded; errors are shown only
// while the test says a screen is up.
class RecordingSessionEvents : public ISessionEvents
{
public:
    struct Error
    {
        std::wstring text;
        bool quit;
    };

    void ShowDisconnectReason(bool forced, int reason) override { disconnects.push_back({ forced, reason }); }
    bool ShowNetworkError(const wchar_t* text, bool quit) override
    {
        if (!screenUp)
            return false;
        errors.push_back({ text != nullptr ? text : L"", quit });
        return true;
    }

    std::vector<std::pair<bool, int>> disconnects;
    std::vector<Error> errors;
    bool screenUp = true;
};
