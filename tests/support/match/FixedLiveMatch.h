#pragma once

#include "client/Tennis/ILiveMatch.h"

// The live match as a screen or a map object asks its host for it, answered from the test: the
// match it made (set when made, cleared before it goes) or none (header only).
class FixedLiveMatch : public ILiveMatch
{
public:
    explicit FixedLiveMatch(TennisGameMgr* match = nullptr) : match(match) {}

    TennisGameMgr* GetMatch() const override { return match; }

    TennisGameMgr* match;
};
