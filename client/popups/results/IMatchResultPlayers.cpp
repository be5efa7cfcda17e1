/*
 * Holds the one player lookup that the result controls share, starting with an empty one that
 * finds nobody.
 */
#include "client/popups/results/IMatchResultPlayers.h"
#include "client/config/HandDown.h"

namespace
{

IMatchResultPlayers g_nobody;
HandedDown<IMatchResultPlayers> g_players("the match result players", &g_nobody);

}

IMatchResultPlayers* GetMatchResultPlayers()
{
    return g_players.Get();
}

IMatchResultPlayers* SetMatchResultPlayers(IMatchResultPlayers* players)
{
    return g_players.Set(players);
}
