#pragma once

#include "client/MapMgr/minigame/fishing/FishFloat.h"
#include "client/MapMgr/minigame/fishing/FishingLine.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>

class IMiniGameHolder;

// Another player's fishing as this client shows it: the float and line replayed from the motion
// the character plays (its pending motions set the step) and from what the server reports: where
// the float came down (11209) and which fish bit (11124). Every map character holds one.
class RemoteFishingGear
{
public:
    enum Step
    {
        kNoStep = -1,
        kCast = 0,
        kWaiting = 1,
        kStruggle = 2,
        kPickingFruit = 3,
        kReeling = 4,
    };

    static constexpr float kFloatScale = 0.5f;
    static constexpr int kNibbleEffect = 38;
    static constexpr int kLandingEffect = 39;

    RemoteFishingGear();

    // Every line point on the owner's rod tip, the landing unknown, no step; the float loaded.
    void Bind(IMiniGameHolder* owner);
    void SetStep(int step) { m_step = step; }
    void SetReelBone(int bone) { m_reelBone = bone; }
    // Where the owner's float came down (11209).
    void SetLanding(const D3DXVECTOR3& point);
    // The fish that bit the owner's bait (11124).
    void SetFishId(int16_t fishId) { m_fishId = fishId; }
    // A client fish has reached the owner's float.
    void SetNibble() { m_nibble = 1; }
    void Update(float seconds);
    // Nothing until the landing is known.
    void Render();
    void StopNibbleEffect();
    void ReleaseFloat();

    // The line (start, control points, end; a point not given as the line's own rule says) and
    // its samples at a tension.
    void SetLineEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1, const D3DXVECTOR3* control2,
                     const D3DXVECTOR3* end);
    void BuildLine(float tension);
    void DrawLine();

    int GetStep() const { return m_step; }
    bool IsLandingKnown() const { return m_landingKnown != 0; }
    const D3DXVECTOR3& GetLandingPoint() const { return m_landingPoint; }
    int16_t GetFishId() const { return m_fishId; }
    bool HasNibble() const { return m_nibble != 0; }
    bool IsNibbleEffectPlaying() const { return m_nibbleEffectPlaying != 0; }
    int GetNibbleEffect() const { return m_nibbleEffect; }
    bool IsFloatPlaced() const { return m_floatPlaced != 0; }
    const FishingLine& GetLine() const { return m_line; }
    FishFloat* GetFloat() { return &m_float; }

private:
    RemoteFishingGear(const RemoteFishingGear&) = delete;
    RemoteFishingGear& operator=(const RemoteFishingGear&) = delete;

    void UpdateOtherMotion();
    void UpdateWaiting(const D3DXVECTOR3& rodTip);
    void UpdateStruggle(const D3DXVECTOR3& rodTip);
    void UpdateReeling(const D3DXVECTOR3& rodTip);
    void PlaceFloat();
    void ClearLanding();

    IMiniGameHolder* m_owner;
    int32_t m_step;
    uint8_t m_landingKnown;
    D3DXVECTOR3 m_landingPoint;
    int16_t m_fishId;
    int32_t m_reelBone;
    uint8_t m_nibbleEffectPlaying;
    int32_t m_nibbleEffect;
    uint8_t m_nibble;
    uint8_t m_splashPlayed;
    uint8_t m_floatPlaced;
    FishFloat m_float;
    FishingLine m_line;
};
