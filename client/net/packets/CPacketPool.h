#pragma once

#include "client/net/CFixedBlockPool.h"

// The pool for packets: blocks are zeroed when taken, guarded on both sides, and reused in the
// order in which they were freed.
class CPacketPool : public CFixedBlockPool
{
public:
    CPacketPool() : CFixedBlockPool(ReuseOldestFirstGuarded) {}
};
