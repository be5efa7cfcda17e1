#pragma once

#include <cstdint>
#include <vector>

class CReceivePacket;

// One prize of a pull: the owned item it went to and how many the pull added.
struct LotteryPrize
{
    uint32_t m_uid;
    int32_t m_gained;
};

// What a lottery answer (8071) came to.
enum LotteryReplyOutcome
{
    LotteryReplyWon,
    // The server refused the pull (a result byte other than 0).
    LotteryReplyFailed,
    // The body does not hold what its header promises: nothing was stored or changed.
    LotteryReplyRefused,
};

// The most prize records one answer may carry.
const int LotteryMaxPrizes = 100;

// Reads a lottery answer. A won pull reads every record before it changes anything; then each
// record, in order, gives a prize {uid, new count minus the count held before (the whole count
// for an item not held)} and is added to or updated in the inventory. ballColor gets the byte as
// sent. The prizes are emptied first whatever the outcome.
LotteryReplyOutcome ReadLotteryReply(CReceivePacket* packet, int* ballColor, std::vector<LotteryPrize>* prizes);
