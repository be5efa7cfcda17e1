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
    mutable bool m_traced = false;
};

NoMatchSetupFlags g_noSetupFlags;
IMatchSetupFlags* g_flags = &g_noSetupFlags;

}

IMatchSetupFlags* GetMatchSetupFlags()
{
    return g_flags;
}

IMatchSetupFlags* SetMatchSetupFlags(IMatchSetupFlags* flags)
{
    return ReplaceHandedDown(&g_flags, flags, &g_noSetupFlags);
}
