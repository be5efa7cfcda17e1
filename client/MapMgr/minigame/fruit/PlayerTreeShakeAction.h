#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class IMiniGameHolder;

// The local player shaking a fruit tree: it asks the server for the shake, plays the taiko
// rhythm game while the tree shakes, reports the score, waits for the fruit to fall and picks it
// up. Every map character holds one; only the local player's runs. The server's answers arrive
// as flags: from the gatherer in the quest map, from the house room in the town.
class PlayerTreeShakeAction
{
public:
    enum State
    {
        INACTIVE = -1,
        SHAKING = 0,
        PICKING = 1,
        END = 2,
    };

    // The owner's busy flag while it shakes (1 is fishing).
    static constexpr int kBusyShaking = 3;
    static constexpr float kRetryDelay = 0.5f;
    static constexpr float kEndDelay = 0.5f;
    static constexpr float kPickDelay = 1.0f;
    // How long the action waits for a server answer before it lets the player go.
    static constexpr float kAnswerLimit = 10.0f;
    static constexpr int kSongChoices = 5;
    static constexpr int kDoneMusic = 6;

    // The state's name from the program's table; "" outside it.
    static const char* GetStateName(int state);

    PlayerTreeShakeAction();

    void Bind(IMiniGameHolder* owner);
    // The tree event fired on the tree at (col, row): a free player takes it as its target; in
    // every state the press counts, so the tree's key also plays the rhythm game.
    void Request(int col, int row);
    void Update(float seconds);

    // The server's answers: 11306 (and whether the tree has fruit), 11325, 11330.
    void SetReplyReceived() { m_replyReceived = 1; }
    void SetHasFruit() { m_hasFruit = 1; }
    void SetShakeEnded() { m_shakeEnded = 1; }
    void SetFruitDropped() { m_fruitDropped = 1; }

    int GetState() const { return m_state; }
    int GetStep() const { return m_step; }
    int GetTargetColumn() const { return m_targetCol; }
    int GetTargetRow() const { return m_targetRow; }
    bool IsReplyReceived() const { return m_replyReceived != 0; }
    bool HasFruit() const { return m_hasFruit != 0; }
    bool IsShakeEnded() const { return m_shakeEnded != 0; }
    bool IsFruitDropped() const { return m_fruitDropped != 0; }
    const D3DXVECTOR3& GetFacing() const { return m_facing; }

private:
    void ResetStateValues();
    void UpdateInactive();
    void UpdateShaking();
    void UpdatePicking();
    void UpdateEnd();
    void StartSong();
    void PlaySong();
    void EndShaking();
    void SendMotion(int motion, bool facing);

    IMiniGameHolder* m_owner;
    uint8_t m_input;
    int32_t m_state;
    int32_t m_previousState;
    int32_t m_nextState;
    float m_stateTime;
    int32_t m_step;
    uint8_t m_failureReported;
    // The song could not be played (none read, or refused): it counts as failed.
    uint8_t m_songRefused;
    int32_t m_handBone;
    float m_phase;
    D3DXVECTOR3 m_facing;
    int32_t m_targetCol;
    int32_t m_targetRow;
    uint8_t m_replyReceived;
    uint8_t m_shakeEnded;
    uint8_t m_hasFruit;
    uint8_t m_fruitDropped;
};

// The fruit-tree event's rule for the local player using the tree at (col, row) of mapIndex: a
// free player at an idle tree asks for a shake, a shaking player's press on a shaking tree plays
// the rhythm game, through the player's own shake action. True when the press reached the action.
bool UseFruitTree(const IMiniGameHolder* player, PlayerTreeShakeAction* shake, int mapIndex, int col, int row);
