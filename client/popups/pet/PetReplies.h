#pragma once

#include <cstdint>

class CReceivePacket;

// The result of a rename (5413) or revival (5415) answer: false, with result untouched, when the
// body is shorter than its i16 result.
bool ReadPetReplyResult(CReceivePacket* packet, int16_t* result);
