#pragma once

#include "client/MapMgr/objects/MapObject.h"

#include <vector>

// A footprint's offset from the piece's own cell (columns east, rows south), or a cell it covers.
struct FurnitureCell
{
    int m_col;
    int m_row;
};

// A piece of furniture made from a house-decoration item: its keys back to the inventory and the
// server, its layer (1 floor covering, 2 standing; only standing pieces block walking), and the
// footprint of cells its type and rotation cover.
class MapFurniture : public MapObject
{
public:
    enum
    {
        LayerCovering = 1,
        LayerStanding = 2
    };
    // ARGB of the footprint highlight.
    static constexpr D3DCOLOR kValidColour = 0xEF0000FF;
    static constexpr D3DCOLOR kInvalidColour = 0xAFFF0000;
    // The alpha a selected piece is drawn with, as the texture factor.
    static constexpr D3DCOLOR kSelectedFactor = 0x50000000;

    MapFurniture();
    ~MapFurniture() override;

    // Selected: drawn translucent by the texture factor's alpha.
    void Render() override;
    // One 5 x 5 highlight square per footprint cell, lifted 0.25 above the ground.
    void DrawFootprint();

    int GetRotation() const { return m_rotation; }
    // Stores r (0-3) and faces: 0 south (+z), 1 west, 2 north, 3 east.
    void SetRotation(int rotation);
    void RotateStep(bool backward);
    // Footprint offsets of a type (1-14; any other is the own cell) turned r times.
    static std::vector<FurnitureCell> GetFootprint(int type, int rotation);
    // The cells the piece covers where it stands now.
    std::vector<FurnitureCell> GetCoveredCells() const;
    bool IsOutsideFootprint(int col, int row) const;

    int m_keyA;
    int m_keyB;
    int m_keyC;
    int m_layer;
    int m_footprintType;
    uint8_t m_selected;
    uint8_t m_placementValid;

private:
    int m_rotation;
};
