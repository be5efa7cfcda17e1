#include "tools/netsim/NetImpairment.h"

NetImpairment::NetImpairment(const NetImpairmentSettings& settings) : m_settings(settings), m_random(settings.seed)
{
}

int NetImpairment::Random(int below)
{
    return below <= 0 ? 0 : int(m_random() % uint32_t(below));
}

uint32_t NetImpairment::NextLatency()
{
    const int latency = m_settings.latencyMs + Random(2 * m_settings.jitterMs + 1) - m_settings.jitterMs;
    return latency > 0 ? uint32_t(latency) : 0;
}

NetImpairmentFate NetImpairment::Next(bool acknowledgement)
{
    // The draws keep their order, so a seed's outcome stays what the tests recorded.
    NetImpairmentFate fate;
    if (Random(100) < m_settings.lossPercent)
    {
        fate.lost = true;
        return fate;
    }
    fate.delayMs = NextLatency();
    // Drawn only when asked for, so runs without it keep their seeds' outcomes.
    if (m_settings.reorderPercent > 0 && Random(100) < m_settings.reorderPercent)
    {
        fate.reordered = true;
        fate.delayMs += uint32_t(m_settings.reorderDelayMs);
    }
    if (Random(100) < m_settings.duplicatePercent)
    {
        fate.duplicated = true;
        fate.duplicateDelayMs = NextLatency();
    }
    if (acknowledgement && Random(100) < m_settings.lateAckPercent)
    {
        fate.lateAck = true;
        const int spread = m_settings.lateAckMaxMs - m_settings.lateAckMinMs;
        fate.lateAckDelayMs = NextLatency() + uint32_t(m_settings.lateAckMinMs + Random(spread + 1));
    }
    return fate;
}
