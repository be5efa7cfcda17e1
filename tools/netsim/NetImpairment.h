#pragma once

#include <cstdint>
#include <random>

// What an impaired network does to datagrams; every choice comes from the seeded random source.
struct NetImpairmentSettings
{
    uint32_t seed = 1;
    int latencyMs = 0;
    // Each datagram's latency is latencyMs plus a uniform amount in -jitterMs..+jitterMs,
    // so datagrams overtake each other.
    int jitterMs = 0;
    int lossPercent = 0;
    int duplicatePercent = 0;
    // Datagrams held back reorderDelayMs longer than the rest, so the ones sent after them overtake them.
    int reorderPercent = 0;
    int reorderDelayMs = 60;
    // Acknowledgements that are delivered a second time, lateAckMinMs..lateAckMaxMs after the first.
    int lateAckPercent = 0;
    int lateAckMinMs = 100;
    int lateAckMaxMs = 300;
};

// What becomes of one datagram: lost, or delivered after delayMs, and maybe once more.
struct NetImpairmentFate
{
    bool lost = false;
    uint32_t delayMs = 0;
    bool reordered = false;
    bool duplicated = false;
    uint32_t duplicateDelayMs = 0;
    bool lateAck = false;
    uint32_t lateAckDelayMs = 0;
};

// The seeded model both the tests' simulated network and the development server's UDP proxy
// draw from, so one seed gives one outcome wherever it runs.
class NetImpairment
{
public:
    explicit NetImpairment(const NetImpairmentSettings& settings);

    // The next datagram's fate; an acknowledgement may also come late.
    NetImpairmentFate Next(bool acknowledgement);
    const NetImpairmentSettings& GetSettings() const { return m_settings; }

private:
    int Random(int below);
    uint32_t NextLatency();

    NetImpairmentSettings m_settings;
    std::mt19937 m_random;
};
