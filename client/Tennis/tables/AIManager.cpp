/*
 * Tallies reports by type in one shared sink; plain and player reports add to the same counters
 * until a reset.
 */
#include "client/Tennis/tables/AIManager.h"

AIManager* AIManager::GetInstance()
{
    static AIManager sink;
    return &sink;
}

void AIManager::SendReport(int type, const void* data)
{
    (void)data;
    if (type >= 0 && type < kReportTypes)
        ++m_counts[type];
}

void AIManager::SendPlayerReport(int playerId, int type, const void* data)
{
    (void)data;
    // Leaves early so that a rejected type, such as 38, doesn't change the last player either.
    if (type < 0 || type >= kReportTypes)
        return;
    ++m_counts[type];
    m_lastPlayer = playerId;
}

int AIManager::GetReportCount(int type) const
{
    return type >= 0 && type < kReportTypes ? m_counts[type] : 0;
}

void AIManager::ResetCounts()
{
    for (int& count : m_counts)
        count = 0;
    m_lastPlayer = -1;
}
