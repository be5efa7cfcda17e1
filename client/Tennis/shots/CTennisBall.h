#pragma once

#include "client/Tennis/match/IMatchReferee.h"
#include "client/Tennis/shots/CBallEffectGroup.h"
#include "client/Tennis/tables/CBallFlight.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/net/CNetObject.h"

#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <vector>

class CBallSetTable;
class CTennisPlayer;
class IKepEffTrailObj;
class IKepEngine;
class IKepObject;
class IKepTextureHandle;
class IMatch;

// The ball of a match, through which every shot passes: a player's hit planner queues a shot,
// the ball sends it as packet 3003 (or, in the local game types, keeps it pending at once),
// applies it when it reaches the point of impact on its path, flies the shot's segments with its
// CBallFlight, and plays the hit and bounce effects and sounds. Net id 30: the main session asks
// it for its shot packets every frame and hands it every 3003 addressed to 30.
class CTennisBall : public CNetObject
{
public:
    static constexpr int32_t kNetId = 30;
    // The height of the ball's centre on the ground.
    static constexpr float kRestHeight = CBallFlight::kRestHeight;
    // The host resends a shot after this long without a ball in play (milliseconds).
    static constexpr float kIdleShotMs = 20000.0f;
    static constexpr int kNoPendingSegment = 999;
    static constexpr float kNoPendingParameter = 1.1f;
    static constexpr int kMaxChargeLevel = 2;

    // The manager is the match the ball belongs to: its players, effects and stage.
    explicit CTennisBall(IMatch* manager);
    ~CTennisBall() override;

    // The model, the path buffers and the two trails; false when the engine made none of the
    // model or a trail (the ball then flies undrawn).
    bool InitResources(IKepEngine* engine);
    // Borrowed; also forgets the trail texture.
    void SetBallSettings(const CBallSetTable* table);
    void SetNetId(int32_t netId) { CNetObject::SetNetId(netId); }
    // One emitter per file name for the player's racket specials.
    void AddEffectGroup(const std::vector<const char*>& attackFiles, const std::vector<const char*>& defenceFiles,
                        int playerId);
    const std::vector<std::unique_ptr<CBallEffectGroup>>& GetEffectGroups() const { return m_effectGroups; }

    // The frame (milliseconds) and the three draw passes.
    void Update(float elapsedMs);
    void Render();
    void RenderUntextured();
    void RenderTrails();

    // The one way in for a shot: pending at once in the local game types, else sent when send is
    // set. The AI's speed modifier is added to the shot in place.
    void QueueShot(float hitParameter, int segment, CShotRecord* shot, bool send);
    void QueueShotEvent(float hitParameter, int segment, const CShotRecord& shot);

    bool GetSendPacket(CSendPacket* packet, bool* reliable) override;
    // Takes a 3003 whose body is whole; anything else changes nothing.
    bool ReceivePacket(CReceivePacket* packet) override;

    // The frame's steps, in the order Update runs them.
    void ProcessIncomingShots();
    void ProcessPendingShot();
    bool TryHoldForSpecialMovie();
    void StartSpecialMovie();
    // No cut-scene runs (none can without a match).
    bool IsMovieIdle() const;
    void ApplyShot(const CShotRecord& shot);
    void MoveAlongPath(float elapsedMs);
    void UpdateTrails(float elapsedMs);
    void UpdateEffectEmitters();
    void RefereeCheck();
    void GuardianRefereeCheck();
    // What the judging step reads of the ball.
    RefereeBallState GetRefereeState() const;

    void PlayHitEffect(const CShotRecord& shot);
    void PlayHitSound(const CShotRecord& shot);
    void PlaySpecialShotEmitters(const CShotRecord& shot);
    void PlayBounceEffect(const D3DXVECTOR3& point);
    // The under-shot's effects where it dives into the court and comes out (k 0, type 18 only).
    void PlayTunnelEffects(int k, const D3DXVECTOR3& oldPosition, const D3DXVECTOR3& newPosition);

    // Round control.
    void Reset();
    void SetInPlay(bool inPlay);
    void SetPosition(const D3DXVECTOR3& position);

    // Where the ball is and where it goes.
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    // The landing point of segment min(n, 2).
    D3DXVECTOR3 GetSegmentEnd(int n) const;
    float GetSegmentAccel(int n) const;
    // The current speed on the segment in use, else the start speed of segment n.
    float GetSegmentSpeed(int n) const;
    void GetBouncePoint(uint8_t* flag, D3DXVECTOR3* point) const;
    void GetDirection(D3DXVECTOR3* out) const;
    D3DXVECTOR3 GetFlightDirection() const;
    // The horizontal landing tangent of curve 0, normalised.
    D3DXVECTOR3 GetLandingDirection() const;
    bool IsHeadingToSide(const D3DXVECTOR3& facing) const;
    // The first argument is not read.
    bool CanBeReturned(const CTennisPlayer* ignored, const D3DXVECTOR3& facing) const;

    // The path queries of the flight, from the ball's own position.
    void GetCurvePoint(D3DXVECTOR3* out, int n, float t) const { m_flight.GetCurvePoint(out, n, t); }
    bool PointAtZ(float z, int n, float* t, D3DXVECTOR3* out) const { return m_flight.PointAtZ(z, n, t, out); }
    bool PointAtHeightFalling(float h, int n, float* t, D3DXVECTOR3* out) const
    {
        return m_flight.PointAtHeightFalling(h, n, t, out);
    }
    float PathLengthToZ(int n, float z) const { return m_flight.PathLengthToZ(n, m_position.z, z); }
    // Seconds until the ball reaches the plane z along segments 0 and 1 at their speeds (lengths
    // of 0.01 or less skipped).
    float GetTimeToArrive(float z) const;
    const CBallFlight& GetFlight() const { return m_flight; }

    // The state the players, the AI, the referee and the HUD read.
    bool IsInPlay() const { return m_inPlay; }
    bool IsVisible() const { return m_visible; }
    bool IsHeld() const { return m_held; }
    bool IsCutSceneHold() const { return m_cutSceneHold; }
    int32_t GetCutScenePlayer() const { return m_cutScenePlayer; }
    int32_t GetShotCount() const { return m_shotCount; }
    // k: landings since the last shot (the segment in use is min(k, 2)).
    int32_t GetBounceCount() const { return m_bounceCount; }
    int32_t GetBounceCountSinceReset() const { return m_bouncesSinceReset; }
    int GetSegmentIndex() const { return m_bounceCount < 2 ? m_bounceCount : 2; }
    float GetSegmentParameter() const { return m_segmentParameter; }
    // Segment 0 holds the current shot: its type and its player (the last hitter).
    int32_t GetCurrentShotType() const { return m_flight.GetSegment(0).m_shotType; }
    int32_t GetLastHitterId() const { return m_flight.GetSegment(0).m_playerId; }
    bool IsCurrentShotLob() const { return GetCurrentShotType() == 2; }
    int32_t GetLastHitterTeam() const { return m_lastHitterTeam; }
    bool HasPendingShot() const { return m_hasPendingShot; }
    const CShotRecord& GetPendingShot() const { return m_pendingShot; }
    int32_t GetPendingSegment() const { return m_pendingSegment; }
    float GetPendingParameter() const { return m_pendingParameter; }
    // Types above 8 are the racket specials.
    bool IsPendingShotSpecial() const { return m_hasPendingShot && m_pendingShot.m_shotType > 8; }
    bool HasLastShot() const { return m_hasLastShot; }
    const CShotRecord& GetLastShot() const { return m_lastShot; }
    IKepTextureHandle* GetTrailTexture() const { return m_trailTexture; }
    float GetIdleTime() const { return m_idleTime; }
    const std::list<CNetEvent*>& GetOutgoingEvents() const { return m_sendEvents; }

    // The referee's flags.
    bool m_judgingArmed = true;
    bool m_receiverCheckArmed = true;
    bool m_landingCheckArmed = true;

private:
    CTennisBall(const CTennisBall&) = delete;
    CTennisBall& operator=(const CTennisBall&) = delete;

    void UpdateIdleWatchdog(float elapsedMs);
    // Some player holds the ball for its serve (on the host, a remote server's stand-in too).
    bool IsHeldForServe() const;
    void RunJudging();
    void DropHiddenShooter();
    bool PassesFilters(const CShotRecord& shot) const;
    void KeepPending(float hitParameter, int segment, const CShotRecord& shot);
    void ClearPending();
    void ReleasePlayers(int32_t exceptId);
    void HoldPlayers();
    void StartSmashReturnStreak(const CShotRecord& shot);
    void PlaceLobMarker(const CShotRecord& shot);
    void BuildFlight(const CShotRecord& shot);
    void BuildNextBounce();
    void UpdateTrailLength(float speed);
    void SetTrailsActive(bool active);
    void DrawAtPosition(bool untextured);
    CTennisPlayer* FindPlayer(int32_t id) const;
    void PlaySound(int index) const;
    int GetStageNumber() const;

    IMatch* m_manager;
    const CBallSetTable* m_settings = nullptr;
    IKepTextureHandle* m_trailTexture = nullptr;
    IKepObject* m_model = nullptr;
    std::vector<std::unique_ptr<CBallEffectGroup>> m_effectGroups;
    bool m_inPlay = false;
    float m_segmentParameter = 0.0f;
    bool m_hasPendingShot = false;
    int32_t m_pendingSegment = kNoPendingSegment;
    float m_pendingParameter = kNoPendingParameter;
    CShotRecord m_pendingShot;
    int32_t m_bounceCount = 0;
    bool m_held = false;
    bool m_cutSceneHold = false;
    int32_t m_cutScenePlayer = -1;
    bool m_hasLastShot = false;
    CShotRecord m_lastShot;
    D3DXMATRIX m_world;
    D3DXVECTOR3 m_position{ 1000.0f, -100.0f, 0.0f };
    CBallFlight m_flight;
    D3DXVECTOR3 m_hitDirection{ 0.0f, 0.0f, 1.0f };
    bool m_visible = true;
    // 0: the horizontal ribbon, 1: the vertical one.
    IKepEffTrailObj* m_trails[2] = { nullptr, nullptr };
    int32_t m_shotCount = 0;
    int32_t m_bouncesSinceReset = 0;
    int32_t m_lastHitterTeam = -1;
    bool m_lobMarker = false;
    D3DXVECTOR3 m_lobMarkerPoint{ 0.0f, 0.0f, 0.0f };
    float m_idleTime = 0.0f;
};
