/*
 * Forwards sound requests to the CSoundManager singleton, looked up on every call, so these
 * methods keep no sound state of their own.
 */
#include "client/app/CClientSoundAdapter.h"

#include "client/sound/CSoundManager.h"

void CClientSoundAdapter::PlayEffectSound(int index, bool loop)
{
    CSoundManager::GetInstance()->PlaySound(index, loop ? TRUE : FALSE);
}

void CClientSoundAdapter::StopEffectSound(int index)
{
    CSoundManager::GetInstance()->StopSound(index);
}

void CClientSoundAdapter::ChangeBGMVolume(int percent, bool deferred)
{
    // The percentage passes through unscaled and unclamped, and the manager alone acts on the
    // deferred flag.
    CSoundManager::GetInstance()->ChangeBGMVolume(percent, deferred);
}

void CClientSoundAdapter::SetEffectVolume(int percent)
{
    CSoundManager::GetInstance()->SetEffectVolume(percent);
}

int CClientSoundAdapter::GetBGMVolume()
{
    return CSoundManager::GetInstance()->GetBGMVolume();
}

int CClientSoundAdapter::GetEffectVolume()
{
    return CSoundManager::GetInstance()->GetEffectVolume();
}
