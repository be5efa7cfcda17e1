/*
 * Gathers each frame's input for the match: keyboard state, mouse picks on the chat room's floor,
 * and records from automatic or scripted sources. ReadPlayerInputs is the junction: in game type 1
 * it only runs PickMoveTarget, which casts GetMouseRay at the floor; otherwise it fills one record
 * per player from a source or the keyboard. The sources are owned here, in a map by player id and
 * in one local slot that MakeLocalInputSource fills. The free camera stands apart: it reads the
 * input device itself and writes its view and projection straight to the engine.
 */
#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/input/CAutoMatchInput.h"
#include "client/Tennis/input/CMatchKeyScript.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/camera/KepCamera.h"
#include "client/config/RunTrace.h"
#include "client/data/UserInfo.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"

#include <cstring>

namespace
{

// DirectInput codes of the free camera's keys.
const int kKeySemicolon = 39;
const int kKeyApostrophe = 40;
const int kKeyI = 23;
const int kKeyK = 37;
const int kKeyJ = 36;
const int kKeyL = 38;
const int kKeyPad8 = 72;

// The picked point must lie farther than this from the local player to be walked to.
const float kMinMoveDistance = 12.0f;
// UpdateFreeCamera clamps to this range on every call, whether or not a key is held.
const float kFovMin = 10.0f;
const float kFovMax = 150.0f;
// Degrees per second while a field-of-view key is held.
const float kFovSpeed = 5.0f;
const float kRadiansPerDegree = 0.017453292f;
// The mouse ray takes the screen as 1024 x 768 whatever the window's size.
const float kRayScreenWidth = 1024.0f;
const float kRayScreenHeight = 768.0f;

// Height counts in this distance too, and a point at exactly 12 is still too near.
bool IsFarFrom(const D3DXVECTOR3& point, const D3DXVECTOR3& position)
{
    const D3DXVECTOR3 offset = point - position;
    return D3DXVec3Length(&offset) > kMinMoveDistance;
}

// Drops the fourth column. In Direct3D's row-vector layout, rows 0 to 2 of an inverted view matrix
// are the camera's right, up and forward axes, and row 3 is its position.
D3DXVECTOR3 Row(const D3DXMATRIX& matrix, int row)
{
    return D3DXVECTOR3(matrix.m[row][0], matrix.m[row][1], matrix.m[row][2]);
}

}

void TennisGameMgr::ReadKeyboardInput(MatchInputRecord* record) const
{
    if (record == nullptr)
        return;
    *record = MatchInputRecord{};
    // The record was cleared just above, so blocked input reads as nothing pressed rather than as
    // the caller's old values.
    if (m_inputBlocked)
        return;
    const CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
    record->m_axisX = keys->m_horizontal;
    record->m_axisZ = keys->m_vertical;
    // The size is that of the record's array, so the key array must be at least as long.
    std::memcpy(record->m_shotPressed, keys->m_actionPressed, sizeof(record->m_shotPressed));
    if (HasSpecialItem11())
        std::memcpy(record->m_extraPressed, keys->m_specialPressed, sizeof(record->m_extraPressed));
}

// The direction is not normalised: it has length 1 along the camera's forward axis and more toward
// the screen's edges. Both outputs get defaults first, so without an engine the caller still has a
// usable ray along +z.
void TennisGameMgr::GetMouseRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction) const
{
    if (origin == nullptr || direction == nullptr)
        return;
    *origin = D3DXVECTOR3(0, 0, 0);
    *direction = D3DXVECTOR3(0, 0, 1);
    if (m_engine == nullptr)
        return;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&projection);
    // Index 3 is the projection and 2 the view, the same numbers UpdateFreeCamera sets them by.
    m_engine->GetTransform(3, &projection);
    // Without a cursor the ray goes through the screen's top-left corner.
    POINT cursor = { 0, 0 };
    GetMatchControls()->GetCursorInWindow(m_engine->GetWindowHandle(), &cursor);
    // A projection without scale has no ray through the cursor: the ray looks straight ahead.
    const float vx = projection._11 != 0.0f ? (2.0f * cursor.x / kRayScreenWidth - 1.0f) / projection._11 : 0.0f;
    // Negated because window y grows downward and view y upward: cursor y 0 gives 1 / _22, y 384
    // gives 0 and y 768 gives -1 / _22.
    const float vy = projection._22 != 0.0f ? -((2.0f * cursor.y / kRayScreenHeight - 1.0f) / projection._22) : 0.0f;
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    m_engine->GetTransform(2, &view);
    D3DXMATRIX inverse;
    // The inverse is null for a singular view matrix; the identity then puts the ray's origin at
    // zero.
    if (D3DXMatrixInverse(&inverse, nullptr, &view) == nullptr)
        D3DXMatrixIdentity(&inverse);
    *direction = vx * Row(inverse, 0) + vy * Row(inverse, 1) + Row(inverse, 2);
    *origin = Row(inverse, 3);
}

// The floor is two triangles, corners 0-1-2 and 3-1-2, sharing the edge from corner 1 to corner 2.
void TennisGameMgr::PickMoveTarget(float)
{
    // The target is news for one frame only.
    m_moveTargetSet = false;
    IKepInput* input = GetMatchControls()->GetInput();
    const CTennisPlayer* local = GetLocalPlayer();
    if (input == nullptr || local == nullptr || !input->IsMouseButtonPressed(0))
        return;
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    GetMouseRay(&origin, &direction);
    const D3DXVECTOR3& a = m_chatFloor[0];
    const D3DXVECTOR3& b = m_chatFloor[1];
    const D3DXVECTOR3& c = m_chatFloor[2];
    const D3DXVECTOR3& d = m_chatFloor[3];
    bool set = false;
    D3DXVECTOR3 point(0, 0, 0);
    float u = 0.0f;
    float v = 0.0f;
    float distance = 0.0f;
    // u weighs the second vertex and v the third. With u 0.25 and v 0.5 the point is a quarter of
    // a, a quarter of b and half of c.
    if (D3DXIntersectTri(&a, &b, &c, &origin, &direction, &u, &v, &distance))
    {
        point = a + v * (c - a) + u * (b - a);
        set = IsFarFrom(point, local->GetPosition());
    }
    if (D3DXIntersectTri(&d, &b, &c, &origin, &direction, &u, &v, &distance))
    {
        point = d + u * (b - d) + v * (c - d);
        set = set || IsFarFrom(point, local->GetPosition());
    }
    // The old m_moveTarget stays in place, so a reader must check IsMoveTargetSet before using it.
    if (!set)
        return;
    m_moveTarget = point;
    m_moveTargetSet = true;
}

bool TennisGameMgr::IsFreeCameraKeyDown() const
{
    IKepInput* input = GetMatchControls()->GetInput();
    return input != nullptr && input->IsKeyPressed(kKeyPad8);
}

void TennisGameMgr::UpdateFreeCamera(float elapsedMs)
{
    IKepInput* input = GetMatchControls()->GetInput();
    // Milliseconds to seconds: a 200 ms frame changes the angle by 5 * 200 * 0.001 = 1 degree.
    const float change = kFovSpeed * elapsedMs * 0.001f;
    if (input != nullptr && input->IsKeyHeld(kKeySemicolon))
        m_freeCameraFov -= change;
    if (input != nullptr && input->IsKeyHeld(kKeyApostrophe))
        m_freeCameraFov += change;
    m_freeCameraFov = m_freeCameraFov < kFovMin ? kFovMin : (m_freeCameraFov > kFovMax ? kFovMax : m_freeCameraFov);
    KepCameraInput camera = {};
    camera.elapsed = elapsedMs;
    if (input != nullptr)
    {
        float wheel = 0.0f;
        input->GetMouseDelta(&camera.yaw, &camera.pitch, &wheel);
        // The order matters: a key's place here is the index of the move flag it sets.
        const int moveKeys[4] = { kKeyI, kKeyK, kKeyJ, kKeyL };
        for (int flag = 0; flag < 4; ++flag)
            camera.motion.moveFlags[flag] = input->IsKeyHeld(moveKeys[flag]) ? 1 : 0;
    }
    camera.fieldOfView = m_freeCameraFov * kRadiansPerDegree;
    int width = 0;
    int height = 0;
    if (m_engine != nullptr)
        m_engine->GetScreenSize(&width, &height);
    // No screen yet: the 1024 x 768 the match is laid out for.
    camera.aspect = width > 0 && height > 0 ? static_cast<float>(width) / height : 4.0f / 3.0f;
    KepCamera* freeCamera = GetKepCamera();
    // Update comes before the matrices are read, so the engine gets this frame's view and not the
    // last one's.
    freeCamera->Update(&camera, 0, 0, 0);
    if (m_engine == nullptr)
        return;
    m_engine->SetTransform(2, freeCamera->GetViewMatrix());
    m_engine->SetTransform(3, freeCamera->GetProjectionMatrix());
}

// Takes ownership. Replacing or erasing a source destroys the old one, so a pointer kept from
// GetInputSource goes stale here.
void TennisGameMgr::SetInputSource(int playerId, std::unique_ptr<IMatchInputSource> source)
{
    if (source)
        m_inputSources[playerId] = std::move(source);
    else
        m_inputSources.erase(playerId);
}

// Looks up with find, since operator[] would insert an empty entry for each player without a
// source.
IMatchInputSource* TennisGameMgr::GetInputSource(int playerId) const
{
    auto found = m_inputSources.find(playerId);
    return found != m_inputSources.end() ? found->second.get() : nullptr;
}

// The automatic names are tried first: one that IsAutoName accepts but ParseName refuses fails at
// once and is never opened as a script.
std::unique_ptr<IMatchInputSource> TennisGameMgr::MakeInputSource(const char* name, std::string* error)
{
    if (CAutoMatchInput::IsAutoName(name))
    {
        int returnLimit = CAutoMatchInput::kNoReturnLimit;
        if (!CAutoMatchInput::ParseName(name, &returnLimit, error))
            return nullptr;
        return std::unique_ptr<IMatchInputSource>(new CAutoMatchInput(returnLimit));
    }
    CMatchKeyScript script;
    if (!script.Load(name, error))
        return nullptr;
    return std::unique_ptr<IMatchInputSource>(new CScriptMatchInput(script));
}

// The old source goes first, so a missing, empty or refused name leaves the local player on the
// keyboard.
void TennisGameMgr::MakeLocalInputSource()
{
    m_localInputSource.reset();
    const char* name = GetMatchControls()->GetLocalInputSource();
    if (name == nullptr || *name == '\0')
        return;
    std::string error;
    m_localInputSource = MakeInputSource(name, &error);
    if (m_localInputSource)
        TraceRunLine("match input: the local player plays %s\n", name);
    else
        TraceRunLine("match input refused, the keyboard plays: %s\n", error.c_str());
}

// The result runs parallel to m_players: record i belongs to player i, and the list must not
// change between this call and the use of the records.
std::vector<MatchInputRecord> TennisGameMgr::ReadPlayerInputs(int gameType, float elapsedMs)
{
    std::vector<MatchInputRecord> records(m_players.size(), MatchInputRecord{});
    if (gameType == 1)
    {
        // The chat room walks by the mouse; its record stays zero for everyone.
        PickMoveTarget(elapsedMs);
        return records;
    }
    MatchInputRecord keyboard;
    ReadKeyboardInput(&keyboard);
    const CTennisPlayer* local = GetLocalPlayer();
    for (size_t index = 0; index < m_players.size(); ++index)
    {
        CTennisPlayer* player = m_players[index].get();
        // A source set for the player's id wins over the local source, which wins over the
        // keyboard.
        IMatchInputSource* source = GetInputSource(player->GetId());
        if (source == nullptr && player == local)
            source = m_localInputSource.get();
        // A source writes into a zeroed record. A player without one gets a copy of the
        // keyboard's, even when it is not the local player.
        if (source != nullptr)
            source->Fill(this, player, elapsedMs, &records[index]);
        else
            records[index] = keyboard;
    }
    return records;
}
