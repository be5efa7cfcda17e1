/*
 * Runs an NPC on MapObject's motion and drawing code, adding its own rule for which motions count
 * as one-shots; the heading is stored for its getters and moves nothing here.
 */
#include "client/MapMgr/objects/MapNpc.h"

MapNpc::MapNpc() : m_heading(0, 0, 0), m_headingFlag(0)
{
    // Set directly, not through SetMotion; it differs from the applied -1, so the first Update
    // with a model starts the idle.
    m_requestedMotion = MotionChatIdle;
}

MapNpc::~MapNpc()
{
}

void MapNpc::Update(const MapInputRecord* input, float dt)
{
    MapObject::Update(input, dt);
    if (m_model == nullptr)
        return;
    if (m_oneShot != 0 && GetAnimProgress() >= 1.0f)
        m_oneShot = 0;
    // Every motion but idle and run plays once to its end.
    if (m_requestedMotion != MotionChatIdle && m_requestedMotion != MotionChatRun)
        m_oneShot = 1;
}

void MapNpc::Render()
{
    MapObject::Render();
}

void MapNpc::SetHeading(const MapNpcHeading* heading)
{
    m_heading = D3DXVECTOR3(heading->m_x, heading->m_y, heading->m_z);
    m_headingFlag = heading->m_flag;
}
