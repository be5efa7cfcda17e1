#include "client/popups/character/IMatchStatsSource.h"

namespace
{
IMatchStatsSource s_emptySource;
IMatchStatsSource* s_source = &s_emptySource;
}

IMatchStatsSource* GetMatchStatsSource()
{
    return s_source;
}

void SetMatchStatsSource(IMatchStatsSource* source)
{
    s_source = source != nullptr ? source : &s_emptySource;
}
