#include "client/Tennis/tables/MatchEvents.h"

#include "client/Tennis/tables/CShotRecord.h"

#include <cmath>

int16_t PackHundredths(float value)
{
    const float scaled = std::trunc(value * 100.0f);
    if (!(scaled == scaled))
        return 0;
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

CBallShotEvent::CBallShotEvent()
{
    m_type = kBallShotEvent;
}

void CBallShotEvent::Pack(float hitParameter, int segment, const CShotRecord& shot)
{
    m_hitParameter = hitParameter;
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
    shot->m_unstableEffect = m_unstableEffect;
    shot->m_playerId = static_cast<int8_t>(m_playerId);
}

CPlayerActionEvent::CPlayerActionEvent()
{
    m_type = kPlayerActionEvent;
}
