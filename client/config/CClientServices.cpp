/*
 * Holds the single table of service functions and fills it with defaults that look up the engine
 * at each call, so they take effect as soon as one exists.
 */
#include "CClientServices.h"

#include "IKepEngine.h"
#include "KepExports.h"

#include <shellapi.h>

namespace
{

bool ShellOpenWebAddress(const char* address)
{
    HINSTANCE result = ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

HWND EngineWindow()
{
    IKepEngine* engine = GetKepEngine();
    return engine != nullptr ? engine->GetWindowHandle() : nullptr;
}

int EngineSetFullScreen(bool fullScreen)
{
    IKepEngine* engine = GetKepEngine();
    return engine != nullptr ? engine->SetFullScreen(fullScreen) : 0;
}

CClientServices MakeDefaultServices()
{
    // The empty braces null every member, so callers can test the ones not set below.
    CClientServices services = {};
    services.GetEngineWindow = EngineWindow;
    services.SetEngineFullScreen = EngineSetFullScreen;
    services.OpenWebAddress = ShellOpenWebAddress;
    return services;
}

CClientServices g_clientServices = MakeDefaultServices();

}

CClientServices& GetClientServices()
{
    return g_clientServices;
}

void ResetClientServices()
{
    // Replaces the whole table, so functions installed since start-up are dropped as well.
    g_clientServices = MakeDefaultServices();
}
