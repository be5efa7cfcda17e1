#include "client/config/IMatchSetupFlags.h"
#include "client/config/HandDown.h"

namespace
{

class NoMatchSetupFlags : public IMatchSetupFlags
{
public:
    bool IsSingles() const override
    {
        TraceStandInOnce(&m_traced, "IMatchSetupFlags::IsSingles", "the match setup", ": singles answered");
        return true;
    }

private:
    // Mutable because the const query has to remember that it already traced.
    mutable bool m_traced = false;
};

NoMatchSetupFlags g_noSetupFlags;
HandedDown<IMatchSetupFlags> g_flags("the match setup flags", &g_noSetupFlags);

}

IMatchSetupFlags* GetMatchSetupFlags()
{
    return g_flags.Get();
}

IMatchSetupFlags* SetMatchSetupFlags(IMatchSetupFlags* flags)
{
    return g_flags.Set(flags);
}
