#include "client/popups/common/IStageSwitcher.h"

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
    bool m_traced = false;
};

UnwiredStageSwitcher g_unwired;
IStageSwitcher* g_switcher = nullptr;

}

void SetStageSwitcher(IStageSwitcher* switcher)
{
    g_switcher = switcher;
}

IStageSwitcher* GetStageSwitcher()
{
    return g_switcher != nullptr ? g_switcher : &g_unwired;
}
