/*
 * Reads g_clientContext and g_clientConfig afresh on every call, so callers see the current
 * values.
 */
#include "client/app/CSessionSettingsAdapter.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"

const wchar_t* CSessionSettingsAdapter::GetText(const char* key)
{
    return g_clientContext.GetText(key);
}

int CSessionSettingsAdapter::GetGameType()
{
    return g_clientContext.GetGameMode();
}

bool CSessionSettingsAdapter::HasServerList()
{
    return g_clientConfig.m_serversPresent != 0;
}

const std::vector<CServerEntry>& CSessionSettingsAdapter::GetServerList()
{
    // This refers to the global list itself, so later changes to it show through.
    return g_clientConfig.m_servers;
}

bool CSessionSettingsAdapter::ShowsLoginScreen()
{
    return g_clientConfig.m_loginScreen != 0;
}

void CSessionSettingsAdapter::SetLoginOption(unsigned option)
{
    g_clientContext.SetLoginOption(option);
}

// The leading :: picks the free function; without it this method would call itself without end.
void CSessionSettingsAdapter::FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number)
{
    ::FormatChannelName(out, outUnits, channelType, number);
}
