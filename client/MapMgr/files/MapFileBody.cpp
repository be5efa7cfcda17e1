/*
 * Reads the content of a map file from a stream into a MapFileBody, and separately the short
 * header with a map's name and size. The body's blocks follow one another without markers, so each
 * step must consume exactly its own bytes or everything after it is misread. The version, read
 * first, decides which blocks are present. Helpers share one reader, answer false at the first
 * failure and leave the reason in it; the body then holds only part of the map.
 */
#include "client/MapMgr/files/MapFileBody.h"

#include "client/MapMgr/files/MapFileReader.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"

namespace
{

// The smallest records the counts announce, with empty strings and lists.
const unsigned kLayerBytes = 1 + 1 + 1 + 4 + 4 + 1 + 4;
const unsigned kTemplateBytes = 1 + 1 + 1 + 1;
// A template index and 24 bytes of placement, 28 in all.
const unsigned kPlacementBytes = 4 + 6 * 4;
const unsigned kCellBytes = 4 + 4;
// A group of the second legacy block is at least its own item count.
const unsigned kLegacyBBytes = 4;
const unsigned kLegacyBItemBytes = 3 * 4 + 1;

// Both ends count as valid. With sides of at most 256 tiles, a grid has no more than 65,536
// values.
bool IsSide(int32_t side)
{
    return side >= 1 && side <= kMapMaxSide;
}

bool ReadLayers(MapFileReader* reader, MapFileBody* body)
{
    int32_t count = 0;
    if (!reader->ReadCount(kLayerBytes, &count))
        return false;
    body->m_layers.resize(static_cast<size_t>(count));
    for (TileLayerInfo& layer : body->m_layers)
    {
        int32_t modelCount = 0;
        if (!reader->ReadString(&layer.m_name) || !reader->ReadBool(&layer.m_autoTile) ||
            !reader->ReadBool(&layer.m_water) || !reader->ReadInt32(&layer.m_linkedLayer) ||
            !reader->ReadFloat(&layer.m_height) || !reader->ReadBool(&layer.m_visible) ||
            !reader->ReadCount(1, &modelCount))
            return false;
        layer.m_modelNames.resize(static_cast<size_t>(modelCount));
        for (std::string& modelName : layer.m_modelNames)
        {
            if (!reader->ReadString(&modelName))
                return false;
        }
    }
    return true;
}

bool ReadGrids(MapFileReader* reader, int mapWidth, int mapHeight, MapFileBody* body)
{
    // The file gives no grid count: there is one grid for each layer, so the layers must have been
    // read before.
    body->m_grids.resize(body->m_layers.size());
    for (MapGridRecord& grid : body->m_grids)
    {
        if (!reader->ReadInt32(&grid.m_width) || !reader->ReadInt32(&grid.m_height))
            return false;
        if (!IsSide(grid.m_width) || !IsSide(grid.m_height))
            return reader->Fail("a grid size outside 1-256 tiles a side");
        // A map width of 0 means the caller knows no size, and the first grid then sets it. That
        // grid is compared with itself and passes; after a first grid of 20 by 30, one of 20 by 31
        // fails.
        const bool asTemplate = mapWidth == 0;
        const int32_t wantWidth = asTemplate ? body->m_grids.front().m_width : mapWidth;
        const int32_t wantHeight = asTemplate ? body->m_grids.front().m_height : mapHeight;
        if (grid.m_width != wantWidth || grid.m_height != wantHeight)
            return reader->Fail(asTemplate ? "layers of unequal size" : "a grid unlike the map's size");
        const unsigned rowBytes = static_cast<unsigned>(grid.m_width) * 4u;
        // Tested before the values are allocated, so a size the file cannot fill costs no memory.
        // A grid of 256 by 256 needs 262,144 bytes; the product is formed in 64 bits.
        if (static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(grid.m_height) > reader->BytesLeft())
            return reader->Fail("the file ends early");
        grid.m_values.resize(static_cast<size_t>(grid.m_width) * static_cast<size_t>(grid.m_height));
        // The values lie row after row: in a grid 20 wide, row 2 starts at index 40.
        for (int32_t row = 0; row < grid.m_height; ++row)
        {
            if (!reader->ReadBlock(rowBytes,
                                   &grid.m_values[static_cast<size_t>(row) * static_cast<size_t>(grid.m_width)]))
                return false;
        }
    }
    return true;
}

bool ReadObjects(MapFileReader* reader, MapFileBody* body)
{
    int32_t count = 0;
    if (!reader->ReadCount(kTemplateBytes, &count))
        return false;
    body->m_templates.resize(static_cast<size_t>(count));
    for (MapObjectTemplate& objectTemplate : body->m_templates)
    {
        bool flagA = false;
        bool flagB = false;
        if (!reader->ReadString(&objectTemplate.m_name) || !reader->ReadString(&objectTemplate.m_objectId) ||
            !reader->ReadBool(&flagA) || !reader->ReadBool(&flagB))
            return false;
        // The flags are read as bools and stored as the numbers 0 and 1.
        objectTemplate.m_flagA = flagA ? 1 : 0;
        objectTemplate.m_flagB = flagB ? 1 : 0;
    }
    if (!reader->ReadCount(kPlacementBytes, &count))
        return false;
    body->m_placedObjects.reserve(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
    {
        std::unique_ptr<MapPlacedObject> placed(new MapPlacedObject);
        if (!reader->ReadInt32(&placed->m_templateIndex))
            return false;
        // The object reads straight from the stream, past the reader, so its failure has to be
        // reported to the reader here to leave a reason.
        if (!placed->m_object.ReadPlacement(reader->GetStream()))
            return reader->Fail("the file ends early");
        // Added only once it is complete; on a failure above, the unique_ptr frees the unfinished
        // object.
        body->m_placedObjects.push_back(std::move(placed));
    }
    return true;
}

bool ReadEventSpots(MapFileReader* reader, MapFileBody* body)
{
    int32_t count = 0;
    if (!reader->ReadCount(MapEventSpotDef::kMinBytes, &count))
        return false;
    body->m_eventSpots.reserve(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
    {
        std::unique_ptr<MapEventSpotDef> spot(new MapEventSpotDef);
        if (!spot->Read(reader))
            return false;
        // A spot that fails partway is likewise freed and does not join the list.
        body->m_eventSpots.push_back(std::move(spot));
    }
    return true;
}

// Blocks older files carry that no part of the client reads any more.
bool SkipLegacyBlocks(MapFileReader* reader, uint32_t version)
{
    // Every value must still be read, though it is dropped, to bring the stream to the blocked
    // cells that follow. Versions up to 102 have both blocks with two texts in each record of the
    // first, 103 and 104 have both with one text, 105 has only the second block, and later
    // versions have neither.
    int32_t count = 0;
    std::string text;
    int32_t number = 0;
    if (version < 105)
    {
        const bool secondText = version <= 102;
        // The smallest record is 34 bytes with two empty texts and 33 with one.
        if (!reader->ReadCount(1 + (secondText ? 1 : 0) + 8 * 4, &count))
            return false;
        for (int32_t index = 0; index < count; ++index)
        {
            if (!reader->ReadString(&text) || (secondText && !reader->ReadString(&text)))
                return false;
            for (int value = 0; value < 8; ++value)
            {
                if (!reader->ReadInt32(&number))
                    return false;
            }
        }
    }
    if (version <= 105)
    {
        if (!reader->ReadCount(kLegacyBBytes, &count))
            return false;
        // This block is nested: each group has its own count, followed by items of three numbers
        // and a text.
        for (int32_t index = 0; index < count; ++index)
        {
            int32_t itemCount = 0;
            if (!reader->ReadCount(kLegacyBItemBytes, &itemCount))
                return false;
            for (int32_t item = 0; item < itemCount; ++item)
            {
                if (!reader->ReadInt32(&number) || !reader->ReadInt32(&number) || !reader->ReadInt32(&number) ||
                    !reader->ReadString(&text))
                    return false;
            }
        }
    }
    return true;
}

bool ReadCells(MapFileReader* reader, std::vector<MapCell>* cells)
{
    int32_t count = 0;
    if (!reader->ReadCount(kCellBytes, &count))
        return false;
    cells->resize(static_cast<size_t>(count));
    for (MapCell& cell : *cells)
    {
        if (!reader->ReadInt32(&cell.m_col) || !reader->ReadInt32(&cell.m_row))
            return false;
    }
    return true;
}

// Replaces the house flag read near the start of the file, so from version 103 on this later one
// counts. The two texts after the index are read only to consume them.
bool ReadHouseBlock(MapFileReader* reader, MapFileBody* body)
{
    std::string text;
    return reader->ReadBool(&body->m_house) && reader->ReadInt32(&body->m_houseIndex) && reader->ReadString(&text) &&
           reader->ReadString(&text);
}

}

bool ReadMapFileBody(MapFileReader* reader, int mapWidth, int mapHeight, MapFileBody* body)
{
    // The height is tested only along with a width other than 0, since with a width of 0 the grids
    // give both.
    if (mapWidth != 0 && (!IsSide(mapWidth) || !IsSide(mapHeight)))
        return reader->Fail("a map size outside 1-256 tiles a side");
    if (!reader->ReadUInt32(&body->m_version))
        return false;
    // Refused before any block is read, because the tests below rely on a version in this range.
    if (body->m_version < kFirstMapVersion || body->m_version > kLastMapVersion)
        return reader->Fail("a version this client does not read");
    if (!reader->ReadBool(&body->m_house))
        return false;
    // Kept: version 100 stored the house flag inverted.
    if (body->m_version == 100)
        body->m_house = !body->m_house;
    if (!reader->ReadInt32(&body->m_startCol) || !reader->ReadInt32(&body->m_startRow))
        return false;
    // The order of the calls is the order of the file, and each runs only if the one before
    // succeeded. ReadGrids also needs the layer list that ReadLayers fills.
    if (!ReadLayers(reader, body) || !ReadGrids(reader, mapWidth, mapHeight, body) || !ReadObjects(reader, body) ||
        !ReadEventSpots(reader, body) || !SkipLegacyBlocks(reader, body->m_version) ||
        !ReadCells(reader, &body->m_blockedCells))
        return false;
    // A version 106 file has neither of the next two lists, 107 has the first and 108 has both.
    if (body->m_version >= 107 && !ReadCells(reader, &body->m_propPositions))
        return false;
    if (body->m_version >= 108 && !ReadCells(reader, &body->m_reservedCells))
        return false;
    // Below version 103 the file has no house block, and reading is already complete.
    return body->m_version < 103 || ReadHouseBlock(reader, body);
}

bool ReadMapHeader(IKepStream* stream, const char* sourceName, std::string* name, int* width, int* height)
{
    // Reads into locals first, so the caller's name and size change only when the whole header is
    // good.
    MapFileReader reader(stream);
    std::string readName;
    int32_t readWidth = 0;
    int32_t readHeight = 0;
    if (reader.ReadString(&readName) && reader.ReadInt32(&readWidth) && reader.ReadInt32(&readHeight))
    {
        if (IsSide(readWidth) && IsSide(readHeight))
        {
            *name = readName;
            *width = readWidth;
            *height = readHeight;
            return true;
        }
        // Gives the trace below its reason when the numbers could be read but are out of range.
        reader.Fail("a map size outside 1-256 tiles a side");
    }
    KepTraceA("The map file %s is not read: %s.\n", sourceName, reader.GetFailure());
    return false;
}
