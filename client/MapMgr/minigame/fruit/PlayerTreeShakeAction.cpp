/*
 * Runs one player's tree shake as a state machine: ask the server, shake with a song or a plain
 * wait, pick up the fruit, then free the player. UseFruitTree turns a press into a Request, and
 * Update, called per frame, takes over a pending state, runs the current step and clears the
 * press. m_step counts inside a state, with -1 as the entry step. Server answers arrive as flags
 * set through the gatherer, and the steps read them on a later Update. The waits for the server
 * have a time limit, so a missing answer does not keep the player busy.
 */
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/fruit/ClientFruitTree.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/MiniGameRequest.h"
#include "client/MapMgr/minigame/taiko/TaikoMgr.h"
#include "client/MapMgr/objects/IMiniGameHolder.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/config/MapCell.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

namespace
{

TaikoMgr* Taiko()
{
    return GathererMgr::GetInstance()->GetTaikoMgr();
}

}

const char* PlayerTreeShakeAction::GetStateName(int state)
{
    static const char* const names[] = { "INACTIVE", "SHAKING", "PICKING", "END" };
    if (state < INACTIVE || state > END)
        return "";
    // The index is shifted by one because INACTIVE is -1 and has to give names[0].
    return names[state + 1];
}

PlayerTreeShakeAction::PlayerTreeShakeAction()
    : m_owner(nullptr), m_input(0), m_state(INACTIVE), m_previousState(INACTIVE), m_nextState(INACTIVE),
      m_stateTime(0.0f), m_targetCol(-1), m_targetRow(-1), m_replyReceived(0), m_shakeEnded(0), m_hasFruit(0),
      m_fruitDropped(0)
{
    ResetStateValues();
}

// Clears what belongs to one state. The server's flags are left out on purpose: m_hasFruit is set
// while INACTIVE and read in the first step of SHAKING.
void PlayerTreeShakeAction::ResetStateValues()
{
    m_step = -1;
    m_failureReported = 0;
    m_songRefused = 0;
    m_handBone = -1;
    m_phase = 0.0f;
    m_facing = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
}

void PlayerTreeShakeAction::Bind(IMiniGameHolder* owner)
{
    m_stateTime = 0.0f;
    m_owner = owner;
    m_input = 0;
    m_state = INACTIVE;
    m_previousState = INACTIVE;
    m_nextState = INACTIVE;
    m_targetCol = -1;
    m_targetRow = -1;
    m_replyReceived = 0;
    m_shakeEnded = 0;
    m_hasFruit = 0;
    m_fruitDropped = 0;
    ResetStateValues();
}

void PlayerTreeShakeAction::Request(int col, int row)
{
    if (m_owner == nullptr)
        return;
    // During a shake the player is busy, so a press keeps the target as it is and just sets
    // m_input, which the song takes as a key hit.
    if (m_state == INACTIVE && m_owner->GetBusyAction() == 0)
    {
        m_targetCol = col;
        m_targetRow = row;
        const D3DXVECTOR3 tree(static_cast<float>(col) * kMapCellSize, 0.0f, -static_cast<float>(row) * kMapCellSize);
        const D3DXVECTOR3 toward = tree - m_owner->GetPosition();
        if (D3DXVec3Length(&toward) > 0.0f)
            D3DXVec3Normalize(&m_facing, &toward);
    }
    m_input = 1;
}

void PlayerTreeShakeAction::Update(float seconds)
{
    if (m_owner == nullptr)
        return;
    m_stateTime += seconds;
    // A step that sets m_nextState ends its frame in the old state; the change happens here on the
    // next call, with the step back at -1 and the time at 0.
    if (m_nextState != m_state)
    {
        ResetStateValues();
        m_stateTime = 0.0f;
        m_previousState = m_state;
        m_state = m_nextState;
    }
    switch (m_state)
    {
    case INACTIVE:
        UpdateInactive();
        break;
    case SHAKING:
        // A second clock that the steps restart for their own waits, while m_stateTime runs from
        // the entry into the state.
        m_phase += seconds;
        UpdateShaking();
        break;
    case PICKING:
        UpdatePicking();
        break;
    case END:
        UpdateEnd();
        break;
    default:
        break;
    }
    // A press lasts for one Update; one that no step used is dropped.
    m_input = 0;
}

void PlayerTreeShakeAction::SendMotion(int motion, bool facing)
{
    m_owner->SendMove(facing ? &m_facing : nullptr, -1, -1, motion, 0);
}

void PlayerTreeShakeAction::UpdateInactive()
{
    switch (m_step)
    {
    case -1:
        // Presses during this delay are lost. It runs on first use, after a finished shake and
        // after a request without an answer.
        if (m_stateTime >= kRetryDelay)
            m_step = 0;
        break;
    case 0:
    {
        // A press without a tree taken (the player was busy when it came) asks for nothing.
        if (!m_input || m_targetCol < 0 || m_targetRow < 0)
            break;
        // Cleared before sending, because the local server answers inside the request; clearing
        // afterwards would wipe its reply.
        m_replyReceived = 0;
        m_hasFruit = 0;
        m_fruitDropped = 0;
        m_owner->SetBusyAction(kBusyShaking);
        CSendPacket request(GameProtocol::kShakeTree);
        request.AddShort(static_cast<int16_t>(m_targetCol));
        request.AddShort(static_cast<int16_t>(m_targetRow));
        SendMiniGameRequest(&request);
        m_stateTime = 0.0f;
        m_step = 1;
        break;
    }
    case 1:
        // Tested before the limit, so a reply seen in the same frame as the limit still counts.
        if (m_replyReceived)
        {
            m_step = 2;
            break;
        }
        if (m_stateTime >= kAnswerLimit)
        {
            KepTraceA("Possible hacking attempt...\n");
            m_owner->SetBusyAction(0);
            m_stateTime = 0.0f;
            m_step = -1;
        }
        break;
    default:
        m_nextState = SHAKING;
        // Forgets an end left from before this shake, which would otherwise stop it at once.
        m_shakeEnded = 0;
        break;
    }
}

void PlayerTreeShakeAction::StartSong()
{
    CSoundManager::GetInstance()->StopBGM();
    TaikoMgr* taiko = Taiko();
    // The C library's generator, as the server's own draws: one of the five songs.
    const int song = DrawModulo(kSongChoices);
    m_failureReported = 0;
    if (!taiko->IsInitialized() || !taiko->SelectSong(song))
    {
        // Nothing to play is a failed song: the server is told, so the shake ends.
        m_songRefused = 1;
        return;
    }
    taiko->SetActive(true);
}

// The way out without a fruit: closes the rhythm game if it is open and goes straight to END,
// passing over PICKING.
void PlayerTreeShakeAction::EndShaking()
{
    TaikoMgr* taiko = Taiko();
    if (taiko->IsActive())
        taiko->SetActive(false);
    SendMotion(MapObject::MotionChatIdle, false);
    m_nextState = END;
}

void PlayerTreeShakeAction::PlaySong()
{
    TaikoMgr* taiko = Taiko();
    // The server's end comes first, whatever the song's result is.
    if (m_shakeEnded)
    {
        EndShaking();
        return;
    }
    if (m_input)
        taiko->KeyPressed();
    // A refused song counts as failed without asking the rhythm game, which may hold no result for
    // it.
    const int result = m_songRefused ? TaikoMgr::kResultFailed : taiko->GetResult();
    if (result == TaikoMgr::kResultSuccess)
    {
        const int song = taiko->GetCurrentSong();
        const int score = taiko->GetScorePercent();
        KepTraceA("Song#%d - Final Score was %d%%\n", song, score);
        // Also has to come before the request: a drop answered inside it must still be set when
        // step 2 looks.
        m_fruitDropped = 0;
        CSendPacket request(GameProtocol::kTreeResult);
        request.AddByte(static_cast<uint8_t>(song));
        request.AddShort(static_cast<int16_t>(score));
        // The timer starts before the request: the local server answers inside it.
        m_phase = 0.0f;
        SendMiniGameRequest(&request);
        CSoundManager::GetInstance()->PlayBGM(kDoneMusic, TRUE);
        m_step = 2;
        return;
    }
    if (result != TaikoMgr::kResultFailed)
        return;
    // The failed result can be seen again on later frames; the flag sends the request once, and
    // after that the frames wait for the end or the limit.
    if (!m_failureReported)
    {
        m_failureReported = 1;
        m_phase = 0.0f;
        CSendPacket request(GameProtocol::kEndShake);
        SendMiniGameRequest(&request);
        CSoundManager::GetInstance()->PlayBGM(kDoneMusic, TRUE);
        return;
    }
    // A server that never ends the shake would hold the player for good.
    if (m_phase >= kAnswerLimit)
        EndShaking();
}

// Step 0 is the wait at a tree without fruit. Steps 1 to 4 lead to a fruit: the song, the wait for
// the drop, a pause, and the change to PICKING.
void PlayerTreeShakeAction::UpdateShaking()
{
    switch (m_step)
    {
    case -1:
        SendMotion(IMiniGameHolder::MotionShakeTree, true);
        m_phase = 0.0f;
        if (m_hasFruit)
        {
            StartSong();
            m_step = 1;
        }
        else
        {
            m_step = 0;
        }
        break;
    case 0:
        // A tree without fruit: the server ends the shake (the local server after 3 s).
        if (m_shakeEnded || m_phase >= kAnswerLimit)
            EndShaking();
        break;
    case 1:
        PlaySong();
        break;
    case 2:
        // Tested before the end flag, so when both arrive together the player still gets to pick
        // the fruit.
        if (m_fruitDropped)
        {
            m_step = 3;
            m_phase = 0.0f;
            break;
        }
        // The score answered with an end instead of a fruit, or not at all: the player goes free.
        if (m_shakeEnded || m_phase >= kAnswerLimit)
            EndShaking();
        break;
    case 3:
        if (m_phase >= kPickDelay)
            m_step = 4;
        break;
    default:
        SendMotion(MapObject::MotionChatIdle, false);
        m_nextState = PICKING;
        break;
    }
}

void PlayerTreeShakeAction::UpdatePicking()
{
    GathererMgr* gatherer = GathererMgr::GetInstance();
    // Looked up afresh on each call, as the slot may be freed meanwhile; the steps below go on
    // without a fruit. Testing IsActive first avoids GetFruit's trace on each frame.
    ClientFruit* fruit = gatherer->IsActive() ? gatherer->GetFruit(m_owner->GetFruitSlot()) : nullptr;
    switch (m_step)
    {
    case -1:
        if (fruit != nullptr)
        {
            m_facing = fruit->GetPosition() - m_owner->GetPosition();
            // Keeps the turn level even if the fruit is still above the ground.
            m_facing.y = 0.0f;
        }
        m_step = 0;
        break;
    case 0:
        // A fruit right under the player leaves the facing as it was.
        if (D3DXVec3Length(&m_facing) > 0.0f)
            D3DXVec3Normalize(&m_facing, &m_facing);
        else
            m_facing = m_owner->GetFacing();
        SendMotion(IMiniGameHolder::MotionTurnOnly, true);
        m_step = 1;
        break;
    case 1:
        m_handBone = m_owner->GetHeldItemBone();
        SendMotion(IMiniGameHolder::MotionPickUp, false);
        // This state has no step 2.
        m_step = 3;
        break;
    case 3:
    {
        // The picking motion ends the step; a motion that never came ends it after the limit.
        bool done = m_stateTime >= kAnswerLimit;
        // The progress counts just while the pick-up is the motion played; before that it would
        // belong to another motion.
        if (m_owner->GetPlayedMotion() == IMiniGameHolder::MotionPickUp)
        {
            const float position = m_owner->GetAnimProgress();
            // From 30% to 85% of the motion the fruit is put on the hand bone on each frame. At
            // 0.9 it is no longer moved from here, and at 1.0 it is freed.
            if (fruit != nullptr && position >= 0.3f && position <= 0.85f)
            {
                D3DXVECTOR3 hand;
                m_owner->GetHeldItemBonePosition(&hand);
                fruit->SetState(ClientFruit::kStateReady);
                fruit->SetPosition(hand);
            }
            done = done || position >= 1.0f;
        }
        if (!done)
            break;
        // Reached by the finished motion and by the limit alike, so the slot is freed either way.
        if (fruit != nullptr)
            fruit->SetActive(false);
        m_phase = 1.0f;
        m_step = 4;
        break;
    }
    default:
        if (m_owner->GetModel() != nullptr)
            m_owner->GetModel()->SetAnimationSpeed(1.0f);
        SendMotion(MapObject::MotionChatIdle, false);
        m_nextState = END;
        break;
    }
}

void PlayerTreeShakeAction::UpdateEnd()
{
    // The player stays busy for kEndDelay; the clearing below runs on the Update after the delay
    // is over.
    if (m_step == -1)
    {
        if (m_stateTime >= kEndDelay)
            m_step = 0;
        return;
    }
    m_replyReceived = 0;
    m_shakeEnded = 0;
    m_hasFruit = 0;
    m_fruitDropped = 0;
    m_nextState = INACTIVE;
    // The player is free from here, but the action still waits out kRetryDelay in INACTIVE before
    // it takes a press.
    m_owner->SetBusyAction(0);
}

bool UseFruitTree(const IMiniGameHolder* player, PlayerTreeShakeAction* shake, int mapIndex, int col, int row)
{
    if (player == nullptr)
        return false;
    const int tree = GathererMgr::GetInstance()->GetTreeShakeState(mapIndex, col, row);
    const int action = player->GetBusyAction();
    // Two presses are taken: a free player at an idle tree starts a shake, and a player already
    // shaking at a shaking tree plays the song. A free player at a tree someone else shakes fits
    // neither, nor does a cell without a tree, whose state is kShakeNone.
    const bool start = action == 0 && tree == ClientFruitTree::kShakeIdle;
    const bool play = action == PlayerTreeShakeAction::kBusyShaking && tree == ClientFruitTree::kShakeShaking;
    if (!start && !play)
        return false;
    shake->Request(col, row);
    return true;
}
