#pragma once

#include <cstdint>

class CReceivePacket;

// The result of a parcel answer (8607 call back, 8609 return, 8611 accept): false, with result
// untouched, when the body is shorter than its i16 result.
bool ReadParcelReplyResult(CReceivePacket* packet, int16_t* result);
