/*
 * Checks how the map manager creates, finds, moves and removes characters, and how two lookup
 * adapters reach the same characters. Except in the fruit slot test, a MapCharacterBed is built
 * first and its Make puts a character of a given kind, id, column and row on map 0. The test then
 * acts through the MapMgr singleton or the bed's map and reads the result back from the character
 * itself.
 */
#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/chars/MapCharacterViews.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"

#include <gtest/gtest.h>

#include <cwchar>

TEST(MapCharacterMaps, CreatingRefusesAnIdOnAnyMapAndTheLookupsFindTheCharactersOfEveryMap)
{
    MapCharacterBed bed;
    MapMgr* maps = MapMgr::GetInstance();
    TileMap* floor = maps->AddMap("Floor", 4, 4, false);
    floor->SetRandomFloor(true, 1);
    MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 4, 6);
    MapCharacter* other = bed.Make(MapObject::KindRemote, 7, 2, 2);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(nullptr, maps->CreateCharacter(MapObject::KindRemote, 7, 0)) << "id 7 exists";
    CCharInfo record;
    record.m_roomId = 7;
    std::wcscpy(record.m_name, L"Pem");
    other->SetCharInfo(record);

    EXPECT_EQ(other, maps->MoveCharacterToMap(7, 1));
    EXPECT_TRUE(other->IsCombatMode()) << "onto a random floor";
    EXPECT_EQ(floor, other->GetMap());
    // Two characters exist, but the one moved to map 1 no longer counts here: GetCharacterCount
    // does not add up the maps.
    EXPECT_EQ(1, maps->GetCharacterCount());
    EXPECT_EQ(1, maps->GetCharacterCountOfMap(1));
    EXPECT_EQ(other, maps->FindCharacter(7)) << "found on any map";
    EXPECT_EQ(7, maps->FindCharacterIdByName(L"Pem"));
    // A failed name lookup gives 0xFFFF, not null or -1 as the other lookups here do.
    EXPECT_EQ(0xFFFF, maps->FindCharacterIdByName(L"Nobody"));
    EXPECT_EQ(other, maps->MoveCharacterToMap(7, 0));
    EXPECT_FALSE(other->IsCombatMode()) << "back on a project map";
    EXPECT_EQ(nullptr, maps->MoveCharacterToMap(8, 0));

    EXPECT_EQ(local, maps->GetLocalPlayer());
    int col = -1, row = -1;
    // The local player stands on (4, 6), so the cell to its right is one column on, (5, 6).
    maps->GetCellRightOfLocalPlayer(&col, &row);
    EXPECT_EQ(5, col);
    EXPECT_EQ(6, row);
    maps->RemoveCharacter(3);
    EXPECT_EQ(nullptr, maps->GetLocalPlayer());
    // col and row still hold 5 and 6, so the zeros show that the outputs are written even when
    // there is no local player.
    maps->GetLocalPlayerCell(&col, &row);
    EXPECT_EQ(0, col);
    EXPECT_EQ(0, row);
}

TEST(MapCharacterMaps, TheEnterTestRefusesAnotherCharactersCellAndRebuildingTheFinderRenewsThePathClients)
{
    MapCharacterBed bed;
    MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, 5, 5);
    ASSERT_NE(nullptr, bed.Make(MapObject::KindRemote, 5, 6, 5));
    MapMgr* maps = MapMgr::GetInstance();
    EXPECT_FALSE(maps->CanCharacterEnterCell(walker, 6, 5));
    EXPECT_TRUE(maps->CanCharacterEnterCell(walker, 6, 6));
    bed.Block(6, 6);
    EXPECT_FALSE(maps->CanCharacterEnterCell(walker, 6, 6));
    // Cell (7, 7) is free, so the refusal comes from the character, which was never put on a map.
    MapCharacter stranger;
    EXPECT_FALSE(maps->CanCharacterEnterCell(&stranger, 7, 7)) << "on no map";

    // The old pointer is kept for comparison and is not dereferenced after the rebuild. The new
    // client must start from the character's own cell, (5, 5).
    const MapPathClient* before = walker->GetPathClient();
    maps->RebuildPathFinders();
    EXPECT_NE(before, walker->GetPathClient());
    int col = 0, row = 0;
    walker->GetPathClient()->GetCell(&col, &row);
    EXPECT_EQ(5, col);
    EXPECT_EQ(5, row);
}

TEST(MapCharacterMaps, TheFruitSlotFollowsTheRoomPositionOnlyBelowSixteen)
{
    struct Case
    {
        int16_t id;
        int slot;
    };
    for (const Case& c : { Case{ 0, 0 }, Case{ 15, 15 }, Case{ 16, -1 }, Case{ -1, -1 }, Case{ 300, -1 } })
    {
        // No bed is needed, as the slot depends on the id alone: 0 to 15 give themselves, while
        // -1, 16 and 300 give -1.
        MapCharacter character;
        character.m_objectId = c.id;
        EXPECT_EQ(c.slot, character.GetFruitSlot()) << c.id;
    }
}

TEST(MapCharacterMaps, TheViewSourceAndTheMatchFindTheMapCharacters)
{
    MapCharacterBed bed;
    MapCharacterViews views(MapMgr::GetInstance());
    MapMatchMaps matchMaps(MapMgr::GetInstance());
    EXPECT_EQ(nullptr, views.GetLocalMapCharacter());
    EXPECT_EQ(nullptr, matchMaps.GetLocalMapCharacter());
    EXPECT_EQ(0u, views.GetPartsEffectBytes());

    MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 4, 6);
    MapCharacter* other = bed.Make(MapObject::KindRemote, 7, 2, 2);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, other);
    ICharacterViewPlayer* found = views.FindMapCharacter(7);
    ASSERT_NE(nullptr, found);
    // The change made through the interface must show in the character's own field, which proves
    // that the lookup returns the character and not a copy.
    found->SetScale(0.7f);
    EXPECT_FLOAT_EQ(0.7f, other->m_scale);
    EXPECT_EQ(other->m_position, found->GetPosition());
    EXPECT_EQ(nullptr, views.FindMapCharacter(9));
    ASSERT_NE(nullptr, views.GetLocalMapCharacter());
    views.GetLocalMapCharacter()->SetDirection(D3DXVECTOR3(1, 0, 0));
    EXPECT_FLOAT_EQ(1.0f, local->m_facing.x);

    IMatchMapCharacter* followed = matchMaps.GetLocalMapCharacter();
    ASSERT_EQ(local, followed);
    int col = 0, row = 0;
    followed->GetCell(&col, &row);
    EXPECT_EQ(4, col);
    EXPECT_EQ(6, row);
    EXPECT_EQ(3, followed->GetId());
}

TEST(MapCharacterMaps, TheNearestCharacterIsTheFirstOnATieAndTheRadiusCountsWorldUnits)
{
    MapCharacterBed bed;
    EXPECT_EQ(-1, bed.map->FindNearestCharacterId(5, 5)) << "nobody on the map";
    ASSERT_NE(nullptr, bed.Make(MapObject::KindRemote, 11, 8, 5)); // 3 cells from (5, 5)
    ASSERT_NE(nullptr, bed.Make(MapObject::KindRemote, 12, 5, 6)); // 1 cell
    ASSERT_NE(nullptr, bed.Make(MapObject::KindRemote, 13, 4, 5)); // 1 cell
    EXPECT_EQ(12, bed.map->FindNearestCharacterId(5, 5));
    // From (9, 5) the nearest is id 11 on (8, 5), one cell or 5 world units away. The radius is
    // inclusive, so 5.0 finds it and 4.9 does not.
    EXPECT_EQ(11, bed.map->FindCharacterWithin(5.0f, 9, 5)) << "5 units away";
    EXPECT_EQ(-1, bed.map->FindCharacterWithin(4.9f, 9, 5));
}
