#include "client/MapMgr/objects/MapObject.h"

#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/IMapFloor.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/ClientLinks.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"

#include <cmath>

namespace
{

const float kDegreesPerRadian = 57.295776f;
// Motion sounds of other actors carry this far from the local player.
const float kHearingDistance = 30.0f;
const int kSwingSound = 13;
const int kDeathSound = 191;

// The offset of the cell `distance` ahead for a unit facing, in the eight directions; a facing
// towards the west takes the other side of each boundary.
void CellStepAhead(const D3DXVECTOR3& facing, int distance, int* dCol, int* dRow)
{
    // acos is defined only from -1 to 1, and rounding can push a unit vector's component just past
    // that, so it is clamped first.
    const float fromNorth = std::acos(std::fmax(-1.0f, std::fmin(1.0f, facing.z))) * kDegreesPerRadian;
    const float fromEast = std::acos(std::fmax(-1.0f, std::fmin(1.0f, facing.x))) * kDegreesPerRadian;
    // The angle from north alone cannot tell east from west, so the sector is found on one half
    // and the column mirrored: (0.707, 0, 0.707) is 45 degrees, sector 1, giving column +1, row
    // -1; with x negative the column becomes -1.
    const int side = fromEast <= 90.0f ? 1 : -1;
    const bool east = side > 0;
    int sector = 0;
    if (east ? fromNorth < 22.5f : fromNorth <= 22.5f)
        sector = 0;
    else if (east ? fromNorth < 67.5f : fromNorth <= 67.5f)
        sector = 1;
    else if (east ? fromNorth < 112.5f : fromNorth <= 112.5f)
        sector = 2;
    else if (east ? fromNorth < 157.5f : fromNorth <= 157.5f)
        sector = 3;
    else
        sector = 4;
    static const int kCol[5] = { 0, 1, 1, 1, 0 };
    static const int kRow[5] = { -1, -1, 0, 1, 1 };
    *dCol = kCol[sector] * side * distance;
    *dRow = kRow[sector] * distance;
}

}

IMapFocus* MapObject::GetFocus() const
{
    return m_map != nullptr ? m_map->GetFocus() : GetNoMapFocus();
}

IKepEngine* MapObject::GetEngine()
{
    // The one engine start-up hands down; the map manager is given the same one.
    return GetDisplayEngine();
}

MapObject::MapObject()
    : m_kind(KindPlain), m_actorType(ActorNone), m_blocks(false), m_position(0, 0, 0), m_facing(0, 0, -1),
      m_scale(1.0f), m_objectId(-1), m_map(nullptr), m_model(nullptr), m_requestedMotion(-1), m_appliedMotion(-1),
      m_blendMs(0), m_startPosition(0.0f), m_oneShot(0), m_endEffect(0), m_endEffectScale(1.0f), m_dead(0),
      m_cellCol(0), m_cellRow(0)
{
    D3DXMatrixIdentity(&m_placement);
}

MapObject::~MapObject()
{
    // In a destructor this runs MapObject's own version, even where a derived class overrides it.
    ReleaseModel();
}

void MapObject::SetModelFile(const char* fileName)
{
    // LoadKeptModel passes this string's own buffer through here, which std::string assignment
    // allows.
    m_modelFile = fileName != nullptr ? fileName : "";
    if (m_modelFile.size() > static_cast<size_t>(kModelFileChars))
        m_modelFile.resize(static_cast<size_t>(kModelFileChars));
}

bool MapObject::LoadModel(const char* fileName)
{
    if (fileName == nullptr)
        return true;
    SetModelFile(fileName);
    // A second load replaces the model rather than leaking it; the pick spheres stay.
    if (m_model != nullptr)
        m_model->Release();
    m_model = nullptr;
    m_model = CPlayerResTable::GetInstance()->CreateModelByName(m_modelFile.c_str(), true);
    if (m_model != nullptr)
        return true;
    IKepEngine* engine = GetEngine();
    if (engine == nullptr)
        return false;
    IKepObject* made = nullptr;
    if (!engine->CreateKepObject(m_modelFile.c_str(), &made) || made == nullptr)
        return false;
    m_model = made;
    return true;
}

void MapObject::ReleaseModel()
{
    if (m_model != nullptr)
        m_model->Release();
    m_model = nullptr;
    m_pickSpheres.clear();
}

void MapObject::SetCell(int col, int row)
{
    m_cellCol = col;
    m_cellRow = row;
    m_position.x = static_cast<float>(col) * kCellSize;
    // Rows count southwards, hence the minus: with 5-unit cells, cell (3, 4) stands at x 15, z
    // -20.
    m_position.z = static_cast<float>(row) * -kCellSize;
}

void MapObject::GetCell(int* col, int* row) const
{
    *col = m_cellCol;
    *row = m_cellRow;
}

bool MapObject::ReadPlacement(IKepStream* stream)
{
    int col = 0;
    int row = 0;
    float scale = 0.0f;
    float facing[3] = { 0, 0, 0 };
    if (!stream->ReadInt32(&col) || !stream->ReadInt32(&row) || !stream->ReadFloat(&scale) ||
        !stream->ReadFloat(&facing[0]) || !stream->ReadFloat(&facing[1]) || !stream->ReadFloat(&facing[2]))
        return false;
    m_scale = scale;
    m_facing = D3DXVECTOR3(facing[0], facing[1], facing[2]);
    SetCell(col, row);
    return true;
}

void MapObject::AddPickSpheres(int count)
{
    // Spheres are added, not replaced, and copy x and z as they are now, so the object is put on
    // its cell first. With radius 3, the one at height 4 spans 1 to 7 and the second 3.5 to 9.5.
    m_pickSpheres.push_back(MapPickSphere{ m_position.x, 4.0f, m_position.z, 3.0f });
    if (count == 2)
        m_pickSpheres.push_back(MapPickSphere{ m_position.x, 6.5f, m_position.z, 3.0f });
}

bool MapObject::IsHitByRay(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin) const
{
    for (const MapPickSphere& sphere : m_pickSpheres)
    {
        const D3DXVECTOR3 centre(sphere.m_x, sphere.m_y, sphere.m_z);
        if (KepRaySphereIntersect(origin, direction, &centre, sphere.m_radius))
            return true;
    }
    return false;
}

void MapObject::SetMotion(int motion, float startPosition, int blendMs)
{
    // Asking for the current motion again changes nothing, so callers may repeat it each frame
    // without restarting the animation or its sound.
    if (motion == m_requestedMotion)
        return;
    m_startPosition = startPosition;
    m_blendMs = blendMs;
    m_requestedMotion = motion;
    if (m_model != nullptr)
    {
        bool looped = true;
        m_model->IsAnimationLoopedAt(motion, &looped);
        if (!looped)
            m_oneShot = 1;
    }
    if (motion == MotionDeath)
        m_dead = 1;
    PlayMotionSound(motion);
}

void MapObject::PlayMotionSound(int motion) const
{
    int sound = -1;
    if (motion >= 8 && motion <= 10)
        sound = kSwingSound;
    else if (motion == MotionDeath)
        sound = kDeathSound;
    if (sound < 0)
        return;
    const IMapFocus* focus = GetFocus();
    const MapObject* local = focus->GetLocalListener();
    if (local == nullptr)
        return;
    // A start-point kind, the value the local player uses, is heard without a distance test; the
    // others must share the current floor and stand within 30 units.
    if (m_kind != KindStartPoint)
    {
        const D3DXVECTOR3 apart = m_position - local->m_position;
        // The null test keeps an object off every map silent even if no floor is current, when
        // both pointers would be null and match.
        if (m_map == nullptr || m_map != focus->GetCurrentFloor() || D3DXVec3Length(&apart) > kHearingDistance)
            return;
    }
    CSoundManager::GetInstance()->PlaySound(sound, FALSE);
}

float MapObject::GetAnimProgress() const
{
    float position = 0.0f;
    if (m_model != nullptr)
        m_model->GetAnimationPosition(&position);
    return position;
}

void MapObject::SetEndEffect(bool on, float scale)
{
    m_endEffect = on ? 1 : 0;
    m_endEffectScale = scale;
}

void MapObject::Update(const MapInputRecord*, float dt)
{
    for (MapPickSphere& sphere : m_pickSpheres)
    {
        sphere.m_x = m_position.x;
        sphere.m_z = m_position.z;
    }
    if (m_model == nullptr)
        return;
    // Comparing with what the model last got makes PlayAnimation run once per change; a request
    // replaced before the next Update is never played.
    if (m_requestedMotion != m_appliedMotion)
    {
        m_appliedMotion = m_requestedMotion;
        m_model->PlayAnimation(m_appliedMotion, m_startPosition, static_cast<unsigned>(m_blendMs));
    }
    m_model->Update(dt);
    if (m_oneShot == 0)
        return;
    bool looped = true;
    m_model->IsAnimationLoopedAt(m_appliedMotion, &looped);
    m_oneShot = looped ? 0 : 1;
    if (GetAnimProgress() < 1.0f)
        return;
    m_oneShot = 0;
    if (m_endEffect == 0)
        return;
    // Cleared before playing, so each SetEndEffect call gives at most one effect.
    m_endEffect = 0;
    IMapEffects* effects = GetMapEffects();
    if (effects != nullptr)
        effects->PlayEffect(kEndEffect, m_endEffectScale, &m_position, &m_facing);
}

void MapObject::RenderModel()
{
    if (m_model == nullptr)
        return;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, m_scale, m_scale, m_scale);
    // The scale stays out of m_placement, so GetPlacement returns rotation and position only;
    // multiplied first, it does not scale the position.
    KepMatrixRotByVector1(&m_placement, &m_facing);
    m_placement._41 = m_position.x;
    m_placement._42 = m_position.y;
    m_placement._43 = m_position.z;
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &scaling, &m_placement);
    m_model->SetWorldMatrix(&world);
    m_model->Render();
}

void MapObject::Render()
{
    RenderModel();
}

void MapObject::RenderTranslucent()
{
    if (m_model != nullptr)
        m_model->RenderTranslucent();
}

void MapObject::Project(const D3DXVECTOR3& point, D3DXVECTOR3* out) const
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    IKepEngine* engine = GetEngine();
    if (engine != nullptr)
    {
        engine->GetTransform(2, &view);
        engine->GetTransform(3, &projection);
    }
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &point, &viewProjection);
    // Maps -1..1 to the screen, with y turned over because pixels count downwards: x 0.5 gives
    // 0.75 * 1024 = 768 and y 0.5 gives 0.25 * 768 = 192.
    out->x = (projected.x + 1.0f) * 0.5f * 1024.0f;
    out->y = (1.0f - (projected.y + 1.0f) * 0.5f) * 768.0f;
    out->z = projected.z;
}

void MapObject::WorldToScreen(D3DXVECTOR3* out) const
{
    Project(m_position, out);
    out->x = static_cast<float>(static_cast<int>(out->x));
    out->y = static_cast<float>(static_cast<int>(out->y));
}

void MapObject::GetNameTagScreenPos(D3DXVECTOR3* out) const
{
    Project(D3DXVECTOR3(m_position.x, m_position.y + 12.0f, m_position.z), out);
}

void MapObject::GetFacingCell(int* col, int* row) const
{
    GetCellAhead(col, row, 1);
}

bool MapObject::GetCellAhead(int* col, int* row, int distance) const
{
    int dCol = 0;
    int dRow = 0;
    CellStepAhead(m_facing, distance, &dCol, &dRow);
    *col = m_cellCol + dCol;
    *row = m_cellRow + dRow;
    // Both offsets are non-zero only for sectors 1 and 3; a distance of 0 gives the object's own
    // cell and false.
    return dCol != 0 && dRow != 0;
}

void MapObject::TurnBy(float angle)
{
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle);
    D3DXVECTOR3 turned;
    // Transformed as a normal so that no translation applies, then brought back to length 1, since
    // rounding over many turns would otherwise skew the angles CellStepAhead takes from it.
    D3DXVec3TransformNormal(&turned, &m_facing, &turn);
    D3DXVec3Normalize(&m_facing, &turned);
}

bool MapObject::MatchesDirection(const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    // Height is ignored and each axis is compared by itself, so (0, 0, -1) and (0.05, 0, -0.99)
    // match.
    return std::fabs(a->x - b->x) < 0.1f && std::fabs(a->z - b->z) < 0.1f;
}
