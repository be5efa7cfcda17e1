#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MapFurniture;
class MapHouseModel;
class IFurnitureFloor;
class IMapFloor;
struct ItemHouseDeco;

// A map's furniture and its edit cycle: select a piece, move it to the picked cell and turn it
// (each placement tested against the other pieces of its layer, blocked and reserved cells and
// event spots), then commit or undo. A map embeds one and forwards its furniture operations to
// it; a picked cell with a negative coordinate is unset.
class MapFurnitureSet
{
public:
    MapFurnitureSet();
    ~MapFurnitureSet();

    // Kind 1 items of the house (InHouse set) select a part of the shell and make no furniture;
    // other items make furniture only on the map they belong to (InHouse on a house map, outside
    // otherwise). The caller places the new piece.
    MapFurniture* Add(IMapFloor* map, bool houseMap, MapHouseModel* house, const ItemHouseDeco* item, int keyA,
                      int keyB, int keyC);
    // A piece with key A -1 matches on key B, any other on keys A and C; the selection is cleared.
    void Remove(int keyA, int keyB, int keyC);
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_pieces.size()); }
    MapFurniture* GetByIndex(int index) const;
    // Covered by a piece of that layer, other than `except`.
    bool IsCellCovered(int layer, int col, int row, const MapFurniture* except) const;

    // The last standing piece covering the cell wins, else the last covering; with none found
    // (or the cell unset) the selection stays. A selection then has its placement saved.
    void SelectAtPickedCell(int pickedCol, int pickedRow);
    // Nothing for a piece of another map.
    void Select(MapFurniture* piece);
    MapFurniture* GetSelected() const;
    bool HasSelected() const { return m_selected >= 0; }
    bool IsMoved() const { return m_editing != 0; }

    void MoveSelected(const IFurnitureFloor& map, int pickedCol, int pickedRow);
    // One step back; tested against the layer's pieces and blocked cells only.
    void RotateSelected(const IFurnitureFloor& map, int pickedCol, int pickedRow);
    // The piece to send to the server, or null (nothing committed, or the undo refused).
    MapFurniture* FinishEdit(const IFurnitureFloor& map, bool commit);

    void Update(float dt);
    void Render();
    void RenderTranslucent();

private:
    MapFurnitureSet(const MapFurnitureSet&) = delete;
    MapFurnitureSet& operator=(const MapFurnitureSet&) = delete;

    void BeginEdit();
    void ClearSelection();
    bool IsPlacementFree(const IFurnitureFloor& map, const MapFurniture& piece, bool againstAll) const;
    bool CanRestore(const IFurnitureFloor& map, const MapFurniture& piece) const;
    void SetPlacementResult(MapFurniture* piece, bool valid);

    std::vector<std::unique_ptr<MapFurniture>> m_pieces;
    int m_selected;
    int m_savedRotation;
    int m_savedCol;
    int m_savedRow;
    uint8_t m_editing;
};
