#pragma once

#include "client/config/MapCell.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>

// What the map camera follows of a character's fishing: its float while it is out, the mini-game
// action holding it (0 none, 1 fishing, 3 shaking a tree) and its fishing state (-1 none, 0 the
// cast to 6 the end).
struct MapFishingView
{
    bool floatOut = false;
    D3DXVECTOR3 floatPosition{ 0, 0, 0 };
    int activity = 0;
    int state = -1;
};

// A character of the town and dungeon maps as the combat skills and the map camera see it: where
// it stands and faces, its tile cell, whether it is dead, its id, the move that shows a hit, and
// its fishing. The map's own characters (client/MapMgr, above the match) implement it; the
// combat-skill player only reads them and sends the hit.
class IMatchMapCharacter
{
public:
    virtual ~IMatchMapCharacter() = default;

    virtual D3DXVECTOR3 GetPosition() const = 0;
    // (0, 0, 1) for a character that never turned.
    virtual D3DXVECTOR3 GetFacing() const = 0;
    // The tile cell, the row as a positive number.
    virtual void GetCell(int* column, int* row) const = 0;
    virtual bool IsDead() const = 0;
    virtual int16_t GetId() const = 0;
    // Moves or animates the character (a monster sends its own message).
    virtual void SendMove(const D3DXVECTOR3* vector, int column, int row, int motion, int value) = 0;
    // A character that never fishes (a monster, another player) shows none.
    virtual MapFishingView GetFishingView() const { return MapFishingView(); }
};
