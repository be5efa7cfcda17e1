/*
 * Holds the arranged match against the computer and the point in town to come back to, in one
 * process-wide object. CMatchSide's setters look at m_kind at the moment of the call to choose the
 * pet or the character record, so the kind has to be set before the name, model, level, stats or
 * hit points. SetSide and outside callers both reach the sides through GetSide.
 */
#include "client/data/CMatchSetup.h"

#include "engine/include/KepExports.h"

#include <cwchar>

CMatchSide::CMatchSide() : m_kind(KindCharacter), m_aiLevel(1)
{
}

void CMatchSide::SetName(const wchar_t* name)
{
    // At most 12 characters are copied before the terminator, so a longer name is cut; a null name
    // stores an empty one.
    wchar_t* target = m_kind == KindPet ? m_petInfo.m_name : m_charInfo.m_name;
    size_t length = 0;
    while (name != nullptr && length < NameChars && name[length] != L'\0')
    {
        target[length] = name[length];
        ++length;
    }
    target[length] = L'\0';
}

void CMatchSide::SetCharacterModel(int model)
{
    if (m_kind == KindPet)
        m_petInfo.m_type = model;
    else
        m_charInfo.m_charType = model;
}

void CMatchSide::SetLevel(uint8_t level)
{
    if (m_kind == KindPet)
        m_petInfo.m_level = level;
    else
        m_charInfo.m_level = level;
}

void CMatchSide::SetStats(uint8_t str, uint8_t sta, uint8_t dex, uint8_t wil)
{
    uint8_t* stats = m_kind == KindPet ? m_petInfo.m_stats : m_charInfo.m_stats;
    stats[0] = str;
    stats[1] = sta;
    stats[2] = dex;
    stats[3] = wil;
}

void CMatchSide::SetHP(int hp)
{
    if (m_kind == KindPet)
        m_petInfo.m_hp = hp;
    else
        m_charInfo.m_hp = hp;
}

CMatchSetup::CMatchSetup()
{
    Reset();
}

CMatchSetup* CMatchSetup::GetInstance()
{
    static CMatchSetup setup;
    return &setup;
}

CMatchSide& CMatchSetup::GetSide(int index)
{
    if (index < 0 || index >= SideCount)
    {
        KepTraceA("CMatchSetup::GetSide: side %d does not exist; side 0 answers.\n", index);
        index = 0;
    }
    return m_sides[index];
}

// Goes through GetSide, so an index such as 2 is traced and overwrites side 0.
void CMatchSetup::SetSide(int index, const CMatchSide& side)
{
    CMatchSide& slot = GetSide(index);
    slot.m_kind = side.m_kind;
    slot.m_aiLevel = side.m_aiLevel;
    slot.m_charInfo.CopyFrom(side.m_charInfo);
    slot.m_petInfo = side.m_petInfo;
}

void CMatchSetup::SetReturnPoint(int first, int second, int third, const wchar_t* mapName)
{
    m_returnPoint[0] = first;
    m_returnPoint[1] = second;
    m_returnPoint[2] = third;
    // A std::wstring cannot be assigned from a null pointer, so null becomes an empty name.
    m_returnMap = mapName != nullptr ? mapName : L"";
}

// A null pointer skips that value, so a caller may ask for just the part it needs.
void CMatchSetup::GetReturnPoint(int* first, int* second, int* third, std::wstring* mapName) const
{
    if (first != nullptr)
        *first = m_returnPoint[0];
    if (second != nullptr)
        *second = m_returnPoint[1];
    if (third != nullptr)
        *third = m_returnPoint[2];
    if (mapName != nullptr)
        *mapName = m_returnMap;
}

void CMatchSetup::Reset()
{
    m_singles = 1;
    m_returnMap.clear();
    m_returnPointSet = 0;
    m_mapChangePending = 0;
    for (int32_t& value : m_returnPoint)
        value = -1;
    m_matchRequest = RequestNone;
    m_backFromMatch = 0;
    m_house = 0;
    m_noFishingRod = 0;
    m_noBasket = 0;
    for (CMatchSide& side : m_sides)
    {
        side.m_kind = CMatchSide::KindCharacter;
        side.m_aiLevel = 1;
    }
}
