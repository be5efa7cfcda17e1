/*
 * Holds the current match stats source behind a getter and a setter, starting from one without
 * players.
 */
#include "client/popups/character/IMatchStatsSource.h"
#include "client/config/HandDown.h"

namespace
{
IMatchStatsSource s_emptySource;
HandedDown<IMatchStatsSource> s_source("the match stats source", &s_emptySource);
}

IMatchStatsSource* GetMatchStatsSource()
{
    return s_source.Get();
}

IMatchStatsSource* SetMatchStatsSource(IMatchStatsSource* source)
{
    return s_source.Set(source);
}
