/*
 * Estimates a peer's round-trip time: AddPing hands out an id, ReceiveReply matches it, and
 * UpdateStatistics averages the newest answered pings.
 */
#include "CPingManager.h"

#include "CPing.h"

CPingManager::CPingManager() : m_Average(0), m_NextId(0)
{
}

CPingManager::~CPingManager()
{
    Reset();
}

int32_t CPingManager::AddPing(uint32_t sendTick)
{
    CPing* ping = new CPing(m_NextId, sendTick);
    // CPing's operator new is noexcept, so a failure gives null here and uses up no id.
    if (!ping)
        return -1;
    ++m_NextId;
    m_Pings.insert(m_Pings.begin(), ping);
    return ping->m_Id;
}

void CPingManager::ReceiveReply(int32_t id, uint32_t replyTick)
{
    for (CPing* ping : m_Pings)
    {
        if (ping->m_Id != id || ping->m_Answered)
            continue;
        ping->m_Answered = true;
        ping->m_ReplyTick = replyTick;
        UpdateStatistics();
        // UpdateStatistics has replaced the contents of m_Pings, so the loop must not go on.
        return;
    }
}

// Ping 0 goes out before the peer's first frames settle, so it never counts.
void CPingManager::UpdateStatistics()
{
    uint32_t total = 0;
    int counted = 0;
    std::vector<CPing*> kept;
    for (CPing* ping : m_Pings)
    {
        if (counted < kAveragedPings && ping->m_Answered && ping->m_Id != 0)
        {
            // Unsigned subtraction survives a tick wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32.
            total += ping->m_ReplyTick - ping->m_SendTick;
            ++counted;
            kept.push_back(ping);
            continue;
        }
        delete ping;
    }
    m_Pings.swap(kept);
    if (counted > 0)
        m_Average = total / uint32_t(counted);
}

void CPingManager::Reset()
{
    for (CPing* ping : m_Pings)
        delete ping;
    // m_NextId runs on, so a late reply does not match a newer ping.
    m_Pings.clear();
    m_Average = 0;
}
