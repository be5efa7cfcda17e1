#include "client/popups/results/IMatchResultPlayers.h"

namespace
{

IMatchResultPlayers g_nobody;
IMatchResultPlayers* g_players = &g_nobody;

}

IMatchResultPlayers* GetMatchResultPlayers()
{
    return g_players;
}

void SetMatchResultPlayers(IMatchResultPlayers* players)
{
    g_players = players != nullptr ? players : &g_nobody;
}
