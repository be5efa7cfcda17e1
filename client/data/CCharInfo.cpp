/*
 * Gives pet and character records their start values: each is zeroed whole, then the fields whose
 * default is not zero are set.
 */
#include "client/data/CCharInfo.h"

#include <cstring>

CPetInfo::CPetInfo()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    m_alive = 1;
    m_level = 1;
    m_stomach = 100;
    m_energy = 100;
    m_type = -1;
    m_hp = 200;
    m_life = 30;
    m_matchPosition = -1;
}

CCharInfo::CCharInfo()
{
    SetDefaults();
}

void CCharInfo::SetDefaults()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // The memset also wiped the embedded pet, so its own non-zero defaults are restored here.
    m_pet = CPetInfo();
    m_level = 1;
    m_created = 1;
    m_charType = -1;
    m_petKey = NoPet;
    m_hp = 200;
    m_roomId = -1;
}

void CCharInfo::CopyFrom(const CCharInfo& other)
{
    *this = other;
}
