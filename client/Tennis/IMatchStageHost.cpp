/*
 * Holds the one pointer through which the match reaches its stage host, with a built-in fallback
 * host until another is set. GetMatchStageHost therefore does not answer null. The fallback traces
 * the first call of each kind, does nothing else, and gives -1 as the stage index.
 */
#include "client/Tennis/IMatchStageHost.h"

#include "engine/include/KepExports.h"

namespace
{

void TraceOnce(bool* traced, const char* call)
{
    if (!*traced)
        KepTraceA("%s of the match before the stage manager was handed down: nothing done.\n", call);
    *traced = true;
}

class NoMatchStageHost : public IMatchStageHost
{
public:
    void OnNotify(int, void*, int) override { TraceOnce(&m_notifyTraced, "A notification"); }
    int GetCurrentStageIndex() const override
    {
        TraceOnce(&m_stageTraced, "A question for the current stage");
        return -1;
    }
    void ShowMessageBox(const wchar_t*, int, int) override { TraceOnce(&m_boxTraced, "A message box"); }
    void ChangeStage(int) override { TraceOnce(&m_changeTraced, "A change of stage"); }

private:
    bool m_notifyTraced = false;
    mutable bool m_stageTraced = false;
    bool m_boxTraced = false;
    bool m_changeTraced = false;
};

NoMatchStageHost g_noHost;
IMatchStageHost* g_host = &g_noHost;

}

IMatchStageHost* GetMatchStageHost()
{
    return g_host;
}

IMatchStageHost* SetMatchStageHost(IMatchStageHost* host)
{
    // The fallback is reported as null, and passing null back selects it again.
    IMatchStageHost* previous = g_host != &g_noHost ? g_host : nullptr;
    g_host = host != nullptr ? host : &g_noHost;
    return previous;
}
