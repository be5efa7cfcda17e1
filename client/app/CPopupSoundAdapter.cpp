/*
 * Passes sound and volume calls straight to the CSoundManager singleton, which is looked up on
 * every call, so the adapter keeps no state of its own.
 */
#include "CPopupSoundAdapter.h"

#include "CSoundManager.h"

void CPopupSoundAdapter::PlayEffectSound(int index, bool loop)
{
    // The bool becomes a Win32 TRUE or FALSE for the manager's second argument.
    CSoundManager::GetInstance()->PlaySound(index, loop ? TRUE : FALSE);
}

void CPopupSoundAdapter::StopEffectSound(int index)
{
    CSoundManager::GetInstance()->StopSound(index);
}

void CPopupSoundAdapter::ChangeBGMVolume(int percent, bool deferred)
{
    CSoundManager::GetInstance()->ChangeBGMVolume(percent, deferred);
}

void CPopupSoundAdapter::SetEffectVolume(int percent)
{
    CSoundManager::GetInstance()->SetEffectVolume(percent);
}

int CPopupSoundAdapter::GetBGMVolume()
{
    return CSoundManager::GetInstance()->GetBGMVolume();
}

int CPopupSoundAdapter::GetEffectVolume()
{
    return CSoundManager::GetInstance()->GetEffectVolume();
}
