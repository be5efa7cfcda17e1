/*
 * Converts match events between their fields and the bytes of network packets. A sender packs a
 * shot record into an event and writes it; a receiver reads the event and unpacks it into a shot
 * record. Write replaces the caller's packet and puts the net id before the body, while Read
 * expects that id to be consumed already. Read fills a local event and copies it over this one
 * only after the checks pass. The field order of a Write and its Read must stay the same.
 */
#include "client/Tennis/tables/MatchEvents.h"

#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <cmath>
#include <initializer_list>

namespace
{

constexpr int kChargeLevelLimit = 2;

}

int16_t PackHundredths(float value)
{
    // Truncation drops the third decimal on both sides of zero: 1.239 gives 123 and -1.239 gives
    // -123.
    const float scaled = std::trunc(value * 100.0f);
    // NaN is the one value unequal to itself; it has to go before the cast, whose result for it is
    // undefined.
    if (!(scaled == scaled))
        return 0;
    // The limits are tested before the cast: 400.0 scales to 40000, is held at 32767 and unpacks
    // to about 327.67.
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(scaled);
}

float UnpackHundredths(int16_t packed)
{
    return static_cast<float>(packed) * 0.01f;
}

CPlayerStateEvent::CPlayerStateEvent()
{
    m_type = kPlayerStateEvent;
}

void CPlayerStateEvent::Write(CSendPacket* packet, uint8_t netId, uint8_t halfPing) const
{
    *packet = CSendPacket(GameProtocol::kRemoteObject);
    packet->AddByte(netId);
    packet->AddByte(halfPing);
    for (int16_t word : { m_x, m_z, m_velocityX, m_velocityZ })
        packet->AddShort(word);
    packet->AddByte(m_motionId);
}

bool CPlayerStateEvent::Read(CReceivePacket* packet)
{
    // Ten bytes: the half ping, four 16-bit words and the motion id.
    if (packet->GetRemaining() < kBodyBytes)
        return false;
    CPlayerStateEvent read;
    read.m_halfPing = packet->GetByte();
    for (int16_t* word : { &read.m_x, &read.m_z, &read.m_velocityX, &read.m_velocityZ })
        *word = packet->GetShort();
    read.m_motionId = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *this = read;
    return true;
}

CBallShotEvent::CBallShotEvent()
{
    m_type = kBallShotEvent;
}

void CBallShotEvent::Pack(float hitParameter, int segment, const CShotRecord& shot)
{
    m_hitParameter = hitParameter;
    // A segment of -1 travels as 255, and Unpack's signed cast makes it -1 again; the player id
    // does the same.
    m_segment = static_cast<uint8_t>(segment);
    m_startX = PackHundredths(shot.m_start.x);
    m_startY = PackHundredths(shot.m_start.y);
    m_startZ = PackHundredths(shot.m_start.z);
    m_displacementX = PackHundredths(shot.m_displacement.x);
    m_displacementZ = PackHundredths(shot.m_displacement.z);
    m_curve = PackHundredths(shot.m_curve);
    m_addedSpeed = PackHundredths(shot.m_addedSpeed);
    m_shotType = static_cast<uint8_t>(shot.m_shotType);
    m_hitRow = static_cast<uint8_t>(shot.m_hitRow);
    m_chargeLevel = static_cast<uint8_t>(shot.m_chargeLevel);
    m_unstableEffect = static_cast<uint8_t>(shot.m_unstableEffect);
    m_playerId = static_cast<uint8_t>(shot.m_playerId);
}

void CBallShotEvent::Unpack(float* hitParameter, int* segment, CShotRecord* shot) const
{
    *hitParameter = m_hitParameter;
    *segment = static_cast<int8_t>(m_segment);
    shot->m_start = D3DXVECTOR3(UnpackHundredths(m_startX), UnpackHundredths(m_startY), UnpackHundredths(m_startZ));
    shot->m_displacement = D3DXVECTOR3(UnpackHundredths(m_displacementX), 0.0f, UnpackHundredths(m_displacementZ));
    shot->m_curve = UnpackHundredths(m_curve);
    shot->m_addedSpeed = UnpackHundredths(m_addedSpeed);
    shot->m_shotType = static_cast<int8_t>(m_shotType);
    shot->m_hitRow = static_cast<int8_t>(m_hitRow);
    shot->m_chargeLevel = static_cast<int8_t>(m_chargeLevel);
    // Kept unsigned: 200 would come back as -56 through the signed cast its neighbours use.
    shot->m_unstableEffect = m_unstableEffect;
    shot->m_playerId = static_cast<int8_t>(m_playerId);
}

void CBallShotEvent::Write(CSendPacket* packet, uint8_t netId) const
{
    *packet = CSendPacket(GameProtocol::kNetObject);
    packet->AddByte(netId);
    // Sent as a raw float, so it is not rounded to hundredths like the words after it.
    packet->AddData(&m_hitParameter, sizeof m_hitParameter);
    packet->AddByte(m_segment);
    for (int16_t word : { m_startX, m_startY, m_startZ, m_displacementX, m_displacementZ, m_curve, m_addedSpeed })
        packet->AddShort(word);
    for (uint8_t byte : { m_shotType, m_hitRow, m_chargeLevel, m_unstableEffect, m_playerId })
        packet->AddByte(byte);
}

bool CBallShotEvent::Read(CReceivePacket* packet)
{
    // 24 bytes: the 4-byte float, the segment, seven 16-bit words and five single bytes.
    if (packet->GetRemaining() < kBodyBytes)
        return false;
    CBallShotEvent read;
    packet->GetData(&read.m_hitParameter, sizeof read.m_hitParameter);
    read.m_segment = packet->GetByte();
    for (int16_t* word : { &read.m_startX, &read.m_startY, &read.m_startZ, &read.m_displacementX, &read.m_displacementZ,
                           &read.m_curve, &read.m_addedSpeed })
        *word = packet->GetShort();
    for (uint8_t* byte :
         { &read.m_shotType, &read.m_hitRow, &read.m_chargeLevel, &read.m_unstableEffect, &read.m_playerId })
        *byte = packet->GetByte();
    if (packet->HasReadError())
        return false;
    // Tested as Unpack will read it, so byte 255 counts as -1 and is refused, just as 20 is.
    const int shotType = static_cast<int8_t>(read.m_shotType);
    if (shotType < 0 || shotType >= kShotTypeCount)
        return false;
    const int chargeLevel = static_cast<int8_t>(read.m_chargeLevel);
    // Signed as well: byte 200 means -56 and becomes 0, while 7 becomes 2.
    read.m_chargeLevel =
        static_cast<uint8_t>(chargeLevel < 0 ? 0 : (chargeLevel > kChargeLevelLimit ? kChargeLevelLimit : chargeLevel));
    *this = read;
    return true;
}

CPlayerActionEvent::CPlayerActionEvent()
{
    m_type = kPlayerActionEvent;
}

void CPlayerActionEvent::Write(CSendPacket* packet, uint8_t netId) const
{
    *packet = CSendPacket(GameProtocol::kNetObjectEvent);
    packet->AddByte(netId);
    packet->AddData(m_bytes, sizeof m_bytes);
    // The signed cast keeps all 16 bits, and Read casts them back, so 40000 survives the trip.
    for (uint16_t word : m_words)
        packet->AddShort(static_cast<int16_t>(word));
}

bool CPlayerActionEvent::Read(CReceivePacket* packet)
{
    if (packet->GetRemaining() < kBodyBytes)
        return false;
    CPlayerActionEvent read;
    packet->GetData(read.m_bytes, sizeof read.m_bytes);
    for (uint16_t& word : read.m_words)
        word = static_cast<uint16_t>(packet->GetShort());
    if (packet->HasReadError())
        return false;
    *this = read;
    return true;
}
