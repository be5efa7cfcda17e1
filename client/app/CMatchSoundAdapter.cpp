/*
 * Passes the match's effect sounds, immediate or delayed, to the shared sound manager, fetched on
 * each call so that the adapter holds no state.
 */
#include "client/app/CMatchSoundAdapter.h"

#include "client/sound/CSoundManager.h"

void CMatchSoundAdapter::PlayEffectSound(int index, bool loop)
{
    // The manager's loop flag is a Windows BOOL, hence the explicit TRUE or FALSE.
    CSoundManager::GetInstance()->PlaySound(index, loop ? TRUE : FALSE);
}

void CMatchSoundAdapter::PlayEffectSoundDelayed(float delaySeconds, int index, bool loop)
{
    CSoundManager::GetInstance()->PlaySoundDelayed(delaySeconds, index, loop ? TRUE : FALSE);
}

void CMatchSoundAdapter::StopEffectSound(int index)
{
    CSoundManager::GetInstance()->StopSound(index);
}
