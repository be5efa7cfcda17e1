#pragma once

#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionSettings.h"
#include "client/net/sessions/ISessionSleeper.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using ScopedSessionSettings = ScopedHandDown<ISessionSettings, SetSessionSettings>;
using ScopedSessionSleeper = ScopedHandDown<ISessionSleeper, CGameNet::SetSleeper>;

// The client's settings as the sessions read them, set by the test: each key's text the key
// itself (or no text at all), plain channel names, the game type, the configured server list and the login-screen
// switch; the login options the sessions tell recorded.
class ScriptedSessionSettings : public ISessionSettings
{
public:
    enum Texts
    {
        KeyTexts,
        NoTexts,
    };

    explicit ScriptedSessionSettings(Texts answer = KeyTexts) : texts(answer) {}

    const wchar_t* GetText(const char* key) override
    {
        if (texts == NoTexts || key == nullptr)
            return nullptr;
        m_text.assign(key, key + std::strlen(key));
        return m_text.c_str();
    }
    int GetGameType() override { return gameType; }
    bool HasServerList() override { return hasServerList; }
    const std::vector<CServerEntry>& GetServerList() override { return servers; }
    bool ShowsLoginScreen() override { return loginScreen; }
    void SetLoginOption(unsigned option) override { loginOptions.push_back(option); }
    // "channel <type> #<number + 1>", or "channel <type>" without a number.
    void FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number) override
    {
        if (number >= 0)
            std::swprintf(out, outUnits, L"channel %d #%d", channelType, number + 1);
        else
            std::swprintf(out, outUnits, L"channel %d", channelType);
    }

    Texts texts;
    int gameType = -1;
    bool hasServerList = false;
    std::vector<CServerEntry> servers;
    bool loginScreen = true;
    std::vector<unsigned> loginOptions;

private:
    std::wstring m_text;
};

// The sessions' pauses recorded instead of slept.
class RecordingSessionSleeper : public ISessionSleeper
{
public:
    void Pause(DWORD milliseconds) override { pauses.push_back(milliseconds); }

    std::vector<DWORD> pauses;
};
