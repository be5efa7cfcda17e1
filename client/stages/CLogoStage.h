/*
 * Declares a stage driven by one step number and one timer. OnOpen fills the textures, effects,
 * quads and matrices, FrameMove advances the step and draws from it, and OnClose gives the
 * textures and effects back. The getters hand out raw pointers without adding a reference, so a
 * caller must not use them after OnClose.
 */
#pragma once

#include "client/Tennis/court/CScreenFade.h"
#include "client/gui/windows/CSprite2D.h"
#include "client/stages/CStage.h"

#include <vector>

class IKepEffect;
class IKepEngine;
class IKepInput;
class IKepTextureHandle;

// Stage 4: the publisher's logo, the maker's logo and the intro effects, each framed by fades,
// then the login screen or the character selection. Escape, Space or Enter skips it. It draws
// in FrameMove and takes no packets.
class CLogoStage : public CStage
{
public:
    static constexpr int IntroEffectCount = 10;
    static constexpr int SoundPublisherDone = 23;
    static constexpr int SoundIntro = 73;
    // Compared with m_stepTimer, so the elapsed time given to FrameMove has to be in milliseconds
    // too.
    static constexpr float LogoMilliseconds = 4000.0f;

    CLogoStage();
    ~CLogoStage() override;

    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;

    int GetStep() const { return m_step; }
    float GetIntroTime() const { return m_introTime; }
    float GetStepTimer() const { return m_stepTimer; }
    const CScreenFade& GetFade() const { return m_fade; }
    const CSprite2D& GetMakerQuad() const { return m_makerQuad; }
    const CSprite2D& GetPublisherQuad() const { return m_publisherQuad; }
    IKepTextureHandle* GetMakerLogo() const { return m_makerLogo; }
    IKepTextureHandle* GetPublisherLogo() const { return m_publisherLogo; }
    const std::vector<IKepEffect*>& GetIntroEffects() const { return m_introEffects; }

private:
    void ReleaseResources();
    void LoadResources(IKepEngine* engine);
    void PlaceLogo(CSprite2D* quad, IKepTextureHandle* texture);
    void NextStep(int step);
    void StartFade(float seconds, int mode);
    void AdvanceStep(IKepEngine* engine);
    void LeaveStage();
    bool IsSkipPressed() const;
    void Draw(IKepEngine* engine, float elapsed);

    IKepTextureHandle* m_makerLogo;
    IKepTextureHandle* m_publisherLogo;
    // Holds ten entries once loaded, intro10 first and intro01 last; null marks an effect that did
    // not load.
    std::vector<IKepEffect*> m_introEffects;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    CScreenFade m_fade;
    int m_step;
    CSprite2D m_background;
    CSprite2D m_publisherQuad;
    CSprite2D m_makerQuad;
    // In milliseconds, taken from the duration of intro01; 0 when that effect is null.
    float m_introTime;
    float m_stepTimer;
};
