/*
 * Routes the controls' effect sounds through two replaceable function pointers, which start on the
 * sound manager and return to it on reset.
 */
#include "ControlSounds.h"

#include "CSoundManager.h"

namespace
{

void ManagerPlay(int index, bool loop)
{
    CSoundManager::GetInstance()->PlaySound(index, loop ? TRUE : FALSE);
}

void ManagerStop(int index)
{
    CSoundManager::GetInstance()->StopSound(index);
}

ControlSounds g_sounds = {&ManagerPlay, &ManagerStop};

}

ControlSounds& GetControlSounds()
{
    return g_sounds;
}

void ResetControlSounds()
{
    g_sounds.play = &ManagerPlay;
    g_sounds.stop = &ManagerStop;
}
