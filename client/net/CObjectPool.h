#pragma once

#include "client/net/CFixedBlockPool.h"

// The pool for small network records: the most recently freed block is reused first.
class CObjectPool : public CFixedBlockPool
{
public:
    CObjectPool() : CFixedBlockPool(ReuseNewestFirst) {}
};
