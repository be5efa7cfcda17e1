#pragma once

// A player of the match as the result controls and the guardian reward choice read it.
class IMatchResultPlayer
{
public:
    enum
    {
        KindPet = 3,
    };

    virtual ~IMatchResultPlayer() {}

    // 3: a pet player (a partner).
    virtual int GetKind() = 0;
    virtual int GetCharacterType() = 0;
    // The pet's name for a pet player.
    virtual const wchar_t* GetName() = 0;
    // The room slot of its character record.
    virtual int GetRoomSlot() = 0;
};

// The match manager's player lookup (TennisGameMgr::FindPlayerById, GetLocalPlayer). The match
// manager installs its own; until then nobody is found.
class IMatchResultPlayers
{
public:
    virtual ~IMatchResultPlayers() {}

    virtual IMatchResultPlayer* FindPlayerById(int) { return nullptr; }
    virtual IMatchResultPlayer* GetLocalPlayer() { return nullptr; }
};

IMatchResultPlayers* GetMatchResultPlayers();
// Null restores the empty lookup; answers the one before (null: the empty one).
IMatchResultPlayers* SetMatchResultPlayers(IMatchResultPlayers* players);
