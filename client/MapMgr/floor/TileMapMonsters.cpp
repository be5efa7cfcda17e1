/*
 * Runs the monsters and item boxes of a floor, both held in owning lists. UpdateMonsters lets the
 * spawn timer decide when to ask the server for a monster; the request adds nothing itself, and
 * the monster appears when SpawnMonster is called. Later steps arrive through OnMonsterMove and
 * are queued on the monster. SetEnemies pairs the local player with the monsters for fighting, and
 * RemoveFinished drops what is dead and has finished its last motion.
 */
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/monsters/MonsterSpawnTimer.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/MapMgr/objects/MapItemBox.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/MapMgr/tables/MonsterInfoMgr.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

namespace
{

// Effect 26 of the match's effect table marks a monster coming onto the current map.
const int kSpawnEffect = 26;
const float kMonsterScale = 0.6f;
const float kMonsterWalkSpeed = 8.0f;
// The skill sets of monsters follow the characters' five.
const int kFirstMonsterSkillSet = 4;

}

bool TileMap::SpawnMonster(int16_t id, int monsterIndex, int col, int row)
{
    // The index selects the kind of monster in the table, while id names this one individual on
    // the floor.
    const MonsterInfo* record = MonsterInfoMgr::GetInstance()->FindByIndex(monsterIndex);
    if (record == nullptr)
    {
        KepTraceA("Monster %d of index %d is not in the monster table; not spawned.\n", id, monsterIndex);
        return false;
    }
    // Ids must stay unique because FindMonster stops at the first match, which would leave a
    // second monster with the same id out of reach. AddMonster makes no such check.
    if (FindMonster(id) != nullptr)
        return false;
    std::unique_ptr<MapMonster> monster(new MapMonster);
    monster->SetMap(this);
    // The skill set is the index shifted by the constant, so index 3 loads set 7. A failed load
    // discards the monster before it joins the list.
    if (!monster->Load(record->m_resPath.c_str(), id, static_cast<int16_t>(monsterIndex),
                       monsterIndex + kFirstMonsterSkillSet, m_pathFinder.get()))
        return false;
    monster->m_kind = MapObject::KindRemote;
    monster->m_scale = kMonsterScale;
    monster->SetCombatMode(true);
    monster->SetCell(col, row);
    // The reset comes before the monster speed so that 8.0 is the last value set.
    monster->ResetWalkSpeed();
    monster->SetWalkSpeed(kMonsterWalkSpeed);
    m_monsters.push_back(std::move(monster));
    IMapEffects* effects = GetMapEffects();
    // The monster joins any floor, but the effect plays only if this floor is the one currently
    // shown.
    if (effects != nullptr && m_focus->GetCurrentFloor() == this)
    {
        // Rows run toward negative z: with 5-unit cells, cell (4, 6) lies at (20, 0, -30).
        const D3DXVECTOR3 point(MapObject::kCellSize * static_cast<float>(col), 0.0f,
                                -MapObject::kCellSize * static_cast<float>(row));
        effects->PlayEffect(kSpawnEffect, 1.0f, &point, nullptr);
    }
    return true;
}

void TileMap::AddMonster(std::unique_ptr<MapMonster> monster)
{
    if (!monster)
        return;
    monster->SetMap(this);
    m_monsters.push_back(std::move(monster));
}

MapMonster* TileMap::FindMonster(int16_t id) const
{
    for (const std::unique_ptr<MapMonster>& each : m_monsters)
    {
        if (each->m_objectId == id)
            return each.get();
    }
    return nullptr;
}

MapMonster* TileMap::GetMonster(int index) const
{
    if (index < 0 || index >= GetMonsterCount())
        return nullptr;
    return m_monsters[static_cast<size_t>(index)].get();
}

bool TileMap::OnMonsterMove(int16_t id, uint8_t map, int col, int row, uint8_t direction, uint8_t motion)
{
    // The server's map byte is not the floor's: the step is played on the floor that holds it.
    (void)map;
    MapMonster* monster = FindMonster(id);
    if (monster == nullptr)
        return false;
    // The floor passes its own index in place of the server's byte, and the cell is narrowed to 16
    // bits.
    monster->QueueRemoteStep(m_mapIndex, direction, static_cast<int16_t>(col), static_cast<int16_t>(row), motion, 0);
    return true;
}

bool TileMap::IsMonsterAtCell(int col, int row) const
{
    // Dead monsters still count as standing on their cell until RemoveFinished drops them.
    for (const std::unique_ptr<MapMonster>& each : m_monsters)
    {
        int eachCol = 0, eachRow = 0;
        each->GetCell(&eachCol, &eachRow);
        if (eachCol == col && eachRow == row)
            return true;
    }
    return false;
}

// Switching on twice keeps the running timer and its state. Switching off also stops the monsters'
// AI, because UpdateMonsters returns early without a timer.
void TileMap::SetMonsterSpawning(bool on)
{
    if (!on)
        m_spawnTimer.reset();
    else if (!m_spawnTimer)
        m_spawnTimer.reset(new MonsterSpawnTimer);
}

void TileMap::SendSpawnRequest(int col, int row)
{
    CSendPacket packet(GameProtocol::kMapSpawnRequest);
    // Only the low byte of the map index is sent, so index 300 would go out as 44.
    WriteSpawnRequest(&packet, static_cast<uint8_t>(m_mapIndex), static_cast<uint16_t>(col),
                      static_cast<uint16_t>(row));
    SendMapRequest(&packet);
}

void TileMap::UpdateMonsters(float seconds)
{
    if (m_randomFloor == 0 || !m_spawnTimer)
        return;
    // With no character on the floor the timer stands still and nothing is requested, though the
    // monsters' AI below still runs.
    if (!m_characters.empty())
    {
        m_spawnTimer->Update(this, seconds, m_characters, m_monsters);
        // The check for spawn points also guards the modulo below against a size of zero.
        if (m_spawnTimer->TakeReady() && !m_spawnPoints.empty())
        {
            // The remainder is always a valid index: a draw of 17 with 5 points picks point 2.
            const MapCell& point = m_spawnPoints[static_cast<size_t>(std::rand()) % m_spawnPoints.size()];
            SendSpawnRequest(point.m_col, point.m_row);
        }
    }
    for (const std::unique_ptr<MapMonster>& monster : m_monsters)
        monster->UpdateAI(seconds);
}

// Erasing returns the iterator to the next element, so the loops advance inside the body and
// neither skip nor revisit an entry. Removal destroys the object, so pointers to it must not be
// kept past this call.
void TileMap::RemoveFinished()
{
    // A dead monster goes once its last motion has played out; item boxes likewise.
    for (auto it = m_monsters.begin(); it != m_monsters.end();)
        it = (*it)->IsDead() && !(*it)->IsOneShot() ? m_monsters.erase(it) : it + 1;
    for (auto it = m_itemBoxes.begin(); it != m_itemBoxes.end();)
        it = (*it)->IsDead() && !(*it)->IsOneShot() ? m_itemBoxes.erase(it) : it + 1;
}

// Neither the cell nor the item id is checked for a box already there; with duplicates,
// RemoveItemBox takes away the earliest one only.
bool TileMap::SpawnItemBox(int col, int row, uint8_t itemId)
{
    std::unique_ptr<MapItemBox> box(new MapItemBox);
    box->SetMap(this);
    if (!box->Load(MapItemBox::kModelFile, col, row, itemId))
        return false;
    m_itemBoxes.push_back(std::move(box));
    return true;
}

bool TileMap::RemoveItemBox(uint8_t itemId)
{
    for (auto it = m_itemBoxes.begin(); it != m_itemBoxes.end(); ++it)
    {
        if ((*it)->GetItemId() != itemId)
            continue;
        m_itemBoxes.erase(it);
        return true;
    }
    return false;
}

bool TileMap::IsItemBoxAt(int col, int row) const
{
    return GetItemBoxIdAt(col, row) != MapItemBox::kNoItem;
}

// The first box in the list wins when several share the cell, and kNoItem is the answer for an
// empty one, which IsItemBoxAt relies on.
int TileMap::GetItemBoxIdAt(int col, int row) const
{
    for (const std::unique_ptr<MapItemBox>& box : m_itemBoxes)
    {
        int boxCol = 0, boxRow = 0;
        box->GetCell(&boxCol, &boxRow);
        if (boxCol == col && boxRow == row)
            return box->GetItemId();
    }
    return MapItemBox::kNoItem;
}

void TileMap::RenderMonstersAndBoxes(int pass)
{
    for (const std::unique_ptr<MapMonster>& monster : m_monsters)
    {
        int col = 0, row = 0;
        monster->MapObject::GetCell(&col, &row);
        // Same culling as for characters: two cells per tile, and none on house maps.
        if (m_house == 0 && !IsTileVisible(col / 2, row / 2))
            continue;
        pass == 0 ? monster->Render() : monster->RenderTranslucent();
    }
    for (const std::unique_ptr<MapItemBox>& box : m_itemBoxes)
    {
        int col = 0, row = 0;
        box->GetCell(&col, &row);
        if (m_house == 0 && !IsTileVisible(col / 2, row / 2))
            continue;
        pass == 0 ? box->Render() : box->RenderTranslucent();
    }
}

void TileMap::SetEnemies()
{
    if (m_monsters.empty())
        return;
    MapCharacter* local = GetLocalPlayer();
    if (local == nullptr)
        return;
    // These lists only borrow the pointers for the calls below; ownership stays with the map.
    std::vector<IMatchMapCharacter*> monsters;
    monsters.reserve(m_monsters.size());
    for (const std::unique_ptr<MapMonster>& monster : m_monsters)
        monsters.push_back(monster.get());
    // The player's turn comes before the monsters'.
    local->HitEnemies(monsters);
    // A list of one keeps the monsters from being given each other or the remaining characters as
    // targets.
    const std::vector<IMatchMapCharacter*> player(1, local);
    for (const std::unique_ptr<MapMonster>& monster : m_monsters)
        monster->HitEnemies(player);
}
