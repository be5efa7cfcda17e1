#include "client/popups/common/IStageSwitcher.h"
#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

// Stands in while nothing was handed down: no change, said once.
class UnwiredStageSwitcher : public IStageSwitcher
{
public:
    void ChangeScene(SceneKind scene) override
    {
        if (m_traced)
            return;
        m_traced = true;
        KepTraceA("The popups were handed no stage switcher; scene %d is not entered.\n", static_cast<int>(scene));
    }

private:
    // Not reset again, so the trace names only the first scene asked for.
    bool m_traced = false;
};

UnwiredStageSwitcher g_unwired;
HandedDown<IStageSwitcher> g_switcher("the stage switcher", &g_unwired);

}

IStageSwitcher* SetStageSwitcher(IStageSwitcher* switcher)
{
    return g_switcher.Set(switcher);
}

IStageSwitcher* GetStageSwitcher()
{
    return g_switcher.Get();
}
