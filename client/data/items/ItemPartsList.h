#pragma once

#include "client/data/items/CPartsStatSum.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemList.h"

// Slot groups, the part sub-lists of the inventory and the shop; a part record's m_kind.
enum PartsSlotGroup
{
    PartsSlotSet = 0,
    PartsSlotHair = 1,
    PartsSlotUpper = 2,
    PartsSlotLower = 3,
    PartsSlotFoot = 4,
    PartsSlotAux = 5,
    PartsSlotRacket = 6,
};

enum PartsPart
{
    PartHair = 0,
    PartFace = 1,
    PartBody = 2,
    PartPants = 3,
    PartSocks = 4,
    PartFoot = 5,
    PartHand = 6,
    PartRacket = 7,
    PartGlasses = 8,
    PartBag = 9,
    PartCap = 10,
    PartDye = 11,
    PartCount = 12,
};

// One costume part: its look from Item_Parts.xml and its level and statistics from the region's
// statistics file. The base field m_kind holds the part's slot group, m_level its level.
struct ItemParts : ItemBase
{
    ItemParts() : ItemBase(ItemCategoryParts) { m_stat.Reset(); }

    int m_style = 0;
    int m_charType = 0;
    int m_part = 0;
    int m_mesh = 0;
    int m_tex = 0;
    int m_hair = 0;
    int m_leg = 0;
    int m_foot = 0;
    // 0 "NONE", 1 "LIGHT".
    int m_resist = 0;
    // STR .. DFSS, laid out as the block the match sums: STR, STA, DEX, WIL, AddHP, SmashSpeed,
    // ServeSpeed, LobSpeed, ChargeshotSpeed, MoveSpeed, BallSpin, Socket, Gauge (30 unless the
    // file says otherwise), GaugeBattle, ATSS, DFSS.
    CPartsStatSum m_stat;
};

// The slot group of a part (0..11); -1 outside.
int GetPartsSlotGroup(int part);

class ItemPartsList : public ItemList<ItemParts>
{
public:
    static ItemPartsList* GetInstance();
    // The look pass, then, only when it succeeded, the statistics pass.
    bool Load();

private:
    bool LoadLooks();
    bool LoadStats();
};
