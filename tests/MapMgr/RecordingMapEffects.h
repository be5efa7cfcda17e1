#pragma once

#include "client/MapMgr/objects/IMapEffects.h"
#include "tests/support/match/MatchEngine.h"

#include <string>
#include <vector>

// The map objects' effects recorded as "14 1.5 10,0,-15 0,0,-1" (those started with an id "38 1
// 10,-3,-15 0,0,1 =101", ids counting from 101) and the floors' ground markers as "10,0.185,-15 8"
// while it lives.
class RecordingMapEffects : public IMapEffects
{
public:
    RecordingMapEffects() : m_previous(SetMapEffects(this)) {}
    ~RecordingMapEffects() override { SetMapEffects(m_previous); }
    RecordingMapEffects(const RecordingMapEffects&) = delete;
    RecordingMapEffects& operator=(const RecordingMapEffects&) = delete;

    void PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) override
    {
        played.push_back(std::to_string(index) + " " + MatchLogNumber(scale) + " " + MatchLogVector(position) + " " +
                         MatchLogVector(direction));
    }

    int PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) override
    {
        const int id = m_nextId++;
        played.push_back(std::to_string(index) + " " + MatchLogNumber(scale) + " " + MatchLogVector(position) + " " +
                         MatchLogVector(direction) + " =" + std::to_string(id));
        return id;
    }

    void DrawGroundMarker(const D3DXVECTOR3* centre, float size) override
    {
        markers.push_back(MatchLogVector(centre) + " " + MatchLogNumber(size));
    }

    IKepTextureHandle* GetSharedItemTexture(int index) override { return index == 0 ? sharedTexture : nullptr; }

    std::vector<std::string> played;
    std::vector<std::string> markers;
    // The racket tails' texture the characters are handed; none unless the test gives one.
    IKepTextureHandle* sharedTexture = nullptr;

private:
    IMapEffects* m_previous;
    int m_nextId = 101;
};
