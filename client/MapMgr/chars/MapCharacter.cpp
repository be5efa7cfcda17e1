/*
 * Runs a player character on a map: its model, face, cell, motions, fishing gear and the steps it
 * sends. Update takes the input record first, then the base object, the held item, the local
 * player's actions, movement, the cell and the face. A motion number is turned into a name, and
 * the face player answers that name with the model animation to play. The local player's steps go
 * to the server and to its own step queue. The zRow members hold rows negated, so a row changes
 * sign whenever it enters or leaves them.
 */
#include "client/MapMgr/chars/MapCharacter.h"

#include "client/MapMgr/chars/FishingRodModel.h"
#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/combat/CCombatSkillPlayer.h"
#include "client/MapMgr/minigame/fruit/ClientFruit.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/objects/IMapFloor.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/MapMgr/paths/MapPathClient.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/actors/CAttachedItemModel.h"
#include "client/actors/CPlayerResTable.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/IKepObject.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

// Indexed by motion number, so the order has to follow the motion enumerators. PlayMotion reads it
// by number, and PlayEmotionByName searches it the other way round.
const char* const kMotionNames[MapCharacter::MotionCount] = {
    "MT_QVM_ATTIDLE",
    "MT_QVM_ATTRUN",
    "MT_QVM_DELAY",
    "MT_QVM_STDJUMP",
    "MT_QVM_FWDJUMP",
    "MT_QVM_SDEMAGE",
    "MT_QVM_BDEMAGE",
    "MT_QVM_DEATH",
    "MT_QVM_ATT0",
    "MT_QVM_ATT1",
    "MT_QVM_ATT2",
    "MT_QVM_CHAT_IDLE",
    "MT_QVM_CHAT_RUN",
    "MT_QVM_CHAT_SIT",
    "MT_QVM_CHAT_SITDOWN",
    "MT_QVM_CHAT_STANDUP",
    "MT_QVM_EMO_FUN",
    "MT_QVM_EMO_CRY",
    "MT_QVM_EMO_ANGRY",
    "MT_QVM_EMO_TAI_BOW",
    "MT_QVM_EMO_LOVE",
    "MT_QVM_FISHING_THROWLURE",
    "MT_QVM_FISHING_WAITING",
    "MT_QVM_FISHING_STRUGGLING",
    "MT_QVM_FISHING_FINISH",
    "MT_QVM_PICKING_GROUND",
    "MT_QVM_SHAKING_TREE",
};

// Emotions 16-20 shown on the face alone while the body is busy.
const char* const kFaceOnlyNames[5] = {
    "MT_Only_Face_Fun", "MT_Only_Face_Cry", "MT_Only_Face_Angry", "MT_Only_Face_Tai_Bow", "MT_Only_Face_Love",
};

const int kFacePart = 1;

bool IsFishingMotion(int motion)
{
    return motion >= MapCharacter::MotionThrowLure && motion <= MapCharacter::MotionFishFinish;
}

}

MapCharacter::MapCharacter()
    : m_directCol(0), m_directRow(0), m_previousCol(0), m_previousRow(0), m_nextCol(0), m_nextRow(0),
      m_destinationCol(0), m_destinationRow(0), m_moving(0), m_modelNumber(0), m_busy(0), m_attachmentsVisible(1),
      m_heldItemBone(-1), m_showAllAttachments(0), m_pendingMotion(-1), m_goalCol(0), m_goalZRow(0),
      m_moveState(MovementIdle), m_pathCol(0), m_pathZRow(0), m_stepCol(0), m_stepZRow(0), m_targetCol(-1),
      m_targetRow(-1), m_walking(0), m_turnWhileWalking(0), m_walkDir(0, 0, -1), m_pathRequest(0), m_requestCol(0),
      m_requestRow(0), m_turnRequest(0), m_turnDir(0, 0, -1), m_walkSpeed(kWalkSpeed), m_combatMode(0), m_faceCol(0),
      m_faceZRow(0), m_walkCol(0), m_walkZRow(0), m_walkAndFacePending(0), m_pickCol(0), m_pickZRow(0),
      m_pickPending(0), m_jumpRequested(0), m_stopRequested(0), m_actionLock(0), m_standUpSent(0),
      m_playedMotion(MotionChatIdle), m_playedAnimation(-1)
{
    // The played motion also starts as chat idle, but the played animation starts at -1. The two
    // therefore do not match in PlayMotionIfNew, and the first request for idle is not skipped as
    // already playing.
    m_requestedMotion = MotionChatIdle;
    m_facing = D3DXVECTOR3(0, 0, -1);
    m_partsStats.Reset();
}

MapCharacter::~MapCharacter()
{
    ReleaseModel();
    m_heldItem.reset();
    for (std::unique_ptr<CAttachedItemModel>& attachment : m_attachments)
        attachment.reset();
    // The nibble effect is stopped only if the gear has entered a step; the float is released
    // either way.
    if (m_fishingGear.GetStep() != RemoteFishingGear::kNoStep)
        m_fishingGear.StopNibbleEffect();
    m_fishingGear.ReleaseFloat();
    // Asked only while the manager runs: an inactive one traces every question.
    GathererMgr* gatherer = GathererMgr::GetInstance();
    // The fruit in this character's slot is switched off rather than deleted.
    ClientFruit* fruit = gatherer->IsActive() ? gatherer->GetFruit(GetFruitSlot()) : nullptr;
    if (fruit != nullptr)
        fruit->SetActive(false);
    if (m_skills)
        m_skills->Release();
}

// Ids 0 to 15 are their own slot; an id of 16 or a negative one gives -1.
int MapCharacter::GetFruitSlot() const
{
    // Fruit slots follow the room position (the character's id), never the map it stands on.
    if (m_objectId < 0 || m_objectId >= kFruitSlots)
        return -1;
    return m_objectId;
}

// The model has to be made before BindSkills, which hands it to the skill player. A missing model
// does not stop the loading but makes the result false at the end, while a failed skill binding
// returns at once, before the fishing gear and pick spheres are set up. With a null path finder no
// path client is made here, and the cell methods then fall back to the base object's cell.
bool MapCharacter::Load(int modelNumber, PathFinder* pathFinder)
{
    m_modelNumber = modelNumber;
    ReleaseModel();
    m_model = CPlayerResTable::GetInstance()->CreateModel(0, modelNumber, true);
    m_face.Bind(1, m_kind, modelNumber);
    if (pathFinder != nullptr)
        ResetPathClient(pathFinder);
    if (!BindSkills(modelNumber))
        return false;
    m_walkSpeed = kWalkSpeed;
    // The local player drives its own fishing and tree shaking, so these actions are bound for
    // that kind alone.
    if (m_kind == KindStartPoint)
    {
        m_fishing.Bind(this);
        m_treeShake.Bind(this);
    }
    m_fishingGear.Bind(this);
    m_actorType = ActorCharacter;
    AddPickSpheres(2);
    return m_model != nullptr;
}

bool MapCharacter::BindSkills(int skillSet)
{
    // The old skill player is released explicitly before the new one takes its place.
    if (m_skills)
        m_skills->Release();
    m_skills.reset(new CCombatSkillPlayer);
    return m_skills->Bind(this, skillSet, m_model);
}

// The path finder argument is not read. The new client is placed on the current path cell, whose
// row is negated back to positive, and the queue starts empty, so steps still waiting in the old
// one are lost.
bool MapCharacter::ResetPathClient(PathFinder*)
{
    m_pathClient.reset(new MapPathClient);
    m_pathClient->Place(m_pathCol, -m_pathZRow);
    m_stepQueue.reset(new MapStepQueue);
    m_stepQueue->Reset();
    return true;
}

// Keys are gathered first and then withheld. An action lock or the focus's input lock wipes the
// whole record, while a playing skill suppresses only B, so C still gets through.
void MapCharacter::BuildInputRecord()
{
    m_input = MapInputRecord();
    IKepInput* keys = GetMatchControls()->GetInput();
    if (keys != nullptr && keys->IsKeyPressed(KEP_KEY_SPACE))
        m_input.m_actionB = 1;
    m_input.m_actionC = CPlayerControlInput::GetInstance()->m_actionPressed[3] != 0 ? 1 : 0;
    if (m_actionLock != 0)
        m_input = MapInputRecord();
    if (IsSkillPlaying())
        m_input.m_actionB = 0;
    if (GetFocus()->IsInputLocked())
        m_input = MapInputRecord();
}

// The local player ignores the record passed in and builds its own; other kinds use the argument
// as it comes.
void MapCharacter::Update(const MapInputRecord* input, float dt)
{
    const MapInputRecord* record = input;
    if (m_kind == KindStartPoint)
    {
        BuildInputRecord();
        record = &m_input;
    }
    MapObject::Update(record, dt);
    if (IsOneShot())
    {
        // A jump locks the actions until its one-shot animation ends. The input record of this
        // frame is already built, so the lock is first felt in the next one.
        if (m_playedMotion == MotionStandingJump || m_playedMotion == MotionForwardJump)
            m_actionLock = 1;
    }
    else
    {
        m_actionLock = 0;
    }
    UpdateHeldItem(dt);
    if (m_kind == KindStartPoint)
    {
        m_fishing.Update(dt);
        m_treeShake.Update(dt);
    }
    // Movement runs before UpdateCellFromPosition, so the stored cell reflects the position
    // reached in this frame.
    if (m_pathClient)
        UpdateMovement(record, dt);
    m_fishingGear.Update(dt);
    UpdateCellFromPosition();
    if (!IsFaceBound())
        return;
    // A skin still at -1 after the face update means there is nothing to change on the model.
    int skin = -1;
    m_face.Update(dt, &skin);
    if (skin < 0 || m_model == nullptr)
        return;
    // The setter takes variant and skin together, so the current variant is read and written back
    // to change the skin alone.
    int variant = 0;
    m_model->GetPartVariant(kFacePart, &variant);
    m_model->SetPartVariant(kFacePart, variant, skin);
}

void MapCharacter::Render()
{
    MapObject::Render();
    IKepEngine* engine = GetEngine();
    float frameMs = 0.0f;
    if (engine != nullptr)
        frameMs = engine->GetFrameTime();
    UpdateAttachments(frameMs);
    // The rod is drawn only during the four fishing motions. Another player's float and line come
    // from the fishing gear, the local player's from its own fishing action below.
    if (IsFishingMotion(m_playedMotion))
    {
        RenderHeldItem();
        if (m_kind != KindStartPoint)
            m_fishingGear.Render();
    }
    // Depends on the action being busy, not on the motion played, so the line can be drawn outside
    // the fishing motions.
    if (m_kind == KindStartPoint && m_fishing.IsBusy())
    {
        m_fishing.DrawLine();
        m_fishing.RenderFloat();
    }
}

void MapCharacter::RenderTranslucent()
{
    MapObject::RenderTranslucent();
    if (IsFishingMotion(m_playedMotion))
        RenderHeldItemTranslucent();
}

void MapCharacter::SetCharInfo(const CCharInfo& info)
{
    m_charInfo.CopyFrom(info);
    int32_t items[CCharInfo::PartSlotCount];
    for (int slot = 0; slot < CCharInfo::PartSlotCount; ++slot)
        items[slot] = info.m_partItems[slot];
    ApplyPartsItems(items);
    // The room position names the character everywhere on the maps: every house-room packet and
    // CreateCharacter's duplicate check use it; the record's character id is the account's.
    m_objectId = m_charInfo.m_roomId;
}

void MapCharacter::CopyCharInfoTo(CCharInfo* out) const
{
    out->CopyFrom(m_charInfo);
}

// Places the character at once instead of walking it. Each stored cell, direct, path, step and
// goal, is set to the same place so that no earlier movement pulls it away, and a pending motion
// is dropped. Row 7 is kept as 7 in the direct fields and as -7 in the zRow fields. The goal, the
// movement state and the client's steps are touched only with a path client.
void MapCharacter::SetCell(int col, int row)
{
    MapObject::SetCell(col, row);
    m_directCol = m_previousCol = m_nextCol = m_destinationCol = col;
    m_directRow = m_previousRow = m_nextRow = m_destinationRow = row;
    m_pathCol = m_stepCol = col;
    m_pathZRow = m_stepZRow = -row;
    m_moving = 0;
    m_pendingMotion = -1;
    if (!m_pathClient)
        return;
    m_moveState = MovementIdle;
    m_pathClient->ClearSteps();
    m_goalCol = col;
    m_goalZRow = -row;
    m_pathClient->Place(col, row);
}

void MapCharacter::GetCell(int* col, int* row) const
{
    if (!m_pathClient)
    {
        MapObject::GetCell(col, row);
        return;
    }
    *col = m_pathCol;
    *row = -m_pathZRow;
}

// Without a path client the outputs stay as the caller set them.
void MapCharacter::GetNextStepCell(int* col, int* row) const
{
    if (!m_pathClient)
        return;
    *col = m_stepCol;
    *row = -m_stepZRow;
}

void MapCharacter::GetNextCell(int* col, int* row) const
{
    *col = m_nextCol;
    *row = m_nextRow;
}

void MapCharacter::GetPathGoal(int* col, int* row) const
{
    *col = m_goalCol;
    *row = -m_goalZRow;
}

void MapCharacter::SetMoveTarget(int col, int row)
{
    m_targetCol = col;
    m_targetRow = row;
}

void MapCharacter::GetMoveTarget(int* col, int* row) const
{
    *col = m_targetCol;
    *row = m_targetRow;
}

// Only records the request and raises its flag; nothing moves here. A second call before the flag
// is used replaces both cells.
void MapCharacter::SetWalkAndFace(int faceCol, int faceRow, int walkCol, int walkRow)
{
    m_faceCol = faceCol;
    m_faceZRow = -faceRow;
    m_walkCol = walkCol;
    m_walkZRow = -walkRow;
    m_walkAndFacePending = 1;
}

void MapCharacter::SetPickupTarget(int col, int row)
{
    m_pickCol = col;
    m_pickZRow = -row;
    m_pickPending = 1;
}

// The mode also decides whether all attachments are shown. The motion now playing is not changed
// here; PlayMotion exchanges idle and run at the next request.
void MapCharacter::SetCombatMode(bool on)
{
    m_combatMode = on ? 1 : 0;
    m_showAllAttachments = m_combatMode;
}

void MapCharacter::UpdateCellFromPosition()
{
    // The nearest cell: a position more than half a cell past a cell's point belongs to the next.
    int col = static_cast<int>(m_position.x / kCellSize);
    // The cast drops the fraction, so this rounds up past the middle: 2.6 cells become 2, the rest
    // of 0.6 exceeds a half and the column is 3. Exactly 2.5 stays at 2.
    if (m_position.x - static_cast<float>(col) * kCellSize > kCellSize * 0.5f)
        ++col;
    // Rows grow toward negative z, so the sign is turned before the same rounding.
    const float south = -m_position.z;
    int row = static_cast<int>(south / kCellSize);
    if (south - static_cast<float>(row) * kCellSize > kCellSize * 0.5f)
        ++row;
    StoreCell(col, row);
    if (!m_pathClient)
        return;
    m_pathCol = col;
    m_pathZRow = -row;
    m_pathClient->SetCell(col, row);
}

const char* MapCharacter::GetMotionName(int motion)
{
    if (motion < 0 || motion >= MotionCount)
        return nullptr;
    return kMotionNames[motion];
}

// A negative animation leaves everything as it was. With a valid animation but no motion number
// the model plays it, while the played motion and its animation keep their old values, which lets
// PlayMotionIfNew notice the difference later.
void MapCharacter::SetPlayedFromAnimation(int motion, int animation, float start, int blendMs)
{
    if (animation < 0)
        return;
    SetMotion(animation, start, blendMs);
    if (motion < 0)
        return;
    m_playedMotion = motion;
    m_playedAnimation = animation;
}

// The combat exchange comes first, so the attachment effects, the name lookup and the stored
// motion all use the exchanged number. The attachment effects change even when no face is bound
// and no animation starts.
void MapCharacter::PlayMotion(int motion, float start, int blendMs)
{
    if (m_combatMode != 0 && motion == MotionChatIdle)
        motion = MotionAttackIdle;
    else if (m_combatMode != 0 && motion == MotionChatRun)
        motion = MotionAttackRun;
    SetAttachmentEffects(motion);
    // Only the 27 motions of the table have names; anything else plays nothing.
    const char* name = GetMotionName(motion);
    if (name == nullptr || !IsFaceBound())
        return;
    int animation = -1;
    m_face.PlayEmotion(name, &animation);
    SetPlayedFromAnimation(motion, animation, start, blendMs);
}

// The played motion is stored after the combat exchange, so the request is exchanged the same way
// before comparing: in combat mode, chat idle is compared as attack idle. The original number is
// passed on because PlayMotion exchanges it itself.
void MapCharacter::PlayMotionIfNew(int motion, int blendMs)
{
    int played = motion;
    if (m_combatMode != 0 && motion == MotionChatIdle)
        played = MotionAttackIdle;
    else if (m_combatMode != 0 && motion == MotionChatRun)
        played = MotionAttackRun;
    // Asking again each frame would restart a face that does not loop.
    if (played == m_playedMotion && m_requestedMotion == m_playedAnimation)
        return;
    PlayMotion(motion, 0.0f, blendMs);
}

// True means the name was handed to the face, not that an animation was found. A name outside the
// motion table, such as the face-only ones, leaves the motion at -1, so the played motion is kept.
bool MapCharacter::PlayEmotionByName(const char* name, float start, int blendMs)
{
    if (!IsFaceBound() || name == nullptr)
        return false;
    int animation = -1;
    m_face.PlayEmotion(name, &animation);
    int motion = -1;
    for (int index = 0; index < MotionCount; ++index)
    {
        if (std::string(kMotionNames[index]) == name)
            motion = index;
    }
    SetPlayedFromAnimation(motion, animation, start, blendMs);
    return true;
}

void MapCharacter::SetPendingMotion(int motion)
{
    // The local player's fishing and gathering motions come from its own actions, not from here.
    if (motion >= MotionThrowLure && motion <= MotionShakeTree && m_kind == KindStartPoint)
        return;
    m_pendingMotion = motion;
}

// Gives true only when a full-body emotion was started. Sitting motions and emotions are used up
// by one call, whereas the fishing motions stay pending over many frames and act on the rod and
// gear as long as the played motion still differs.
bool MapCharacter::ApplyPendingMotion()
{
    const int pending = m_pendingMotion;
    if (pending >= MotionSit && pending <= MotionStandUp)
    {
        m_pendingMotion = -1;
        return false;
    }
    if (pending >= MotionFirstEmotion && pending <= MotionLastEmotion)
    {
        m_pendingMotion = -1;
        if (m_playedMotion == MotionChatIdle)
        {
            PlayEmotionByName(kMotionNames[pending], 0.0f, 100);
            return true;
        }
        // The body is not idle, so only the face shows the emotion: pending 18 gives index 18 - 16
        // = 2, MT_Only_Face_Angry.
        PlayEmotionByName(kFaceOnlyNames[pending - MotionFirstEmotion], 0.0f, 0);
        return false;
    }
    switch (pending)
    {
    case MotionThrowLure:
        if (m_playedMotion != MotionThrowLure)
        {
            PlayHeldItemAnimation(1, 0.0f, 100, 0);
            m_fishingGear.SetStep(RemoteFishingGear::kCast);
        }
        else if (!IsOneShot())
        {
            // Once the cast animation has run out, waiting takes over as the pending motion, so
            // the sequence goes on without a new step.
            m_pendingMotion = MotionFishWait;
        }
        break;
    case MotionFishWait:
        if (m_playedMotion != MotionFishWait)
        {
            PlayHeldItemAnimation(0, 0.0f, 100, 0);
            m_fishingGear.SetStep(RemoteFishingGear::kWaiting);
        }
        break;
    case MotionStruggle:
        if (m_playedMotion != MotionStruggle)
        {
            PlayHeldItemAnimation(2, 0.0f, 100, 0);
            m_fishingGear.SetStep(RemoteFishingGear::kStruggle);
        }
        break;
    case MotionFishFinish:
        if (m_playedMotion != MotionFishFinish)
        {
            PlayHeldItemAnimation(3, 0.0f, 100, 0);
            m_fishingGear.SetStep(RemoteFishingGear::kReeling);
            // Stays -1 when there is no model to search, and the gear is given that value.
            int bone = -1;
            if (m_model != nullptr)
                m_model->FindBone(&bone, "bone_ball");
            m_fishingGear.SetReelBone(bone);
        }
        else if (!IsOneShot())
        {
            // The finish is the last fishing motion, so the pending motion is cleared when its
            // animation ends.
            m_pendingMotion = -1;
        }
        break;
    case MotionPickUp:
        if (m_playedMotion != MotionPickUp)
            m_fishingGear.SetStep(RemoteFishingGear::kPickingFruit);
        break;
    default:
        break;
    }
    return false;
}

void MapCharacter::SendMove(const D3DXVECTOR3* direction, int col, int row, int motion, int value)
{
    // One negative coordinate replaces both: column 5 with row -1 sends the character's own cell,
    // not column 5.
    if (col < 0 || row < 0)
        GetCell(&col, &row);
    const D3DXVECTOR3& facing = direction != nullptr ? *direction : m_facing;
    int code = MapDirectionCode(facing.x, facing.z);
    // Code 8 is replaced here, so neither the queue nor the packet carries it.
    if (code == 8)
        code = 1;
    const int mapIndex = GetFocus()->GetCurrentMapIndex();
    row = std::abs(row);
    // The queue gets the same map, direction, cell, motion and value as the packet below, so the
    // local replay follows what the server is told.
    if (m_kind == KindStartPoint)
        QueueRemoteStep(mapIndex, static_cast<uint8_t>(code), static_cast<int16_t>(col), static_cast<int16_t>(row),
                        static_cast<uint8_t>(motion), static_cast<int8_t>(value));
    CSendPacket packet(GameProtocol::kMapStep);
    WriteMapStep(&packet, static_cast<uint8_t>(mapIndex), static_cast<uint8_t>(code), static_cast<uint16_t>(col),
                 static_cast<uint16_t>(row), static_cast<uint8_t>(motion), static_cast<uint8_t>(value));
    SendMapRequest(&packet);
}

// Without a path client or queue the step is dropped. The row arrives positive and is negated for
// the queue, which holds zRow values.
void MapCharacter::QueueRemoteStep(int map, uint8_t direction, int16_t col, int16_t row, uint8_t motion, int8_t value)
{
    if (!m_pathClient || !m_stepQueue)
        return;
    // The local player plays its forward jump and its skills at once instead.
    if (m_kind == KindStartPoint &&
        (motion == MotionForwardJump || (motion >= MotionFirstSkill && motion <= MotionLastSkill)))
        return;
    m_stepQueue->Push(static_cast<uint8_t>(map), direction, col, -row, motion, value);
}

void MapCharacter::SendPickupItem(uint8_t itemBoxId)
{
    CSendPacket packet(GameProtocol::kMapPickupItem);
    WriteMapPickupItem(&packet, itemBoxId);
    SendMapRequest(&packet);
}

void MapCharacter::PickUpItemBox()
{
    const IMapFloor* current = GetFocus()->GetCurrentFloor();
    // 255 stands for no item box and is also the answer when there is no current floor.
    const int itemBoxId = current != nullptr ? current->GetItemBoxIdAt(m_pathCol, -m_pathZRow) : 255;
    if (itemBoxId == 255)
        return;
    // The pick-up step goes out before the request for the item itself, both for the cell the
    // character stands on.
    SendMove(nullptr, m_pathCol, -m_pathZRow, MotionPickUp, 0);
    SendPickupItem(static_cast<uint8_t>(itemBoxId));
}

void MapCharacter::OnFloatBitten()
{
    if (m_kind != KindStartPoint)
    {
        m_fishingGear.SetNibble();
        return;
    }
    m_fishing.OnNibble();
}

MapFishingView MapCharacter::GetFishingView() const
{
    MapFishingView view;
    view.activity = m_busy;
    // For another player only the activity is filled in; the float fields keep their defaults, as
    // the fishing action belongs to the local player.
    if (m_kind != KindStartPoint)
        return view;
    view.floatOut = m_fishing.IsFloatVisible();
    view.floatPosition = m_fishing.GetFloat()->GetPosition();
    view.state = m_fishing.GetState();
    return view;
}

bool MapCharacter::IsSkillPlaying() const
{
    return m_skills && m_skills->IsPlaying();
}

void MapCharacter::HitEnemies(const std::vector<IMatchMapCharacter*>& enemies)
{
    // Without a skill player there is nothing to strike with, and the call does nothing.
    if (!m_skills)
        return;
    m_skills->HitEnemies(enemies);
}

int MapCharacter::GetMapIndex() const
{
    return m_map != nullptr ? m_map->GetMapIndex() : -1;
}

bool MapCharacter::IsOnCurrentMap() const
{
    // The null test keeps a character without a map from matching when there is no current floor
    // either.
    return m_map != nullptr && m_map == GetFocus()->GetCurrentFloor();
}
