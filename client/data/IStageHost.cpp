#include "client/data/IStageHost.h"

#include "engine/include/KepExports.h"

namespace
{

void TraceOnce(bool* traced, const char* call)
{
    if (!*traced)
        KepTraceA("%s before the stage manager was handed down: nothing done.\n", call);
    *traced = true;
}

class NoStageHost : public IStageHost
{
public:
    void OnNotify(int, void*, int) override { TraceOnce(&m_notifyTraced, "A notification"); }
    int GetCurrentStageIndex() const override
    {
        TraceOnce(&m_stageTraced, "A question for the current stage");
        return -1;
    }
    void ShowMessageBox(const wchar_t*, int, int) override { TraceOnce(&m_boxTraced, "A message box"); }
    bool IsMessageBoxOpen() const override
    {
        TraceOnce(&m_boxOpenTraced, "A question for the message box");
        return false;
    }

private:
    bool m_notifyTraced = false;
    mutable bool m_stageTraced = false;
    bool m_boxTraced = false;
    mutable bool m_boxOpenTraced = false;
};

NoStageHost g_noHost;
IStageHost* g_host = &g_noHost;

}

IStageHost* GetStageHost()
{
    return g_host;
}

IStageHost* SetStageHost(IStageHost* host)
{
    IStageHost* previous = g_host != &g_noHost ? g_host : nullptr;
    g_host = host != nullptr ? host : &g_noHost;
    return previous;
}
