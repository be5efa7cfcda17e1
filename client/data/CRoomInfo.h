#pragma once

#include <cstdint>

class CReceivePacket;

// One room of the lobby's list as the server sends it.
class CRoomInfo
{
public:
    enum
    {
        NameUnits = 30,
        MaxLevel = 50,
    };

    CRoomInfo();

    // The short form (inside a room) carries level and level range, the long form (the lobby's
    // list) two further bytes instead. False, with the record unchanged, when the packet ends
    // before the record does. The court is always brought into the enabled courts.
    bool ReadFromPacket(CReceivePacket* packet, bool longForm);
    int GetMinLevel() const;
    int GetMaxLevel() const;

    int16_t m_roomNumber;
    wchar_t m_name[NameUnits + 1];
    uint8_t m_mode;
    uint8_t m_settings[3];
    uint8_t m_flag;
    uint8_t m_level;
    // Negative: no level limit.
    int8_t m_levelRange;
    uint8_t m_court;
    uint8_t m_further[2];
};
