/*
 * Keeps the match's controls in a hand-down holder that falls back to a do-nothing object, so the
 * match can ask for devices before any are wired up.
 */
#include "client/Tennis/match/IMatchControls.h"

#include "client/config/HandDown.h"

namespace
{

class NoMatchControls : public IMatchControls
{
public:
    IKepInput* GetInput() override
    {
        TraceStandInOnce(&m_traced, "The match read its devices", "the match's controls", ": no devices");
        return nullptr;
    }
    bool GetCursorInWindow(HWND, POINT*) override
    {
        TraceStandInOnce(&m_traced, "The match read the cursor", "the match's controls", ": no cursor");
        return false;
    }
    const char* GetLocalInputSource() override { return ""; }

private:
    // Shared by the device and cursor questions: whichever comes first uses up the one trace.
    bool m_traced = false;
};

NoMatchControls g_noControls;
HandedDown<IMatchControls> g_controls("the match's controls", &g_noControls);

}

IMatchControls* GetMatchControls()
{
    return g_controls.Get();
}

IMatchControls* SetMatchControls(IMatchControls* controls)
{
    return g_controls.Set(controls);
}
