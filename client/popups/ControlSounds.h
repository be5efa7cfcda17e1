#pragma once

// The effect sounds the controls start, loop and stop (CSoundManager::PlaySound and StopSound),
// behind one seam tests can record.
struct ControlSounds
{
    void (*play)(int index, bool loop);
    void (*stop)(int index);
};

ControlSounds& GetControlSounds();
// Back to the sound manager (tests).
void ResetControlSounds();
