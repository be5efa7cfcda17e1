#pragma once

#include "engine/include/KepPlatform.h"

class IKepObject;

// The fishing float: a small model on the water at its position, drawn at its own scale, with
// the bone the line is tied to. Animations: 0 floating, 1 a nibble's bob, 2 pulled under.
class FishFloat
{
public:
    enum Animation
    {
        kFloating = 0,
        kNibble = 1,
        kPulledUnder = 2,
    };

    static constexpr const char* kModelFile = "Res/MapRes/EventRes/Mesh00/Float.dat";
    static constexpr float kRestScale = 0.85f;

    FishFloat();
    ~FishFloat();

    // The model from the map's engine and its bone "Bone01"; without an engine there is nothing to
    // draw and nothing failed. False when the engine could not make the model.
    bool Load();
    void Release();
    // Ignored for the animation already asked for; it starts at the next Update.
    void SetMotion(int index, float start, int blendMs);
    void Update(float seconds);
    void Render();
    // The line's end: the bone's world point, or the position without a bone.
    void GetBoneWorldPosition(D3DXVECTOR3* out) const;

    void SetPosition(const D3DXVECTOR3& position) { m_position = position; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    int GetRequestedAnimation() const { return m_requested; }
    IKepObject* GetModel() const { return m_model; }

private:
    FishFloat(const FishFloat&) = delete;
    FishFloat& operator=(const FishFloat&) = delete;

    void PlaceModel() const;

    IKepObject* m_model;
    D3DXVECTOR3 m_position;
    float m_scale;
    int m_requested;
    int m_blendMs;
    float m_start;
    int m_applied;
    float m_speed;
    bool m_notLooped;
    int m_bone;
};
