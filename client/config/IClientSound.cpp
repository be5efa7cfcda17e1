#include "client/config/IClientSound.h"
#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

// Stands in while nothing was handed down: silent, and says so once.
class UnwiredClientSound : public IClientSound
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
        // One flag serves all six methods, so whichever is called first uses up the single trace
        // line.
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The client was handed no sound; it stays silent.\n");
    }

    bool m_traced = false;
};

// Defined before the slot, which starts out pointing at it.
UnwiredClientSound g_unwired;
HandedDown<IClientSound> g_sound("the client's sound", &g_unwired);

}

IClientSound* SetClientSound(IClientSound* sound)
{
    return g_sound.Set(sound);
}

IClientSound* GetClientSound()
{
    return g_sound.Get();
}
