/*
 * Decodes pet records from packets and derives grade, maxima, base stats and speed from the stored
 * fields. The two record readers work alike: they fill a copy of the pet, assign it once the
 * packet reports no read error, and return what Validate says. A false result therefore means
 * either an unchanged pet or a replaced one that failed the checks.
 */
#include "client/data/CCharInfo.h"

#include "client/data/UserInfo.h"
#include "client/net/packets/CReceivePacket.h"

namespace
{
const int kMaxEnergy[CPetInfo::TypeCount] = { 50, 100, 150, 200, 200 };
const int kMaxStomach[CPetInfo::TypeCount] = { 100, 150, 100, 200, 200 };
const int kBaseStats[CPetInfo::TypeCount][CPetInfo::StatCount] = {
    { 15, 15, 15, 15 }, { 9, 11, 21, 19 }, { 22, 18, 8, 12 }, { 25, 20, 10, 20 }, { 30, 25, 15, 25 },
};

// Has to hold before a type is used as an index into the tables above.
bool IsKnownType(int type)
{
    return type >= 0 && type < CPetInfo::TypeCount;
}

void ReadStatBytes(CReceivePacket* packet, uint8_t* stats)
{
    for (int i = 0; i < CPetInfo::StatCount; ++i)
        stats[i] = packet->GetByte();
}
}

// The mode decides which fields the body holds: the type byte comes with ReadNew and
// ReadListEntry, the alive byte and match stats with ReadListEntry and ReadUpdate. Starting from a
// copy of the pet lets the absent fields keep their values.
bool CPetInfo::Read(CReceivePacket* packet, int mode)
{
    if (packet == nullptr)
        return false;
    CPetInfo read = *this;
    if (mode == ReadNew || mode == ReadListEntry)
        read.m_type = packet->GetByte();
    packet->GetWString(read.m_name, NameUnits - 1);
    read.m_level = packet->GetByte();
    read.m_experience = packet->GetInt();
    read.m_hp = packet->GetInt();
    ReadStatBytes(packet, read.m_stats);
    read.m_stomach = packet->GetInt();
    read.m_energy = packet->GetInt();
    read.m_life = packet->GetInt();
    uint32_t low = 0;
    uint32_t high = 0;
    packet->GetInt64(&low, &high);
    // A high half of 1 and a low half of 2 join to 4294967298. The cast comes before the shift
    // because a 32-bit value cannot be shifted by 32.
    read.m_lifeEnd = (uint64_t(high) << 32) | low;
    if (mode == ReadListEntry || mode == ReadUpdate)
    {
        read.m_alive = packet->GetByte() != 0 ? 1 : 0;
        CMatchStats stats = read.m_matchStats;
        if (!stats.ReadFromPacket(packet, false))
            return false;
        read.m_matchStats = stats;
    }
    if (packet->HasReadError())
        return false;
    *this = read;
    return Validate();
}

// A shorter record with the type after the level. It carries no life, so Validate judges the
// m_life held before.
bool CPetInfo::ReadFromPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    CPetInfo read = *this;
    packet->GetWString(read.m_name, NameUnits - 1);
    read.m_level = packet->GetByte();
    read.m_type = packet->GetByte();
    read.m_hp = packet->GetInt();
    ReadStatBytes(packet, read.m_stats);
    read.m_stomach = packet->GetInt();
    read.m_energy = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *this = read;
    return Validate();
}

bool CPetInfo::ReadStats(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    uint8_t stats[StatCount];
    ReadStatBytes(packet, stats);
    if (packet->HasReadError())
        return false;
    for (int i = 0; i < StatCount; ++i)
        m_stats[i] = stats[i];
    return true;
}

// More than a check: a life of 0 or below is raised to 1 while the answer is still false.
bool CPetInfo::Validate()
{
    if (m_name[0] == L'\0')
        return false;
    if (m_life <= 0)
    {
        m_life = 1;
        return false;
    }
    if (m_level < 1 || m_level > MaxLevel)
        return false;
    if (m_type >= TypeCount)
        return false;
    return m_hp >= 1 && m_hp <= MaxHp;
}

// Five levels make a grade: level 5 gives 4 / 5 + 1 = 1, level 6 gives 5 / 5 + 1 = 2. From
// MaxLevel on it is 11.
int CPetInfo::GetGrade() const
{
    return m_level < MaxLevel ? (m_level - 1) / 5 + 1 : 11;
}

int CPetInfo::GetGradeUncapped() const
{
    return (m_level - 1) / 5 + 1;
}

int CPetInfo::GetMaxEnergy() const
{
    return IsKnownType(m_type) ? kMaxEnergy[m_type] : 1;
}

int CPetInfo::GetMaxStomach() const
{
    return IsKnownType(m_type) ? kMaxStomach[m_type] : 1;
}

int CPetInfo::GetBaseStat(int stat) const
{
    if (!IsKnownType(m_type) || stat < 0 || stat >= StatCount)
        return 0;
    return kBaseStats[m_type][stat];
}

float CPetInfo::GetSpeedFactor() const
{
    return ComputeSpeedFactor(m_stomach, g_userInfo.GetMinSpeedPercent(), g_userInfo.GetFullSpeedStomach());
}

float CPetInfo::ComputeSpeedFactor(int stomach, int minSpeedPercent, int fullSpeedStomach)
{
    // Without a full-speed stomach there is nothing to scale by: the pet runs at full speed.
    if (stomach > fullSpeedStomach || fullSpeedStomach <= 0)
        return 1.0f;
    // Whole percents, rounded by integer division: a minimum of 50 and a stomach of 33 out of 100
    // give 50 + 1650 / 100 = 66, so 0.66.
    int percent = minSpeedPercent + (100 - minSpeedPercent) * stomach / fullSpeedStomach;
    if (percent < minSpeedPercent)
        percent = minSpeedPercent;
    if (percent > 100)
        percent = 100;
    return percent * 0.01f;
}
