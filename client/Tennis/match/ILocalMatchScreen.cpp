/*
 * Holds the current local-match screen; the fallback is null, so callers must check before scoring
 * through it.
 */
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/config/HandDown.h"

namespace
{
HandedDown<ILocalMatchScreen> g_screen("the local match screen", nullptr);
}

ILocalMatchScreen* GetLocalMatchScreen()
{
    return g_screen.Get();
}

ILocalMatchScreen* SetLocalMatchScreen(ILocalMatchScreen* screen)
{
    return g_screen.Set(screen);
}
