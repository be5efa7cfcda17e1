#pragma once

#include <cstdint>

// One queued match event; the match's events derive from it.
class CNetEvent
{
public:
    CNetEvent() : m_type(-1) {}
    virtual ~CNetEvent() {}

    int32_t m_type;
};
