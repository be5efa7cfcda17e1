/*
 * Checks item boxes through MapMgr, which gives each spawn to the floor named by a map byte and
 * each removal to whichever floor holds the id, while lookups by cell ask the current map.
 * MonsterBed supplies the first floor and records sent messages and drawn markers, so the tests
 * read its lists after running frames or a render.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "tests/MapMgr/monsters/MonsterBed.h"

#include <gtest/gtest.h>

#include <algorithm>

// The item cubes of the random floors through the map manager, and what the floors draw and pick
// of their monsters and boxes.

TEST(MapItemBoxes, BoxesComeOnTheNamedFloorAndAreFoundAndRemovedByTheirId)
{
    MonsterBed bed;
    MapMgr* maps = MapMgr::GetInstance();
    TileMap* other = maps->AddMap("Floor", 10, 10, false);
    other->SetRandomFloor(true, 1);

    EXPECT_EQ(255, maps->GetItemBoxIdAt(4, 6)) << "no box";
    EXPECT_FALSE(maps->IsItemBoxAt(4, 6));
    EXPECT_TRUE(maps->SpawnItemBox(0, 4, 6, 17));
    EXPECT_TRUE(maps->SpawnItemBox(1, 4, 6, 18));
    // 0x80 and 0x81 would name floors 0 and 1 if the high bit were dropped, and 2 is one past the
    // two floors; all must be refused.
    for (uint8_t map : { uint8_t(0x80), uint8_t(0x81), uint8_t(0xFF), uint8_t(2) })
        EXPECT_FALSE(maps->SpawnItemBox(map, 5, 5, 19)) << "map byte " << int(map);
    EXPECT_FALSE(maps->SpawnItemBox(0, 21, 5, 19)) << "a cell past the floor";
    EXPECT_EQ(1, bed.floor->GetItemBoxCount());
    EXPECT_EQ(1, other->GetItemBoxCount());
    EXPECT_EQ(17, maps->GetItemBoxIdAt(4, 6)) << "the current map's";
    EXPECT_TRUE(maps->IsItemBoxAt(4, 6));
    EXPECT_EQ(18, other->GetItemBoxIdAt(4, 6));

    EXPECT_TRUE(maps->RemoveItemBox(18)) << "found on any map";
    EXPECT_EQ(0, other->GetItemBoxCount());
    EXPECT_FALSE(maps->RemoveItemBox(18));
    EXPECT_EQ(1, bed.floor->GetItemBoxCount());

    maps->UnloadAllMaps();
    EXPECT_EQ(255, maps->GetItemBoxIdAt(4, 6)) << "no current map";
    EXPECT_FALSE(maps->IsItemBoxAt(4, 6));
    EXPECT_FALSE(maps->IsMonsterAtCell(4, 6));
}

TEST(MapItemBoxes, TheLocalPlayerOnABoxPicksItUp)
{
    MonsterBed bed;
    MapCharacter* local = bed.chars.Make(MapObject::KindStartPoint, 3, 5, 6);
    ASSERT_NE(nullptr, local);
    ASSERT_TRUE(MapMgr::GetInstance()->SpawnItemBox(0, 5, 6, 23));
    bed.ClearSent();
    local->SetPickupTarget(5, 6);
    bed.chars.Frames(1);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>({ { 23 } }), bed.Sent(9808));
    // The earlier message stays in the list, so a size still at 1 shows that the empty cell sent
    // nothing.
    local->SetPickupTarget(4, 6);
    bed.chars.Frames(1);
    EXPECT_EQ(1u, bed.Sent(9808).size()) << "no box on the way";
}

TEST(MapItemBoxes, MonstersArePickedBeforeCharactersAndTheFloorDrawsMarkersUnderMonstersAndBoxes)
{
    MonsterBed bed;
    ASSERT_NE(nullptr, bed.chars.Make(MapObject::KindRemote, 7, 4, 4));
    MapMonster* monster = bed.Spawn(40, 4, 4);
    ASSERT_NE(nullptr, monster);
    ASSERT_TRUE(MapMgr::GetInstance()->SpawnItemBox(0, 8, 2, 3));
    // A map draws only once its layers have their descriptions.
    bed.floor->AddLayerInfo("Ground", false, false, 0, 0.0f, true, {});
    bed.chars.Frames(1);

    // A cell is 5 units wide and rows run towards negative z, so cell (4, 4) lies at (20, 0, -20).
    // The ray falls straight down on both the character and the monster, which leaves the order of
    // picking to decide.
    const D3DXVECTOR3 down(0, -1, 0);
    const D3DXVECTOR3 above(20, 50, -20);
    MapObject* picked = nullptr;
    ASSERT_TRUE(bed.floor->PickObject(&down, &above, &picked, false));
    EXPECT_EQ(monster, picked);

    bed.floor->Render(1);
    EXPECT_NE(bed.effects.markers.end(),
              std::find(bed.effects.markers.begin(), bed.effects.markers.end(), "20,0.185,-20 8"))
        << "the monster's (and the character's)";
    // Cell (8, 2) gives x = 40 and z = -10.
    EXPECT_NE(bed.effects.markers.end(),
              std::find(bed.effects.markers.begin(), bed.effects.markers.end(), "40,0.185,-10 8"))
        << "the box's";
}
