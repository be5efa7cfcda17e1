#include "IPopupSound.h"

#include "KepExports.h"

namespace
{

// Stands in while nothing was handed down: silent, and says so once.
class UnwiredPopupSound : public IPopupSound
{
public:
    void PlayEffectSound(int, bool) override { Trace(); }
    void StopEffectSound(int) override { Trace(); }
    void ChangeBGMVolume(int, bool) override { Trace(); }
    void SetEffectVolume(int) override { Trace(); }
    int GetBGMVolume() override
    {
        Trace();
        return 0;
    }
    int GetEffectVolume() override
    {
        Trace();
        return 0;
    }

private:
    void Trace()
    {
        // The flag is never cleared, so later silent calls add no further trace.
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The popups were handed no sound; they stay silent.\n");
    }

    bool m_traced = false;
};

UnwiredPopupSound g_unwired;
IPopupSound* g_sound = nullptr;

}

void SetPopupSound(IPopupSound* sound)
{
    g_sound = sound;
}

IPopupSound* GetPopupSound()
{
    return g_sound != nullptr ? g_sound : &g_unwired;
}
