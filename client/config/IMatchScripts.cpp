#include "client/config/IMatchScripts.h"
#include "client/config/HandDown.h"

namespace
{

class NoMatchScripts : public IMatchScripts
{
public:
    void ReloadHitScripts(int) override {}
};

NoMatchScripts g_none;
IMatchScripts* g_scripts = &g_none;

}

IMatchScripts* GetMatchScripts()
{
    return g_scripts;
}

IMatchScripts* SetMatchScripts(IMatchScripts* scripts)
{
    return ReplaceHandedDown(&g_scripts, scripts, &g_none);
}
