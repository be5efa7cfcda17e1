#pragma once

#include "client/config/CClientConfig.h"

#include <cstddef>
#include <vector>

// What the sessions read and tell of the client's settings: the texts of their error boxes and
// channel names, the room's game type, the login servers of the configuration, whether the client
// shows its own login screen, and the option a character login answers. client/app implements it over the
// client context and the configuration and hands it down at start-up.
class ISessionSettings
{
public:
    virtual ~ISessionSettings() = default;

    // The text of a key of the client's tables; null when there is none.
    virtual const wchar_t* GetText(const char* key) = 0;
    // The room's game type (2: a pet game); -1 before a room.
    virtual int GetGameType() = 0;
    // Whether the configuration lists login servers, and the list.
    virtual bool HasServerList() = 0;
    virtual const std::vector<CServerEntry>& GetServerList() = 0;
    // False when the launcher logged in and the client shows no login screen.
    virtual bool ShowsLoginScreen() = 0;
    // The option byte of the character login's reply (what the channel allows).
    virtual void SetLoginOption(unsigned option) = 0;
    // A channel's display name: its type's name, then its number counting from 1 (none when
    // negative); truncated to the buffer.
    virtual void FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number) = 0;
};

// The settings handed down; until then a stand-in that traces once and answers a configuration
// left at its defaults: no texts, no room, no server list, the login screen shown, the option
// dropped and channels without a name.
ISessionSettings* GetSessionSettings();
// Null takes the settings back; answers the one before (null: the stand-in).
ISessionSettings* SetSessionSettings(ISessionSettings* settings);
