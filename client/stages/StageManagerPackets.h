#pragma once

#include <cstdint>

class CReceivePacket;

// The packets the stage manager handles itself, whatever screen is up: the money balance (7009)
// and the server's events (8501).
struct StageMoney
{
    int32_t m_cash;
    int32_t m_gold;
};

enum
{
    StageEventGold = 0,
    StageEventBuddy = 2,
};

// 7009: i32 cash, i32 gold. False, with the balance untouched (traced), when the body is shorter.
bool ReadStageMoney(CReceivePacket* packet, StageMoney* money);

// 8501: u8 event kind; a gold event carries 8 bytes more, not used. False, with the kind untouched
// (traced), when the body has no kind or a gold event lacks its bytes. Other kinds read as they
// come; the manager ignores those it does not know.
bool ReadStageEvent(CReceivePacket* packet, int* kind);
