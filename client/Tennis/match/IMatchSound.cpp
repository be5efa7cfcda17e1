#include "client/Tennis/match/IMatchSound.h"

#include "engine/include/KepExports.h"

namespace
{

// Stands in while nothing was handed down: silent, and says so once.
class UnwiredMatchSound : public IMatchSound
{
public:
    void PlayEffectSound(int, bool) override { Trace(); }
    void PlayEffectSoundDelayed(float, int, bool) override { Trace(); }
    void StopEffectSound(int) override { Trace(); }

private:
    void Trace()
    {
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The match was handed no sound; it stays silent.\n");
    }

    bool m_traced = false;
};

UnwiredMatchSound g_unwired;
IMatchSound* g_sound = nullptr;

}

IMatchSound* SetMatchSound(IMatchSound* sound)
{
    IMatchSound* previous = g_sound;
    g_sound = sound;
    return previous;
}

IMatchSound* GetMatchSound()
{
    return g_sound != nullptr ? g_sound : &g_unwired;
}
