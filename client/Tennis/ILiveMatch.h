#pragma once

class TennisGameMgr;

// Which match lives now, asked by code that has been handed its owner instead of reading the
// client-wide pointer: the stage manager answers its stages, client/app answers the stage manager,
// its links and the map objects' effects. Null while no match manager lives.
class ILiveMatch
{
public:
    virtual ~ILiveMatch() = default;

    virtual TennisGameMgr* GetMatch() const = 0;
};
