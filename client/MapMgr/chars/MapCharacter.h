#pragma once

#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/minigame/fishing/RemoteFishingGear.h"
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"
#include "client/MapMgr/objects/IMiniGameHolder.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "client/actors/FacialEmotionPlayer.h"
#include "client/data/CCharInfo.h"
#include "client/data/items/CPartsStatSum.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAttachedItemModel;
class CCombatSkillPlayer;
class FishingRodModel;
class MapPathClient;
class MapStepQueue;
class PathFinder;

// A character's keys for the frame: Space (B) and D (C) went down. Only the local player builds
// one; the others are given none.
struct MapInputRecord
{
    uint8_t m_actionB = 0;
    uint8_t m_actionC = 0;
};

// A player character standing on a map: the local player (kind 0) or another player seen through
// the network (kind 1). Every move it makes is one step (a cell, a direction code, a game motion
// and a value): the local player sends its steps to the server and plays them through its own
// step queue, other players' steps arrive from the server and are queued the same way, so every
// client replays the same sequence.
class MapCharacter : public MapObject, public IMatchMapCharacter, public IMiniGameHolder
{
public:
    enum
    {
        MovementIdle = 0,
        MovementTurning = 1,
        MovementWalking = 2,
        MovementSeated = 3
    };
    static constexpr float kWalkSpeed = 20.0f;
    static constexpr int kAttachmentSlots = 5;
    // Fruit slots are numbered by room position, of which there are sixteen.
    static constexpr int kFruitSlots = 16;

    MapCharacter();
    ~MapCharacter() override;

    // The map has set the map, kind and model number. False when the skill set cannot be bound or
    // no model was made.
    bool Load(int modelNumber, PathFinder* pathFinder);
    // New path client placed on the character's cell and an empty step queue.
    bool ResetPathClient(PathFinder* pathFinder);

    void Update(const MapInputRecord* input, float dt) override;
    void Render() override;
    void RenderTranslucent() override;
    void RenderHeldItem() override;
    void RenderHeldItemTranslucent() override;
    // The ninth virtual operation: a step sent and, for the local player, queued. A negative
    // column or row takes the path cell; a null direction the facing.
    void SendMove(const D3DXVECTOR3* direction, int col, int row, int motion, int value) override;

    // What the combat skills read.
    D3DXVECTOR3 GetPosition() const override { return m_position; }
    D3DXVECTOR3 GetFacing() const override { return m_facing; }
    void SetFacing(const D3DXVECTOR3& facing) override { m_facing = facing; }
    // The path cell (row positive) with a path client, else the object's cell.
    void GetCell(int* col, int* row) const override;
    bool IsDead() const override { return MapObject::IsDead(); }
    int16_t GetId() const override { return m_objectId; }
    MapFishingView GetFishingView() const override;

    // Character record and costume.
    void SetCharInfo(const CCharInfo& info);
    void CopyCharInfoTo(CCharInfo* out) const;
    const CCharInfo& GetCharInfo() const { return m_charInfo; }
    bool HasSpecialMark() const { return m_charInfo.m_chatMark != 0; }
    void ApplyPartsItems(const int32_t items[CCharInfo::PartSlotCount]);
    const CPartsStatSum& GetPartsStats() const { return m_partsStats; }
    int32_t GetPartsEffectSum() const;
    uint32_t GetPartsEffectBytes() const;
    void AttachPartItem(int slot, const char* bone, int variant, int item);
    void RemoveAttachment(int slot);
    CAttachedItemModel* GetAttachment(int slot) const;
    void AttachHeldItem(int slot, const char* bone);
    FishingRodModel* GetHeldItem() const { return m_heldItem.get(); }
    void SetAttachmentEffects(int motion);
    void PlayHeldItemAnimation(int animation, float start, int blendMs, int flags) override;
    void GetHeldItemBonePosition(D3DXVECTOR3* out) const override;
    int GetHeldItemBone() const override { return m_heldItemBone; }
    void UpdateHeldItem(float dt);
    void UpdateAttachments(float frameTimeMs);
    void RenderAttachedItems();
    void RenderAttachedItemsTranslucent();
    void SetAttachmentsVisible(bool visible) { m_attachmentsVisible = visible ? 1 : 0; }

    // Placement and movement.
    void SetCell(int col, int row);
    bool MoveTo(int map, int col, int row);
    void StopAtNextCell();
    void GetNextStepCell(int* col, int* row) const;
    void GetNextCell(int* col, int* row) const;
    void SetMoveTarget(int col, int row);
    void GetMoveTarget(int* col, int* row) const;
    void SetWalkAndFace(int faceCol, int faceRow, int walkCol, int walkRow);
    bool HasWalkAndFacePending() const { return m_walkAndFacePending != 0; }
    void SetPickupTarget(int col, int row);
    void SetWalkSpeed(float speed) { m_walkSpeed = speed; }
    void ResetWalkSpeed() { m_walkSpeed = kWalkSpeed; }
    float GetWalkSpeed() const { return m_walkSpeed; }
    void SetCombatMode(bool on);
    bool IsCombatMode() const { return m_combatMode != 0; }
    void UpdateCellFromPosition();
    void SetBusy(bool busy) { m_busy = busy ? 1 : 0; }
    // The mini-game action holding the local player: 0 none, 1 fishing, 3 shaking a tree.
    void SetBusyAction(int action) override { m_busy = static_cast<uint8_t>(action); }
    int GetBusyAction() const override { return m_busy; }
    bool IsLocalPlayer() const override { return m_kind == KindStartPoint; }
    int GetMapIndex() const override;
    // The map object's, for the actions.
    bool GetCellAhead(int* col, int* row, int distance) const override
    {
        return MapObject::GetCellAhead(col, row, distance);
    }
    float GetAnimProgress() const override { return MapObject::GetAnimProgress(); }
    IKepObject* GetModel() const override { return MapObject::GetModel(); }

    // Motions and emotions.
    void PlayMotion(int motion, float start, int blendMs);
    bool PlayEmotionByName(const char* name, float start, int blendMs);
    void SetPendingMotion(int motion);
    int GetPendingMotion() const { return m_pendingMotion; }
    // The game motion the model was last asked to play (after the combat mode's exchange).
    int GetPlayedMotion() const override { return m_playedMotion; }
    static const char* GetMotionName(int motion);

    // Steps and network.
    void QueueRemoteStep(int map, uint8_t direction, int16_t col, int16_t row, uint8_t motion, int8_t value);
    void SendPickupItem(uint8_t itemBoxId);

    // Fishing and skills. A fish has reached this character's float: the local player's action
    // bobs its float, another player's gear shows the nibble.
    void OnFloatBitten();
    // The local player's fishing; the server's answers set its flags.
    PlayerFishingAction* GetFishingAction() { return &m_fishing; }
    // The float and line replaying this (remote) character's fishing; the house room gives it the
    // landing point and the fish.
    RemoteFishingGear* GetFishingGear() { return &m_fishingGear; }
    bool IsSkillPlaying() const;
    void HitEnemies(const std::vector<IMatchMapCharacter*>& enemies);
    CCombatSkillPlayer* GetSkillPlayer() const { return m_skills.get(); }

    // The fruit slot this character holds while it shakes a tree: its room position, -1 outside
    // the sixteen slots.
    int GetFruitSlot() const override;
    // The local player's shaking of a fruit tree; the server's answers set its flags.
    PlayerTreeShakeAction* GetTreeShakeAction() { return &m_treeShake; }

    int GetModelNumber() const { return m_modelNumber; }
    int GetMovementState() const { return m_moveState; }
    MapPathClient* GetPathClient() const { return m_pathClient.get(); }
    MapStepQueue* GetStepQueue() const { return m_stepQueue.get(); }
    const MapInputRecord& GetInputRecord() const { return m_input; }
    const D3DXVECTOR3& GetWalkDirection() const { return m_walkDir; }
    bool HasTurnRequest() const { return m_turnRequest != 0; }
    bool HasPathRequest() const { return m_pathRequest != 0; }
    bool IsActionLocked() const { return m_actionLock != 0; }
    // Follow mode: the house room sends the character's own cell as its walk target every 1.5 s.
    void SetFollowing(bool on) { m_following = on ? 1 : 0; }
    bool IsFollowing() const { return m_following != 0; }
    void GetPathGoal(int* col, int* row) const;
    bool IsFaceBound() const { return m_face.GetHandle() >= 0; }
    const FacialEmotionPlayer& GetFace() const { return m_face; }

    // The movement of one frame (with a path client) and its parts.
    void UpdateMovement(const MapInputRecord* input, float dt);
    void UpdateSteps(const MapInputRecord* input, float dt);
    void UpdateWalk(const MapInputRecord* input, float dt);
    void WalkStep(float dt);
    bool TurnStep(float dt);
    void RequestPath();
    bool SideStep(int cells, int* col, int* zRow);
    bool LookAheadForJump(int* col, int* zRow);
    bool NeedTurnTowardStep(D3DXVECTOR3* dir) const;
    bool NeedTurnToFace(D3DXVECTOR3* dir) const;
    bool IsFacingAway() const;
    void StepDirectly();
    bool ApplyPendingMotion();

protected:
    // A new combat-skill player bound to this character, its model and the skill set.
    bool BindSkills(int skillSet);

private:
    struct CurrentStep
    {
        D3DXVECTOR3 m_direction{ 0, 0, -1 };
        uint8_t m_map = 0;
        int32_t m_col = 0;
        int32_t m_zRow = 0;
        int32_t m_motion = -1;
        int32_t m_value = 0;
    };

    void BuildInputRecord();
    bool IsAttachmentShown(const CAttachedItemModel* attachment) const;
    void PlaybackStep();
    // A step that only turns the character on the cell it stands on.
    bool IsTurnOnTheSpot(const CurrentStep& step) const;
    void ActOnStep();
    void ShowStepNumber();
    void PlayHitEffect();
    void PickUpItemBox();
    bool IsOnCurrentMap() const;
    // Only when the game motion differs from the one the model plays.
    void PlayMotionIfNew(int motion, int blendMs);
    void DirectionToward(int col, int zRow, D3DXVECTOR3* dir) const;
    void SetPlayedFromAnimation(int motion, int animation, float start, int blendMs);

    // Direct stepping, without a path client.
    int m_directCol;
    int m_directRow;
    int m_previousCol;
    int m_previousRow;
    int m_nextCol;
    int m_nextRow;
    int m_destinationCol;
    int m_destinationRow;
    uint8_t m_moving;

    CPartsStatSum m_partsStats;
    int m_modelNumber;
    CCharInfo m_charInfo;
    uint8_t m_busy;
    std::unique_ptr<FishingRodModel> m_heldItem;
    std::unique_ptr<CAttachedItemModel> m_attachments[kAttachmentSlots];
    uint8_t m_attachmentsVisible;
    int m_heldItemBone;
    uint8_t m_showAllAttachments;
    int m_pendingMotion;
    FacialEmotionPlayer m_face;
    std::unique_ptr<MapPathClient> m_pathClient;
    std::unique_ptr<MapStepQueue> m_stepQueue;
    CurrentStep m_step;
    int m_goalCol;
    int m_goalZRow;
    int m_moveState;
    int m_pathCol;
    int m_pathZRow;
    int m_stepCol;
    int m_stepZRow;
    int m_targetCol;
    int m_targetRow;
    uint8_t m_walking;
    uint8_t m_turnWhileWalking;
    D3DXVECTOR3 m_walkDir;
    uint8_t m_pathRequest;
    int m_requestCol;
    int m_requestRow;
    uint8_t m_turnRequest;
    D3DXVECTOR3 m_turnDir;
    float m_walkSpeed;
    uint8_t m_combatMode;
    int m_faceCol;
    int m_faceZRow;
    int m_walkCol;
    int m_walkZRow;
    uint8_t m_walkAndFacePending;
    int m_pickCol;
    int m_pickZRow;
    uint8_t m_pickPending;
    uint8_t m_jumpRequested;
    uint8_t m_stopRequested;
    uint8_t m_actionLock;
    uint8_t m_standUpSent;
    std::unique_ptr<CCombatSkillPlayer> m_skills;
    RemoteFishingGear m_fishingGear;
    PlayerFishingAction m_fishing;
    PlayerTreeShakeAction m_treeShake;
    MapInputRecord m_input;
    int m_playedMotion;
    // The model animation the played motion gave; a face-only emotion may have changed it since.
    int m_playedAnimation;
    uint8_t m_following = 0;
};
