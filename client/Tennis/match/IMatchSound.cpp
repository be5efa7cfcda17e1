/*
 * Routes the match's effect sounds to whatever sink was handed down, or to a silent fallback, so
 * callers can play sounds without testing for a sink first.
 */
#include "client/Tennis/match/IMatchSound.h"
#include "client/config/HandDown.h"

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
    // The three calls share one flag, so only the first of them leaves a trace.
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
HandedDown<IMatchSound> g_sound("the match's sound", &g_unwired);

}

IMatchSound* SetMatchSound(IMatchSound* sound)
{
    return g_sound.Set(sound);
}

IMatchSound* GetMatchSound()
{
    return g_sound.Get();
}
