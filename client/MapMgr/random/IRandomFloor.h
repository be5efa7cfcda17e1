#pragma once

// A map as the random-floor builder lays it out (the new floor) or reads it (a room template):
// its grid, its tiles, its gate points, the cells that can be walked, and the stairs and spawn
// points added to it. TileMap answers it.
class IRandomFloor
{
public:
    // A tile's corners as PaintTile takes them: 0 upper left, 1 upper right, 2 lower left, 3 lower
    // right.
    static constexpr int kCornerCount = 4;

    virtual ~IRandomFloor() = default;

    virtual int GetMapIndex() const = 0;
    // Tiles across and down of a layer's grid; the outputs are left as they were outside the layers.
    virtual void GetGridSize(int layer, int* width, int* height) const = 0;
    // False for a layer the map does not have.
    virtual bool HasLayer(int layer) const = 0;
    // The value of a layer's tile; 0 outside its grid or the layers.
    virtual int GetTileValue(int layer, int col, int row) const = 0;
    // Paints (keep false) or erases a corner of a tile of a layer, with the layers it touches.
    virtual void PaintTile(int layer, int col, int row, int corner, bool keep) = 0;
    // The gate-point commands of the map's events, counted in list order; n outside them leaves
    // the outputs.
    virtual int CountGatePoints() const = 0;
    virtual void GetGatePoint(int n, int* direction, int* x, int* y) const = 0;
    virtual bool IsCellWalkable(int col, int row) const = 0;
    // The first walkable cell in the eight directions, ring by ring up to 15; (col, row) if none.
    virtual void FindNearestFreeCell(int col, int row, int* outCol, int* outRow) const = 0;
    virtual void AddRoomEntry(int col, int row, int targetMap, int targetCol, int targetRow) = 0;
    virtual void AddSpawnPoint(int col, int row) = 0;
};
