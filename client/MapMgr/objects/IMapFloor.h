#pragma once

#include <cstdint>

class IMapFocus;
class MapCharacter;
class PathFinder;

// The map something stands on, as what stands on it asks of it: which map it is, its cells, its
// path finder and the characters on it. TileMap answers it; the map tells its objects, characters
// and monsters it when they come onto it.
class IMapFloor
{
public:
    virtual ~IMapFloor() = default;

    virtual int GetMapIndex() const = 0;
    // The maps as a whole, as the manager that made this map answers them (the stand-in when no
    // manager made it).
    virtual IMapFocus* GetFocus() const = 0;
    virtual bool IsCellWalkable(int col, int row) const = 0;
    // 255 when no item box lies on the cell.
    virtual int GetItemBoxIdAt(int col, int row) const = 0;
    // Null before the map built one.
    virtual PathFinder* GetPathFinder() const = 0;
    // A walkable cell one, two or (diagonally) three cells toward the target.
    virtual bool StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow,
                            bool force) const = 0;
    // The first character with that id; null when there is none.
    virtual MapCharacter* FindCharacter(int16_t id) const = 0;
    // Straight-line distance in cells, the first in list order on ties; -1 without characters.
    virtual int FindNearestCharacterId(int col, int row) const = 0;
    // The first character whose cell lies within radius world units of the cell; -1 when none.
    virtual int FindCharacterWithin(float radius, int col, int row) const = 0;
};
