#pragma once

#include "client/MapMgr/minigame/FishingBar.h"
#include "client/MapMgr/minigame/TaikoMgr.h"
#include "client/gui/windows/CSprite2D.h"

#include <cstdint>

class IKepEngine;
class IKepTextureHandle;

// The owner of the map mode's screen mini-games: the fishing bar, the taiko rhythm game and the
// hit/miss picture shown after a try. One manager for the program; the screens running the map
// mode set it up on entry, update and draw it every frame and shut it down on leaving.
class GathererMgr
{
public:
    enum ResultState
    {
        kResultNone = 0,
        kResultHit = 1,
        kResultMiss = 2,
    };

    static constexpr int kHitSound = 222;
    static constexpr int kMissSound = 223;
    static constexpr const char* kResultTextureFile = "Res/GuiRes/Ingame/InGameTuto";

    static GathererMgr* GetInstance();

    // The hit/miss picture's texture on engine, the bar and the rhythm game; active after.
    void Initialize(IKepEngine* engine);
    void Shutdown();
    // The picture with its sound, fading out over a second.
    void ShowTreeResult(bool hit);
    // The picture's centre goes 100 pixels above (x, y).
    void SetResultPosition(float x, float y);
    void Update(float seconds);
    // The screen pass: the picture, the bar, the rhythm game.
    void Render();

    bool IsActive() const { return m_active != 0; }
    int GetResultState() const { return m_resultState; }
    float GetResultFadeTime() const { return m_resultFadeTime; }
    const CSprite2D& GetResultImage() const { return m_resultImage; }
    IKepTextureHandle* GetResultTexture() const { return m_resultTexture; }
    FishingBar* GetFishingBar() { return &m_fishingBar; }
    TaikoMgr* GetTaikoMgr() { return &m_taiko; }
    // Back to a manager never set up.
    void ResetForTests();

private:
    GathererMgr();
    GathererMgr(const GathererMgr&) = delete;
    GathererMgr& operator=(const GathererMgr&) = delete;

    uint8_t m_active;
    IKepTextureHandle* m_resultTexture;
    RECT m_missRect;
    RECT m_hitRect;
    CSprite2D m_resultImage;
    int32_t m_resultState;
    float m_resultFadeTime;
    float m_resultOffset[2];
    FishingBar m_fishingBar;
    TaikoMgr m_taiko;
};
