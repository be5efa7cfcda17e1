/*
 * Chooses the text services in use: the installed object if there is one, otherwise the built-in
 * Uniscribe one.
 */
#include "client/gui/widgets/text/KepGuiTextServices.h"

#include "client/gui/widgets/text/KepGuiUniscribe.h"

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
