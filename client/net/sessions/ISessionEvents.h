#pragma once

// What a session asks of the screens above it: the stage manager, handed to each session at
// start-up.
class ISessionEvents
{
public:
    virtual ~ISessionEvents() = default;

    // The server closed the connection; forced with the reason of its disconnect message.
    virtual void ShowDisconnectReason(bool forced, int reason) = 0;
    // The error in the screens' message box (acknowledging it quits when quit is set); false while
    // there is no screen to show it on, so the session shows it in a box of its own.
    virtual bool ShowNetworkError(const wchar_t* text, bool quit) = 0;
};
