#pragma once

#include <cstdint>

class CCharInfo;

// A match player as the stat panels see it: its base stats and its character record.
class IMatchStatsPlayer
{
public:
    virtual ~IMatchStatsPlayer() {}

    // Stat n (STR, STA, DEX, WIL) capped at 100.
    virtual int GetBaseStatCapped(int stat) = 0;
    virtual void CopyCharInfo(CCharInfo* out) = 0;
    virtual void SetCharInfo(const CCharInfo& info) = 0;
    virtual void RecalcStats() = 0;
};

// What the stat panels ask of the match manager: the local player's bonus and the match's
// players. client/app hands down its own over the live match; until then there is no local player
// and no player.
class IMatchStatsSource
{
public:
    virtual ~IMatchStatsSource() {}

    // The hit-point bonus and the four bonus stat bytes (STR, STA, DEX, WIL) of the local player's
    // worn parts, as the match manager's bonus form of the same name answers them (the shop and the
    // pocket ask it themselves); false, outputs untouched, without a local player.
    virtual bool GetLocalPlayerInfo(int32_t*, uint8_t*) { return false; }
    virtual int GetPlayerCount() { return 0; }
    virtual IMatchStatsPlayer* GetPlayer(int) { return nullptr; }
};

IMatchStatsSource* GetMatchStatsSource();
// Null restores the empty source; answers the one before (null: the empty one).
IMatchStatsSource* SetMatchStatsSource(IMatchStatsSource* source);
