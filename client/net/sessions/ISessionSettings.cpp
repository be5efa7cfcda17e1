/*
 * Holds the settings object the sessions read through GetSessionSettings, with a fallback whose
 * answers need no configuration. Callers can therefore use the result before anything is handed
 * down through SetSessionSettings.
 */
#include "client/net/sessions/ISessionSettings.h"

#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

// Stands in while nothing was handed down: the configuration's defaults, and says so once.
class UnwiredSessionSettings : public ISessionSettings
{
public:
    const wchar_t* GetText(const char*) override
    {
        Trace();
        return nullptr;
    }
    int GetGameType() override
    {
        Trace();
        // Matches no real game type, so comparisons such as the virtual server's pet game test
        // fail.
        return -1;
    }
    bool HasServerList() override
    {
        Trace();
        return false;
    }
    const std::vector<CServerEntry>& GetServerList() override
    {
        Trace();
        return m_noServers;
    }
    bool ShowsLoginScreen() override
    {
        Trace();
        return true;
    }
    void SetLoginOption(unsigned) override { Trace(); }
    void FormatChannelName(wchar_t* out, size_t outUnits, int, int) override
    {
        // Leaves an empty string, and writes nothing when the buffer has no room for the
        // terminator.
        Trace();
        if (out != nullptr && outUnits > 0)
            out[0] = 0;
    }

private:
    // All methods share one flag, so only the first call of any of them is traced.
    void Trace()
    {
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The sessions were handed no settings: no texts, no server list, the login screen shown.\n");
    }

    // GetServerList returns a reference, so the empty list has to outlive the call.
    const std::vector<CServerEntry> m_noServers;
    bool m_traced = false;
};

UnwiredSessionSettings g_unwired;
HandedDown<ISessionSettings> g_settings("the session settings", &g_unwired);

}

ISessionSettings* GetSessionSettings()
{
    return g_settings.Get();
}

ISessionSettings* SetSessionSettings(ISessionSettings* settings)
{
    return g_settings.Set(settings);
}
