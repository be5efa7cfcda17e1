#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class CTennisBall;
class CTennisPlayer;
class IMatch;
struct MatchInputRecord;

// The keys a computer player holds, as a human's keyboard would: per key a hold counter (frames
// still to hold, -1 until changed, 0 released) and the pressed flag derived from it. Up and down
// release each other, as do left and right.
class CAIVirtualKeys
{
public:
    enum Key
    {
        KeyA = 0,
        KeyS,
        KeyD,
        KeySpace,
        KeyUp,
        KeyDown,
        KeyLeft,
        KeyRight,
        KeyCount,
    };

    CAIVirtualKeys() { ReleaseAll(); }

    // frames > 0 holds that many frames, -1 until changed, 0 releases.
    void Set(Key key, int frames);
    void ReleaseAll();
    // A frame passed: every counter above 0 loses one.
    void CountDown();
    bool IsPressed(Key key) const { return m_pressed[key]; }
    int GetCounter(Key key) const { return m_counters[key]; }
    // The keys as the input record holds them; the four partner-command bytes stay as they are.
    void WriteTo(MatchInputRecord* input) const;

private:
    void Refresh(Key key) { m_pressed[key] = m_counters[key] != 0; }

    int m_counters[KeyCount];
    bool m_pressed[KeyCount];
};

// A court cell: column across, row along.
struct AICell
{
    int x;
    int z;
    bool operator==(const AICell& other) const { return x == other.x && z == other.z; }
    bool operator!=(const AICell& other) const { return !(*this == other); }
};

// One level row of the AI files: the file's Default values repeated, then the level's own.
struct AILevelParams
{
    int32_t m_level;
    uint32_t m_cellsX;
    uint32_t m_cellsZ;
    uint32_t m_cellsXDoubles;
    uint32_t m_netPlayDistance;
    uint32_t m_receiveDistance;
    bool m_tackle;
    bool m_charge;
    bool m_smash;
    bool m_predictMovement;
    bool m_hitDirection;
    bool m_slice;
    bool m_lob;
    bool m_netPlay;
    bool m_skillShot;
    uint32_t m_serveProbability;
    uint32_t m_attackSkillShotChance;
    uint32_t m_defendSkillShotChance;
    bool m_pickupCrystal;
    float m_crystalRadius;
    float m_ballSpeedFactor;
};

// A computer player's control, owned by its CTennisPlayer: it perceives the match, runs a state
// machine of 18 states on 13 events, reasons in court cells and writes the keys it holds into
// the player's input record each frame, where a local player's keyboard writes them. The
// concrete classes (singles, doubles) implement the states.
class TennisAIBase
{
public:
    enum Event
    {
        EVENT_No_Event = 0,
        EVENT_Player_Serving,
        EVENT_TeamMate_Serving,
        EVENT_Enemy_Serving,
        EVENT_Ball_Incoming,
        EVENT_Ball_Went_By,
        EVENT_Ball_Going_Away,
        EVENT_Player_Hit,
        EVENT_Picked_Up_Crystal,
        EVENT_AICourt_Cell_Change,
        EVENT_Incoming_Flash,
        EVENT_Flashbanged,
        EVENT_End_of_Round,
        MAX_EVENTS,
    };

    enum State
    {
        STATE_No_State = 0,
        STATE_New_Round,
        STATE_Idle,
        STATE_Serving,
        STATE_Guardian_Serve,
        STATE_TeamMate_Serving,
        STATE_Positioning4Serve,
        STATE_Receiving_Serve,
        STATE_Preparing2Hit,
        STATE_Hitting,
        STATE_SkillShotDefense,
        STATE_Positioning,
        STATE_Doubles_Positioning,
        STATE_Reposition2NewCell,
        STATE_Crystal_Hunt,
        STATE_Use_Crystal,
        STATE_Incoming_Flash,
        STATE_Flashbanged,
        MAX_STATES,
        // No handler: the AI stands still until the next round resets it (the doubles AI without
        // a last hitter to follow).
        STATE_Stalled = MAX_STATES,
    };

    enum
    {
        ZoneCount = 18,
        ZonesPerHalf = 9,
    };

    // The names of the events, as the trace would print them.
    static const wchar_t* const kEventNames[MAX_EVENTS];

    TennisAIBase(CTennisPlayer* player, int level);

    // The state handlers, in state order; a class leaves the ones it does not play empty.
    virtual void OnNoState() = 0;
    virtual void OnNewRound() = 0;
    virtual void OnIdle() = 0;
    virtual void OnServing() = 0;
    virtual void OnGuardianServe() = 0;
    virtual void OnTeamMateServing() = 0;
    virtual void OnPositioning4Serve() = 0;
    virtual void OnReceivingServe() = 0;
    virtual void OnPreparing2Hit() = 0;
    virtual void OnHitting() = 0;
    virtual void OnSkillShotDefense() = 0;
    virtual void OnPositioning() = 0;
    virtual void OnDoublesPositioning() = 0;
    virtual void OnReposition2NewCell() = 0;
    virtual void OnCrystalHunt() = 0;
    virtual void OnUseCrystal() = 0;
    virtual void OnIncomingFlash() = 0;
    virtual void OnFlashbanged() = 0;
    virtual void OnUnused() = 0;
    virtual ~TennisAIBase();
    virtual void Reset() = 0;
    // One frame: the input record to fill and the frame time in seconds.
    virtual void Update(MatchInputRecord* input, float seconds) = 0;
    virtual void OnInputWritten(MatchInputRecord* input) = 0;
    virtual void WorldToCell(const D3DXVECTOR3& position, AICell* cell) const = 0;
    virtual bool CheckEnemyReach() const = 0;
    virtual bool IsCellInCourt(const AICell& cell, int zone) const = 0;

    // An inactive control keeps its perception and states but writes no input.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetLevel(int level);
    // A player left the match: every reference to it goes.
    void ForgetPlayer(int playerId);
    void SetEndOfRound() { m_endOfRound = true; }
    float GetArrivalEstimate() const;
    bool CanTake() const { return m_canTake; }

    CTennisPlayer* GetPlayer() const { return m_player; }
    int GetState() const { return m_state; }
    // The crystals of the own side being tracked this frame: 0, 1 or 2.
    int GetTrackedCrystalCount() const { return m_firstCrystal == 0 ? 0 : (m_secondCrystal ? 2 : 1); }
    int GetEvent() const { return m_event; }
    float GetTimeInState() const { return m_timeInState; }
    const AICell& GetOwnCell() const { return m_ownCell; }
    const AICell& GetTargetCell() const { return m_targetCell; }
    const AILevelParams& GetLevelParams() const { return m_params; }
    AILevelParams* LevelParams() { return &m_params; }
    const CAIVirtualKeys& GetKeys() const { return m_keys; }
    CTennisPlayer* GetEnemy() const { return m_enemy1; }
    int GetEnemyId() const { return m_enemy1Id; }
    // The zone table both halves share: (x min, z min, x max, z max); zones 9 to 17 are side 0's.
    const float* GetZone(int zone) const { return m_zones[zone]; }
    // Cells across and along (at least 1 each, so no cell arithmetic divides by zero).
    int CellsAcross() const;
    int CellsAlong() const;

protected:
    // The frame shared by the concrete classes (steps 1 to 12): up to the state change, then the
    // handler and the keys; the doubles AI takes its partner's commands between the two.
    void RunFrame(MatchInputRecord* input, float seconds);
    void BeginFrame(float seconds);
    void FinishFrame(MatchInputRecord* input);
    void RunHandler(int state);
    void Perceive();
    // The field items on the player's side, as the level's crystal pickup allows.
    void PerceiveCrystals();
    void RaiseEvent();

    void ResetBase();
    void ClearSubState();
    void StepTowardTarget();
    bool IsBallInFront() const;
    bool IsInCourtBox(const D3DXVECTOR3& position) const;
    void ComputeCrossings();
    float BestBArriveTime() const;
    float TimeToReach(const D3DXVECTOR3& point) const;
    float BallTimeToPlane(int which) const;
    float BallTimeToBounce() const;
    float TimeToBounce() const;
    float BallTimeToCrossings(int which) const;
    bool IsHeadingToOwnSide() const;
    bool IsEnemyAtNet() const;
    // To hold a key sets it until changed; to press it, for one frame.
    void Hold(CAIVirtualKeys::Key key) { m_keys.Set(key, -1); }
    void Press(CAIVirtualKeys::Key key) { m_keys.Set(key, 1); }
    int CourtSide() const;
    // The match of the player it drives; null for a player of no match.
    IMatch* GetMatch() const;
    // An AI trace line: kept for the developer's eye, written nowhere.
    void Trace(int channel, const wchar_t* format, ...) const;

    bool m_enabled;
    bool m_endOfRound;
    CTennisPlayer* m_player;
    CAIVirtualKeys m_keys;
    CTennisPlayer* m_partner;
    CTennisPlayer* m_enemy1;
    CTennisPlayer* m_enemy2;
    CTennisPlayer* m_lastHitter;
    int m_partnerId;
    int m_enemy1Id;
    int m_enemy2Id;
    int m_firstCrystal;
    bool m_secondCrystal;
    float m_firstCrystalDistance;
    float m_secondCrystalDistance;
    D3DXVECTOR3 m_partnerPosition;
    D3DXVECTOR3 m_enemy1Position;
    D3DXVECTOR3 m_enemy2Position;
    D3DXVECTOR3 m_firstCrystalPosition;
    D3DXVECTOR3 m_secondCrystalPosition;
    AICell m_partnerCell;
    AICell m_enemy1Cell;
    AICell m_enemy2Cell;
    AICell m_firstCrystalCell;
    AICell m_secondCrystalCell;
    float m_timeInState;
    int m_event;
    int m_previousState;
    int m_state;
    float m_zOrigin;
    float m_xOrigin;
    float m_otherX;
    float m_otherZ;
    float m_width;
    float m_depth;
    CTennisBall* m_ball;
    int m_lastShotType;
    D3DXVECTOR3 m_ownPosition;
    D3DXVECTOR3 m_ballPosition;
    D3DXVECTOR3 m_shotOrigin;
    D3DXVECTOR3 m_bouncePoint;
    AICell m_ownCell;
    AICell m_ballCell;
    AICell m_shotOriginCell;
    AICell m_targetCell;
    float m_ballDistance;
    float m_swingTime;
    int m_specialGauge;
    int m_ballBounceCount;
    bool m_canTake;
    bool m_skillShotUsed[2];
    int m_rememberedBounceCount;
    // The sub-step machinery of the handlers, cleared on every state change.
    bool m_subFlag;
    bool m_phaseFlag;
    bool m_bounceFlag;
    int m_step;
    int m_randomA;
    int m_randomB;
    float m_timeMark;
    float m_elapsed;
    CTennisPlayer* m_referencePlayer;
    D3DXVECTOR3 m_referencePosition;
    AICell m_referenceCell;
    // Predictions.
    float m_timeToShotOrigin;
    D3DXVECTOR3 m_crossings[2];
    float m_ballTimeToCrossing[2];
    float m_timeToCrossing[2];
    AILevelParams m_params;
    int m_initialState;
    float m_zones[ZoneCount][4];
};
