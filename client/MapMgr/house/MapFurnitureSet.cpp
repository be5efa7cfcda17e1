/*
 * Owns the furniture of one map and runs the editing of one selected piece at a time. Selecting
 * saves the piece's cell and rotation; moving and turning change the piece itself at once and
 * record whether the new placement is allowed; FinishEdit then keeps it or puts the saved
 * placement back. The selection is an index into m_pieces, so removing pieces has to clear it.
 * m_editing holds the verdict on the last placement, and a commit goes through only while it is
 * set.
 */
#include "client/MapMgr/house/MapFurnitureSet.h"

#include "client/MapMgr/house/IFurnitureFloor.h"
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/house/MapHouseModel.h"
#include "client/data/items/ItemHouseDecoList.h"

namespace
{

// Kind 1 of an InHouse item is a part of the shell.
const int kShellPartKind = 1;

}

MapFurnitureSet::MapFurnitureSet() : m_selected(-1), m_savedRotation(0), m_savedCol(-1), m_savedRow(-1), m_editing(0)
{
}

MapFurnitureSet::~MapFurnitureSet()
{
}

MapFurniture* MapFurnitureSet::Add(IMapFloor* map, bool houseMap, MapHouseModel* house, const ItemHouseDeco* item,
                                   int keyA, int keyB, int keyC)
{
    if (item == nullptr)
        return nullptr;
    if (item->m_inHouse != 0)
    {
        if (item->m_kind == kShellPartKind)
        {
            // A shell part changes the house model and leaves the set as it was, so the null
            // returned here does not mean that the item was refused.
            if (houseMap && house != nullptr)
                house->SetPart(item->m_element, item->m_mesh, item->m_tex);
            return nullptr;
        }
        if (!houseMap)
            return nullptr;
    }
    else if (houseMap)
        return nullptr;
    std::unique_ptr<MapFurniture> piece(new MapFurniture);
    piece->SetMap(map);
    piece->LoadModel(item->m_path.c_str());
    piece->m_keyA = keyA;
    piece->m_keyB = keyB;
    piece->m_keyC = keyC;
    piece->m_layer = item->m_layer;
    piece->m_footprintType = item->m_colType;
    // The set owns the piece through its pointer, so the address handed out stays good while the
    // vector grows, until Remove or RemoveAll drops the piece.
    m_pieces.push_back(std::move(piece));
    return m_pieces.back().get();
}

void MapFurnitureSet::Remove(int keyA, int keyB, int keyC)
{
    for (auto it = m_pieces.begin(); it != m_pieces.end(); ++it)
    {
        const MapFurniture& piece = **it;
        const bool matches = piece.m_keyA == -1 ? piece.m_keyB == keyB : piece.m_keyA == keyA && piece.m_keyC == keyC;
        if (!matches)
            continue;
        // Only the first match goes. Erasing shifts the pieces behind it down by one, so a kept
        // index could name another piece; the iterator is not used again either.
        m_pieces.erase(it);
        ClearSelection();
        return;
    }
}

void MapFurnitureSet::RemoveAll()
{
    m_pieces.clear();
    ClearSelection();
}

MapFurniture* MapFurnitureSet::GetByIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_pieces[static_cast<size_t>(index)].get();
}

bool MapFurnitureSet::IsCellCovered(int layer, int col, int row, const MapFurniture* except) const
{
    for (const std::unique_ptr<MapFurniture>& piece : m_pieces)
    {
        // Pieces are told apart by address, so a piece under test does not collide with itself; a
        // null `except` leaves no piece out.
        if (piece.get() != except && piece->m_layer == layer && !piece->IsOutsideFootprint(col, row))
            return true;
    }
    return false;
}

MapFurniture* MapFurnitureSet::GetSelected() const
{
    return GetByIndex(m_selected);
}

void MapFurnitureSet::SelectAtPickedCell(int pickedCol, int pickedRow)
{
    if (pickedCol >= 0 && pickedRow >= 0)
    {
        int standing = -1;
        int covering = -1;
        // The whole list is walked and later matches overwrite earlier ones, which is how the last
        // piece on a layer wins.
        for (int index = 0; index < GetCount(); ++index)
        {
            const MapFurniture& piece = *m_pieces[static_cast<size_t>(index)];
            if (piece.IsOutsideFootprint(pickedCol, pickedRow))
                continue;
            if (piece.m_layer == MapFurniture::LayerStanding)
                standing = index;
            else if (piece.m_layer == MapFurniture::LayerCovering)
                covering = index;
        }
        if (standing >= 0)
            m_selected = standing;
        else if (covering >= 0)
            m_selected = covering;
    }
    // This runs even when the pick found nothing: a piece that is still selected then has its
    // present placement saved as the one to go back to.
    BeginEdit();
}

void MapFurnitureSet::Select(MapFurniture* piece)
{
    for (int index = 0; index < GetCount(); ++index)
    {
        if (m_pieces[static_cast<size_t>(index)].get() == piece)
        {
            m_selected = index;
            BeginEdit();
            return;
        }
    }
}

void MapFurnitureSet::BeginEdit()
{
    MapFurniture* piece = GetSelected();
    if (piece == nullptr)
        return;
    piece->m_selected = 1;
    m_savedRotation = piece->GetRotation();
    piece->GetCell(&m_savedCol, &m_savedRow);
    // An edit starts as valid, so a commit without any move succeeds.
    m_editing = 1;
}

void MapFurnitureSet::ClearSelection()
{
    m_selected = -1;
}

bool MapFurnitureSet::IsPlacementFree(const IFurnitureFloor& map, const MapFurniture& piece, bool againstAll) const
{
    // Both start at 0 because GetGridSize may leave them untouched.
    int width = 0;
    int height = 0;
    map.GetGridSize(0, &width, &height);
    for (const FurnitureCell& cell : piece.GetCoveredCells())
    {
        const int col = cell.m_col;
        const int row = cell.m_row;
        // Cells off the grid are not tested.
        if (col < 0 || row < 0 || col > 2 * width || row > 2 * height)
            continue;
        if (IsCellCovered(piece.m_layer, col, row, &piece) || map.IsInBlockedList(col, row))
            return false;
        if (!againstAll)
            continue;
        // Reserved cells bar standing pieces only, while the event spot test below holds for
        // coverings too.
        if (piece.m_layer == MapFurniture::LayerStanding && map.IsInReservedList(col, row))
            return false;
        if (map.IsEventSpotCell(col, row))
            return false;
    }
    return true;
}

void MapFurnitureSet::SetPlacementResult(MapFurniture* piece, bool valid)
{
    m_editing = valid ? 1 : 0;
    piece->m_placementValid = valid ? 1 : 0;
}

void MapFurnitureSet::MoveSelected(const IFurnitureFloor& map, int pickedCol, int pickedRow)
{
    MapFurniture* piece = GetSelected();
    if (piece == nullptr || pickedCol < 0 || pickedRow < 0)
        return;
    // The piece moves even if the new cell turns out to be taken, so that its footprint can be
    // drawn there in the invalid colour.
    piece->SetCell(pickedCol, pickedRow);
    SetPlacementResult(piece, IsPlacementFree(map, *piece, true));
}

void MapFurnitureSet::RotateSelected(const IFurnitureFloor& map, int pickedCol, int pickedRow)
{
    MapFurniture* piece = GetSelected();
    if (piece == nullptr || pickedCol < 0 || pickedRow < 0)
        return;
    // The picked cell only has to be set; the piece turns about its own cell, for example from
    // rotation 0 to 3.
    piece->RotateStep(true);
    SetPlacementResult(piece, IsPlacementFree(map, *piece, false));
}

// Expects the piece to stand at the saved placement already, since its covered cells are read from
// where it is now. Overlap with others of its layer is judged by own cells: the saved cell against
// the other's footprint, and the other's own cell against this one.
bool MapFurnitureSet::CanRestore(const IFurnitureFloor& map, const MapFurniture& piece) const
{
    for (const FurnitureCell& cell : piece.GetCoveredCells())
    {
        if (map.IsInBlockedList(cell.m_col, cell.m_row))
            return false;
    }
    for (const std::unique_ptr<MapFurniture>& other : m_pieces)
    {
        if (other.get() == &piece || other->m_layer != piece.m_layer)
            continue;
        int otherCol = 0;
        int otherRow = 0;
        other->GetCell(&otherCol, &otherRow);
        if (!other->IsOutsideFootprint(m_savedCol, m_savedRow) || !piece.IsOutsideFootprint(otherCol, otherRow))
            return false;
    }
    return true;
}

MapFurniture* MapFurnitureSet::FinishEdit(const IFurnitureFloor& map, bool commit)
{
    MapFurniture* piece = GetSelected();
    if (piece == nullptr)
    {
        ClearSelection();
        return nullptr;
    }
    // A commit of an invalid placement does not stop here but falls through to the undo below.
    if (commit && m_editing != 0)
    {
        piece->m_selected = 0;
        piece->m_placementValid = 1;
        ClearSelection();
        return piece;
    }
    if (m_savedCol < 0 || m_savedRow < 0)
    {
        ClearSelection();
        return nullptr;
    }
    // The moved placement is kept aside because CanRestore can only judge the piece once it is
    // back in its saved place.
    int movedCol = 0;
    int movedRow = 0;
    piece->GetCell(&movedCol, &movedRow);
    const int movedRotation = piece->GetRotation();
    piece->SetCell(m_savedCol, m_savedRow);
    piece->SetRotation(m_savedRotation);
    if (!CanRestore(map, *piece))
    {
        // The undo is refused: the piece returns to where it was moved and stays selected, so the
        // edit can go on.
        piece->SetCell(movedCol, movedRow);
        piece->SetRotation(movedRotation);
        return nullptr;
    }
    piece->m_selected = 0;
    piece->m_placementValid = 1;
    ClearSelection();
    return piece;
}

void MapFurnitureSet::Update(float dt)
{
    for (const std::unique_ptr<MapFurniture>& piece : m_pieces)
        piece->Update(nullptr, dt);
}

void MapFurnitureSet::Render()
{
    for (const std::unique_ptr<MapFurniture>& piece : m_pieces)
        piece->Render();
}

void MapFurnitureSet::RenderTranslucent()
{
    for (const std::unique_ptr<MapFurniture>& piece : m_pieces)
        piece->RenderTranslucent();
}
