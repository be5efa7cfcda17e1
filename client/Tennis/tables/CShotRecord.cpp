/*
 * Zeroes a new shot record except for the player id, which starts at -1.
 */
#include "client/Tennis/tables/CShotRecord.h"

CShotRecord::CShotRecord()
    : m_start(0.0f, 0.0f, 0.0f), m_displacement(0.0f, 0.0f, 0.0f), m_curve(0.0f), m_addedSpeed(0.0f), m_shotType(0),
      m_hitRow(0), m_chargeLevel(0), m_unstableEffect(0), m_playerId(-1)
{
}
