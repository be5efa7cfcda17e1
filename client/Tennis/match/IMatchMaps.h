#pragma once

class IMatchMapCharacter;

// What the match asks of the town and quest maps, which sit above it: whether the current map
// is a house (no sky is drawn there) or a town, its sizes for the map camera, the map resource
// tables loaded and freed with the match's scripts, the floating numbers the battle skills
// add and the match's HUD pass draws, and the talk scripts of the in-match tutorial. client/MapMgr answers it; client/app hands it down.
class IMatchMaps
{
public:
    virtual ~IMatchMaps() = default;

    // MapMgr::IsInHouse: a current map exists and is a house.
    virtual bool IsInHouse() = 0;
    // MapMgr::IsCurrentMapTown: the current map is neither a random floor nor a house.
    virtual bool IsCurrentMapTown() = 0;
    // MapMgr::GetTileGridSize (tiles across and down) and GetWorldSize (units across, and down the
    // map as z runs: negative) of the current map; without one, false and zero sizes.
    virtual bool GetTileGridSize(int* width, int* height) = 0;
    virtual bool GetWorldSize(float* width, float* depth) = 0;
    // MapHouseRes::Load, MapObjRes::Load and the map characters' combat skills.
    virtual void LoadMapResources() = 0;
    // MapHouseRes::Clear, the map objects' clear and the combat skills'.
    virtual void ClearMapResources() = 0;
    // FloatingNumberMgr::Clear, Update (seconds) and Render.
    virtual void ClearFloatingNumbers() = 0;
    virtual void UpdateFloatingNumbers(float seconds) = 0;
    virtual void RenderFloatingNumbers() = 0;
    // FloatingNumberMgr::Add: a hit-point change shown at a screen point (x, y in pixels), following
    // the map character with that id (-1: none; monster: the monster's object id).
    virtual void AddFloatingNumber(int characterId, float x, float y, int value, bool monster) = 0;
    // MapMgr::GetLocalPlayer: the local player's map character, which the map camera follows;
    // null while there is none.
    virtual IMatchMapCharacter* GetLocalMapCharacter() = 0;
    // TalkScriptMgr::LoadIndex (the index file) and Clear: the tutorial's talk texts.
    virtual void LoadTalkScripts(const char* indexPath) = 0;
    virtual void ClearTalkScripts() = 0;
};

// Until one is handed down a stand-in traces once and answers no map.
IMatchMaps* GetMatchMaps();
// Null takes it back; answers the one before (null: the stand-in).
IMatchMaps* SetMatchMaps(IMatchMaps* maps);
