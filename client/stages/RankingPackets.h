#pragma once

#include "client/data/CRankingData.h"

#include <cstdint>

class CReceivePacket;

// The ranking screen's two answers, each read within its body: a short body reads nothing.

// 8302: i16 result; on 0 i32 season and u8 kind, and for kind 0 of season 0 a personal row.
struct RankingSearchAnswer
{
    int16_t m_result;
    int32_t m_season;
    uint8_t m_kind;
    // The row of a personal search of season 0; the rest carry none.
    bool m_hasRow;
    CRankingRow m_row;
};

// False, with the answer untouched, when the body ends before what its result and kind announce.
// A season above 0 or a kind above 1 reads as it comes, without its row.
bool ReadRankingSearchAnswer(CReceivePacket* packet, RankingSearchAnswer* answer);

// 8304: i16 result; on 0 the rows answer, held by the ranking data. False, with nothing held and
// the result untouched, when the body ends early.
bool ReadRankingPageAnswer(CReceivePacket* packet, CRankingData* data, int16_t* result);
