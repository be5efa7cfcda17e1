/*
 * Runs one fruit tree as a small state machine stepped by Update. An idle tree counts up to its
 * interval and grows a fruit; StartShake begins a shake, which the rhythm game's result or the
 * time limit for an empty tree brings to its ending state. The next Update then frees the owner
 * and goes back to idle. Attach must come before a shake that can time out, since its end is sent
 * through the server.
 */
#include "client/MapMgr/minigame/server/ServerFruitTree.h"

#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

bool ServerFruitTree::Setup(int mapIndex, int column, int row, float interval)
{
    // The negated test also refuses an interval that is not a number.
    if (column < 0 || row < 0 || !(interval > 0.0f))
        return false;
    m_mapIndex = mapIndex;
    m_column = column;
    m_row = row;
    m_owner = -1;
    m_fruitCount = 0;
    m_regrowthTimer = 0.0f;
    m_interval = interval;
    m_emptyShakeTime = 0.0f;
    SetState(TREESTATE_IDLE);
    m_active = true;
    m_enabled = true;
    return true;
}

void ServerFruitTree::Disable()
{
    m_active = false;
    m_enabled = false;
    m_mapIndex = -1;
    m_column = -1;
    m_row = -1;
    m_state = TREESTATE_NONE;
    m_owner = -1;
    m_fruitCount = 0;
    m_regrowthTimer = 0.0f;
    m_interval = -1.0f;
    m_emptyShakeTime = 0.0f;
    m_stateTime = 0.0f;
}

void ServerFruitTree::SetState(int state)
{
    m_state = state;
    m_stateTime = 0.0f;
}

void ServerFruitTree::StartShake(int16_t roomPosition)
{
    m_owner = roomPosition;
    SetState(TREESTATE_SHAKING);
}

void ServerFruitTree::TakeFruit()
{
    // The count is not checked here, so the caller must know that the tree holds a fruit.
    --m_fruitCount;
    SetState(TREESTATE_ENDING);
}

void ServerFruitTree::Update(float seconds)
{
    if (!m_active || !m_enabled)
        return;
    m_stateTime += seconds;
    switch (m_state)
    {
    case TREESTATE_IDLE:
        m_regrowthTimer += seconds;
        if (m_interval > 0.0f && m_regrowthTimer >= m_interval)
        {
            // Until the interval is reached the saved shake time is kept, so two empty shakes of 3
            // s restart the timer at about 6 s.
            m_regrowthTimer = 0.0f;
            m_emptyShakeTime = 0.0f;
            // A tree never holds more than one fruit.
            if (m_fruitCount == 0)
                m_fruitCount = 1;
        }
        break;
    case TREESTATE_SHAKING:
        // With its fruit the player is playing the rhythm game: its result ends the shake.
        if (m_fruitCount > 0)
            break;
        m_emptyShakeTime += seconds;
        if (m_stateTime > kEmptyShakeTime)
        {
            // The owner outlives this change because the answer still names the player; the ending
            // step clears it.
            SetState(TREESTATE_ENDING);
            SendShakeEnded();
        }
        break;
    case TREESTATE_ENDING:
        m_owner = -1;
        // The time spent shaking an empty tree counts towards its next fruit.
        m_regrowthTimer = m_emptyShakeTime;
        SetState(TREESTATE_IDLE);
        break;
    default:
        break;
    }
}

void ServerFruitTree::SendShakeEnded()
{
    CSendPacket answer(GameProtocol::kTreeShakeEnded);
    answer.AddShort(m_owner);
    answer.AddShort(static_cast<int16_t>(m_column));
    answer.AddShort(static_cast<int16_t>(m_row));
    answer.AddShort(static_cast<int16_t>(m_mapIndex));
    m_server->SendTreeAnswer(answer);
}
