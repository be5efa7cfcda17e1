#pragma once

#include <cstdint>

// One game-server channel of the channel list.
struct CChannelInfo
{
    enum
    {
        NameUnits = 64,
        HostUnits = 257,
    };

    wchar_t m_name[NameUnits];
    int m_number;
    int16_t m_id;
    uint8_t m_type;
    wchar_t m_host[HostUnits];
    int16_t m_port;
    int16_t m_load;
};
