#pragma once

#include "client/data/CCharInfo.h"

#include <string>

// One side of an arranged computer match: described by its character (kind 2) or by its pet
// (kind 3). A plain value, copied whole.
class CMatchSide
{
public:
    enum
    {
        KindCharacter = 2,
        KindPet = 3,
        NameChars = 12,
    };

    CMatchSide();

    // Each writes the pet record on a kind-3 side and the character record otherwise.
    void SetName(const wchar_t* name);
    void SetCharacterModel(int model);
    void SetLevel(uint8_t level);
    void SetStats(uint8_t str, uint8_t sta, uint8_t dex, uint8_t wil);
    // The character's hit points, or the pet's value 2 on a kind-3 side.
    void SetHP(int hp);

    int32_t m_kind;
    // The level of the AI that plays this side (the enemy table's AI_LEVEL).
    int32_t m_aiLevel;
    CCharInfo m_charInfo;
    CPetInfo m_petInfo;
};

// The match the screens arrange against the computer, and the town point to come back to: one
// process-wide record the map events, the popups and the quest, challenge and house screens
// read and write directly.
class CMatchSetup
{
public:
    enum
    {
        SideCount = 2,
        RequestNone = -1,
    };

    static CMatchSetup* GetInstance();

    // Side 0 or 1; any other index answers side 0 (traced) rather than reading past the pair.
    CMatchSide& GetSide(int index);
    void SetSide(int index, const CMatchSide& side);
    // The return point is also the talk line the map shows (three picture indices and a text).
    void SetReturnPoint(int first, int second, int third, const wchar_t* mapName);
    void GetReturnPoint(int* first, int* second, int* third, std::wstring* mapName) const;
    // Every field back to its start, the sides' kinds and AI levels too; their records stay.
    void Reset();

    // 1 for one opponent, 0 for two (doubles).
    uint8_t m_singles;
    std::wstring m_returnMap;
    // Also the talk-shown (quest message pending) flag.
    uint8_t m_returnPointSet;
    // Also the talk-advance (quest message shown) flag.
    uint8_t m_mapChangePending;
    int32_t m_returnPoint[3];
    // -1 none, 0 practice, 1 basic game, 2 battle game.
    int32_t m_matchRequest;
    // Also the keep-map flag.
    uint8_t m_backFromMatch;
    // Also the talk-clicked (second quest message) flag.
    uint8_t m_house;
    uint8_t m_noFishingRod;
    uint8_t m_noBasket;
    CMatchSide m_sides[SideCount];

private:
    CMatchSetup();
};
