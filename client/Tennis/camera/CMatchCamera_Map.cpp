/*
 * Runs the three map views: a trailing camera on the local map character, an orbit around it and a
 * free pan over the whole map. The character's state is copied afresh for each use, and with no
 * character the last points stay and are composed again. The orbit settings are shared with the
 * match orbit, and resetting writes the points of the current mode, so the mode has to be set
 * before the reset. Maps extend from the origin towards +x and -z.
 */
#include "client/Tennis/camera/CMatchCamera.h"

#include "client/Tennis/camera/MapCharacterPose.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/actors/CurveMath.h"
#include "engine/include/IKepInput.h"

#include <algorithm>

namespace
{
// Map units per tile of the grid, and per cell the characters walk on.
const float kTileSize = 10.0f;
// The overview pans this many units per unit of its frame time.
const float kPanSpeed = 30.0f;
// How close to the house's side walls the orbiting eye may come.
const float kWallMargin = 3.0f;
const D3DXVECTOR3 kMapFollowEyeOffset(0.0f, 49.9051f, -49.086464f);
const D3DXVECTOR3 kOverviewEyeOffset(0.0f, 85.551605f, -108.14822f);

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// The local map character as the camera follows it; false while there is none.
bool MapLocalCharacter(MapCharacterPose* pose)
{
    // On false the pose is left unwritten, so callers must not read it.
    IMatchMapCharacter* character = GetMatchMaps()->GetLocalMapCharacter();
    if (character == nullptr)
        return false;
    pose->m_position = character->GetPosition();
    character->GetCell(&pose->m_column, &pose->m_row);
    const MapFishingView fishing = character->GetFishingView();
    pose->m_floatOut = fishing.floatOut;
    pose->m_floatPosition = fishing.floatPosition;
    pose->m_miniGameActivity = fishing.activity;
    pose->m_fishingState = fishing.state;
    return true;
}

// Turns a point at the given distance on +z by pitch and then by yaw, both in degrees, and moves
// it to the pivot. Yaw 180 puts the eye on the pivot's -z side, and negative pitch raises it.
D3DXVECTOR3 OrbitEye(float distance, float pitchDegrees, float yawDegrees, float x, float y, float z)
{
    D3DXMATRIX pitch;
    D3DXMATRIX yaw;
    D3DXMATRIX place;
    D3DXMatrixRotationX(&pitch, D3DXToRadian(pitchDegrees));
    D3DXMatrixRotationY(&yaw, D3DXToRadian(yawDegrees));
    D3DXMatrixTranslation(&place, x, y, z);
    const D3DXMATRIX pose = pitch * yaw * place;
    const D3DXVECTOR3 back(0.0f, 0.0f, distance);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &back, &pose);
    return eye;
}
}

// A grid of 20 by 30 tiles centres on (100, -150).
void CMatchCamera::CenterOnMap()
{
    int width = 0;
    int height = 0;
    GetMatchMaps()->GetTileGridSize(&width, &height);
    m_mapCentreX = width * kTileSize * 0.5f;
    m_mapCentreZ = height * kTileSize * -0.5f;
}

void CMatchCamera::ResetMapOrbit()
{
    m_orbitPitch = -22.4f;
    m_orbitDistance = 55.6f;
    m_orbitYaw = 180.0f;
    m_orbitHeight = -3.4f;
    PlaceOnMapCharacter();
}

void CMatchCamera::RecenterMapOrbit()
{
    m_orbitYaw = 180.0f;
    PlaceOnMapCharacter();
}

// Column 3, row 2 lands at 3.5 cells in x and -1.5 cells in z, the middle of the cell. Giving all
// four points the same place keeps a spring from gliding in from an old one.
void CMatchCamera::PlaceOnMapCharacter()
{
    MapCharacterPose character;
    if (!MapLocalCharacter(&character))
        return;
    const D3DXVECTOR3 cell(kMapCellSize * character.m_column + kMapCellSize * 0.5f, 0.0f,
                           kMapCellSize * 0.5f - kMapCellSize * character.m_row);
    m_previousAnchor[m_mode] = cell;
    m_anchor[m_mode] = cell;
    m_eye[m_mode] = cell;
    m_target[m_mode] = cell;
}

void CMatchCamera::UpdateMapFollow(float seconds)
{
    m_previousAnchor[kModeMapFollow] = m_target[kModeMapFollow];
    MapCharacterPose character;
    if (MapLocalCharacter(&character))
    {
        D3DXVECTOR3 goal = character.m_floatOut ? character.m_floatPosition : character.m_position;
        goal.y = 0.0f;
        float stiffness = 2.5f;
        float damping = 0.5f;
        if (character.m_floatOut)
            stiffness = 1.0f;
        else if (character.m_miniGameActivity == 1)
            stiffness = 1.5f, damping = 0.8f;
        // Just the eye trails: it springs from the last goal towards the new one, while the
        // look-at point jumps straight to the goal.
        const D3DXVECTOR3 led = SpringStep(m_target[kModeMapFollow], goal, m_previousAnchor[kModeMapFollow], seconds,
                                           stiffness, damping, 1.0f);
        m_eye[kModeMapFollow] = led + kMapFollowEyeOffset;
        m_target[kModeMapFollow] = goal;
    }
    Compose(false);
}

void CMatchCamera::UpdateMapOrbit(float t)
{
    HandleMapOrbitInput(t);
    UpdateMapOrbitPose(t);
    Compose(true);
}

void CMatchCamera::HandleMapOrbitInput(float t)
{
    IKepInput* input = GetMatchControls()->GetInput();
    if (input == nullptr)
        return;
    const float k = t * 0.001f;
    float x = 0.0f;
    float y = 0.0f;
    float wheel = 0.0f;
    input->GetMouseDelta(&x, &y, &wheel);
    wheel = Clamp(wheel, -50.0f, 50.0f);
    m_orbitDistance = Clamp(m_orbitDistance + m_orbitDistance / 15.0f * 2.0f * (wheel * k), 15.0f, 100.0f);
    if (input->IsMouseButtonHeld(1))
        RotateMapOrbit(m_orbitYaw + x * k * 6.0f, m_orbitPitch - y * k * 5.0f, x * k);
    if (input->IsMouseButtonHeld(2))
        m_orbitHeight = Clamp(m_orbitHeight - y * k, -5.0f, 5.0f);
}

// In a house the trial eye is worked out at pitch 0, its widest reach sideways. With the target at
// x 10, distance 55.6 and yaw 190 it falls at x 0.35, inside the margin of 3, so the turn is taken
// just when mouseX is negative: that lowers the yaw and brings x back up.
void CMatchCamera::RotateMapOrbit(float candidateYaw, float candidatePitch, float mouseX)
{
    float width = 0.0f;
    float depth = 0.0f;
    if (GetMatchMaps()->IsInHouse() && GetMatchMaps()->GetWorldSize(&width, &depth))
    {
        const D3DXVECTOR3& target = m_target[kModeMapOrbit];
        const D3DXVECTOR3 eye = OrbitEye(m_orbitDistance, 0.0f, candidateYaw, target.x, 0.0f, target.z);
        // At a side wall the eye may only turn back into the room.
        if (eye.x < kWallMargin)
            m_orbitYaw = mouseX < 0.0f ? candidateYaw : m_orbitYaw;
        else if (eye.x > width - kWallMargin)
            m_orbitYaw = mouseX > 0.0f ? candidateYaw : m_orbitYaw;
        else
            m_orbitYaw = Clamp(candidateYaw, 160.0f, 200.0f);
    }
    else
    {
        m_orbitYaw = candidateYaw;
    }
    m_orbitPitch = Clamp(candidatePitch, -70.0f, -3.0f);
}

void CMatchCamera::UpdateMapOrbitPose(float t)
{
    const float k = t * 0.001f;
    D3DXVECTOR3& target = m_target[kModeMapOrbit];
    m_previousTarget = target;
    MapCharacterPose character;
    // Returning here still lets UpdateMapOrbit compose, from the previous eye and target.
    if (!MapLocalCharacter(&character))
        return;
    const int state = character.m_fishingState;
    if (state >= 0 && state <= 3 && character.m_floatOut)
    {
        m_trackingPoint = character.m_floatPosition;
        target = SpringStep(target, m_trackingPoint, m_previousTarget, k, 1.0f, 0.5f, 1.0f);
    }
    else
    {
        m_trackingPoint = character.m_position;
        const float stiffness = state >= 4 && state <= 6 ? 2.5f : 4.5f;
        target = SpringStep(target, m_trackingPoint, m_previousTarget, k, stiffness, 0.5f, 1.0f);
    }
    // Set after the spring, so a height drag acts at once and the character's own height has no
    // effect.
    target.y = m_orbitHeight + 10.0f;
    D3DXVECTOR3& eye = m_eye[kModeMapOrbit];
    eye = OrbitEye(m_orbitDistance, m_orbitPitch, m_orbitYaw, target.x, 1.0f, target.z);
    float width = 0.0f;
    float depth = 0.0f;
    // A map too narrow for the margins leaves the eye where the orbit puts it.
    if (GetMatchMaps()->GetWorldSize(&width, &depth) && width > 2.0f * kWallMargin)
        eye.x = Clamp(eye.x, kWallMargin, width - kWallMargin);
}

void CMatchCamera::UpdateMapOverview(float t)
{
    // t is used without scaling: a t of 0.02 pans 0.6 units.
    const float speed = kPanSpeed * t;
    if (m_moveRequests[0])
        m_mapCentreZ += speed;
    if (m_moveRequests[1])
        m_mapCentreZ -= speed;
    if (m_moveRequests[2])
        m_mapCentreX -= speed;
    if (m_moveRequests[3])
        m_mapCentreX += speed;
    // Requests last one overview frame, so a caller must repeat them to keep panning; opposite
    // ones cancel out.
    std::fill(m_moveRequests, m_moveRequests + 4, false);
    int width = 0;
    int height = 0;
    GetMatchMaps()->GetTileGridSize(&width, &height);
    m_mapCentreX = Clamp(m_mapCentreX, 0.0f, kTileSize * width);
    // Rows run towards -z, so the range ends at 0; an empty grid pins the centre to the origin.
    m_mapCentreZ = Clamp(m_mapCentreZ, -kTileSize * height, 0.0f);
    m_target[kModeMapOverview] = D3DXVECTOR3(m_mapCentreX, 0.0f, m_mapCentreZ);
    m_eye[kModeMapOverview] = m_target[kModeMapOverview] + kOverviewEyeOffset;
    Compose(true);
}
