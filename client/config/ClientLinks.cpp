#include "client/config/ClientLinks.h"

#include "client/config/ICursorClip.h"
#include "client/config/IMainSession.h"
#include "engine/include/KepExports.h"

namespace
{

void TraceMissingOnce(bool* traced, const char* what)
{
    if (!*traced)
        KepTraceA("Nothing handed down yet: %s\n", what);
    *traced = true;
}

class NoMainSession : public IMainSession
{
public:
    int32_t GetSessionMode() const override
    {
        Trace();
        return -1;
    }
    bool SendTCP(CSendPacket*) override
    {
        Trace();
        return false;
    }
    bool WaitForPacket(int16_t, DWORD) override
    {
        Trace();
        return false;
    }
    bool IsConnected() const override
    {
        Trace();
        return false;
    }
    const CChannelInfo* FindBestChannel(int) const override
    {
        Trace();
        return nullptr;
    }
    const CChannelInfo* FindConnectedChannel() const override
    {
        Trace();
        return nullptr;
    }
    bool ConnectChannel(const CChannelInfo*) override
    {
        Trace();
        return false;
    }

private:
    static void Trace()
    {
        static bool traced = false;
        TraceMissingOnce(&traced, "the main session (no connection: nothing is sent or waited for)");
    }
};

class NoCursorClip : public ICursorClip
{
public:
    BOOL ClipCursorToWindow(HWND) override
    {
        static bool traced = false;
        TraceMissingOnce(&traced, "the cursor clip (the cursor stays free)");
        return FALSE;
    }
};

IKepEngine* g_engine = nullptr;
IMainSession* g_mainSession = nullptr;
ICursorClip* g_cursorClip = nullptr;
NoMainSession g_noMainSession;
NoCursorClip g_noCursorClip;

template <typename Link>
Link* Replace(Link** slot, Link* link)
{
    Link* previous = *slot;
    *slot = link;
    return previous;
}

}

IKepEngine* SetDisplayEngine(IKepEngine* engine)
{
    return Replace(&g_engine, engine);
}

IKepEngine* GetDisplayEngine()
{
    static bool traced = false;
    if (g_engine == nullptr)
        TraceMissingOnce(&traced, "the engine (error boxes have no owner, the display does not switch)");
    return g_engine;
}

IMainSession* SetMainSession(IMainSession* session)
{
    return Replace(&g_mainSession, session);
}

IMainSession* GetMainSession()
{
    return g_mainSession != nullptr ? g_mainSession : &g_noMainSession;
}

ICursorClip* SetCursorClip(ICursorClip* clip)
{
    return Replace(&g_cursorClip, clip);
}

ICursorClip* GetCursorClip()
{
    return g_cursorClip != nullptr ? g_cursorClip : &g_noCursorClip;
}
