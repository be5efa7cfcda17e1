/*
 * Times round trips to one peer: AddPing records when a ping left, ReceiveReply matches the answer
 * by id, and each match recomputes the average.
 */
#include "client/net/sockets/CPingManager.h"

#include "client/net/sockets/CPing.h"

CPingManager::CPingManager() : m_average(0), m_nextId(0)
{
}

CPingManager::~CPingManager()
{
    Reset();
}

int32_t CPingManager::AddPing(uint32_t sendTick)
{
    CPing* ping = new CPing(m_nextId, sendTick);
    if (!ping)
        return -1;
    ++m_nextId;
    m_pings.insert(m_pings.begin(), ping);
    return ping->m_id;
}

void CPingManager::ReceiveReply(int32_t id, uint32_t replyTick)
{
    for (CPing* ping : m_pings)
    {
        if (ping->m_id != id || ping->m_answered)
            continue;
        ping->m_answered = true;
        ping->m_replyTick = replyTick;
        UpdateStatistics();
        // UpdateStatistics has replaced the list this loop walks, so the walk must end here.
        return;
    }
}

// Ping 0 goes out before the peer's first frames settle, so it never counts.
void CPingManager::UpdateStatistics()
{
    uint32_t total = 0;
    int counted = 0;
    std::vector<CPing*> kept;
    for (CPing* ping : m_pings)
    {
        if (counted < kAveragedPings && ping->m_answered && ping->m_id != 0)
        {
            // Unsigned subtraction stays right when the tick counter wraps between sending and
            // reply.
            total += ping->m_replyTick - ping->m_sendTick;
            ++counted;
            kept.push_back(ping);
            continue;
        }
        delete ping;
    }
    m_pings.swap(kept);
    // Round trips of 40, 50 and 60 give 150 / 3 = 50; with none counted the old average stays.
    if (counted > 0)
        m_average = total / uint32_t(counted);
}

void CPingManager::Reset()
{
    for (CPing* ping : m_pings)
        delete ping;
    m_pings.clear();
    // m_nextId runs on, so a late reply to a ping from before the reset matches no new one.
    m_average = 0;
}
