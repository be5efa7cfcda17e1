#pragma once

#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/shots/CGaugeSprite.h"
#include "client/Tennis/shots/CSpecialGauge.h"
#include "client/actors/FacialEmotionPlayer.h"
#include "client/data/CCharInfo.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/net/CNetObject.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAttachedItemModel;
struct ItemParts;
class CShotStreak;
class CTennisBall;
class IKepCollide;
class IKepObject;
class TennisAIBase;
class IMatch;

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

// The eleven abilities the hit data, the stats and the parts give a player, with their values
// before any hit data.
struct PlayerAbilities
{
    float m_runSpeed = 55.0f;
    float m_accelerationTime = 0.3f;
    float m_chargeStepTime = 0.8f;
    float m_hitPower = 0.0f;
    float m_spin = 0.0f;
    float m_brakeLow = 25.0f;
    float m_brakeHigh = 35.0f;
    float m_chantValue = 0.0f;
    float m_evasion = 0.0f;
    int32_t m_guardCount = 0;
    float m_chargeSpeed = 0.0f;
};

// One character on the court: the local player, another user's, a computer opponent or boss, or
// a computer partner (a pet). The match manager makes, places, updates, draws and removes it;
// rooms and menus show characters with it too. CTennisPlayer.cpp holds the record, its set-up and
// abilities; CTennisPlayer_Update.cpp the frame, movement, serve and swing;
// CTennisPlayer_Model.cpp the model, its motions and effects; CTennisPlayer_Voice.cpp the voices;
// CTennisPlayer_Costume.cpp the costume and its attachments; CTennisPlayer_Draw.cpp the draw
// passes, projections and name plate; CTennisPlayer_Net.cpp what the other players see of it.
class CTennisPlayer : public CNetObject
{
public:
    // Control types.
    enum
    {
        kLocal = 0,
        kRemote = 1,
        kComputer = 2,
        kPartner = 3,
    };

    // A player of no match: a record on its own, which finds no engine, ball or effects.
    CTennisPlayer();
    // The match that makes the player hands itself in; it outlives the player.
    explicit CTennisPlayer(IMatch* match);
    ~CTennisPlayer() override;
    CTennisPlayer(const CTennisPlayer&) = delete;
    CTennisPlayer& operator=(const CTennisPlayer&) = delete;

    // The oldest outgoing event as 3001 (reliable left as given) or 3106 (reliable); false when
    // none waits or the head is of another kind.
    bool GetSendPacket(CSendPacket* packet, bool* reliable) override;
    // The body after the net id: 3001 queues a state, 3106 an action. Refused: other commands, a
    // short body, and a player this client simulates itself.
    bool ReceivePacket(CReceivePacket* packet) override;

    // Life cycle: made (SetId, SetControlType, SetModel, Setup), initialised at each match start,
    // back to the room after it.
    void SetId(int32_t id);
    int32_t GetId() const { return m_netId; }
    // The match that made the player, null for a player of no match; its hit planner and its AI
    // ask it what they need of the match.
    IMatch* GetMatch() const { return m_match; }
    void SetControlType(int32_t controlType) { m_controlType = controlType; }
    int32_t GetControlType() const { return m_controlType; }
    // Reloads the model when it changes, then takes the hit data (or model 0's), binds the face
    // and the hit planner.
    bool SetModel(int32_t model);
    int32_t GetModel() const { return m_charInfo.m_charType; }
    bool Setup(int32_t controlType, int32_t model);
    void Init();
    void ResetToRoom();
    void ClearEventQueues();
    // The AI stops following a player that leaves.
    void ForgetPlayer(int32_t id);

    void SetTeam(int32_t team);
    int32_t GetTeam() const { return m_team; }
    void SetCourtSide(int32_t side);
    int32_t GetCourtSide() const { return m_courtSide; }
    // Round-position kinds 0 to 3 play from the negative-z half (court side 1), others side 0.
    void SetCourtPosition(int32_t kind);
    // 0 serving, 1 rally; a new state unlocks the input and ends a dive.
    void SetPlayState(int32_t state);
    int32_t GetPlayState() const { return m_playState; }
    void SetRoundRole(int32_t role) { m_roundRole = role; }
    int32_t GetRoundRole() const { return m_roundRole; }
    void SetShown(bool shown);
    bool IsShown() const { return m_shown; }
    void SetGuardianPartner(bool partner) { m_guardianPartner = partner; }
    bool IsGuardianPartner() const { return m_guardianPartner; }
    // The guardian boss: model 5 played by the computer.
    bool IsGuardian() const { return m_controlType == kComputer && GetModel() == 5; }
    void SetDead(bool dead);
    bool IsDead() const { return m_dead; }
    // Held to 0..the maximum hit points.
    void SetHitPoints(int32_t hitPoints);
    int32_t GetHitPoints() const { return m_hitPoints; }
    // The pet's hit-point value for a partner, else the character's plus the parts' bonus; outside
    // game types 0 to 2 a record without its own flag first takes its level's hit points.
    int32_t GetMaxHitPoints();
    // The pet's level for a partner, else the character's.
    int32_t GetLevel() const;
    bool IsObserver() const { return m_charInfo.m_observer != 0; }
    bool IsSpectator() const { return IsObserver(); }

    // At most 12 characters; answers the text after the copied name.
    const wchar_t* SetName(const wchar_t* name);
    const wchar_t* GetName() const { return m_charInfo.m_name; }
    const wchar_t* GetPetName() const { return m_petInfo.m_name; }
    void ApplyCharInfo(const CCharInfo& info);
    void SetCharInfo(const CCharInfo& info);
    void CopyCharInfo(CCharInfo* out) const { out->CopyFrom(m_charInfo); }
    const CCharInfo& GetCharInfo() const { return m_charInfo; }
    void SetPetInfo(const CPetInfo& pet) { m_petInfo = pet; }
    const CPetInfo& GetPetInfo() const { return m_petInfo; }
    // Two passes over the 12 slots: the record, stats sum, variants, skins and attachments.
    void AssembleCostume(const int32_t parts[12]);
    // A computer partner's battle-item list (of its guardian) and the value that comes with it.
    void SetBattleItem(int32_t itemId, float value);
    int32_t GetBattleItemList() const { return m_battleItemList; }
    float GetBattleItemValue() const { return m_battleItemValue; }
    // The racket's attack and defence specials (0: none): those of the racket item attached, or
    // these given ones while it holds the default racket or none (scripted and tutorial players).
    // On the tutorial court a 0 reads as the first special of each kind (1 and 2).
    void SetRacketStats(int32_t attack, int32_t defence);
    int32_t GetRacketStatA() const;
    int32_t GetRacketStatB() const;
    const CPartsStatSum& GetPartsStatSum() const { return m_partsStats; }
    uint32_t GetStatBonus() const;
    int32_t GetHitPointBonus() const { return m_partsStats.m_addHP; }
    bool HasPartResist(int32_t value) const;

    // The model's scale over the hit files' units.
    void SetModelScale(float scale) { m_modelScale = scale; }
    float GetModelScale() const { return m_modelScale; }
    // Also the chase point and the collision body; velocity and displacement clear.
    void SetPosition(const D3DXVECTOR3& position);
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    void SetDirection(const D3DXVECTOR3& direction);
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    const D3DXVECTOR3& GetVelocity() const { return m_velocity; }
    const D3DXVECTOR3& GetDisplacement() const { return m_displacement; }
    // Where the shadow lies: the "Bip01" bone on the ground, or the position.
    D3DXVECTOR3 GetShadowPosition() const;
    // Pixels (x, y) and depth through the engine's view and projection.
    D3DXVECTOR3 GetScreenPosition() const;
    void SetMovementLocked(bool locked) { m_movementLocked = locked; }
    bool IsMovementLocked() const { return m_movementLocked; }
    void SetInputLocked(bool locked) { m_inputLocked = locked; }
    bool IsInputLocked() const { return m_inputLocked; }
    void SetAlpha(float opacity);
    float GetAlpha() const { return m_alpha; }
    // The character's engine object: the player releases the one it made; one handed in here
    // (a test's, a cut-scene's) stays its giver's.
    void SetModelObject(IKepObject* model);
    IKepObject* GetModelObject() const { return m_modelObject; }
    IKepCollide* GetCollisionBody() const { return m_collisionBody; }
    const D3DXVECTOR3& GetCollisionSize() const { return m_collisionSize; }
    // Moves by a displacement through the collision body (directly without one), on the ground.
    void MoveWithCollision(const D3DXVECTOR3* displacement);
    void ClampServePosition();
    void ClampToOwnHalf();
    float GetMoveSpeed() const;
    float GetAcceleration() const;

    // Motions: by name (false without a face to look it up), or by id at once.
    bool PlayMotion(const char* name, float start, int blendMs, int voiceFlag);
    void SetActionState(int32_t motion, float start, int blendMs, int voiceFlag);
    void PlayMotionDirect(int motion, float start, int blendMs = 0, int voiceFlag = 0);
    void SetRequestedMotion(int32_t motion) { m_requestedMotion = motion; }
    int32_t GetRequestedMotion() const { return m_requestedMotion; }
    int32_t GetCurrentMotion() const { return m_currentMotion; }
    // The motion whose face shows: a motion without an animation in this set still shows its face.
    const FacialEmotionPlayer& GetFace() const { return m_facialPlayer; }
    // Replaces the requested motion every frame while not -1.
    void SetForcedMotion(int32_t motion) { m_forcedMotion = motion; }
    bool IsOneShotPlaying() const { return m_oneShot; }
    // A new round forgets the one-shot motion, also for a dead player whose motion stays.
    void ClearOneShot() { m_oneShot = false; }
    // The model's position in its current animation (0 to 1), 1 without a model.
    float GetMotionPosition() const;
    // A motion that does not loop has ended (always, without a model).
    bool IsMotionEnded() const;
    float GetAnimationSpeed() const { return m_animationSpeed; }
    // A cut-scene freezes the player's animation (0) and lets it go (1).
    void SetAnimationSpeed(float speed) { m_animationSpeed = speed; }
    // A cut-scene hides the racket while it runs.
    void SetRacketShown(bool shown) { m_racketShown = shown; }
    bool IsRacketShown() const { return m_racketShown; }
    void PlayMarkerEffect();
    // Entry n of the guardian effect table at the player along its facing, attached to its model
    // matrix when asked; the effect id is kept with the player's effects.
    void PlayGuardianEffect(int index, float scale, bool attached = false);
    void PlayGuardianShot();

    // The frame: update and the draw passes.
    void Update(const MatchInputRecord& input, float elapsedMs);
    // The record of the last Update, as the AI rewrote it.
    const MatchInputRecord& GetInput() const { return m_input; }
    void UpdateActions(MatchInputRecord* input, float elapsedMs);
    void UpdateActionsComputer(MatchInputRecord* input, float elapsedMs);
    // The shot button state the record asks for: 0 none, 1 and 2 the shot buttons, 3 special.
    int32_t UpdateShotButtons(MatchInputRecord* input);
    int32_t GetShotButtonState() const { return m_shotButtonState; }
    void UpdateVelocity(const MatchInputRecord& input, float elapsedMs);
    void ApplyDisplacement();
    void UpdateServe(const MatchInputRecord& input);
    void HitServeShot();
    int32_t GetServePhase() const { return m_servePhase; }
    bool IsServeSideRight() const { return m_serveSideRight; }
    bool IsBallHeld() const { return m_ballHeld; }
    void UpdateSwing(const MatchInputRecord& input);
    void UpdateRunMotion();
    void PlayFailSwing(const CTennisBall* ball);
    void UpdateDive(float elapsedMs);
    bool IsDiving() const { return m_diving; }
    // A blocked skill hit ends a dive.
    void EndDive() { SetDiving(false); }
    // How near a skill's projectile must come to hit the player (before the strike radius).
    float GetHitRadius() const { return m_hitRadius; }
    // The maximum hit points as last taken, without GetMaxHitPoints' refresh.
    int32_t GetHitPointLimit() const { return m_maxHitPoints; }
    // The nearest ball (the first on a tie) and its distance; null without balls.
    CTennisBall* FindNearestBall(float* distance) const;
    void ClearTransformation();
    void UpdateModel(float elapsedMs);
    void UpdateAttachments(float elapsedMs);
    void Render();
    void RenderParts();
    void RenderShotStreak();
    void RenderPartTrails();
    void RenderShadow();
    void UpdateStatusHud(float elapsedMs);
    void UpdateItemHud(float elapsedMs);

    // The computer control, owned; Init makes the match's own (none until the computer opponents
    // are built), tests hand theirs.
    void SetAI(std::unique_ptr<TennisAIBase> ai);
    TennisAIBase* GetAI() const { return m_ai.get(); }
    // What a doubles partner's AI compares against (CTennisPlayer_AI.cpp): this player's time to
    // the ball's crossing (0 without an AI) and whether it may take the ball (true without one).
    float GetAIArrivalEstimate() const;
    bool GetAICanTake() const;
    // The speed the computer player driving it adds to its shots; 0 while none drives it.
    float GetAIBallSpeedBonus() const;

    // The hit planner, bound again whenever the model changes.
    CHitPlanner* GetHitPlanner() { return &m_hitPlanner; }
    bool IsSwinging() const { return m_hitPlanner.IsSwinging(); }
    void CancelSwing() { m_hitPlanner.CancelSwing(); }
    void StartSwingAt(int kind, const D3DXVECTOR3& direction);

    // Abilities from the hit data, the stats and the parts (RecalcStats).
    int32_t GetGuardCount() const { return m_guardCount; }
    float GetHitPower() const { return m_hitPower; }
    float GetRunSpeed() const { return m_runSpeed; }
    float GetAccelerationTime() const { return m_accelerationTime; }
    float GetChargeStepTime() const { return m_chargeStepTime; }
    float GetSpin() const { return m_spin; }
    float GetChargeSpeed() const { return m_chargeSpeed; }
    float GetChantValue() const { return m_chantValue; }
    float GetEvasion() const { return m_evasion; }
    float GetServeTime() const { return m_serveTime; }
    // The abilities as RecalcStats (or the model's hit data) last gave them; an ending condition
    // takes the run speed back from here.
    const PlayerAbilities& GetBaseAbilities() const { return m_baseAbilities; }
    // Evasion percent against a draw of 1 to 100.
    bool RollChance() const;
    float* GetShotModifiers(float out[6]) const;
    void StopShotStreak();
    void StartShotStreak(const D3DXVECTOR3& direction);
    const CShotStreak* GetShotStreak() const { return m_shotStreak.get(); }
    // Plays entry n of the match's effect table at the player, along its facing; the effect id is
    // kept with the player's effects.
    void PlayEffect(int index, float scale, bool attached);

    // The special-shot gauge and the item-casting gauge; the racket's socket and gauge step set
    // the special gauge up.
    void SetGaugeSlots(int32_t slots, int32_t step);
    CSpecialGauge* GetSpecialGauge() { return &m_specialGauge; }
    CGaugeSprite* GetGaugeSprite() { return &m_gaugeSprite; }

    // What the ball calls on its shooters.
    void SetChargeLevel(int32_t level);
    int32_t GetChargeLevel() const { return m_chargeLevel; }
    CTennisPlayer* PollSwingMotion();
    // Counted on the planner; the report to the server comes with the players' networking.
    void SendShotReport();
    // Adds condition kind (-1: none) with a hit-point change per second credited to source.
    void ApplySkillEffect(int32_t kind, int32_t amount, int32_t source);
    void SetSpecialShotFlag(bool set) { m_specialShotFlag = set; }
    bool GetSpecialShotFlag() const { return m_specialShotFlag; }
    // Conditions (CTennisPlayer_Conditions.cpp), kinds 1-8: 1 chick, 2 shrunk, 3 stunned, 4 knocked,
    // 5 shielded, 6 flashed, 7 flashed in a stroke, 8 petrified.
    bool HasCondition(int32_t kind) const;
    // Removes the first condition of the kind; false when there was none.
    bool RemoveCondition(int32_t kind);
    void ClearConditions();
    // The frame's condition step (seconds): ticks, what each kind does to the input record, ends.
    void UpdateConditions(float seconds, MatchInputRecord* input);
    // A peer's 6321: the player struggled free of its stone.
    void OnConditionEffect();
    // The kinds of the conditions held, in the order they came.
    std::vector<int32_t> GetConditionKinds() const;
    // The model drawn instead of the player while condition 1 or 8 lasts (owned; null: none).
    IKepObject* GetTransformationModel() const { return m_transformModel; }
    // Releases the model held before; null only releases.
    void SetTransformationModel(IKepObject* model);
    int32_t GetForcedMotion() const { return m_forcedMotion; }
    // A frozen player skips its update (a special shot's cut-scene).
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    bool IsFrozen() const { return m_frozen; }
    void SetServeReleased(bool released) { m_ballReleased = released; }
    bool IsServeReleased() const { return m_ballReleased; }

    // Stats: the effective one (character or pet plus parts, at most 100) and the base byte.
    int GetStat(int stat) const;
    int GetBaseStatCapped(int stat) const;
    void RecalcStats();

    // Looks (CTennisPlayer_Costume.cpp, CTennisPlayer_Draw.cpp). Attachment slots 0 to 4: racket,
    // glasses, bag, cap and one spare; a partner never gets one.
    void AttachPartModel(int32_t slot, const char* boneName, int32_t mesh, int32_t partsItem);
    void RemovePartModel(int32_t slot);
    CAttachedItemModel* GetPartModel(int32_t slot) const;
    void ShowRacketEffects(bool shown);
    void RenderPartsOpaque();
    void RenderPartShadows();
    // The head bone 7 above (20 for a guardian partner of model 3 or 4), projected uncut, depth 0.5.
    D3DXVECTOR3 GetHeadScreenPosition() const;
    // The name plate with the grade icon of HUD texture 3.
    void DrawInfoHud(bool teamColour);
    void PlaceBallAtBone(const char* bone);

    // Networking (CTennisPlayer_Net.cpp).
    void DropActionEvents();
    void QueueStateEvent();
    void ReplayRemoteState(float elapsedMs);
    void UpdateRemoteChase(float elapsedMs, int8_t latency, int32_t count, D3DXVECTOR3* displacement);
    int32_t ChooseRunDirection(int32_t motion) const;
    // The run motion (1 to 8) whose direction in the player's own frame lies closest to the unit
    // vector own; fallback when none is nearer than the diagonals' dead zone.
    static int32_t NearestRunMotion(const D3DXVECTOR3& own, int32_t fallback);
    void UpdateServeRing();
    bool SendSkillCast(uint8_t caster, uint8_t target, uint8_t skill, uint8_t random, float x, float y, float z,
                       int32_t item);
    void SendConditionRequest(uint8_t value);
    void OnStatsPacket(int16_t hitPoints, const uint8_t stats[4], int16_t hitPointBonus, const uint8_t bonusStats[4]);
    void SendStatsReport();
    // Set by the in-game screen on 6317; nothing but construction clears it.
    void SetCastBlocked() { m_castBlocked = true; }
    bool IsCastBlocked() const { return m_castBlocked; }
    // -1, 0 or 1 by the sign of a peer's 6320.
    void SetTransformationTilt(int32_t value) { m_transformTilt = value < 0 ? -1 : (value > 0 ? 1 : 0); }
    int32_t GetTransformationTilt() const { return m_transformTilt; }
    size_t GetIncomingEventCount() const { return m_otherEvents.size(); }
    size_t GetOutgoingEventCount() const { return m_sendEvents.size(); }
    const D3DXVECTOR3& GetChasePoint() const { return m_chasePoint; }
    // A ping in ms as 3001's half-ping byte: halved, held to 0..127, 0 while unknown.
    static uint8_t HalfPingByte(int32_t pingMs);

    // Voices (CTennisPlayer_Voice.cpp): a motion's voice or court sound, and a category's voice.
    void PlayMotionVoice(int32_t motion, bool onlyLocal);
    void PlayVoice(int32_t category);
    // The sound-list index of a voice category for this player, -1 for none.
    int32_t GetVoiceSound(int32_t category) const;
    static int32_t VoiceSound(int32_t category, int32_t model, bool partner);
    // The voice category of a motion, -1 for a silent one.
    static int32_t VoiceCategory(int32_t motion);
    // The brake sound of a court index, -1 for none.
    static int32_t CourtSound(int32_t court);

    // Battle items, the player's side (CTennisPlayer_Items.cpp): the two item slots, the skill
    // records of the equipped skill items, the cast under way and the end of a condition. Casting,
    // skills and conditions themselves come with the battle items.
    struct SkillRecord
    {
        bool m_valid;
        uint32_t m_itemUid;
        int32_t m_definition;
        int32_t m_usesLeft;
    };
    struct PlayerCondition
    {
        int32_t m_kind = 0;
        float m_age = 0.0f;
        float m_endTime = 0.0f;
        int32_t m_source = -1;
        float m_tickTimer = 0.0f;
        int32_t m_amount = 0;
        bool m_done = false;
        int32_t m_presses = 0;
        int32_t m_lastDirection = 0;
        int m_effectId = 0;
    };
    // A field item joins the slots; with two held the oldest goes.
    void AddItem(int32_t item);
    // Casting (CTennisPlayer_Items.cpp): a chant that fills the item gauge, then the release that
    // asks for the cast; skill item -1 for a slot item, else the inventory item's uid.
    bool StartCasting(int32_t item, int32_t skillItem);
    void UpdateCastGauge(float seconds);
    void UseItem();
    void CancelCasting();
    // The caster's share of a cast packet: the slot item (or the skill) is spent.
    void ConsumeCastItem();
    // Casts the definition of skill record index with its inventory item.
    bool UseSkill(int32_t index);
    // The local player's five quick slots as skill records, in guardian modes outside the tutorial.
    void BuildSkillRecords();
    int32_t GetCastSkillItem() const { return m_castSkillItem; }
    bool IsChantEffectShown() const { return m_chantEffectShown; }
    // The chant effect of a player this client does not drive, from its action state.
    void UpdateChantEffect();
    // The dive toward a far ball's ground point.
    void StartDive(const D3DXVECTOR3& ballGround);
    // Where a cast of targeting aims: 12 the definition's point, 13 ahead of the player (z kept
    // 12..120 from the net on the facing's side), others nowhere (0, 0, 0).
    static D3DXVECTOR3 SkillAimPoint(uint32_t targeting, const float targetPosition[3], const D3DXVECTOR3& position,
                                     float facingZ);
    // The computer players' crystal hunt: the field items on the player's half (z >= 0 unless
    // its court side is 1), asked of the field-item manager; none outside a match.
    void ReportCrystalPickup(std::vector<D3DXVECTOR3>* positions) const;
    // The first two item slots, -1 where there is none.
    void GetItemSlotIds(int32_t* first, int32_t* second) const;
    const std::vector<SkillRecord>& GetSkillRecords() const { return m_skillRecords; }
    bool IsCasting() const { return m_casting; }
    int32_t GetCastItem() const { return m_castItem; }
    // The cast item's chant time shortened by the chant value, at least 0.01 s.
    float GetCastTime() const;
    static float ShortenCastTime(float chantTime, float chantValue);
    // The local player's skill keys (Q, W, E, R, T), from the item slot panel's draw.
    void UpdateItemKeys();
    void EndCondition(PlayerCondition& condition);
    // 6313: the local player picked a crystal up.
    void SendItemPickup();
    // 6321 to the peers: this player struggled free.
    void SendStruggleFree();
    // A condition record taken as it is, the last step of adding one; the battle items add them.
    void AppendCondition(const PlayerCondition& condition) { m_conditions.push_back(condition); }
    // The swing motions, during which the racket shows its effects.
    static bool IsSwingMotion(int32_t motion);

    // The chat-room scene and the scripted computer players (CTennisPlayer_Scene.cpp,
    // CTennisPlayer_Npc.cpp). Scene actions are also the chat motions' ids: 11 standing, 12
    // walking, 13 seated, 14 taking a seat, 15 standing up, 16 to 20 the emotes.
    static constexpr int32_t kSceneIdle = 11;
    static constexpr int32_t kSceneWalk = 12;
    static constexpr int32_t kSceneSeated = 13;
    static constexpr int32_t kSceneSitDown = 14;
    static constexpr int32_t kSceneStandUp = 15;
    static constexpr int32_t kSceneFirstEmote = 16;
    static constexpr int32_t kSceneLastEmote = 20;
    // The chat-room screen: sit (14), stand up (15) or an emote (16 to 20).
    void SetPendingAction(int32_t action) { m_sceneAction = action; }
    int32_t GetSceneAction() const { return m_sceneAction; }
    // A walk: the target set, then both flags raised.
    void SetWalkTarget(const D3DXVECTOR3& target) { m_walkTarget = target; }
    const D3DXVECTOR3& GetWalkTarget() const { return m_walkTarget; }
    void SetWalkingToTarget(uint8_t start) { m_walkStart = start; }
    void SetWalkMotionPending(uint8_t walking) { m_walking = walking; }
    bool IsWalkStarting() const { return m_walkStart != 0; }
    bool IsWalking() const { return m_walking != 0; }
    const D3DXVECTOR3& GetWalkDirection() const { return m_walkDirection; }
    int GetWalkMarkerEffect() const { return m_walkMarkerEffect; }
    // The chat room's frame (milliseconds): walking to the target, sitting, standing and emotes.
    void UpdateScene(float elapsedMs);
    void UpdateSceneIdle();
    void SetSceneWalkVelocity(const D3DXVECTOR3& facing, float elapsedMs);
    // A computer player without an active AI (milliseconds): the tutorial's scripted players, or
    // the serve ball released from its serve motion.
    void UpdateNpc(float elapsedMs);
    void HitComputerServe();
    void RunTutorialServer(float elapsedMs);
    void RunTutorialPartner(float elapsedMs);
    void RunTutorialReceiver(float elapsedMs);
    void HitTutorialBall(const D3DXVECTOR3* target, int32_t shotType);
    // Given with a computer player's place (packet 6220, the quest-room and challenge screens);
    // it chooses where the computer serve aims.
    // The match chat's MT_Fun emotes counted toward a special-gauge point.
    int32_t AddRacketBonusCount() { return ++m_racketBonusCounter; }
    void ResetRacketBonusCount() { m_racketBonusCounter = 0; }
    int32_t GetRacketBonusCount() const { return m_racketBonusCounter; }
    void SetGuardianServeValue(float value) { m_guardianServeValue = value; }
    float GetGuardianServeValue() const { return m_guardianServeValue; }
    // The x a computer serve of this value aims at from a server at x, held to the court.
    static float GuardianServeAimX(float value, float x);

private:
    IMatch* m_match;

    bool HasRacketItem() const;
    PlayerAbilities GetAbilities() const;
    // Game type 5 on the tutorial screen.
    static bool IsOnTutorialCourt();
    // A report the guardian sends like every player (hubType of Report).
    static constexpr int kReportAsEveryPlayer = -2;

    // The AI report of this type, or for the guardian hub report hubType (-1: none).
    void Report(int type, int hubType, const void* data) const;
    void SetDiving(bool diving);
    void ReloadModel();
    void CreateShotStreak();
    void CreateCollisionBody(int32_t controlType, int32_t model);
    void ReleaseModel();
    void BeginServeState();
    void ApplyHitAbilities(const CHitSettings* hits);
    void BuildWorldMatrix(D3DXMATRIX* world) const;
    void UpdateChargeEffect(float elapsedMs);
    void UpdateFootstepEffects(float elapsedMs);
    void DressSlot(int slot, const ItemParts& item);
    void DressEmptySlot(int slot);
    bool DrawsPart(int slot) const;
    // Condition 1 or 8 with a transformation model to show.
    bool IsTransformed() const;
    void PlaceTransformationModel();
    void PlayTransformationMotion(int motion, float start, unsigned blendMs);
    void UpdateStatsReport(float elapsedMs);
    void ResetChase();
    void ReplayRemoteMotion(int32_t motion);
    void CreateAI();
    void ClearItemState();
    // The item gauge's two layers, in guardian modes 1 and 2.
    void SetupItemGauge();
    void UpdateItemUse(MatchInputRecord* input);
    void ClearEffectHandles();
    void StopCastEffects();
    void AddCondition(int32_t kind, int32_t amount, int32_t source);
    void ApplyConditionStart(PlayerCondition* condition);
    void Transform(const char* meshFile, float scale);
    void CountStruggles(PlayerCondition* condition, MatchInputRecord* input);
    bool ConditionEnds(PlayerCondition* condition) const;
    int FindBone(const char* name) const;
    const CHitSettings* GetHitData() const;

    int32_t m_controlType = -1;
    int32_t m_battleItemList = 0;
    float m_battleItemValue = 0.0f;
    IKepObject* m_modelObject = nullptr;
    bool m_ownsModel = false;
    CCharInfo m_charInfo;
    CPetInfo m_petInfo;
    int32_t m_partResist[12] = {};
    float m_runSpeed = 55.0f;
    float m_accelerationTime = 0.3f;
    float m_chargeStepTime = 0.8f;
    float m_hitPower = 0.0f;
    float m_spin = 0.0f;
    float m_brakeLow = 25.0f;
    float m_brakeHigh = 35.0f;
    float m_chantValue = 0.0f;
    float m_evasion = 0.0f;
    int32_t m_guardCount = 0;
    float m_chargeSpeed = 0.0f;
    PlayerAbilities m_baseAbilities;
    float m_coefficients[24] = {};
    float m_shotModifiers[6] = {};
    bool m_movementLocked = false;
    bool m_inputLocked = false;
    int32_t m_courtSide = 1;
    int32_t m_playState = 1;
    int32_t m_currentMotion = -1;
    int32_t m_requestedMotion = 0;
    bool m_motionBusy = false;
    float m_motionStart = 0.0f;
    int32_t m_motionBlend = 0;
    bool m_oneShot = false;
    D3DXVECTOR3 m_direction{ 0, 0, 1 };
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    D3DXVECTOR3 m_displacement{ 0, 0, 0 };
    D3DXVECTOR3 m_velocity{ 0, 0, 0 };
    D3DXVECTOR3 m_inputDirection{ 0, 0, 0 };
    D3DXVECTOR3 m_chasePoint{ 0, 0, 0 };
    D3DXMATRIX m_world;
    IKepCollide* m_collisionBody = nullptr;
    D3DXVECTOR3 m_collisionSize{ 4, 10, 4 };
    float m_modelScale = 1.0f;
    float m_baseScale = 1.0f;
    float m_animationSpeed = 1.0f;
    float m_referenceSpeed = 0.0f;
    CHitPlanner m_hitPlanner;
    float m_serveTime = 0.0f;
    bool m_serveSideRight = true;
    int32_t m_servePhase = 0;
    int32_t m_shotButtonState = 0;
    bool m_chargeEffectShown = false;
    int32_t m_chargeLevel = 0;
    int32_t m_racketBone = -1;
    D3DXMATRIX m_racketBoneMatrix;
    D3DXMATRIX m_groundMarkerMatrix;
    bool m_diving = false;
    D3DXVECTOR3 m_diveDirection{ 0, 0, 1 };
    bool m_footstepPending = false;
    bool m_dustReady = false;
    float m_dustTime = 0.0f;
    int32_t m_lastVoicedMotion = -1;
    bool m_ballReleased = false;
    bool m_ballHeld = false;
    int32_t m_shadowBone = -1;
    std::unique_ptr<CShotStreak> m_shotStreak;
    CGaugeSprite m_gaugeSprite;
    int32_t m_fingerBones[2] = { -1, -1 };
    D3DXMATRIX m_handMatrices[2];
    std::vector<int> m_effectHandles;
    std::unique_ptr<TennisAIBase> m_ai;
    int32_t m_forcedMotion = -1;
    int32_t m_team = 0;
    bool m_shown = true;
    int32_t m_roundRole = 0;
    CPartsStatSum m_partsStats;
    FacialEmotionPlayer m_facialPlayer;
    bool m_faceBound = false;
    bool m_racketShown = true;
    int m_markerEffect = 0;
    int32_t m_hitPoints = 200;
    int32_t m_maxHitPoints = 200;
    bool m_dead = false;
    CSpecialGauge m_specialGauge;
    bool m_specialShotFlag = false;
    int32_t m_racketBonusCounter = 0;
    uint32_t m_voiceClock = 0;
    bool m_guardianPartner = false;
    float m_hitRadius = 5.0f;
    float m_statsReportTime = 0.0f;
    int32_t m_repeatCount = 0;

    // The looks and the networking.
    std::unique_ptr<CAttachedItemModel> m_partModels[5];
    int32_t m_hairMesh = 0;
    int32_t m_dyeSkin = 0;
    int32_t m_legValue = 0;
    int32_t m_footValue = 0;
    bool m_onePiece1 = false;
    bool m_onePiece2 = false;
    int32_t m_headBone = -1;
    float m_stateSendTime = 0.0f;
    int16_t m_lastSentState[5] = {};
    // 3001s sent, taken and replayed, for the traces of the first and every 16th.
    uint32_t m_statesSent = 0;
    uint32_t m_statesTaken = 0;
    uint32_t m_statesReplayed = 0;
    D3DXVECTOR3 m_reportedPosition{ 0, 0, 0 };
    D3DXVECTOR3 m_reportedVelocity[3];
    D3DXVECTOR3 m_previousChasePoint{ 0, 0, 0 };
    D3DXVECTOR3 m_predictedVelocity[2];
    int32_t m_latency = 0;
    float m_chaseSpeed = 0.0f;
    float m_chaseAcceleration = 0.0f;
    bool m_serveEffectShown = false;
    bool m_castBlocked = false;
    int32_t m_transformTilt = 0;

    int32_t m_racketAttack = 0;
    int32_t m_racketDefence = 0;
    bool m_frozen = false;
    float m_alpha = 1.0f;
    MatchInputRecord m_input{};

    // Battle items: the slots (field-item indices, oldest first), the skill records and the cast.
    std::vector<int32_t> m_itemSlots;
    std::vector<SkillRecord> m_skillRecords;
    bool m_casting = false;
    int32_t m_castItem = -1;
    int32_t m_castSkillItem = -1;
    bool m_chantEffectShown = false;
    std::vector<int> m_castEffects;
    std::vector<PlayerCondition> m_conditions;
    IKepObject* m_transformModel = nullptr;

    // The chat-room scene and the computer serve.
    void BeginSceneWalk();
    void UpdateSceneWalk(float seconds);
    void EndSceneWalk();
    void UpdateSceneAction();
    void TurnTowardWalk(float seconds);
    void PlaySceneRun(int blendMs);
    bool IsChatMotionFinished(int32_t motion) const;
    void StopWalkMarker();
    uint8_t m_walkStart = 0;
    uint8_t m_walking = 0;
    D3DXVECTOR3 m_walkTarget{ 0, 0, 0 };
    D3DXVECTOR3 m_walkDirection{ 0, 0, 0 };
    int32_t m_sceneAction = kSceneIdle;
    int m_walkMarkerEffect = 0;
    float m_guardianServeValue = 0.0f;
};
