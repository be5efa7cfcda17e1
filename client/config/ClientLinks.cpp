/*
 * Keeps the links to the display engine, the main session and the cursor clip that other parts of
 * the client hand over through the setters. The session and the cursor clip have fallback objects
 * that do nothing and give neutral answers, while the engine has none. Each fallback leaves a
 * trace at its first use, so a missing link shows in the log without flooding it.
 */
#include "client/config/ClientLinks.h"
#include "client/config/HandDown.h"

#include "client/config/ICursorClip.h"
#include "client/config/IMainSession.h"
#include "engine/include/KepExports.h"

namespace
{

// The caller owns the flag, which has to be static for the message to appear only once.
void TraceMissingOnce(bool* traced, const char* what)
{
    if (!*traced)
        KepTraceA("Nothing handed down yet: %s\n", what);
    *traced = true;
}

// Answers as if there were no connection: mode -1, false or null. Callers can use it like a real
// session, and a channel search simply finds nothing.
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
        // One flag serves all the methods, so only the first call to any of them is traced.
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

// The fallbacks are static objects, so the holders below can keep their addresses and nobody has
// to delete them.
NoMainSession g_noMainSession;
NoCursorClip g_noCursorClip;
HandedDown<IKepEngine> g_engine("the display engine", nullptr);
HandedDown<IMainSession> g_mainSession("the main session", &g_noMainSession);
HandedDown<ICursorClip> g_cursorClip("the cursor clip", &g_noCursorClip);

}

IKepEngine* SetDisplayEngine(IKepEngine* engine)
{
    return g_engine.Set(engine);
}

// Can answer null, so callers have to test the result. With no fallback object to do the tracing,
// it is done here.
IKepEngine* GetDisplayEngine()
{
    static bool traced = false;
    if (g_engine.Get() == nullptr)
        TraceMissingOnce(&traced, "the engine (error boxes have no owner, the display does not switch)");
    return g_engine.Get();
}

IMainSession* SetMainSession(IMainSession* session)
{
    return g_mainSession.Set(session);
}

IMainSession* GetMainSession()
{
    return g_mainSession.Get();
}

ICursorClip* SetCursorClip(ICursorClip* clip)
{
    return g_cursorClip.Set(clip);
}

ICursorClip* GetCursorClip()
{
    return g_cursorClip.Get();
}
