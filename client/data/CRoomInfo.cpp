/*
 * Decodes one room record and derives the range of levels the room admits. ReadFromPacket fills a
 * copy and assigns it only after a complete read. The long form leaves level and level range as
 * they were, so on a fresh record the constructor's range of -1 still means levels 1 to MaxLevel.
 */
#include "client/data/CRoomInfo.h"

#include "client/config/CClientContext.h"
#include "client/net/packets/CReceivePacket.h"

#include <cstring>

CRoomInfo::CRoomInfo()
    : m_roomNumber(0), m_name(), m_mode(0), m_settings(), m_flag(0), m_level(0), m_levelRange(-1), m_court(0),
      m_further()
{
}

bool CRoomInfo::ReadFromPacket(CReceivePacket* packet, bool longForm)
{
    if (packet == nullptr)
        return false;
    CRoomInfo read = *this;
    read.m_roomNumber = packet->GetShort();
    packet->GetWString(read.m_name, NameUnits);
    read.m_mode = packet->GetByte();
    for (uint8_t& setting : read.m_settings)
        setting = packet->GetByte();
    read.m_flag = packet->GetByte();
    if (!longForm)
    {
        read.m_level = packet->GetByte();
        read.m_levelRange = static_cast<int8_t>(packet->GetByte());
    }
    read.m_court = packet->GetByte();
    if (longForm)
    {
        read.m_further[0] = packet->GetByte();
        read.m_further[1] = packet->GetByte();
    }
    if (packet->HasReadError())
        return false;
    // The court check depends on the mode, so it waits until both are read and the packet has
    // proved complete.
    read.m_court = static_cast<uint8_t>(g_clientContext.ValidateCourt(read.m_mode, read.m_court));
    *this = read;
    return true;
}

// Level 20 with a range of 5 gives 15, and GetMaxLevel gives 25. Level 3 with the same range would
// fall below 1, so the result is 1.
int CRoomInfo::GetMinLevel() const
{
    if (m_levelRange >= 0 && m_levelRange < m_level)
        return m_level - m_levelRange;
    return 1;
}

int CRoomInfo::GetMaxLevel() const
{
    if (m_levelRange >= 0 && m_level + m_levelRange < MaxLevel)
        return m_level + m_levelRange;
    return MaxLevel;
}
