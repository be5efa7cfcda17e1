/*
 * Finds, creates and moves characters across the loaded maps, and plays the server's steps on
 * them. Each map owns its characters, so lookups by id ask the maps in list order and the first
 * match wins, while lookups by position use the current map. A step packet is read into a record,
 * checked, and then handed to the character or the random floor that holds the monster. The
 * pointers returned here are borrowed from the maps.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

// The id serves only for the duplicate check and is not passed to the map. Until the caller sets
// it on the new character, a lookup by that id will not find it.
MapCharacter* MapMgr::CreateCharacter(int kind, int16_t id, int model)
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr || FindCharacter(id) != nullptr)
        return nullptr;
    return map->CreateCharacter(kind, model);
}

void MapMgr::RemoveCharacter(int16_t id)
{
    if (GetCurrentMap() == nullptr)
        return;
    // Every map is asked, so the caller need not know where the character stands.
    for (const std::unique_ptr<TileMap>& map : m_maps)
        map->DeleteCharacter(id);
}

MapCharacter* MapMgr::FindCharacter(int16_t id) const
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        MapCharacter* character = map->FindCharacter(id);
        if (character != nullptr)
            return character;
    }
    return nullptr;
}

MapCharacter* MapMgr::GetLocalPlayer() const
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        MapCharacter* character = map->GetLocalPlayer();
        if (character != nullptr)
            return character;
    }
    return nullptr;
}

// Answers the local player under its base type, or null when no map has one.
const MapObject* MapMgr::GetLocalListener() const
{
    return GetLocalPlayer();
}

PlayerFishingAction* MapMgr::GetLocalFishingAction()
{
    MapCharacter* local = GetLocalPlayer();
    return local != nullptr ? local->GetFishingAction() : nullptr;
}

IMiniGameHolder* MapMgr::GetLocalHolder()
{
    return GetLocalPlayer();
}

PlayerTreeShakeAction* MapMgr::GetLocalShakeAction()
{
    MapCharacter* local = GetLocalPlayer();
    return local != nullptr ? local->GetTreeShakeAction() : nullptr;
}

void MapMgr::OnFloatBitten(int16_t characterId)
{
    MapCharacter* fisher = FindCharacter(characterId);
    if (fisher != nullptr)
        fisher->OnFloatBitten();
}

// Cell (0, 0) can also be a real cell, so a caller that must tell a missing player apart has to
// ask GetLocalPlayer.
void MapMgr::GetLocalPlayerCell(int* col, int* row) const
{
    *col = 0;
    *row = 0;
    const MapCharacter* local = GetLocalPlayer();
    if (local != nullptr)
        local->GetCell(col, row);
}

void MapMgr::GetCellRightOfLocalPlayer(int* col, int* row) const
{
    GetLocalPlayerCell(col, row);
    // Without a player the answer stays (0, 0) instead of becoming (1, 0). A player at (4, 7)
    // gives (5, 7), which is not checked against the grid.
    if (GetLocalPlayer() != nullptr)
        *col += 1;
}

MapCharacter* MapMgr::MoveCharacterToMap(int16_t id, int index)
{
    // The target is checked before anything is detached, so a bad index leaves the character where
    // it was.
    TileMap* target = GetMap(index);
    if (target == nullptr)
        return nullptr;
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        MapCharacter* character = map->FindCharacter(id);
        if (character == nullptr)
            continue;
        // Ownership passes from the old map to the target through this pointer. The character
        // object stays the same, which is why the plain pointer is still used afterwards.
        std::unique_ptr<MapCharacter> moving = map->DetachCharacter(character);
        target->AddCharacter(std::move(moving));
        // Set on every move, so leaving a random floor turns combat mode off again.
        character->SetCombatMode(target->IsRandomFloor());
        return character;
    }
    return nullptr;
}

MapCharacter* MapMgr::GetCharacterOfMap(int index, int character) const
{
    const TileMap* map = GetMap(index);
    return map != nullptr ? map->GetCharacter(character) : nullptr;
}

int MapMgr::GetCharacterCountOfMap(int index) const
{
    const TileMap* map = GetMap(index);
    return map != nullptr ? map->GetCharacterCount() : 0;
}

// The argument is a position in the current map's list, not a character id.
MapCharacter* MapMgr::GetCharacterByIndex(int character) const
{
    return GetCharacterOfMap(m_currentMap, character);
}

int MapMgr::GetCharacterCount() const
{
    return GetCharacterCountOfMap(m_currentMap);
}

uint16_t MapMgr::FindCharacterIdByName(const wchar_t* name) const
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        const int id = map->FindCharacterIdByName(name);
        // A map answers -1 when it lacks the name, and the search goes on. The same bits as an
        // unsigned 16-bit value are 0xFFFF, the answer when no map has it.
        if (id != -1)
            return static_cast<uint16_t>(id);
    }
    return 0xFFFF;
}

// The map that holds this very object decides, whichever map is current. A character on no map can
// enter no cell.
bool MapMgr::CanCharacterEnterCell(const MapCharacter* character, int col, int row) const
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        if (map->HasCharacter(character))
            return map->CanCharacterEnterCell(character, col, row);
    }
    return false;
}

void MapMgr::GetCharacterPosition(float* x, float* y, int id, bool monster)
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetNameTagScreenPosById(x, y, static_cast<int16_t>(id), monster);
}

bool MapMgr::PickObjectAtScreen(float x, float y, MapObject** out, bool skipLocalPlayer)
{
    *out = nullptr;
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return false;
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    // Our engine's export takes the direction first.
    KepBuildPickingRayScr(&direction, &origin, x, y, static_cast<float>(m_pickWidth), static_cast<float>(m_pickHeight));
    D3DXVECTOR3 unit;
    // PickObject is given a direction of length 1, while the tile pick passes the ray on as it was
    // built.
    D3DXVec3Normalize(&unit, &direction);
    return map->PickObject(&unit, &origin, out, skipLocalPlayer);
}

// The answer tells whether the command belongs here, not whether the step was played: a body cut
// short still gives true.
bool MapMgr::HandleStepPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kMapRemoteStep:
        OnRemoteStepPacket(packet);
        return true;
    case GameProtocol::kMapMonsterStep:
        OnMonsterStepPacket(packet);
        return true;
    default:
        return false;
    }
}

void MapMgr::OnRemoteStepPacket(CReceivePacket* packet)
{
    MapRemoteStepRecord step;
    if (!ReadMapRemoteStep(packet, &step))
    {
        KepTraceA("A character's step (6310) ended early; skipped.\n");
        return;
    }
    // The server's map and cell are not trusted to lie on a loaded map.
    const TileMap* map = GetMap(step.m_map);
    // The cell is tested against the map the step names, which need not be the one the character
    // stands on now.
    if (map == nullptr || !map->IsCellInGrid(step.m_col, step.m_row))
    {
        KepTraceA("A step of room position %u names map %u cell %d,%d, which is not loaded; skipped.\n", step.m_roomId,
                  step.m_map, step.m_col, step.m_row);
        return;
    }
    // Characters are filed under signed 16-bit ids, so the room position is converted before the
    // search through all the maps.
    MapCharacter* character = FindCharacter(static_cast<int16_t>(step.m_roomId));
    if (character == nullptr)
    {
        KepTraceA("A step for room position %u, which has no character; skipped.\n", step.m_roomId);
        return;
    }
    // Reached only with a whole record, a loaded map, a cell in its grid and a known character.
    // The last value is taken as a signed byte, so 255 arrives as -1.
    character->QueueRemoteStep(step.m_map, step.m_direction, step.m_col, step.m_row, step.m_motion,
                               static_cast<int8_t>(step.m_value));
}

void MapMgr::OnMonsterStepPacket(CReceivePacket* packet)
{
    MapMonsterStepRecord step;
    if (!ReadMapMonsterStep(packet, &step))
    {
        KepTraceA("A monster's step (6312) ended early; skipped.\n");
        return;
    }
    // One trace covers every refusal: no floor with the monster, a cell outside the grid, or the
    // floor itself declining.
    if (!OnMonsterMove(static_cast<int16_t>(step.m_monsterId), step.m_map, step.m_col, step.m_row, step.m_direction,
                       step.m_motion))
        KepTraceA("A step for monster %u was not played.\n", step.m_monsterId);
}

bool MapMgr::OnMonsterMove(int16_t id, uint8_t map, int col, int row, uint8_t direction, uint8_t motion)
{
    for (const std::unique_ptr<TileMap>& floor : m_maps)
    {
        if (!floor->IsRandomFloor() || floor->FindMonster(id) == nullptr)
            continue;
        // The first floor holding the monster settles the matter; a cell outside its grid ends the
        // search and no later floor is tried.
        if (!floor->IsCellInGrid(col, row))
            return false;
        return floor->OnMonsterMove(id, map, col, row, direction, motion);
    }
    return false;
}
