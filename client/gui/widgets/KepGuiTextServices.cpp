/*
 * Hands out the installed text services, or the Uniscribe one while none is set; Set takes no
 * ownership.
 */
#include "client/gui/widgets/KepGuiTextServices.h"

#include "client/gui/widgets/KepGuiUniscribe.h"

namespace
{
KepGuiUniscribe g_system;
KepGuiTextServices* g_installed = nullptr;
}

KepGuiTextServices* KepGuiTextServices::Get()
{
    return g_installed != nullptr ? g_installed : &g_system;
}

void KepGuiTextServices::Set(KepGuiTextServices* services)
{
    g_installed = services;
}
