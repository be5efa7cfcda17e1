#pragma once

#include "client/data/CCharInfo.h"
#include "client/Tennis/shots/CGaugeSprite.h"
#include "client/Tennis/shots/CHitPlanner.h"
#include "client/Tennis/shots/CSpecialGauge.h"
#include "client/net/CNetObject.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

class IKepObject;

// The keys and axes a match player reads in one frame (zeroed in the chat room): the x axis, a
// second axis the player does not read (0 from the keyboard), the z axis, the four shot buttons
// that went down this frame (S, A, Space, D) and the four extra keys of the special item.
struct MatchInputRecord
{
    float m_axisX;
    float m_axisY;
    float m_axisZ;
    uint8_t m_shotPressed[4];
    uint8_t m_extraPressed[4];
};

// A character on the court as the match manager makes, places, drives and removes it. This is
// the stand-in kept until the players run, serve and swing: it keeps what it is given, answers
// it back, and records each call the manager makes on it ("PlayMotion MT_RoomIdle 0.25 0 0") so
// the match's order can be read. It makes no model and draws nothing.
class CTennisPlayer : public CNetObject
{
public:
    CTennisPlayer();

    // What the roster gives a player when it makes one, and sets up again between matches.
    void SetId(int32_t id) { m_id = id; }
    int32_t GetId() const { return m_id; }
    void SetControlType(int32_t controlType) { m_controlType = controlType; }
    int32_t GetControlType() const { return m_controlType; }
    void SetModel(int32_t model);
    int32_t GetModel() const { return m_charInfo.m_charType; }
    void Setup(int32_t controlType, int32_t model);
    void Init();
    void ResetToRoom();
    void ClearEventQueues();
    void ForgetPlayer(int32_t id);

    void SetTeam(int32_t team) { m_team = team; }
    int32_t GetTeam() const { return m_team; }
    void SetCourtSide(int32_t side) { m_courtSide = side; }
    int32_t GetCourtSide() const { return m_courtSide; }
    // State 0 (the serve) ends any swing left from the rally.
    void SetPlayState(int32_t state);
    int32_t GetPlayState() const { return m_playState; }
    void SetRoundRole(int32_t role) { m_roundRole = role; }
    int32_t GetRoundRole() const { return m_roundRole; }
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    void SetGuardianPartner(bool partner) { m_guardianPartner = partner; }
    bool IsGuardianPartner() const { return m_guardianPartner; }
    // The guardian boss: model 5 played by the computer.
    bool IsGuardian() const { return m_controlType == 2 && GetModel() == 5; }
    void SetDead(bool dead) { m_dead = dead; }
    bool IsDead() const { return m_dead; }
    void SetHitPoints(int32_t hitPoints) { m_hitPoints = hitPoints; }
    int32_t GetHitPoints() const { return m_hitPoints; }
    // The pet's level for a partner, else the character's.
    int32_t GetLevel() const;
    bool IsObserver() const { return m_charInfo.m_observer != 0; }

    void SetName(const wchar_t* name);
    const wchar_t* GetName() const { return m_charInfo.m_name; }
    const wchar_t* GetPetName() const { return m_petInfo.m_name; }
    void ApplyCharInfo(const CCharInfo& info);
    const CCharInfo& GetCharInfo() const { return m_charInfo; }
    void SetPetInfo(const CPetInfo& pet);
    const CPetInfo& GetPetInfo() const { return m_petInfo; }
    void AssembleCostume(const int32_t parts[12]);
    void SetBattleItem(int32_t itemId, float value);
    // The racket's attack and defence specials (0: none).
    void SetRacketStats(int32_t attack, int32_t defence);
    int32_t GetRacketStatA() const { return m_racketAttack; }
    int32_t GetRacketStatB() const { return m_racketDefence; }

    // The model's scale over the hit files' units (1 until the players issue scales models).
    void SetModelScale(float scale) { m_modelScale = scale; }
    float GetModelScale() const { return m_modelScale; }
    void SetPosition(const D3DXVECTOR3& position) { m_position = position; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    void SetDirection(const D3DXVECTOR3& direction) { m_direction = direction; }
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    D3DXVECTOR3 GetShadowPosition() const { return m_position; }
    // Where the character stands on the screen (x, y in pixels, depth 0..1 when in view); the
    // stand-in answers what it was given, the middle of the screen at first.
    void SetScreenPosition(const D3DXVECTOR3& screenPoint) { m_screenPosition = screenPoint; }
    D3DXVECTOR3 GetScreenPosition() const { return m_screenPosition; }
    void SetMovementLocked(bool locked) { m_movementLocked = locked; }
    bool IsMovementLocked() const { return m_movementLocked; }
    void SetInputLocked(bool locked) { m_inputLocked = locked; }
    bool IsInputLocked() const { return m_inputLocked; }
    void SetAlpha(float opacity) { m_alpha = opacity; }
    float GetAlpha() const { return m_alpha; }
    // The character's engine object, not owned: the stand-in makes none and keeps what it is
    // given (null: no animation runs, every motion has ended).
    void SetModelObject(IKepObject* model) { m_modelObject = model; }
    IKepObject* GetModelObject() const { return m_modelObject; }
    // What the hit planner moves and reads: the stand-in has no collision body, so a move changes x
    // and z and keeps the player on the ground.
    void MoveWithCollision(const D3DXVECTOR3* displacement);
    float GetMoveSpeed() const;
    // The motion asked for this frame.
    void SetRequestedMotion(int32_t motion) { m_requestedMotion = motion; }
    int32_t GetRequestedMotion() const { return m_requestedMotion; }

    // Motions: by name with start position, blend and flag, or directly by motion index.
    void PlayMotion(const char* name, float start, int blendMs, int flag);
    void PlayMotionDirect(int motionIndex, float start);
    const std::string& GetMotion() const { return m_motion; }
    // A motion that does not loop has ended; the stand-in's have.
    bool IsMotionEnded() const { return true; }
    void PlayMarkerEffect();
    void PlayGuardianEffect(int index, float scale);

    // The frame: update and the draw passes.
    void Update(const MatchInputRecord& input, float elapsedMs);
    // The record of the last Update, which the player keeps a copy of.
    const MatchInputRecord& GetInput() const { return m_input; }
    void UpdateModel(float elapsed);
    void UpdateAttachments(float elapsed);
    void Render();
    void RenderParts();
    void RenderShotStreak();
    void RenderPartTrails();
    void RenderShadow();
    void UpdateStatusHud(float elapsedMs);
    void UpdateItemHud(float elapsedMs);

    // The hit planner, bound again whenever the model changes.
    CHitPlanner* GetHitPlanner() { return &m_hitPlanner; }
    bool IsSwinging() const { return m_hitPlanner.IsSwinging(); }
    void CancelSwing() { m_hitPlanner.CancelSwing(); }

    // Shot values the planner reads. The racket's charge (0 to 2), the abilities of the hit data
    // (guard count, hit power, run speed; spin and charge speed 0 until the stats are worked out)
    // and the item shot modifiers (smash, serve, lob, charge shot, move, spin; 0 until parts
    // carry them).
    int32_t GetGuardCount() const;
    float GetHitPower() const;
    float GetRunSpeed() const;
    float GetSpin() const { return 0.0f; }
    float GetChargeSpeed() const { return 0.0f; }
    void SetShotModifiers(const float modifiers[6]);
    float* GetShotModifiers(float out[6]) const;
    void StopShotStreak();
    // Plays entry n of the match's effect table at the player, along its facing.
    void PlayEffect(int index, float scale, bool attached);

    // The special-shot gauge and the item-casting gauge.
    void SetGaugeSlots(int32_t slots, int32_t step)
    {
        m_gaugeSlots = slots;
        m_gaugeStep = step;
    }
    CSpecialGauge* GetSpecialGauge() { return &m_specialGauge; }
    CGaugeSprite* GetGaugeSprite() { return &m_gaugeSprite; }

    // What the ball calls on its shooters: the stand-in records the calls and keeps the values.
    void SetChargeLevel(int32_t level);
    int32_t GetChargeLevel() const { return m_chargeLevel; }
    // Recorded, then the planner's: a swing whose motion loops ends, a one-shot one waits.
    CTennisPlayer* PollSwingMotion();
    // Recorded and counted on the planner; the report to the server comes with the players'
    // networking.
    void SendShotReport();
    void StartShotStreak(const D3DXVECTOR3& direction);
    void ApplySkillEffect(int32_t effect, int32_t level, int32_t casterId);
    // Set for a player whose racket special is ready to answer a smash.
    void SetSpecialShotFlag(bool set) { m_specialShotFlag = set; }
    bool GetSpecialShotFlag() const { return m_specialShotFlag; }
    // Skill conditions (1: hidden); the stand-in carries none.
    bool HasCondition(int32_t) const { return false; }
    // A frozen player skips its update (a special shot's cut-scene).
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool IsFrozen() const { return m_frozen; }
    void SetServeReleased(bool released) { m_serveReleased = released; }
    bool IsServeReleased() const { return m_serveReleased; }

    // Stats as the stat panels read them.
    int GetBaseStatCapped(int stat) const;
    void RecalcStats();

    // Every call the manager made, in order.
    const std::vector<std::string>& GetCalls() const { return m_calls; }

private:
    void Record(const std::string& call) { m_calls.push_back(call); }
    const CHitSettings* GetHitData() const;

    int32_t m_id = -1;
    int32_t m_controlType = -1;
    int32_t m_team = 2;
    int32_t m_courtSide = 1;
    int32_t m_playState = 1;
    int32_t m_roundRole = 0;
    int32_t m_hitPoints = 0;
    int32_t m_racketAttack = 0;
    int32_t m_racketDefence = 0;
    bool m_shown = true;
    bool m_guardianPartner = false;
    bool m_dead = false;
    bool m_movementLocked = false;
    bool m_inputLocked = false;
    bool m_specialShotFlag = false;
    bool m_frozen = false;
    bool m_serveReleased = false;
    int32_t m_chargeLevel = 0;
    int32_t m_requestedMotion = 0;
    // The racket's socket (marks) and gauge step.
    int32_t m_gaugeSlots = 0;
    int32_t m_gaugeStep = 30;
    float m_shotModifiers[6] = {};
    IKepObject* m_modelObject = nullptr;
    float m_alpha = 1.0f;
    float m_modelScale = 1.0f;
    CCharInfo m_charInfo;
    CPetInfo m_petInfo;
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    D3DXVECTOR3 m_direction{ 0, 0, 1 };
    D3DXVECTOR3 m_screenPosition{ 512, 384, 0.5f };
    std::string m_motion;
    CHitPlanner m_hitPlanner;
    CSpecialGauge m_specialGauge;
    CGaugeSprite m_gaugeSprite;
    std::vector<std::string> m_calls;
    MatchInputRecord m_input{};
};
