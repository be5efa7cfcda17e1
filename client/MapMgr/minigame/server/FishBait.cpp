/*
 * Runs one bait slot of the local server, from the cast to the catch or the removal. Attach must
 * come before Create, which arms the slot. Withdraw, Land and Attacked just leave flags behind,
 * and the next Update acts on them, handling one outcome per frame in the order bite, withdrawal,
 * landing, time-out. With none due, an unbitten bait offers itself to the idling fish around it,
 * which then run their attack on their own and are released or caught from here.
 */
#include "client/MapMgr/minigame/server/FishBait.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/minigame/server/ServerFish.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

#include <cmath>

void FishBait::Attach(FakeServer* server, int16_t index)
{
    m_server = server;
    m_index = index;
}

bool FishBait::Create(const D3DXVECTOR3& position)
{
    if (m_server == nullptr)
        return false;
    // The withdraw, landed and attacked flags are left as they are, so a new bait relies on
    // Disable having cleared them.
    m_position = position;
    m_timer = 0.0f;
    m_maximumFishingTime = m_server->SettingFloat(FakeServer::kMaximumFishingTime);
    m_detectionRadius = m_server->SettingFloat(FakeServer::kBaitDetectionRadius);
    m_state = kIdle;
    m_active = true;
    m_running = true;
    return true;
}

// The server and the index survive, so the slot can be created again without another Attach.
void FishBait::Disable()
{
    m_active = false;
    m_running = false;
    m_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_timer = 0.0f;
    m_maximumFishingTime = 0.0f;
    m_detectionRadius = 0.0f;
    m_withdraw = false;
    m_landed = false;
    m_attacked = false;
    m_bestRoll = 0;
    m_state = kInactive;
    m_winner = -1;
}

void FishBait::Update(float seconds)
{
    if (!m_running)
        return;
    m_timer += seconds;
    // m_attacked stays set until Disable; the state test is what stops the bite from being
    // repeated every frame.
    if (m_attacked && m_state != kBitten)
    {
        Bite();
        return;
    }
    // Bite restarted the timer, so this limit counts from the bite and not from the cast. The flag
    // set here is acted on just below, in the same frame, and ahead of a landing.
    if (m_state == kBitten && m_timer >= kBittenLimit)
    {
        KepTraceA("FishBait(%d) has spent too much time in BITTEN state \n", m_index);
        m_withdraw = true;
    }
    if (m_withdraw)
    {
        Remove();
        // Disable, called by Remove, keeps m_index, so the answer still names the right slot.
        SendRemoved();
        return;
    }
    if (m_landed)
    {
        Capture();
        return;
    }
    if (m_state != kIdle && m_state != kAttacked)
        return;
    if (m_timer >= m_maximumFishingTime)
    {
        Remove();
        SendRemoved();
        return;
    }
    NoticeFish();
}

void FishBait::NoticeFish()
{
    if (m_server->CountActiveFish() == 0)
        return;
    for (int slot = 0; slot < FakeServer::kFishCount; ++slot)
    {
        ServerFish* fish = m_server->GetFish(slot);
        if (!fish->IsActive() || fish->GetState() != ServerFish::kIdleMove)
            continue;
        // Height is ignored, and a fish exactly on the radius counts: offsets of 3 and 4 give 5,
        // which a radius of 5 accepts.
        const float dx = fish->GetMotion().position.x - m_position.x;
        const float dz = fish->GetMotion().position.z - m_position.z;
        if (std::sqrt(dx * dx + dz * dz) <= m_detectionRadius)
            fish->NoticeBait(m_index, m_position);
    }
}

void FishBait::Bite()
{
    m_timer = 0.0f;
    m_state = kBitten;
    for (int slot = 0; slot < FakeServer::kFishCount; ++slot)
    {
        ServerFish* fish = m_server->GetFish(slot);
        if (!fish->IsActive() || fish->GetBaitIndex() != m_index || fish->GetState() != ServerFish::kAttacking)
            continue;
        // The winner goes on to kBiting; the other attackers of this bait are let go and forget
        // its index.
        if (fish->GetID() == m_winner)
            fish->SendBitten();
        else
            fish->ReleaseFromBait();
    }
    // A result of -1, when no level or row fits, goes out as the byte 255.
    const int group = m_server->GetItemTable().PickItem(1, DrawModulo(101));
    CSendPacket answer(GameProtocol::kFishBite);
    answer.AddShort(m_index);
    answer.AddShort(m_winner);
    AddFloat(&answer, m_server->SettingFloat(FakeServer::kStruggleTime));
    answer.AddByte(static_cast<uint8_t>(group));
    m_server->SendFishingAnswer(answer);
}

void FishBait::Attacked(int16_t fishId, int roll)
{
    // The first attempt wins whatever its roll, and later ones must beat it: of the rolls 40, 70
    // and 70, the second fish keeps the bait.
    if (!m_attacked || roll > m_bestRoll)
    {
        m_winner = fishId;
        m_bestRoll = roll;
    }
    m_attacked = true;
}

void FishBait::Remove()
{
    for (int slot = 0; slot < FakeServer::kFishCount; ++slot)
    {
        ServerFish* fish = m_server->GetFish(slot);
        const int state = fish->GetState();
        // The state has to be tested too: a fish that was frightened by this bait still carries
        // its index and must go on fleeing.
        if (fish->IsActive() && fish->GetBaitIndex() == m_index &&
            (state == ServerFish::kAttacking || state == ServerFish::kBiting))
            fish->ReleaseFromBait();
    }
    Disable();
}

void FishBait::Capture()
{
    // A winner that can't be found is just traced; the slot is freed either way.
    ServerFish* winner = m_server->GetFishWithID(m_winner);
    if (winner != nullptr)
        winner->SendCaptured();
    else
        KepTraceA("This fish(%d) does not exist!", m_winner);
    Disable();
}

void FishBait::SendRemoved()
{
    CSendPacket answer(GameProtocol::kBaitRemoved);
    answer.AddShort(m_index);
    m_server->SendFishingAnswer(answer);
}
