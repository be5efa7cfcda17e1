#pragma once

#include "client/MapMgr/minigame/fishing/FishFloat.h"
#include "client/MapMgr/minigame/fishing/FishingLine.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>

class IMiniGameHolder;

// The local player fishing: it asks the server whether it may start, casts the float, tells the
// server where it came down, waits for a bite, strikes and fights the fish on the fishing bar,
// and reels the float (and a caught fish) back in. Every map character holds one; only the local
// player's runs. The server's answers arrive as flags: from the client fishing manager in the
// quest map, from the house room in the town.
class PlayerFishingAction
{
public:
    enum State
    {
        INACTIVE = -1,
        THROWLURE = 0,
        WAIT4FISH = 1,
        BAITBITTEN = 2,
        FIGHT4FISH = 3,
        CANCEL = 4,
        SUCCEED = 5,
        END = 6,
    };

    // The owner's busy flag while it fishes (3 is shaking a tree).
    static constexpr int kBusyFishing = 1;
    static constexpr float kRetryDelay = 0.5f;
    // How long the start waits for its answer before the player goes free.
    static constexpr float kStartAnswerLimit = 5.0f;
    static constexpr float kCastRelease = 0.52f;
    static constexpr float kThrowTime = 1.8f;
    static constexpr float kWaitLimit = 45.0f;
    // How long a reel-in waits for the server's word that the bait is gone before it reels in all
    // the same: a server that never answers would hold the player for good.
    static constexpr float kReelAnswerLimit = 10.0f;
    static constexpr float kClickInterval = 0.45f;
    static constexpr float kEndDelay = 0.5f;
    static constexpr float kEndHold = 1.0f;
    static constexpr float kWaterHeight = -3.0f;
    // A diagonal cast comes this share of the way back towards the player.
    static constexpr float kDiagonalPullBack = 0.39f;
    static constexpr int kCastCells = 4;
    static constexpr float kBarX = 512.0f;
    static constexpr float kBarY = 680.0f;
    static constexpr int kCastSound = 258;
    static constexpr int kSplashSound = 259;
    static constexpr int kReelSound = 260;
    static constexpr int kClickSound = 261;
    static constexpr int kCatchSound = 262;
    static constexpr int kReelSplashEffect = 37;
    static constexpr int kNibbleEffect = 38;
    static constexpr int kLandingEffect = 39;

    // The state's name from the program's table; "" outside it.
    static const char* GetStateName(int state);

    PlayerFishingAction();

    // The owner, its float loaded, every line point on its rod tip, nothing pending.
    void Bind(IMiniGameHolder* owner);
    // The fishing spot's event: a free, inactive player turns towards the spot; in every state the
    // press counts, so the spot's key is also the fishing key.
    void StartTowards(const D3DXVECTOR3& spot);
    void Update(float seconds);
    // True unless the current and the next state are both INACTIVE.
    bool IsBusy() const;

    // The server's answers: 11124 (the bite), 11125 (the bait is gone), 11206 (start accepted).
    void SetBite(bool bitten, int16_t fishId, float struggleTime, int group);
    void SetBaitGone() { m_baitGone = 1; }
    void SetStartAccepted() { m_startAccepted = 1; }
    // A client fish has reached the float: its bob plays and the wait shows the ripple.
    void OnNibble();

    // The line (start, control points, end; a point not given as the line's own rule says), its
    // samples at a tension, and its drawing while it is visible.
    void SetLineEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1, const D3DXVECTOR3* control2,
                     const D3DXVECTOR3* end);
    void BuildLine(float tension);
    void DrawLine();
    // The float while it is out.
    void RenderFloat();

    int GetState() const { return m_state; }
    int GetNextState() const { return m_nextState; }
    int GetStep() const { return m_step; }
    bool IsBitten() const { return m_bitten != 0; }
    int16_t GetFishId() const { return m_fishId; }
    float GetStruggleTime() const { return m_struggleTime; }
    int GetGroup() const { return m_group; }
    bool IsStartAccepted() const { return m_startAccepted != 0; }
    bool IsBaitGone() const { return m_baitGone != 0; }
    bool HasNibble() const { return m_nibble != 0; }
    bool IsFloatVisible() const { return m_floatVisible != 0; }
    bool IsLineVisible() const { return m_lineVisible != 0; }
    int GetSuccesses() const { return m_successes; }
    int GetSuccessesNeeded() const { return m_successesNeeded; }
    const D3DXVECTOR3& GetFacing() const { return m_facing; }
    const D3DXVECTOR3& GetLandingPoint() const { return m_landingPoint; }
    const FishingLine& GetLine() const { return m_line; }
    FishFloat* GetFloat() { return &m_float; }
    const FishFloat* GetFloat() const { return &m_float; }
    int GetNibbleEffect() const { return m_nibbleEffect; }

private:
    PlayerFishingAction(const PlayerFishingAction&) = delete;
    PlayerFishingAction& operator=(const PlayerFishingAction&) = delete;

    void ResetStateValues();
    void ClearBite();
    void UpdateInactive();
    void UpdateThrowLure(float seconds);
    void UpdateFlight(float seconds);
    void UpdateWait(float seconds);
    void UpdateStrike(float seconds);
    void UpdateFight(float seconds);
    void UpdateReel(float seconds);
    void UpdateEnd();
    void StartReel();
    void ReelIn(float seconds);
    void SendReelIn();
    bool ReelAnswered();
    void PlayClicks(float seconds);
    void HoldHookedFish(const char* state);
    void LineToFloat(bool sag);
    void FollowSprings(float seconds, const D3DXVECTOR3& target1, const D3DXVECTOR3& target2, float stiffness);
    void StopNibbleEffect();
    void SendMotion(int motion, const D3DXVECTOR3* facing);
    void TakeRodTip();
    D3DXVECTOR3 FloatBone() const;
    D3DXVECTOR3 ReelBonePosition() const;

    IMiniGameHolder* m_owner;
    uint8_t m_input;
    int32_t m_state;
    int32_t m_previousState;
    int32_t m_nextState;
    float m_stateTime;
    int32_t m_step;
    uint8_t m_lineSet;
    uint8_t m_requestSent;
    uint8_t m_soundPlayed;
    int32_t m_successes;
    int32_t m_successesNeeded;
    float m_phase;
    float m_lineTension;
    float m_castAngles[2];
    D3DXVECTOR3 m_rodTip;
    D3DXVECTOR3 m_reelStart;
    D3DXVECTOR3 m_landingPoint;
    D3DXVECTOR3 m_facing;
    FishingLine m_line;
    uint8_t m_lineVisible;
    // The spring history (the targets' previous places) and the two smoothed control points.
    D3DXVECTOR3 m_previousTargets[2];
    D3DXVECTOR3 m_springPoints[2];
    FishFloat m_float;
    uint8_t m_floatVisible;
    int32_t m_nibbleEffect;
    uint8_t m_nibble;
    uint8_t m_bitten;
    int16_t m_fishId;
    float m_struggleTime;
    int32_t m_group;
    uint8_t m_startAccepted;
    uint8_t m_baitGone;
    // Our own: when the reel-in went out, to bound the wait for its answer.
    float m_reelSentAt;
    uint8_t m_reeledIn;
    int32_t m_reelBone;
};
