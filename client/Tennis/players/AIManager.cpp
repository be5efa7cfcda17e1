/*
 * Hands out a single shared sink whose two send methods take match reports and drop their
 * arguments unread.
 */
#include "client/Tennis/players/AIManager.h"

AIManager* AIManager::GetInstance()
{
    static AIManager sink;
    return &sink;
}

void AIManager::SendReport(int type, const void* data)
{
    (void)type;
    (void)data;
}

void AIManager::SendPlayerReport(int playerId, int type, const void* data)
{
    (void)playerId;
    (void)type;
    (void)data;
}
