#pragma once

#include "client/Tennis/court/CStageInfo.h"

#include <memory>
#include <vector>

class CSkyDome;
class CStageObject;
class IKepEffect;
class IKepEngine;
class IKepObject;

// The court of a match as its stage file describes it: the sky, the world objects, the
// decorations, the stage effects and the collision mesh, loaded again only when the court, the
// game type or the object detail changed (or OptimizeLoading is off). TennisGameMgr owns one.
class CMatchStage
{
public:
    struct EffectRecord
    {
        D3DXVECTOR3 m_position;
        D3DXVECTOR3 m_head;
        // Null when the file could not be loaded: the record stays and plays nothing.
        IKepEffect* m_effect;
    };

    explicit CMatchStage(IKepEngine* engine);
    ~CMatchStage();

    // Loads the court when needed, then restarts its effects and sets the engine's fog range.
    // False when the stage file cannot be used.
    bool Setup(int courtIndex, int gameType, int graphicObject, bool optimizeLoading);
    // Makes what a read stage file names; false when its world or an Object mesh cannot be made
    // (what was made before stays until Release).
    bool Build(const CStageInfo& info);
    void AddStageObject(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation);
    void StartEffects();
    // Stops the playing effect instances; the records stay for the next start.
    void StopEffects();
    void Release();
    // The sky of a town or house scene in place of the court's (null: no sky).
    void ReplaceSky(std::unique_ptr<CSkyDome> sky);

    const CStageInfo& GetInfo() const { return m_info; }
    CSkyDome* GetSky() const { return m_sky.get(); }
    const std::vector<IKepObject*>& GetWorldObjects() const { return m_worldObjects; }
    const std::vector<std::unique_ptr<CStageObject>>& GetStageObjects() const { return m_stageObjects; }
    const std::vector<EffectRecord>& GetEffects() const { return m_effects; }
    const std::vector<int>& GetPlayingEffects() const { return m_playingEffects; }
    int GetCourtIndex() const { return m_courtIndex; }

private:
    CMatchStage(const CMatchStage&) = delete;
    CMatchStage& operator=(const CMatchStage&) = delete;

    bool Load(int courtIndex, int gameType, int graphicObject);
    void BuildSky(const CStageInfo& info);

    IKepEngine* m_engine;
    CStageInfo m_info;
    std::unique_ptr<CSkyDome> m_sky;
    std::vector<IKepObject*> m_worldObjects;
    std::vector<std::unique_ptr<CStageObject>> m_stageObjects;
    std::vector<EffectRecord> m_effects;
    std::vector<int> m_playingEffects;
    // The keys of the loaded stage; -1 while none is loaded.
    int m_courtIndex = -1;
    int m_gameType = -1;
    int m_graphicObject = -1;
};
