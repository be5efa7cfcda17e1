#include "client/data/IStageHost.h"

#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

class NoStageHost : public IStageHost
{
public:
    void OnNotify(int, void*, int) override
    {
        TraceStandInOnce(&m_notifyTraced, "A notification", "the stage manager");
    }
    SceneKind GetCurrentScene() const override
    {
        TraceStandInOnce(&m_stageTraced, "A question for the current stage", "the stage manager");
        return SceneKind::None;
    }
    void ShowMessageBox(const wchar_t*, int, int, int) override
    {
        TraceStandInOnce(&m_boxTraced, "A message box", "the stage manager");
    }
    bool IsMessageBoxOpen() const override
    {
        TraceStandInOnce(&m_boxOpenTraced, "A question for the message box", "the stage manager");
        return false;
    }

private:
    // One flag for each kind of call, so tracing one kind does not silence the others.
    bool m_notifyTraced = false;
    mutable bool m_stageTraced = false;
    bool m_boxTraced = false;
    mutable bool m_boxOpenTraced = false;
};

NoStageHost g_noHost;
// Takes g_noHost's address as its fallback, so it is defined after it.
HandedDown<IStageHost> g_host("the stage host", &g_noHost);

}

IStageHost* GetStageHost()
{
    return g_host.Get();
}

IStageHost* SetStageHost(IStageHost* host)
{
    return g_host.Set(host);
}
