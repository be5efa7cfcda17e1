/*
 * Keeps the map's characters in one owning list and finds them by id, name, cell or ray. Searches
 * walk that list from the front, so order of arrival decides between equal matches. Ownership
 * enters through CreateCharacter or AddCharacter and leaves through DetachCharacter, which lets a
 * character change maps alive, or ends in DeleteCharacter. Pointers handed out by the finders are
 * borrowed and dangle once the character is deleted.
 */
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/config/MapCell.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

MapCharacter* TileMap::CreateCharacter(int kind, int model)
{
    std::unique_ptr<MapCharacter> character(new MapCharacter);
    character->SetMap(this);
    character->m_kind = kind;
    // Map and kind are already set when Load runs. On failure the unique_ptr destroys the
    // half-made character and the list stays untouched.
    if (!character->Load(model, m_pathFinder.get()))
        return nullptr;
    character->AttachHeldItem(0, "Bone_Racket");
    m_characters.push_back(std::move(character));
    // The local pointer is empty after the move, so the result is read back from the list.
    return m_characters.back().get();
}

void TileMap::AddCharacter(std::unique_ptr<MapCharacter> character)
{
    // Refusing null keeps the list free of empty entries, which the loops here dereference
    // unchecked.
    if (!character)
        return;
    // DetachCharacter does not touch the character's map, so a character moving over is pointed at
    // its new one here.
    character->SetMap(this);
    m_characters.push_back(std::move(character));
}

std::unique_ptr<MapCharacter> TileMap::DetachCharacter(MapCharacter* character)
{
    for (auto it = m_characters.begin(); it != m_characters.end(); ++it)
    {
        if (it->get() != character)
            continue;
        // Ownership is moved out before the erase, which would otherwise destroy the character.
        std::unique_ptr<MapCharacter> detached = std::move(*it);
        m_characters.erase(it);
        return detached;
    }
    return nullptr;
}

bool TileMap::DeleteCharacter(int16_t id)
{
    for (auto it = m_characters.begin(); it != m_characters.end(); ++it)
    {
        if ((*it)->m_objectId != id)
            continue;
        // Erasing destroys the character and invalidates the iterator, hence the immediate return.
        m_characters.erase(it);
        return true;
    }
    return false;
}

bool TileMap::HasCharacter(const MapCharacter* character) const
{
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        // Only addresses are compared; the argument itself is not dereferenced.
        if (each.get() == character)
            return true;
    }
    return false;
}

MapCharacter* TileMap::FindCharacter(int16_t id) const
{
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        if (each->m_objectId == id)
            return each.get();
    }
    return nullptr;
}

int TileMap::FindCharacterIdByName(const wchar_t* name) const
{
    if (name == nullptr)
        return -1;
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        if (std::wcscmp(each->GetCharInfo().m_name, name) == 0)
            return each->m_objectId;
    }
    return -1;
}

MapCharacter* TileMap::GetCharacter(int index) const
{
    if (index < 0 || index >= GetCharacterCount())
        return nullptr;
    return m_characters[static_cast<size_t>(index)].get();
}

MapCharacter* TileMap::GetLocalPlayer() const
{
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        if (each->m_kind == MapObject::KindStartPoint)
            return each.get();
    }
    return nullptr;
}

int TileMap::FindNearestCharacterId(int col, int row) const
{
    int found = -1;
    float nearest = 0.0f;
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        int eachCol = 0;
        int eachRow = 0;
        each->GetCell(&eachCol, &eachRow);
        const float distance = std::hypot(static_cast<float>(eachCol - col), static_cast<float>(eachRow - row));
        // An id of -1 means nothing found yet, and the strict comparison keeps the earlier
        // character on a tie: from (10, 10), characters at (13, 14) and (10, 15) are both 5 cells
        // away and the first listed wins.
        if (found == -1 || distance < nearest)
        {
            found = each->m_objectId;
            nearest = distance;
        }
    }
    return found;
}

int TileMap::FindCharacterWithin(float radius, int col, int row) const
{
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        int eachCol = 0;
        int eachRow = 0;
        each->GetCell(&eachCol, &eachRow);
        // Cell offsets are scaled to world units to match radius: with 5-unit cells, 3 columns and
        // 4 rows away is hypot(15, 20) = 25, still inside a radius of 25.
        const float distance = std::hypot(kMapCellSize * static_cast<float>(eachCol - col),
                                          kMapCellSize * static_cast<float>(eachRow - row));
        if (distance <= radius)
            return each->m_objectId;
    }
    return -1;
}

void TileMap::GetNameTagScreenPosById(float* x, float* y, int16_t id, bool monster) const
{
    // The flag picks the list to search, so a monster and a character sharing an id are not mixed
    // up.
    const MapCharacter* character = monster ? static_cast<const MapCharacter*>(FindMonster(id)) : FindCharacter(id);
    if (character == nullptr)
        return;
    D3DXVECTOR3 point;
    character->GetNameTagScreenPos(&point);
    *x = point.x;
    *y = point.y;
}

bool TileMap::PickObject(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin, MapObject** out,
                         bool skipLocalPlayer) const
{
    *out = nullptr;
    // List order decides, not distance along the ray: a monster that is hit wins even over a
    // character standing closer.
    for (const std::unique_ptr<MapMonster>& each : m_monsters)
    {
        if (!each->IsHitByRay(direction, origin))
            continue;
        *out = each.get();
        return true;
    }
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        if (skipLocalPlayer && each->m_kind == MapObject::KindStartPoint)
            continue;
        if (!each->IsHitByRay(direction, origin))
            continue;
        *out = each.get();
        return true;
    }
    return false;
}

void TileMap::RenderCharacters(int pass)
{
    for (const std::unique_ptr<MapCharacter>& each : m_characters)
    {
        int col = 0;
        int row = 0;
        // The qualified call takes MapObject's own cell, not a version MapCharacter may put in its
        // place.
        each->MapObject::GetCell(&col, &row);
        // A tile spans two cells each way, so cell (7, 4) is tested as tile (3, 2). House maps
        // skip the test and draw everyone.
        if (m_house == 0 && !IsTileVisible(col / 2, row / 2))
            continue;
        if (pass == 0)
        {
            each->Render();
            each->RenderAttachedItems();
        }
        else
        {
            each->RenderTranslucent();
            each->RenderAttachedItemsTranslucent();
        }
    }
}
