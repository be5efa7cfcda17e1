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
// It builds the court as the stage file's parser reads it.
class CMatchStage : public IStageBuilder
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
    ~CMatchStage() override;

    // Loads the court when needed, then restarts its effects and sets the engine's fog range.
    // False when the stage file cannot be used.
    bool Setup(int courtIndex, int gameType, int graphicObject, bool optimizeLoading);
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

    // IStageBuilder: what the parser reads is made at once; a failure leaves what was made before
    // until Release.
    void SetShadowColor(const unsigned char rgba[4]) override;
    void BuildSky(const CStageInfo& info) override;
    bool BuildWorld(const std::string& file) override;
    // The loading keep-alive: without it the server drops a client that loads a large court.
    void BeginSection() override;
    bool BuildObject(const std::string& file) override;
    void BuildDecoration(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation) override;
    void BuildEffect(const StageEffectEntry& effect) override;

private:
    CMatchStage(const CMatchStage&) = delete;
    CMatchStage& operator=(const CMatchStage&) = delete;

    bool Load(int courtIndex, int gameType, int graphicObject);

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
