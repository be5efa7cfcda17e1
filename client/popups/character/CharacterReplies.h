#pragma once

#include <cstdint>

class CReceivePacket;

// The character popups' replies, each read whole or not at all.
struct SelectModelReply
{
    int16_t m_result;
    int32_t m_charId;
    uint8_t m_modelType;
};

// 4122 (name check) and 4124 (creation): i16 result. False, with the result untouched (traced),
// when the body has no result.
bool ReadCharacterResult(CReceivePacket* packet, int16_t* result);

// 4127: i16 result, then on 0 i32 character id and u8 model type. False, with the reply untouched
// (traced), when the body has no result or a result 0 lacks the character behind it.
bool ReadSelectModelReply(CReceivePacket* packet, SelectModelReply* reply);
