#include "client/config/IMatchScripts.h"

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
    IMatchScripts* previous = g_scripts != &g_none ? g_scripts : nullptr;
    g_scripts = scripts != nullptr ? scripts : &g_none;
    return previous;
}
