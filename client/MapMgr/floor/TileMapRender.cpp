/*
 * Loads, updates and draws a tile map, and finds the tile under a ray. Activating the map loads
 * the models of its layers and deactivating it releases them. Render runs once per pass, 0 for
 * solid and 1 for translucent parts, drawing the ground layers first and what stands on them last.
 * Tiles are drawn only where the visibility grid is marked, and that same grid decides whether
 * placed and standing objects are near enough to show. World x grows with the column, while z
 * falls as the row grows.
 */
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/MapItemBox.h"
#include "client/MapMgr/objects/MapPropObject.h"
#include "client/config/MapCell.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>

namespace
{

const int kTileSize = 10;
// An interior piece of a flat layer: a second flat layer's 6 hides the first one's tile.
const int kInteriorPiece = 6;
// Objects stand out of their tile: one is drawn while any tile this far from its own is in view.
const int kStandingReach = 5;
// The shadow quad under what stands on the map, just above the ground.
const float kMarkerHeight = 0.185f;
const float kMarkerSize = 8.0f;

bool IsFlat(const TileLayerInfo& info)
{
    return info.m_direction == 0;
}

}

void TileMap::SetRandomFloor(bool randomFloor, int floorNumber)
{
    m_randomFloor = randomFloor ? 1 : 0;
    m_floorNumber = floorNumber;
}

// The depth is negative because rows run towards negative z: 30 by 20 tiles give x = 300 and z =
// -200.
void TileMap::GetWorldSize(int* x, int* z) const
{
    *x = m_visibleWidth * kTileSize;
    *z = -m_visibleHeight * kTileSize;
}

void TileMap::SetActive(bool active)
{
    const uint8_t wanted = active ? 1 : 0;
    // Repeating the current state does nothing, so models are loaded and released once per change.
    if (wanted == m_active)
        return;
    m_active = wanted;
    for (std::unique_ptr<TileLayerInfo>& info : m_layerInfos)
    {
        if (active)
            LoadLayerModels(info.get());
        else
            ReleaseLayerModels(info.get());
    }
}

void TileMap::LoadLayerModels(TileLayerInfo* info)
{
    // Without an engine m_loaded stays false, so a later call can still load the models.
    if (info->m_loaded || m_engine == nullptr)
        return;
    for (const std::string& name : info->m_modelNames)
    {
        IKepObject* model = nullptr;
        if (!m_engine->CreateKepObject(name.c_str(), &model))
            model = nullptr;
        // Water keeps wrapping addressing so its texture can scroll across tiles.
        if (model != nullptr && !info->m_water)
            model->SetTextureClamp(true);
        // A null keeps the place, so model v - 1 stays the model of tile value v.
        info->m_models.push_back(model);
    }
    info->m_loaded = true;
}

void TileMap::ReleaseLayerModels(TileLayerInfo* info)
{
    for (IKepObject* model : info->m_models)
    {
        if (model != nullptr)
            model->Release();
    }
    // Update and RenderLayerTiles walk this list, so the released pointers must not stay in it.
    // With m_loaded false again, the next activation refills it from the names.
    info->m_models.clear();
    info->m_loaded = false;
}

void TileMap::Update(float seconds)
{
    UpdateMonsters(seconds);
    for (const std::unique_ptr<MapObject>& object : m_objects)
        object->Update(nullptr, seconds);
    // By index: a character's frame may not add or remove characters, but it must not matter.
    for (size_t index = 0; index < m_characters.size(); ++index)
        m_characters[index]->Update(nullptr, seconds);
    for (const std::unique_ptr<MapPropObject>& prop : m_props)
        prop->Update(nullptr, seconds);
    for (size_t index = 0; index < m_monsters.size(); ++index)
        m_monsters[index]->Update(nullptr, seconds);
    for (const std::unique_ptr<MapItemBox>& box : m_itemBoxes)
        box->Update(nullptr, seconds);
    // Removal waits until the loops above are done, so none of them loses an element while walking
    // its list. SetEnemies then works on what is left.
    RemoveFinished();
    SetEnemies();
    m_furniture.Update(seconds);
    for (std::unique_ptr<TileLayerInfo>& info : m_layerInfos)
    {
        // Each model advances once per frame, however many tiles share it. The list is empty while
        // the layer's models are released, and null places are passed over.
        for (IKepObject* model : info->m_models)
        {
            if (model != nullptr)
                model->Update(seconds);
        }
    }
    for (const std::unique_ptr<MapPlacedObject>& placed : m_placedObjects)
        placed->m_object.Update(nullptr, seconds);
}

void TileMap::SetAllVisible(bool visible)
{
    std::fill(m_visible.begin(), m_visible.end(), visible ? 1 : 0);
}

void TileMap::MarkTileVisible(int col, int row)
{
    // Without the column check, a column equal to the width would mark the first tile of the next
    // row.
    if (col < 0 || row < 0 || col >= m_visibleWidth || row >= m_visibleHeight)
        return;
    // Stored row by row: with a width of 20, tile (3, 2) is element 2 * 20 + 3 = 43.
    m_visible[static_cast<size_t>(row) * static_cast<size_t>(m_visibleWidth) + static_cast<size_t>(col)] = 1;
}

void TileMap::Render(int pass)
{
    if (m_active == 0)
        return;
    // The layer code reads infos and grids by one shared index, so lists of different length are
    // not drawn at all. Only the placed objects appear then, without a visibility test.
    if (m_layerInfos.size() != m_layers.size())
    {
        for (const std::unique_ptr<MapPlacedObject>& placed : m_placedObjects)
            pass == 0 ? placed->m_object.Render() : placed->m_object.RenderTranslucent();
        return;
    }
    // A one-time request: the flag is cleared here, and the marks it sets last until the
    // visibility grid is changed again.
    if (m_showAll != 0)
    {
        m_showAll = 0;
        SetAllVisible(true);
    }
    // From here to the matching call below, translucent ground, markers and placed objects leave
    // the depth buffer alone, so they cannot hide what is drawn after them.
    if (pass == 1 && m_engine != nullptr)
        m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    RenderLayers(pass);
    if (m_house != 0)
        pass == 0 ? m_houseModel.Render() : m_houseModel.RenderTranslucent();
    DrawNameTags();
    if (pass == 1)
        DrawGroundMarkers();
    for (const std::unique_ptr<MapPlacedObject>& placed : m_placedObjects)
    {
        if (IsNearVisibleTile(placed->m_object))
            pass == 0 ? placed->m_object.Render() : placed->m_object.RenderTranslucent();
    }
    // Depth writing has to be back on before RenderStanding, and it must not stay off for whatever
    // is drawn after this map.
    if (pass == 1 && m_engine != nullptr)
        m_engine->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    RenderStanding(pass);
}

void TileMap::RenderStanding(int pass)
{
    // Only these objects are tested against the visibility grid here; props and furniture are
    // handed on for drawing without a test.
    for (const std::unique_ptr<MapObject>& object : m_objects)
    {
        if (IsNearVisibleTile(*object))
            pass == 0 ? object->Render() : object->RenderTranslucent();
    }
    RenderCharacters(pass);
    for (const std::unique_ptr<MapPropObject>& prop : m_props)
        pass == 0 ? prop->Render() : prop->RenderTranslucent();
    RenderMonstersAndBoxes(pass);
    pass == 0 ? m_furniture.Render() : m_furniture.RenderTranslucent();
}

void TileMap::DrawGroundMarkers() const
{
    IMapEffects* effects = GetMapEffects();
    if (effects == nullptr)
        return;
    // Only x and z come from the owner. The height is fixed, so the marker stays on the ground
    // even when its owner is above it.
    for (const std::unique_ptr<MapCharacter>& character : m_characters)
    {
        const D3DXVECTOR3 point(character->m_position.x, kMarkerHeight, character->m_position.z);
        effects->DrawGroundMarker(&point, kMarkerSize);
    }
    for (const std::unique_ptr<MapMonster>& monster : m_monsters)
    {
        const D3DXVECTOR3 point(monster->m_position.x, kMarkerHeight, monster->m_position.z);
        effects->DrawGroundMarker(&point, kMarkerSize);
    }
    for (const std::unique_ptr<MapPropObject>& prop : m_props)
    {
        const D3DXVECTOR3 point(prop->m_position.x, kMarkerHeight, prop->m_position.z);
        effects->DrawGroundMarker(&point, kMarkerSize);
    }
    for (const std::unique_ptr<MapItemBox>& box : m_itemBoxes)
    {
        const D3DXVECTOR3 point(box->m_position.x, kMarkerHeight, box->m_position.z);
        effects->DrawGroundMarker(&point, kMarkerSize);
    }
}

bool TileMap::IsNearVisibleTile(const MapObject& object) const
{
    // With a house set, the visibility grid is not consulted and everything counts as near.
    if (m_house != 0)
        return true;
    int cellCol = 0;
    int cellRow = 0;
    object.GetCell(&cellCol, &cellRow);
    // Two cells make one tile. The clamp catches the closing border cell: on a map 30 tiles wide,
    // cell 60 gives 60 / 2 = 30, which becomes 29.
    const int tileCol = std::max(0, std::min(cellCol / 2, m_visibleWidth - 1));
    const int tileRow = std::max(0, std::min(cellRow / 2, m_visibleHeight - 1));
    // Nine single tiles are sampled, not the whole square: for tile (10, 10) these are the
    // combinations of 5, 10 and 15. A visible tile between the samples does not count.
    for (int rowStep = -1; rowStep <= 1; ++rowStep)
    {
        for (int colStep = -1; colStep <= 1; ++colStep)
        {
            // Off-grid neighbours are skipped; IsTileVisible answers false for them.
            if (IsTileVisible(tileCol + colStep * kStandingReach, tileRow + rowStep * kStandingReach))
                return true;
        }
    }
    return false;
}

void TileMap::RenderLayers(int pass)
{
    // Counts visible flat layers only, because hidden ones are skipped before the count. A hidden
    // first layer therefore makes the next flat one the first.
    int flatCount = 0;
    for (size_t layerIndex = 0; layerIndex < m_layerInfos.size(); ++layerIndex)
    {
        const TileLayerInfo& info = *m_layerInfos[layerIndex];
        if (!info.m_visible)
            continue;
        const bool flat = IsFlat(info);
        if (flat)
            ++flatCount;
        // The second flat layer lies at the first one's height: it wins whatever the depth says.
        const bool overFirst = flat && flatCount == 2 && pass == 0 && m_engine != nullptr;
        if (overFirst)
            m_engine->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        RenderLayerTiles(layerIndex, flat && flatCount == 1, pass);
        // The less-or-equal test must return before the next layer, or that layer would also be
        // drawn over everything nearer.
        if (overFirst)
            m_engine->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }
}

void TileMap::RenderLayerTiles(size_t layerIndex, bool firstFlat, int pass)
{
    const TileLayerInfo& info = *m_layerInfos[layerIndex];
    const TileLayer& grid = *m_layers[layerIndex];
    const int modelCount = static_cast<int>(info.m_models.size());
    for (int row = 0; row < grid.GetHeight(); ++row)
    {
        for (int col = 0; col < grid.GetWidth(); ++col)
        {
            const int value = grid.Get(col, row);
            // A value past the models would read past the list: such a tile draws nothing.
            if (value < 1 || value > modelCount || !IsTileVisible(col, row))
                continue;
            IKepObject* model = info.m_models[static_cast<size_t>(value - 1)];
            if (model == nullptr)
                continue;
            // Flat tiles under something else are left out, which matters most for the second flat
            // layer, since it is drawn with the depth test always passing.
            if (IsFlat(info) && IsFlatTileCovered(layerIndex, firstFlat, col, row))
                continue;
            D3DXMATRIX world;
            // Models are placed by their centre: column 3, row 2 gives x = 35 and z = -25. The
            // matrix is set anew for each tile because tiles with equal values share one model.
            D3DXMatrixTranslation(&world, static_cast<float>(kTileSize * col + kTileSize / 2), 0.0f,
                                  static_cast<float>(-kTileSize * row - kTileSize / 2));
            model->SetWorldMatrix(&world);
            if (pass == 0)
                model->Render();
            else
                model->RenderTranslucent();
        }
    }
}

// A flat tile is covered when a layer that is not flat has any piece there. The first flat layer
// also gives way to an interior piece of another flat layer; edge pieces leave it drawn, so it can
// show around them. Whether the covering layer is visible plays no part.
bool TileMap::IsFlatTileCovered(size_t layerIndex, bool firstFlat, int col, int row) const
{
    for (size_t other = 0; other < m_layerInfos.size(); ++other)
    {
        if (other == layerIndex)
            continue;
        const int value = m_layers[other]->Get(col, row);
        if (!IsFlat(*m_layerInfos[other]))
        {
            if (value != 0)
                return true;
        }
        else if (firstFlat && value == kInteriorPiece)
        {
            return true;
        }
    }
    return false;
}

// The picked cell is reset to -1 at the start, but the picked tile is not. After a miss
// GetPickedCell reports -1 while GetPickedTile still reports the last hit, and the output
// arguments are left unwritten.
bool TileMap::PickTile(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin, int* tileCol, int* tileRow)
{
    m_pickedCellCol = -1;
    m_pickedCellRow = -1;
    const TileLayer* ground = GetLayer(0);
    if (ground == nullptr)
        return false;
    const float right = static_cast<float>(kTileSize * ground->GetWidth());
    const float farZ = static_cast<float>(-kTileSize * ground->GetHeight());
    const D3DXVECTOR3 nearLeft(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 farLeft(0.0f, 0.0f, farZ);
    const D3DXVECTOR3 nearRight(right, 0.0f, 0.0f);
    const D3DXVECTOR3 farRight(right, 0.0f, farZ);
    float t = 0.0f, u = 0.0f, v = 0.0f;
    // The ground rectangle is tested as two triangles that share the diagonal from farLeft to
    // nearRight. The second is tried only when the first is missed, so t belongs to the one that
    // was hit.
    if (!KepTriangleIntersectRay(*origin, *direction, nearLeft, farLeft, nearRight, &t, &u, &v) &&
        !KepTriangleIntersectRay(*origin, *direction, nearRight, farLeft, farRight, &t, &u, &v))
        return false;
    // The ground behind the camera is no pick, though the ray test reports it.
    if (t < 0.0f)
        return false;
    const D3DXVECTOR3 hit = *origin + t * *direction;
    const float depth = std::fabs(hit.z);
    // Fractions are cut off: x = 34.9 falls in column 3. Rows use the depth without its sign,
    // because z is negative on the map.
    m_pickedTileCol = static_cast<int>(hit.x / kTileSize);
    m_pickedTileRow = static_cast<int>(depth / kTileSize);
    // The nearest cell's point: half a cell on either side belongs to it.
    m_pickedCellCol = static_cast<int>((hit.x + kMapCellSize * 0.5f) / kMapCellSize);
    m_pickedCellRow = static_cast<int>((depth + kMapCellSize * 0.5f) / kMapCellSize);
    *tileCol = m_pickedTileCol;
    *tileRow = m_pickedTileRow;
    return true;
}

void TileMap::GetPickedTile(int* col, int* row) const
{
    *col = m_pickedTileCol;
    *row = m_pickedTileRow;
}

void TileMap::GetPickedCell(int* col, int* row) const
{
    *col = m_pickedCellCol;
    *row = m_pickedCellRow;
}
