#pragma once

#include "engine/include/KepPlatform.h"

class IKepObject;

// The fishing rod every map character holds at its racket bone, one mesh per character model,
// with its tip bone for the line. Animations: 0 rest, 1 cast, 2 struggle, 3 reel.
class FishingRodModel
{
public:
    enum
    {
        kNoAnimation = 100
    };

    FishingRodModel();
    virtual ~FishingRodModel();
    virtual void Update(float seconds);

    // Types 0-4 load FishRod_A.dat to FishRod_E.dat; any other type loads nothing. False when no
    // model results.
    bool Load(int type);
    void Release();
    void SetWorldMatrix(const D3DXMATRIX& world) { m_world = world; }
    // Ignored for the animation already asked for; it starts at the next Update.
    void SetMotion(int index, float start, int blendMs);
    void Render();
    void RenderTranslucent();
    // The tip bone's world point; (0, 0, 0) without a model or bone.
    void GetTipPosition(D3DXVECTOR3* out) const;

    IKepObject* GetModel() const { return m_model; }
    int GetRequestedAnimation() const { return m_requested; }

private:
    FishingRodModel(const FishingRodModel&) = delete;
    FishingRodModel& operator=(const FishingRodModel&) = delete;

    IKepObject* m_model;
    int m_type;
    D3DXMATRIX m_local;
    D3DXMATRIX m_world;
    int m_requested;
    int m_applied;
    int m_blendMs;
    float m_start;
    float m_speed;
    bool m_notLooped;
    int m_tipBone;
};
