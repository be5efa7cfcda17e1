#pragma once

#include <string>

class IKepStream;

// Something standing on a map's cell grid (5-unit cells; cell (col, row) at x = 5 col,
// z = -5 row). For now it keeps where it stands, how it faces and the model file it was given;
// the model itself is loaded by the map manager.
class MapObject
{
public:
    // The map's own kinds: 0 start point, 2 plain object, 3 event NPC.
    enum { KindStartPoint = 0, KindPlain = 2, KindEventNpc = 3 };

    MapObject();
    virtual ~MapObject();

    // Stores the cell and moves the object onto it (the height is kept).
    void SetCell(int col, int row);
    void GetCell(int* col, int* row) const;
    // A placed-object record of a map file: col, row, scale, facing x, y, z. False, with nothing
    // changed, when the stream ends first.
    bool ReadPlacement(IKepStream* stream);

    void SetModelFile(const char* fileName) { m_modelFile = fileName != nullptr ? fileName : ""; }
    const std::string& GetModelFile() const { return m_modelFile; }

    int m_kind;
    // Other movers may not enter a blocking object's cell.
    bool m_blocks;
    float m_position[3];
    float m_facing[3];
    float m_scale;

private:
    std::string m_modelFile;
    int m_cellCol;
    int m_cellRow;
};
