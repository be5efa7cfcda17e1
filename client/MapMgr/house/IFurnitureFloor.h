#pragma once

// The map furniture stands on, as the furniture set checks a piece's cells against it. TileMap
// answers it.
class IFurnitureFloor
{
public:
    virtual ~IFurnitureFloor() = default;

    // Tiles across and down of a layer's grid; the outputs are left as they were outside the layers.
    virtual void GetGridSize(int layer, int* width, int* height) const = 0;
    // A cell of the map file's blocked list.
    virtual bool IsInBlockedList(int col, int row) const = 0;
    // A cell of the map file's reserved list, kept free of standing furniture.
    virtual bool IsInReservedList(int col, int row) const = 0;
    // The cell of an event spot as the map file gives them.
    virtual bool IsEventSpotCell(int col, int row) const = 0;
};
