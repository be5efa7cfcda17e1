/*
 * Builds a map from its file and owns what stands on it, such as layers, objects, props and
 * furniture. ReadBody and LoadTemplate both go through ReadFrom, which reads the whole body into a
 * local MapFileBody and calls Apply only when that worked, so a damaged file changes nothing in
 * the map. Grids and layer infos are two lists matched by position. ReadBody needs a grid from
 * AddLayerGrid first, and Setup has to come before reading if object and house models are to be
 * loaded, because Apply loads them only with an engine.
 */
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/events/MapEventSpot.h"

#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/files/MapFileReader.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/monsters/MonsterSpawnTimer.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/MapMgr/objects/MapItemBox.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/MapMgr/objects/MapPropObject.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Auto-tiling needs a piece for each of the fifteen corner codes.
const size_t kAutoTileModels = 15;

}

TileMap::TileMap(IMapFocus* focus, IEventMaps* eventMaps)
    : m_focus(focus != nullptr ? focus : GetNoMapFocus()), m_eventMaps(eventMaps), m_engine(nullptr), m_mapIndex(-1),
      m_randomFloor(0), m_house(0), m_version(100), m_gridWidth(0), m_gridHeight(0), m_visibleWidth(0),
      m_visibleHeight(0), m_startCol(0), m_startRow(0), m_pickedTileCol(0), m_pickedTileRow(0), m_pickedCellCol(-1),
      m_pickedCellRow(-1), m_active(0), m_showAll(1), m_floorNumber(-1)
{
}

TileMap::~TileMap()
{
    // Emptied by hand, so that objects holding this map through SetMap are destroyed while its
    // other members still exist.
    m_objects.clear();
    m_placedObjects.clear();
    m_commandList.clear();
    m_eventSpots.clear();
    m_characters.clear();
    m_props.clear();
    m_spawnTimer.reset();
    m_monsters.clear();
    m_itemBoxes.clear();
    m_furniture.RemoveAll();
    // The infos hold their models as plain pointers, so freeing an info would not release them.
    for (std::unique_ptr<TileLayerInfo>& info : m_layerInfos)
        ReleaseLayerModels(info.get());
    DeleteRoomEntries();
}

void TileMap::Setup(IKepEngine* engine, int mapIndex)
{
    m_engine = engine;
    m_mapIndex = mapIndex;
    m_randomFloor = 0;
}

void TileMap::SetName(const char* name)
{
    m_name.assign(name != nullptr ? name : "");
    if (m_name.size() > 255)
        m_name.resize(255);
}

bool TileMap::AddLayerGrid(int width, int height)
{
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
    {
        KepTraceA("The map %s gets no %d x %d grid: a side outside 1-256 tiles.\n", m_name.c_str(), width, height);
        return false;
    }
    // AppendGrid does not check the sides, so a size given by a caller has to pass the test above
    // first.
    AppendGrid(width, height);
    return true;
}

void TileMap::AppendGrid(int width, int height)
{
    std::unique_ptr<TileLayer> layer(new TileLayer);
    // Taken before the push, so the index equals the grid's position in m_layers.
    layer->m_layerIndex = static_cast<int>(m_layers.size());
    layer->Allocate(width, height);
    m_layers.push_back(std::move(layer));
    m_gridWidth = width;
    m_gridHeight = height;
    // The visibility marks are made anew, all 0, only when the grid is larger on some side. After
    // a 20 x 20 grid, one of 10 x 10 leaves size and marks as they are.
    if (m_visibleWidth < width || m_visibleHeight < height)
    {
        m_visibleWidth = width;
        m_visibleHeight = height;
        m_visible.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
}

void TileMap::AddLayerInfo(const char* name, bool autoTile, bool water, int linkedLayer, float height, bool visible,
                           const std::vector<std::string>& modelNames)
{
    std::unique_ptr<TileLayerInfo> info(new TileLayerInfo);
    info->m_name = name != nullptr ? name : "";
    // A layer with 14 names is kept as a plain one even if its file asks for auto-tiling, since
    // some corner code would have no piece to draw.
    info->m_autoTile = autoTile && modelNames.size() >= kAutoTileModels;
    info->m_water = water;
    info->m_visible = visible;
    if (info->m_autoTile)
    {
        // The limits themselves count as flat: 1.0 gives 0 and 1.5 gives 1. A plain layer keeps
        // direction, linked layer and height at 0.
        info->m_direction = height > 1.0f ? 1 : (height < -1.0f ? -1 : 0);
        info->m_linkedLayer = linkedLayer;
        info->m_height = height;
    }
    for (const std::string& modelName : modelNames)
        info->m_modelNames.push_back(modelName.substr(0, 255));
    // Read now, because info is empty once it has been moved into the list below.
    const bool plain = !info->m_autoTile;
    if (m_active != 0)
        LoadLayerModels(info.get());
    m_layerInfos.push_back(std::move(info));
    // Each info needs a grid at its own position. A grid added earlier is used if there is one;
    // otherwise one of the last grid's size is appended, which is 0 x 0 on a map that has none
    // yet.
    while (m_layers.size() < m_layerInfos.size())
        AppendGrid(m_gridWidth, m_gridHeight);
    const int modelCount = static_cast<int>(modelNames.size());
    if (!plain || modelCount == 0)
        return;
    TileLayer* layer = m_layers[m_layerInfos.size() - 1].get();
    for (int row = 0; row < layer->GetHeight(); ++row)
    {
        // Plain layers start with random models: 3 names give values 1 to 3, never the empty 0.
        // When a file is applied, its grids overwrite these values afterwards.
        for (int col = 0; col < layer->GetWidth(); ++col)
            layer->Set(col, row, std::rand() % modelCount + 1);
    }
}

// The body's grids have to match the size of the map's latest grid, so the header must have been
// read and AddLayerGrid called before.
bool TileMap::ReadBody(IKepStream* stream, const char* sourceName)
{
    return ReadFrom(stream, sourceName, false);
}

bool TileMap::LoadTemplate(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path));
    if (!stream)
        return false;
    MapFileReader reader(stream.get());
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    // These reads move the stream past the header. The values themselves are not used, because a
    // template takes its size from its grids.
    if (!reader.ReadString(&name) || !reader.ReadInt32(&width) || !reader.ReadInt32(&height))
    {
        KepTraceA("The map file %s is not read: %s.\n", path, reader.GetFailure());
        return false;
    }
    // ReadFrom makes a reader of its own, which carries on where this one stopped because the
    // position is kept in the stream.
    if (!ReadFrom(stream.get(), path, true))
        return false;
    // The random floors read a template's gate points from its commands.
    BuildEventSpots();
    ClearEventDefinitions();
    return true;
}

bool TileMap::ReadFrom(IKepStream* stream, const char* sourceName, bool asTemplate)
{
    MapFileReader reader(stream);
    MapFileBody body;
    bool read;
    if (asTemplate)
        read = ReadMapFileBody(&reader, 0, 0, &body);
    else if (m_layers.empty())
        read = reader.Fail("the map has no grid to read into");
    else
        read = ReadMapFileBody(&reader, m_gridWidth, m_gridHeight, &body);
    if (!read)
    {
        KepTraceA("The map file %s is not read: %s.\n", sourceName, reader.GetFailure());
        return false;
    }
    // Apply moves objects and event spots out of the body, so the body is used up after this call.
    Apply(&body);
    return true;
}

void TileMap::Apply(MapFileBody* body)
{
    m_version = body->m_version;
    m_house = body->m_house ? 1 : 0;
    m_startCol = body->m_startCol;
    m_startRow = body->m_startRow;
    // The layers come after any the map already has, and so do their grids.
    const size_t firstLayer = m_layerInfos.size();
    for (const TileLayerInfo& layer : body->m_layers)
    {
        AddLayerInfo(layer.m_name.c_str(), layer.m_autoTile, layer.m_water, layer.m_linkedLayer, layer.m_height,
                     layer.m_visible, layer.m_modelNames);
    }
    for (size_t index = 0; index < body->m_grids.size(); ++index)
    {
        const MapGridRecord& grid = body->m_grids[index];
        // The index is not checked here: the body may hold no more grids than the map has layers
        // from firstLayer on.
        TileLayer* layer = m_layers[firstLayer + index].get();
        // A template's grids reach this point with the size the map had before, 0 x 0 on a new
        // map, and get their real size here.
        if (layer->GetWidth() != grid.m_width || layer->GetHeight() != grid.m_height)
            layer->Allocate(grid.m_width, grid.m_height);
        for (int32_t row = 0; row < grid.m_height; ++row)
        {
            const int32_t* values = &grid.m_values[static_cast<size_t>(row) * static_cast<size_t>(grid.m_width)];
            std::copy(values, values + grid.m_width, layer->GetRow(row));
        }
    }
    const size_t firstTemplate = m_templates.size();
    for (MapObjectTemplate& objectTemplate : body->m_templates)
        m_templates.push_back(std::move(objectTemplate));
    for (std::unique_ptr<MapPlacedObject>& placed : body->m_placedObjects)
    {
        // An index outside the templates, like an unknown object id, leaves the object without a model.
        const int32_t index = placed->m_templateIndex;
        // Template indices count from the file's own first template. If the map already had 3,
        // index 1 means m_templates[4], and the upper limit is the number of templates this file
        // added.
        if (index >= 0 && static_cast<size_t>(index) < m_templates.size() - firstTemplate)
        {
            const MapResEntry* entry = MapObjRes::GetInstance()->FindById(
                m_templates[firstTemplate + static_cast<size_t>(index)].m_objectId.c_str());
            if (entry != nullptr)
                placed->m_object.SetModelFile(entry->m_path);
        }
        // An object whose model does not load stays, drawing nothing. A map read without an
        // engine (its data checked, no floor to draw) keeps only the model files.
        if (m_engine != nullptr && !placed->m_object.GetModelFile().empty())
            placed->m_object.LoadKeptModel();
        placed->m_object.SetMap(this);
        m_placedObjects.push_back(std::move(placed));
    }
    for (std::unique_ptr<MapEventSpotDef>& spot : body->m_eventSpots)
        m_eventDefinitions.push_back(std::move(spot));
    m_blockedCells.insert(m_blockedCells.end(), body->m_blockedCells.begin(), body->m_blockedCells.end());
    m_propPositions.insert(m_propPositions.end(), body->m_propPositions.begin(), body->m_propPositions.end());
    m_reservedCells.insert(m_reservedCells.end(), body->m_reservedCells.begin(), body->m_reservedCells.end());
    // Reset before the early returns, so a map that is no house, or whose index is unknown, does
    // not keep the entry of an earlier read.
    m_houseEntry = MapResEntry();
    if (m_house == 0)
        return;
    const MapResEntry* house = MapHouseRes::GetInstance()->FindByIndex(body->m_houseIndex);
    if (house == nullptr)
        return;
    // Copied, so the entry stays valid when the house list is loaded again.
    m_houseEntry = *house;
    if (m_engine != nullptr)
        m_houseModel.LoadModel(m_houseEntry.m_path);
}

void TileMap::GetGridSize(int layer, int* width, int* height) const
{
    const TileLayer* grid = GetLayer(layer);
    // Width and height stay untouched for a layer that does not exist, so callers have to set them
    // beforehand.
    if (grid == nullptr)
        return;
    *width = grid->GetWidth();
    *height = grid->GetHeight();
}

int TileMap::GetTileValue(int layer, int col, int row) const
{
    const TileLayer* grid = GetLayer(layer);
    // A missing layer reads like an empty tile.
    return grid != nullptr ? grid->Get(col, row) : 0;
}

TileLayer* TileMap::GetLayer(int layer)
{
    if (layer < 0 || layer >= GetLayerCount())
        return nullptr;
    return m_layers[static_cast<size_t>(layer)].get();
}

const TileLayer* TileMap::GetLayer(int layer) const
{
    // Shares the range check of the other overload; the cast changes nothing in the map.
    return const_cast<TileMap*>(this)->GetLayer(layer);
}

const TileLayerInfo* TileMap::GetLayerInfo(int layer) const
{
    // Tested against the number of infos, not of grids: a grid from AddLayerGrid may not have its
    // info yet.
    if (layer < 0 || layer >= GetLayerInfoCount())
        return nullptr;
    return m_layerInfos[static_cast<size_t>(layer)].get();
}

void TileMap::GetVisibleGridSize(int* width, int* height) const
{
    *width = m_visibleWidth;
    *height = m_visibleHeight;
}

bool TileMap::IsTileVisible(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_visibleWidth || row >= m_visibleHeight)
        return false;
    // The row length is the visible grid's own width, which can differ from that of a layer.
    return m_visible[static_cast<size_t>(row) * static_cast<size_t>(m_visibleWidth) + static_cast<size_t>(col)] != 0;
}

void TileMap::GetStartCell(int* col, int* row) const
{
    *col = m_startCol;
    *row = m_startRow;
}

// Makes an object of type 0, 2 or 3; other types give null. The map owns the result, and the
// caller gets a plain pointer to it.
MapObject* TileMap::CreateObject(int type, const char* modelFile, bool blocks)
{
    std::unique_ptr<MapObject> object;
    switch (type)
    {
    case 0:
        object.reset(new MapNpc);
        object->m_kind = MapObject::KindStartPoint;
        object->m_blocks = true;
        // The start cell comes from the map file, so the body has to be read before a start point
        // is made. This type ignores the blocks argument.
        object->SetCell(m_startCol, m_startRow);
        break;
    case 2:
        object.reset(new MapObject);
        object->m_kind = MapObject::KindPlain;
        object->m_blocks = blocks;
        break;
    case 3:
        object.reset(new MapNpc);
        object->m_kind = MapObject::KindEventNpc;
        object->m_blocks = blocks;
        break;
    default:
        return nullptr;
    }
    object->SetMap(this);
    // The object joins the list only after its model has loaded; on failure it is destroyed here
    // and the map stays as it was.
    if (!object->LoadModel(modelFile))
        return nullptr;
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

MapPropObject* TileMap::AddProp(int modelNumber)
{
    std::unique_ptr<MapPropObject> prop(new MapPropObject);
    prop->SetMap(this);
    if (!prop->LoadPropModel(modelNumber))
        return nullptr;
    // The next prop takes the position with its own number, so the third prop gets
    // m_propPositions[2]. One whose model failed to load uses up no position.
    const size_t position = m_props.size();
    if (position < m_propPositions.size())
    {
        prop->SetCell(m_propPositions[position].m_col, m_propPositions[position].m_row);
    }
    else
    {
        // With the file's positions used up, column and row are each drawn from 8 to 17. Nothing
        // here tests whether the cell is taken.
        const int col = std::rand() % 10 + 8;
        const int row = std::rand() % 10 + 8;
        prop->SetCell(col, row);
    }
    m_props.push_back(std::move(prop));
    return m_props.back().get();
}

MapPropObject* TileMap::GetProp(int index) const
{
    if (index < 0 || index >= GetPropCount())
        return nullptr;
    return m_props[static_cast<size_t>(index)].get();
}

MapFurniture* TileMap::AddFurniture(const ItemHouseDeco* item, int keyA, int keyB, int keyC)
{
    // Apply loads m_houseModel only for a house map with a known index and an engine, so the model
    // passed here may be empty.
    return m_furniture.Add(this, m_house != 0, &m_houseModel, item, keyA, keyB, keyC);
}
