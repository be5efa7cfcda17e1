#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/floor/TileMap.h"
#include "engine/include/KepExports.h"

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
    if (GetLocalPlayer() != nullptr)
        *col += 1;
}

MapCharacter* MapMgr::MoveCharacterToMap(int16_t id, int index)
{
    TileMap* target = GetMap(index);
    if (target == nullptr)
        return nullptr;
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        MapCharacter* character = map->FindCharacter(id);
        if (character == nullptr)
            continue;
        std::unique_ptr<MapCharacter> moving = map->DetachCharacter(character);
        target->AddCharacter(std::move(moving));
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
        if (id != -1)
            return static_cast<uint16_t>(id);
    }
    return 0xFFFF;
}

bool MapMgr::CanCharacterEnterCell(const MapCharacter* character, int col, int row) const
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        if (map->HasCharacter(character))
            return map->CanCharacterEnterCell(character, col, row);
    }
    return false;
}

void MapMgr::GetCharacterPosition(float* x, float* y, int16_t id, bool monster) const
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetNameTagScreenPosById(x, y, id, monster);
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
    D3DXVec3Normalize(&unit, &direction);
    return map->PickObject(&unit, &origin, out, skipLocalPlayer);
}
