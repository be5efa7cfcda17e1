#include "client/gui/windows/IGuiSystem.h"

#include "client/config/HandDown.h"

#include "client/gui/windows/CGuiRoot.h"
#include "engine/include/KepExports.h"

namespace
{

// Stands in while nothing was handed down: no cursor over the tree, no key, no time, no sound.
class UnwiredGuiSystem : public IGuiSystem
{
public:
    CGuiPoint CursorInClient(HWND) override
    {
        Trace();
        return CGuiPoint(-1, -1);
    }
    SHORT KeyState(int) override
    {
        Trace();
        return 0;
    }
    DWORD TickCount() override
    {
        Trace();
        return 0;
    }
    void SetCursorPosition(int, int) override { Trace(); }
    void PlayEffectSound(int) override { Trace(); }
    // Null is a regular answer that sends GetGuiEngine on to the root, so it is not traced.
    IKepEngine* DrawEngine() override { return nullptr; }

private:
    void Trace()
    {
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The window tree was handed no system: no cursor, keys, time or sound.\n");
    }

    bool m_traced = false;
};

UnwiredGuiSystem g_unwired;
HandedDown<IGuiSystem> g_system("the GUI system", &g_unwired);

}

IGuiSystem* GetGuiSystem()
{
    return g_system.Get();
}

IGuiSystem* SetGuiSystem(IGuiSystem* system)
{
    return g_system.Set(system);
}

IKepEngine* GetGuiEngine()
{
    IKepEngine* engine = g_system.Get()->DrawEngine();
    if (engine != nullptr)
        return engine;
    CGuiRoot* root = GetGuiRoot();
    if (root != nullptr && root->GetEngine() != nullptr)
        return root->GetEngine();
    return GetKepEngine();
}
