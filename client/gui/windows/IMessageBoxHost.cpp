#include "client/gui/windows/IMessageBoxHost.h"

#include "client/config/HandDown.h"

#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"

namespace
{

// Shows the text in the project's box, so it is seen; nobody hears an answer.
class NoMessageBoxHost : public IMessageBoxHost
{
public:
    bool ShowMessageBox(const wchar_t* text, int, const GuiNotifyRecord*, const GuiNotifyRecord*) override
    {
        TraceStandInOnce(&m_showTraced, "A message box", "the stage manager", "");
        KepMessageBoxW(nullptr, text != nullptr ? text : L"", L"Korvel", MB_OK);
        return true;
    }
    bool IsMessageBoxOpen() const override
    {
        TraceStandInOnce(&m_openTraced, "A question for the message box", "the stage manager", "");
        return false;
    }
    void CloseMessageBox() override
    {
        TraceStandInOnce(&m_closeTraced, "A message box closed", "the stage manager", "");
    }

private:
    // Each method has its own mark, so tracing one kind of call does not silence the others.
    bool m_showTraced = false;
    // Mutable because IsMessageBoxOpen is const but passes the mark on by a writable pointer.
    mutable bool m_openTraced = false;
    bool m_closeTraced = false;
};

NoMessageBoxHost g_noHost;
HandedDown<IMessageBoxHost> g_host("the message box host", &g_noHost);

}

IMessageBoxHost* GetMessageBoxHost()
{
    return g_host.Get();
}

IMessageBoxHost* SetMessageBoxHost(IMessageBoxHost* host)
{
    return g_host.Set(host);
}
