/*
 * Connects the match to the stage manager through a hand-down holder. Before one is set, a
 * fallback swallows notifications, message boxes and scene changes and reports no current scene,
 * so the match can call it at any time.
 */
#include "client/Tennis/match/IMatchStageHost.h"

#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"

namespace
{

class NoMatchStageHost : public IMatchStageHost
{
public:
    void OnNotify(int, void*, int) override
    {
        TraceStandInOnce(&m_notifyTraced, "A notification", "the match's stage manager");
    }
    SceneKind GetCurrentScene() const override
    {
        TraceStandInOnce(&m_stageTraced, "A question for the current stage", "the match's stage manager");
        return SceneKind::None;
    }
    void ShowMessageBox(const wchar_t*, int, int) override
    {
        TraceStandInOnce(&m_boxTraced, "A message box", "the match's stage manager");
    }
    void ChangeScene(SceneKind) override
    {
        TraceStandInOnce(&m_changeTraced, "A change of stage", "the match's stage manager");
    }

private:
    // One flag for each kind of call, so an early notification does not hide the first trace of a
    // lost scene change.
    bool m_notifyTraced = false;
    // Mutable because the const scene question must still record that it has traced.
    mutable bool m_stageTraced = false;
    bool m_boxTraced = false;
    bool m_changeTraced = false;
};

NoMatchStageHost g_noHost;
HandedDown<IMatchStageHost> g_host("the match's stage host", &g_noHost);

}

IMatchStageHost* GetMatchStageHost()
{
    return g_host.Get();
}

IMatchStageHost* SetMatchStageHost(IMatchStageHost* host)
{
    return g_host.Set(host);
}
