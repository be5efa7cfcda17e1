#pragma once

#include <cstdint>

class CCharInfo;
class CReceivePacket;

// The character selection's two replies, each read whole before anything changes, so a short
// body changes nothing.

// 4104: the account's character with the leading id reads the rest of its record. Null, with
// nothing changed, for an unknown id or a body that ends early.
CCharInfo* ReadCharDetails(CReceivePacket* packet);

// 7020: the result, and for result 0 the deleted character's id. False for a body that ends
// early.
bool ReadCharDeletedReply(CReceivePacket* packet, int16_t* result, int32_t* charId);
