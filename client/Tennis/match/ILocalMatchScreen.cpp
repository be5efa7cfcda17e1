#include "client/Tennis/match/ILocalMatchScreen.h"

namespace
{
ILocalMatchScreen* g_screen = nullptr;
}

ILocalMatchScreen* GetLocalMatchScreen()
{
    return g_screen;
}

ILocalMatchScreen* SetLocalMatchScreen(ILocalMatchScreen* screen)
{
    ILocalMatchScreen* previous = g_screen;
    g_screen = screen;
    return previous;
}
