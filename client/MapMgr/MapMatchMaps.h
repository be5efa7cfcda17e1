/*
 * Lets match code reach the map side through the IMatchMaps interface, so that it need not include
 * the map manager's own header. Each method overrides one of that interface's, and the object
 * holds nothing but a pointer to the manager.
 */
#pragma once

#include "client/Tennis/match/IMatchMaps.h"

class MapMgr;

// The match's questions of the maps, answered by the map manager it is given.
class MapMatchMaps : public IMatchMaps
{
public:
    explicit MapMatchMaps(MapMgr* maps) : m_maps(maps) {}

    bool IsInHouse() override;
    bool IsCurrentMapTown() override;
    bool GetTileGridSize(int* width, int* height) override;
    bool GetWorldSize(float* width, float* depth) override;
    void LoadMapResources() override;
    void ClearMapResources() override;
    void ClearFloatingNumbers() override;
    void UpdateFloatingNumbers(float seconds) override;
    void RenderFloatingNumbers() override;
    void AddFloatingNumber(int characterId, float x, float y, int value, bool monster) override;
    IMatchMapCharacter* GetLocalMapCharacter() override;
    void LoadTalkScripts(const char* indexPath) override;
    void ClearTalkScripts() override;

private:
    // Not owned: nothing here deletes it. It is used without a null check, so it must be valid and
    // outlive this object.
    MapMgr* m_maps;
};
