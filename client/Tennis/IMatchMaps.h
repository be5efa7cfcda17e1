#pragma once

// What the match asks of the town and quest maps, which sit above it: whether the current map
// is a house (no sky is drawn there) or a town, its sizes for the map camera, the map resource tables loaded and freed with
// the match's scripts, and the floating numbers drawn in the match's HUD pass. client/MapMgr
// answers it; client/app hands it down.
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
    // MapHouseRes::Load and MapObjRes::Load.
    virtual void LoadMapResources() = 0;
    // MapHouseRes::Clear and the map objects' clear.
    virtual void ClearMapResources() = 0;
    // FloatingNumberMgr::Clear, Update (seconds) and Render.
    virtual void ClearFloatingNumbers() = 0;
    virtual void UpdateFloatingNumbers(float seconds) = 0;
    virtual void RenderFloatingNumbers() = 0;
};

// Until one is handed down a stand-in traces once and answers no map.
IMatchMaps* GetMatchMaps();
// Null takes it back; answers the one before (null: the stand-in).
IMatchMaps* SetMatchMaps(IMatchMaps* maps);
