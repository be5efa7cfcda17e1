/*
 * Simulates and draws one fruit that falls from a tree, bounces to rest and can then be picked.
 * Drop starts the fall, Update feeds the frame time to Fall in short steps, and Fall works through
 * m_fallPhase until the bounces are slow enough for the ready state. MoveAndRoll turns m_forward
 * and m_up with the movement, and Render builds the rotation from them. Freeing the fruit keeps
 * its model for the next drop.
 */
#include "client/MapMgr/minigame/fruit/ClientFruit.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGameModel.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <cstdio>

const char* ClientFruit::GetStateName(int state)
{
    static const char* const names[] = { "inactive", "falling", "ready for picking" };
    if (state < kStateInactive || state > kStateReady)
        return "";
    // The table begins at state -1, hence the shift by one.
    return names[state + 1];
}

ClientFruit::ClientFruit() : m_model(nullptr)
{
    ResetFree();
}

ClientFruit::~ClientFruit()
{
    Release();
}

bool ClientFruit::Create(IKepEngine* engine)
{
    return MakeMiniGameModel(engine, kModelFile, &m_model);
}

void ClientFruit::Release()
{
    ReleaseMiniGameModel(&m_model);
}

void ClientFruit::ResetFree()
{
    m_active = 0;
    m_owner = -1;
    m_mapIndex = -1;
    m_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_forward = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    m_up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_rollAngleStep = 0.0f;
    m_scale = kScale;
    m_treeColumn = -1;
    m_treeRow = -1;
    m_verticalSpeed = 0.0f;
    m_state = kStateInactive;
    m_stateTime = 0.0f;
    m_fallPhase = kPhaseNone;
    m_bounceStarted = 0;
    m_bounceSpeed = 0.0f;
    m_rollDirection = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
}

void ClientFruit::SetActive(bool active)
{
    // Freeing wipes owner, tree cell and position, while activating only raises the flag and
    // leaves the state as it was.
    if (!active)
    {
        ResetFree();
        return;
    }
    m_active = 1;
}

void ClientFruit::SetState(int state)
{
    m_state = state;
    m_stateTime = 0.0f;
}

// The fall phase and speed are not touched here, so a fall from zero speed relies on ResetFree or
// the ready state having prepared them.
void ClientFruit::Drop(int16_t owner, int mapIndex, int treeCol, int treeRow, const D3DXVECTOR3& position)
{
    m_owner = owner;
    m_mapIndex = mapIndex;
    m_treeColumn = treeCol;
    m_treeRow = treeRow;
    m_position = position;
    SetState(kStateFalling);
    m_active = 1;
}

void ClientFruit::Update(float seconds)
{
    if (!m_active)
        return;
    m_stateTime += seconds;
    // Arms the next fall: a resting fruit that is set falling again starts with a drop from zero
    // speed instead of resuming its last bounce.
    if (m_state == kStateReady && m_fallPhase != kPhaseDropping)
    {
        m_fallPhase = kPhaseDropping;
        m_verticalSpeed = 0.0f;
    }
    else if (m_state == kStateFalling)
    {
        // Each landing is seen a step late, which adds speed: in steps longer than 1/60 s that
        // outgrows the halving and the fruit never rests. A long frame runs as several steps (a
        // hitch of over a second as one second).
        float left = seconds < kLongestFall ? seconds : kLongestFall;
        while (left > 0.0f && m_state == kStateFalling)
        {
            const float step = left < kFallStep ? left : kFallStep;
            Fall(step);
            left -= step;
        }
    }
    if (m_model != nullptr)
        m_model->Update(seconds);
}

void ClientFruit::Fall(float seconds)
{
    if (m_fallPhase == kPhaseNone)
    {
        m_fallPhase = kPhaseDropping;
        m_verticalSpeed = 0.0f;
    }
    const float pull = seconds * kGravity;
    if (m_fallPhase == kPhaseDropping)
    {
        m_verticalSpeed -= pull;
        m_rollDirection = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        if (m_position.y >= kRestHeight)
        {
            MoveAndRoll(seconds);
            return;
        }
        m_position.y = kRestHeight;
        // Half the landing speed is kept: falling at 8 gives a bounce of 4, which the next step
        // loads into m_verticalSpeed. A draw of 0 gives a sideways share of -0.5 and a draw of 100
        // gives 0.5, so the fruit rolls off in a random direction.
        m_bounceSpeed = -m_verticalSpeed * 0.5f;
        m_verticalSpeed = 0.0f;
        const float rollX = static_cast<float>(DrawModulo(101)) / 100.0f - 0.5f;
        const float rollZ = static_cast<float>(DrawModulo(101)) / 100.0f - 0.5f;
        m_rollDirection = D3DXVECTOR3(rollX, 1.0f, rollZ);
        m_fallPhase = kPhaseBouncing;
        m_bounceStarted = 0;
        return;
    }
    if (!m_bounceStarted)
    {
        m_bounceStarted = 1;
        m_verticalSpeed = m_bounceSpeed;
    }
    m_verticalSpeed -= pull;
    // Strictly below, because the first bounce starts exactly at kRestHeight and must be let up.
    // Each later landing halves the speed until it drops under kRestSpeed.
    if (m_position.y < kRestHeight)
    {
        m_position.y = kRestHeight;
        m_verticalSpeed = -m_verticalSpeed * 0.5f;
        if (std::fabs(m_verticalSpeed) < kRestSpeed)
        {
            m_verticalSpeed = 0.0f;
            SetState(kStateReady);
            return;
        }
    }
    MoveAndRoll(seconds);
}

void ClientFruit::MoveAndRoll(float seconds)
{
    D3DXVECTOR3 direction;
    // Normalising also slows the vertical movement: (0.5, 1, 0.5) becomes about (0.41, 0.82,
    // 0.41), so the fruit rises at 82 percent of m_verticalSpeed. A straight drop keeps the full
    // speed.
    D3DXVec3Normalize(&direction, &m_rollDirection);
    const D3DXVECTOR3 step(direction.x * kRollSpeed * seconds, seconds * m_verticalSpeed * direction.y,
                           direction.z * kRollSpeed * seconds);
    m_position += step;
    m_rollAngleStep = D3DXVec3Length(&step) / (m_scale * 1.1f) * 0.6f;
    // A straight drop has no horizontal way to roll along.
    const float across = std::sqrt(m_rollDirection.x * m_rollDirection.x + m_rollDirection.z * m_rollDirection.z);
    if (across <= 0.0f)
        return;
    // The axis lies flat, at right angles to the travel: rolling along +X gives (0, 0, -1), which
    // tips the top of the fruit towards +X. Applying one turn to both vectors keeps them
    // perpendicular.
    const D3DXVECTOR3 axis(m_rollDirection.z / across, 0.0f, -m_rollDirection.x / across);
    D3DXMATRIX turn;
    D3DXMatrixRotationAxis(&turn, &axis, m_rollAngleStep);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &m_forward, &turn);
    D3DXVec3Normalize(&m_forward, &turned);
    D3DXVec3TransformNormal(&turned, &m_up, &turn);
    D3DXVec3Normalize(&m_up, &turned);
}

void ClientFruit::Render()
{
    if (!m_active || m_model == nullptr)
        return;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, kScale, kScale, kScale);
    D3DXMATRIX rotation;
    KepMatrixRotByVector2(&rotation, &m_up, &m_forward);
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &scaling, &rotation);
    // Written after scaling and rotation are combined, so neither changes the position.
    world._41 = m_position.x;
    world._42 = m_position.y;
    world._43 = m_position.z;
    m_model->SetWorldMatrix(&world);
    m_model->Render();
}
