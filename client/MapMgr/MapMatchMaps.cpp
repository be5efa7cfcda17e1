/*
 * Answers the match code's questions about maps by passing each call to the map manager or to a
 * shared table or manager. Only the map queries use the stored MapMgr; resources, floating numbers
 * and talk scripts go through their own GetInstance objects, so every MapMatchMaps acts on the
 * same ones. No state is kept between calls.
 */
#include "client/MapMgr/MapMatchMaps.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/talk/TalkScriptMgr.h"

bool MapMatchMaps::IsInHouse()
{
    return m_maps->IsInHouse();
}

bool MapMatchMaps::IsCurrentMapTown()
{
    return m_maps->IsCurrentMapTown();
}

// With no current map both sizes are 0 and the result is false, so the outputs are set on either
// path.
bool MapMatchMaps::GetTileGridSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (m_maps->GetCurrentMap() == nullptr)
        return false;
    m_maps->GetTileGridSize(width, height);
    return true;
}

// The manager reports whole numbers, which are converted here. Without a current map both outputs
// are 0 and the result is false.
bool MapMatchMaps::GetWorldSize(float* width, float* depth)
{
    int x = 0;
    int z = 0;
    if (m_maps->GetCurrentMap() != nullptr)
        m_maps->GetWorldSize(&x, &z);
    *width = static_cast<float>(x);
    *depth = static_cast<float>(z);
    return m_maps->GetCurrentMap() != nullptr;
}

void MapMatchMaps::LoadMapResources()
{
    MapHouseRes::GetInstance()->Load();
    MapObjRes::GetInstance()->Load();
    CCombatSkillTable::GetInstance()->LoadAll();
}

// Empties the same three tables that LoadMapResources fills; a table added to one belongs in the
// other as well.
void MapMatchMaps::ClearMapResources()
{
    MapHouseRes::GetInstance()->Clear();
    MapObjRes::GetInstance()->Clear();
    CCombatSkillTable::GetInstance()->Clear();
}

void MapMatchMaps::ClearFloatingNumbers()
{
    FloatingNumberMgr::GetInstance()->Clear();
}

void MapMatchMaps::UpdateFloatingNumbers(float seconds)
{
    FloatingNumberMgr::GetInstance()->Update(seconds);
}

void MapMatchMaps::RenderFloatingNumbers()
{
    FloatingNumberMgr::GetInstance()->Render();
}

void MapMatchMaps::AddFloatingNumber(int characterId, float x, float y, int value, bool monster)
{
    FloatingNumberMgr::GetInstance()->Add(characterId, x, y, value, monster);
}

IMatchMapCharacter* MapMatchMaps::GetLocalMapCharacter()
{
    return m_maps->GetLocalPlayer();
}

void MapMatchMaps::LoadTalkScripts(const char* indexPath)
{
    TalkScriptMgr::GetInstance()->LoadIndex(indexPath);
}

void MapMatchMaps::ClearTalkScripts()
{
    TalkScriptMgr::GetInstance()->Clear();
}
