#include "client/gui/windows/IMessageBoxHost.h"

#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"

namespace
{

void TraceOnce(bool* traced, const char* call)
{
    if (!*traced)
        KepTraceA("%s before the stage manager was handed down.\n", call);
    *traced = true;
}

// Shows the text in the project's box, so it is seen; nobody hears an answer.
class NoMessageBoxHost : public IMessageBoxHost
{
public:
    bool ShowMessageBox(const wchar_t* text, int, const GuiNotifyRecord*, const GuiNotifyRecord*) override
    {
        TraceOnce(&m_showTraced, "A message box");
        KepMessageBoxW(nullptr, text != nullptr ? text : L"", L"Korvel", MB_OK);
        return true;
    }
    bool IsMessageBoxOpen() const override
    {
        TraceOnce(&m_openTraced, "A question for the message box");
        return false;
    }
    void CloseMessageBox() override { TraceOnce(&m_closeTraced, "A message box closed"); }

private:
    bool m_showTraced = false;
    mutable bool m_openTraced = false;
    bool m_closeTraced = false;
};

NoMessageBoxHost g_noHost;
IMessageBoxHost* g_host = &g_noHost;

}

IMessageBoxHost* GetMessageBoxHost()
{
    return g_host;
}

IMessageBoxHost* SetMessageBoxHost(IMessageBoxHost* host)
{
    IMessageBoxHost* previous = g_host != &g_noHost ? g_host : nullptr;
    g_host = host != nullptr ? host : &g_noHost;
    return previous;
}
