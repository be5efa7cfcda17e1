/*
 * Keeps one tree slot: Place puts it on a map cell, SetShakeState switches between standing and
 * shaking, and Update turns that state into a model animation. Update works in two stages: the
 * shake steps decide which animation is wanted, then the wanted one is compared with the one last
 * played and started on the model if they differ. Once a fruit has dropped, Update itself ends the
 * shake; without one the tree shakes until SetShakeState is called from outside. The model's life
 * is apart from the slot's, so a disabled slot can be placed again with the same model.
 */
#include "client/MapMgr/minigame/fruit/ClientFruitTree.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGameModel.h"
#include "client/config/MapCell.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cstdio>

ClientFruitTree::ClientFruitTree() : m_model(nullptr)
{
    // Disable leaves m_model alone, so the initializer has to null it before Create or Release
    // sees it.
    Disable();
}

ClientFruitTree::~ClientFruitTree()
{
    Release();
}

bool ClientFruitTree::Create(IKepEngine* engine)
{
    return MakeMiniGameModel(engine, kModelFile, &m_model);
}

void ClientFruitTree::Release()
{
    ReleaseMiniGameModel(&m_model);
}

void ClientFruitTree::Disable()
{
    m_active = 0;
    m_mapIndex = -1;
    m_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    m_scale = 1.0f;
    m_column = -1;
    m_row = -1;
    m_requestedAnimation = -1;
    m_requestedBlendMs = 0;
    m_requestedStart = 0.0f;
    // Requested and applied both at -1 mean nothing to play; the first request after this differs
    // from the applied one and so reaches the model.
    m_appliedAnimation = -1;
    m_notLooped = 0;
    m_shakeState = kShakeNone;
    m_stateTime = 0.0f;
    m_shakeStep = -1;
    m_shakeTimer = 0.0f;
    m_fruitDropped = 0;
}

void ClientFruitTree::Place(int mapIndex, int col, int row, float angle)
{
    m_mapIndex = mapIndex;
    m_column = col;
    m_row = row;
    m_heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    TurnAboutVertical(&m_heading.x, &m_heading.z, angle);
    // Rows run towards negative z: column 3, row 2 stands at x = 3 cells, z = -2 cells.
    m_position = D3DXVECTOR3(static_cast<float>(col) * kMapCellSize, 0.0f, -static_cast<float>(row) * kMapCellSize);
    m_shakeStep = -1;
    m_shakeTimer = 0.0f;
    m_fruitDropped = 0;
    m_stateTime = 0.0f;
    m_shakeState = kShakeIdle;
    m_active = 1;
}

bool ClientFruitTree::IsAt(int mapIndex, int col, int row) const
{
    return m_active != 0 && m_mapIndex == mapIndex && m_column == col && m_row == row;
}

void ClientFruitTree::SetShakeState(int state)
{
    // A new state starts from its first step; asking for the same state again changes nothing.
    if (state == m_shakeState)
        return;
    m_shakeState = state;
    m_shakeStep = -1;
    m_stateTime = 0.0f;
}

void ClientFruitTree::RequestAnimation(int animation)
{
    m_requestedAnimation = animation;
    m_requestedBlendMs = kBlendMs;
    m_requestedStart = 0.0f;
}

void ClientFruitTree::Update(float seconds)
{
    if (!m_active)
        return;
    m_stateTime += seconds;
    if (m_shakeState == kShakeIdle && m_shakeStep == -1)
    {
        RequestAnimation(kAnimStanding);
        m_shakeStep = 0;
    }
    else if (m_shakeState == kShakeShaking)
    {
        switch (m_shakeStep)
        {
        case -1:
            // A drop flagged before this first step is forgotten; one flagged later starts the
            // countdown.
            m_fruitDropped = 0;
            RequestAnimation(kAnimShaking);
            m_shakeStep = 0;
            break;
        case 0:
            if (m_fruitDropped)
            {
                m_shakeStep = 1;
                m_shakeTimer = 0.0f;
            }
            break;
        default:
            m_shakeTimer += seconds;
            if (m_shakeTimer >= kShakeAfterDrop)
            {
                m_fruitDropped = 0;
                // This also sets the step back to -1, so the next Update asks for the standing
                // animation.
                SetShakeState(kShakeIdle);
            }
            break;
        }
    }
    if (m_model == nullptr)
        return;
    // Plays once per change of request, not once per frame.
    if (m_requestedAnimation != m_appliedAnimation && m_requestedAnimation >= 0)
    {
        m_appliedAnimation = m_requestedAnimation;
        m_model->PlayAnimation(m_appliedAnimation, m_requestedStart, static_cast<unsigned>(m_requestedBlendMs));
        bool looped = true;
        m_model->IsAnimationLoopedAt(m_appliedAnimation, &looped);
        m_notLooped = looped ? 0 : 1;
    }
    m_model->Update(seconds);
}

void ClientFruitTree::Render()
{
    if (!m_active || m_model == nullptr)
        return;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, m_scale, m_scale, m_scale);
    D3DXMATRIX rotation;
    KepMatrixRotByVector1(&rotation, &m_heading);
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &scaling, &rotation);
    // The translation is written in after the multiplication, so the tree is scaled and turned
    // about its own origin and then moved to its cell.
    world._41 = m_position.x;
    world._42 = m_position.y;
    world._43 = m_position.z;
    m_model->SetWorldMatrix(&world);
    m_model->Render();
}
