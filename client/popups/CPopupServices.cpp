/*
 * Forwards the popups' sound, input and channel calls through a table of function pointers.
 * GetPopupServices hands out the live table by reference, so an entry replaced there redirects
 * later calls until ResetPopupServices copies the constant table back.
 */
#include "CPopupServices.h"

#include "CGameNet.h"
#include "CSoundManager.h"
#include "KepInput.h"

namespace
{

void ChangeBGMVolume(int percent, bool deferred)
{
    CSoundManager::GetInstance()->ChangeBGMVolume(percent, deferred);
}

void SetEffectVolume(int percent)
{
    CSoundManager::GetInstance()->SetEffectVolume(percent);
}

int GetBGMVolume()
{
    return CSoundManager::GetInstance()->GetBGMVolume();
}

int GetEffectVolume()
{
    return CSoundManager::GetInstance()->GetEffectVolume();
}

IKepInput* GetInput()
{
    return KepInput::GetInstance();
}

int GetChannelCount()
{
    return GetGameNet() != nullptr ? GetGameNet()->GetChannelCount() : 0;
}

const CChannelInfo* GetChannel(int index)
{
    return GetGameNet() != nullptr ? GetGameNet()->GetChannel(index) : nullptr;
}

// Entries go by position, in the struct's field order; GetBGMVolume and GetEffectVolume share a
// signature, so swapping them would still compile.
const CPopupServices kRealServices = {ChangeBGMVolume, SetEffectVolume, GetBGMVolume, GetEffectVolume,
                                      GetInput,        GetChannelCount, GetChannel};

CPopupServices g_popupServices = kRealServices;

}

CPopupServices& GetPopupServices()
{
    return g_popupServices;
}

void ResetPopupServices()
{
    g_popupServices = kRealServices;
}
