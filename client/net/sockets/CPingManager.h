#pragma once

#include <cstdint>
#include <vector>

class CPing;

// The pings sent to one peer, newest first, and the average round trip of the last answered ones.
class CPingManager
{
public:
    static constexpr int kAveragedPings = 5;

    CPingManager();
    ~CPingManager();

    // A new ping with the next id, at the front; returns the id, or -1 when none could be made.
    int32_t AddPing(uint32_t sendTick);
    void ReceiveReply(int32_t id, uint32_t replyTick);
    void Reset();

    // Milliseconds; 0 until a ping counted.
    uint32_t GetAverage() const { return m_average; }
    int GetCount() const { return int(m_pings.size()); }

private:
    CPingManager(const CPingManager&) = delete;
    CPingManager& operator=(const CPingManager&) = delete;

    void UpdateStatistics();

    std::vector<CPing*> m_pings;
    uint32_t m_average;
    int32_t m_nextId;
};
