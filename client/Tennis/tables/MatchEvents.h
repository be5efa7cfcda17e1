#pragma once

#include "client/net/sockets/CNetEvent.h"

#include <cstdint>

class CReceivePacket;
class CSendPacket;
class CShotRecord;

// The match's event records, queued by the players and the ball for sending and on receipt.
// Positions, velocities and shot values travel as hundredths in 16 bits.

enum MatchEventType
{
    kPlayerStateEvent = 1,
    kBallShotEvent = 4,
    kPlayerActionEvent = 5,
};

// value x 100 truncated toward zero; values beyond 16 bits are held at its ends, where keeping the
// low 16 bits would send a shot to the other end of the court, and NaN is 0.
int16_t PackHundredths(float value);
float UnpackHundredths(int16_t packed);

// A player's movement state (packet 3001).
class CPlayerStateEvent : public CNetEvent
{
public:
    CPlayerStateEvent();

    // Packet 3001 (command, the player's net id, the half ping, then the fields).
    void Write(CSendPacket* packet, uint8_t netId, uint8_t halfPing) const;
    // The body after the net id; false, with this event unchanged, for a body cut short.
    bool Read(CReceivePacket* packet);

    static constexpr int kBodyBytes = 10;

    // Set from a received packet only; a packet being sent carries the current value.
    uint8_t m_halfPing = 0;
    int16_t m_x = 0;
    int16_t m_z = 0;
    int16_t m_velocityX = 0;
    int16_t m_velocityZ = 0;
    uint8_t m_motionId = 0;
};

// One shot of the ball (packet 3003): a shot record in hundredths, without the displacement's y.
class CBallShotEvent : public CNetEvent
{
public:
    CBallShotEvent();

    void Pack(float hitParameter, int segment, const CShotRecord& shot);
    // The bytes read back as the ball reads them: signed, but the unstable effect unsigned.
    void Unpack(float* hitParameter, int* segment, CShotRecord* shot) const;

    // Packet 3003 (command, the ball's net id, then the body) from this event.
    void Write(CSendPacket* packet, uint8_t netId) const;
    // The body after the net id the dispatcher has read. False, with this event unchanged, for a
    // body cut short or a shot type outside 0..19; a charge level outside 0..2 is clamped (both
    // index rows, effects and trail textures).
    bool Read(CReceivePacket* packet);

    static constexpr int kBodyBytes = 24;

    float m_hitParameter = 0.0f;
    uint8_t m_segment = 0;
    int16_t m_startX = 0;
    int16_t m_startY = 0;
    int16_t m_startZ = 0;
    int16_t m_displacementX = 0;
    int16_t m_displacementZ = 0;
    int16_t m_curve = 0;
    int16_t m_addedSpeed = 0;
    uint8_t m_shotType = 0;
    uint8_t m_hitRow = 0;
    uint8_t m_chargeLevel = 0;
    uint8_t m_unstableEffect = 0;
    uint8_t m_playerId = 0;
};

// A player action (packet 3106), received and dropped unread.
class CPlayerActionEvent : public CNetEvent
{
public:
    CPlayerActionEvent();

    void Write(CSendPacket* packet, uint8_t netId) const;
    // The body after the net id; false, with this event unchanged, for a body cut short.
    bool Read(CReceivePacket* packet);

    static constexpr int kBodyBytes = 10;

    uint8_t m_bytes[4] = {};
    uint16_t m_words[3] = {};
};
