#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

class IKepEffect;

// The three effects of the town, preloaded and played by index: 0 a sword hit, 1 an attack mark,
// 2 the mark of a clicked move target. The house room loads them as it opens and releases them as
// it closes.
class MapEffectList
{
public:
    enum
    {
        SwordHit = 0,
        AttackMark = 1,
        MoveMark = 2,
        EffectCount = 3
    };

    static MapEffectList* GetInstance();

    // Releases everything, then loads the effects in index order through the engine handed down;
    // the first that fails ends the load with false, the ones before it staying.
    bool Load();
    // False when that index is not loaded. With keptId the instance's id is written there and,
    // when not 0, stopped by Release.
    bool Play(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
              const D3DXMATRIX* follow, int* keptId);
    // Runs while the engine lives: what is still held when the program's statics go is dropped.
    void Release();

    int GetLoadedCount() const { return static_cast<int>(m_effects.size()); }
    int GetKeptCount() const { return static_cast<int>(m_keptIds.size()); }
    static const char* GetEffectName(int index);

private:
    MapEffectList() = default;
    MapEffectList(const MapEffectList&) = delete;
    MapEffectList& operator=(const MapEffectList&) = delete;

    std::vector<IKepEffect*> m_effects;
    std::vector<int> m_keptIds;
};
