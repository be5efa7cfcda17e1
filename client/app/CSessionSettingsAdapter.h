#pragma once

#include "client/net/sessions/ISessionSettings.h"

// The sessions' settings: the client context's texts (channel names among them), game type and
// login option, and the login servers and login-screen switch of Save/Config.ini.
class CSessionSettingsAdapter : public ISessionSettings
{
public:
    const wchar_t* GetText(const char* key) override;
    int GetGameType() override;
    bool HasServerList() override;
    const std::vector<CServerEntry>& GetServerList() override;
    bool ShowsLoginScreen() override;
    void SetLoginOption(unsigned option) override;
    void FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number) override;
};
