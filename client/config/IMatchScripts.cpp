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
HandedDown<IMatchScripts> g_scripts("the match scripts", &g_none);

}

IMatchScripts* GetMatchScripts()
{
    return g_scripts.Get();
}

IMatchScripts* SetMatchScripts(IMatchScripts* scripts)
{
    return g_scripts.Set(scripts);
}
