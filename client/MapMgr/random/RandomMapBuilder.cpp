/*
 * Reads random-map infos from INI files and lays out floors from them: room templates are placed
 * on a tile grid, their gates are joined by corridors, and stairs and spawn points are added.
 * LoadInfoList fills the infos, GetInfo hands one out, and BuildFloor runs the steps for one floor
 * on shared state such as m_rooms and the occupancy grid. PlaceStairs remembers a cell between
 * calls, so the floors of a chain must be built in order, and ResetFloorState starts a new chain.
 * Room positions count tiles; gate positions count cells, two to a tile, with rows negated.
 */
#include "client/MapMgr/random/RandomMapBuilder.h"

#include "client/MapMgr/random/IRandomFloor.h"
#include "client/MapMgr/random/IRandomFloorGate.h"
#include "client/MapMgr/random/IRandomFloorMaps.h"
#include "client/config/MapCell.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

const char* const kInfoListPath = "Res/MapSet/Script/RandMapInfoList.ini";
// The unsigned form of -1, used as the default for a layer index the file does not give.
const unsigned kNone = 0xFFFFFFFFu;
// The infos' strings hold 511 characters.
const int kPathSize = 512;
// More models than this cannot be drawn apart on a floor (auto-tile pieces are 15); a larger
// count from a damaged file would only make names.
const int kMaxLayerModels = 64;
// Diagonal steps from a stairs gate towards the inside of the floor.
const int kStairsSteps = 32;

// Opens an encrypted "set" INI; null (and the stream kept in *stream) when it cannot be opened.
IKepIniParser* OpenSetIni(const char* path, std::unique_ptr<IKepStream>* stream)
{
    stream->reset(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!*stream)
        return nullptr;
    return IKepIniParserFactory::OpenFromStream(stream->get(), 1);
}

// present tells an absent key from one with an empty value, which the returned text alone could
// not; the layer and room loops stop on it.
std::string QueryPath(IKepIniParser* ini, const char* key, bool* present)
{
    char value[kPathSize] = {};
    *present = ini->QueryString(key, value, kPathSize);
    return value;
}

int Sign(int value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// The index as read ("unsigned", -1 the default) when it is -1 or names a layer; a mismatch
// otherwise.
bool IsLayerOrNone(unsigned index, size_t layerCount)
{
    return index == kNone || index < layerCount;
}

}

RandomMapBuilder* RandomMapBuilder::GetInstance()
{
    static RandomMapBuilder instance;
    return &instance;
}

RandomMapBuilder::RandomMapBuilder()
    : m_previousCol(-1), m_previousRow(-1), m_arrivalCol(0), m_arrivalRow(0), m_floorCount(0), m_width(0), m_height(0)
{
}

// Collects the paths first and loads the infos once the list's own parser and stream are closed.
// False means that the list could not be read or that an info could not be opened; infos loaded
// before that stay.
bool RandomMapBuilder::LoadInfoList()
{
    bool loaded = true;
    std::vector<std::string> paths;
    {
        // Declared before the parser so that it is destroyed after the parser opened on it.
        std::unique_ptr<IKepStream> stream;
        std::unique_ptr<IKepIniParser> ini(OpenSetIni(kInfoListPath, &stream));
        if (!ini || !ini->SelectSection("Default"))
        {
            KepTraceA("The random-map info list %s is not read: %s.\n", kInfoListPath,
                      ini ? "it has no section Default" : "it cannot be opened");
            loaded = false;
        }
        else
        {
            const int sections = ini->GetSectionCount();
            // Counting starts at 1, so the section at index 0 gives no path.
            for (int index = 1; index < sections; ++index)
            {
                if (!ini->SelectSectionByIndex(index))
                    continue;
                bool present = false;
                paths.push_back(QueryPath(ini.get(), "Path", &present));
            }
        }
    }
    // Paths and infos are added to what is already held; Clear is what empties both lists.
    m_infoPaths.insert(m_infoPaths.end(), paths.begin(), paths.end());
    for (const std::string& path : paths)
    {
        if (!LoadInfo(path.c_str()))
        {
            loaded = false;
            break;
        }
    }
    // Runs after a failed load too, so the next floor built starts a new chain either way.
    ResetFloorState();
    return loaded;
}

// False means that the file could not be opened, which stops LoadInfoList. An info without its
// section or with bad values is traced and skipped with true, so the rest of the list still loads.
bool RandomMapBuilder::LoadInfo(const char* path)
{
    std::unique_ptr<IKepStream> stream;
    std::unique_ptr<IKepIniParser> ini(OpenSetIni(path, &stream));
    if (!ini)
    {
        KepTraceA("The random-map info %s cannot be opened.\n", path);
        return false;
    }
    if (!ini->SelectSection("Default"))
    {
        KepTraceA("The random-map info %s has no section Default; it is skipped.\n", path);
        return true;
    }
    std::unique_ptr<RandomMapInfo> info(new RandomMapInfo);
    unsigned sizeX = 0;
    unsigned sizeY = 0;
    unsigned floors = 0;
    ini->GetUInt("MapSizeX", 0, &sizeX);
    ini->GetUInt("MapSizeY", 0, &sizeY);
    ini->GetUInt("FloorCount", 0, &floors);
    char key[32];
    // The first absent number ends the list, which keeps layer numbers free of gaps: with
    // LayerResPath0, 1 and 3 present, the info has two layers.
    for (int layer = 0; layer < RandomMapInfo::MaxLayers; ++layer)
    {
        std::snprintf(key, sizeof(key), "LayerResPath%d", layer);
        bool present = false;
        std::string layerPath = QueryPath(ini.get(), key, &present);
        if (!present)
            break;
        info->m_layerPaths.push_back(layerPath);
    }
    for (size_t layer = 0; layer < info->m_layerPaths.size(); ++layer)
    {
        std::snprintf(key, sizeof(key), "LayerTileInfo%d", static_cast<int>(layer));
        // Asked first because values starts as zeros, so a missing key would otherwise look like a
        // layer with 0 models.
        if (ini->FindValue(key) == nullptr)
        {
            KepTraceA("The random-map info %s is dropped: %s is missing.\n", path, key);
            return true;
        }
        // The model count, then the height: "15,2" gives 15 models and a height of 2.
        int values[2] = { 0, 0 };
        ini->GetIntArrayFill(key, 0, values, 2, ',');
        if (values[0] < 0 || values[0] > kMaxLayerModels)
        {
            KepTraceA("The random-map info %s is dropped: %s gives %d models, not 0-%d.\n", path, key, values[0],
                      kMaxLayerModels);
            return true;
        }
        RandomMapInfo::LayerTiles tiles;
        tiles.m_modelCount = values[0];
        tiles.m_height = static_cast<float>(values[1]);
        info->m_layerTiles.push_back(tiles);
    }
    unsigned connect = kNone;
    unsigned water = kNone;
    unsigned block = kNone;
    unsigned space = kNone;
    ini->GetUInt("ConnectLayerIdx", kNone, &connect);
    ini->GetUInt("WaterLayerIdx", kNone, &water);
    ini->GetUInt("BlockLayerIdx", kNone, &block);
    ini->GetUInt("SpaceLayerIdx", kNone, &space);
    bool present = false;
    info->m_upStairsPath = QueryPath(ini.get(), "UpStairsPath", &present);
    info->m_downStairsPath = QueryPath(ini.get(), "DnStairsPath", &present);
    // Rooms are numbered like layers: the first absent number ends them.
    for (int room = 0; room < RandomMapInfo::MaxRooms; ++room)
    {
        std::snprintf(key, sizeof(key), "RoomPath%d", room);
        std::string roomPath = QueryPath(ini.get(), key, &present);
        if (!present)
            break;
        info->m_roomPaths.push_back(roomPath);
    }

    // A floor is laid out from these: each must hold before anything is built from the info.
    const size_t layers = info->m_layerPaths.size();
    // Only the first broken rule is reported. Block and space must name a layer, so kNone fails
    // there, as does an info without layers; connect and water may be kNone.
    const char* fault = nullptr;
    if (sizeX < 1 || sizeX > RandomMapInfo::MaxSide || sizeY < 1 || sizeY > RandomMapInfo::MaxSide)
        fault = "a floor side outside 1-128 tiles";
    else if (floors < 1 || floors > RandomMapInfo::MaxFloors)
        fault = "a floor count outside 1-16";
    else if (block >= layers || space >= layers)
        fault = "a block or space layer index that names no layer";
    else if (!IsLayerOrNone(connect, layers) || !IsLayerOrNone(water, layers))
        fault = "a connect or water layer index that names no layer and is not -1";
    else if (info->m_roomPaths.empty())
        fault = "no room template";
    if (fault != nullptr)
    {
        KepTraceA("The random-map info %s is dropped: %s.\n", path, fault);
        return true;
    }
    // The casts wait for the range checks above. A connect or water index of kNone becomes -1
    // here.
    info->m_sizeX = static_cast<int>(sizeX);
    info->m_sizeY = static_cast<int>(sizeY);
    info->m_floorCount = static_cast<int>(floors);
    info->m_connectLayer = static_cast<int>(connect);
    info->m_waterLayer = static_cast<int>(water);
    info->m_blockLayer = static_cast<int>(block);
    info->m_spaceLayer = static_cast<int>(space);
    m_infos.push_back(std::move(info));
    return true;
}

void RandomMapBuilder::Clear()
{
    m_infoPaths.clear();
    m_infos.clear();
}

// The pair -1, -1 makes the next PlaceStairs treat its floor as the first of a chain.
void RandomMapBuilder::ResetFloorState()
{
    m_previousCol = -1;
    m_previousRow = -1;
    m_floorCount = 0;
}

// Also stores the info's floor count in m_floorCount; an n out of range gives null and leaves that
// count alone. The pointer is good until Clear.
const RandomMapInfo* RandomMapBuilder::GetInfo(int n)
{
    if (n < 0 || n >= GetInfoCount())
        return nullptr;
    const RandomMapInfo* info = m_infos[static_cast<size_t>(n)].get();
    m_floorCount = info->m_floorCount;
    return info;
}

bool RandomMapBuilder::BuildFloor(IRandomFloor* floor, const RandomMapInfo& info,
                                  const std::vector<const IRandomFloor*>& templates, IRandomFloorMaps* maps)
{
    int width = 0;
    int height = 0;
    floor->GetGridSize(0, &width, &height);
    ClearOccupancy(width, height);
    m_rooms.clear();
    // The order of these steps matters: corridors need the gates of the placed rooms, the stairs
    // look for walkable cells once rooms and corridors are painted, and the spawn points compare
    // with the arrival cell the stairs have set.
    PlaceRooms(floor, info, templates);
    ConnectRooms(floor, info);
    PlaceStairs(floor, m_rooms, maps != nullptr ? maps : GetNoRandomFloorMaps());
    AddSpawnPoints(floor);
    return true;
}

// One entry per tile, row after row; 0 is free and 1 belongs to a room.
void RandomMapBuilder::ClearOccupancy(int width, int height)
{
    m_width = width;
    m_height = height;
    m_occupancy.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

// Checks no range: col and row must lie inside the grid set by ClearOccupancy, as they do in
// FindPlace.
bool RandomMapBuilder::IsFree(int col, int row) const
{
    return m_occupancy[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(col)] == 0;
}

// Finds a free rectangle of tw x th tiles, marks it taken and gives its upper left tile. On a 20 x
// 20 grid, 6 x 6 rooms go to (1,1) and (7,1); at (13,1) the sum 13 + 6 reaches 19, so the scan
// moves down to (1,7), then (7,7). The next free start is in row 13, where 13 + 6 is again 19, and
// the answer is false.
bool RandomMapBuilder::FindPlace(int tw, int th, int* outCol, int* outRow)
{
    // A room without area would fit without marking a tile, and the loop in PlaceRooms would not
    // end.
    if (tw < 1 || th < 1)
        return false;
    // d is the row where the scan starts. Each round tries just the first free tile from that row
    // on, and a room that does not fit there moves the start down by one.
    for (int d = 1;; ++d)
    {
        int col = -1;
        int row = -1;
        for (int r = d; r <= m_height - 2 && row < 0; ++r)
        {
            for (int c = 1; c <= m_width - 2; ++c)
            {
                if (IsFree(c, r))
                {
                    col = c;
                    row = r;
                    break;
                }
            }
        }
        if (row < 0)
            return false;
        // Later rounds find the same row or a lower one, so a room too tall here is too tall for
        // them as well.
        if (row + th >= m_height - 1)
            return false;
        // Too wide at this tile, but a lower row may have its first free tile further left.
        if (col + tw >= m_width - 1)
            continue;
        bool free = true;
        for (int r = row; r < row + th && free; ++r)
        {
            for (int c = col; c < col + tw && free; ++c)
                free = IsFree(c, r);
        }
        if (!free)
            continue;
        for (int r = row; r < row + th; ++r)
        {
            for (int c = col; c < col + tw; ++c)
                m_occupancy[static_cast<size_t>(r) * static_cast<size_t>(m_width) + static_cast<size_t>(c)] = 1;
        }
        *outCol = col;
        *outRow = row;
        return true;
    }
}

// Gives the mask of corners that PlaceRooms paints on the block layer for a connect-layer tile:
// value 2 gives 0x3, the two upper corners, and value 15 gives 0x1, the upper left one.
int RandomMapBuilder::WallCorners(int value)
{
    // Bit k = corner k; a template piece paints the corners it leaves open.
    static const int kCorners[16] = {
        0xF, 0x7, 0x3, 0xB, 0x0, 0x5, 0x0, 0xA, 0x0, 0xD, 0xC, 0xE, 0x8, 0x4, 0x2, 0x1,
    };
    // 0 is also what GetTileValue gives outside the template's grid; the whole tile is then
    // painted.
    if (value <= 0)
        return 0xF;
    // Values past the end of the table paint nothing.
    if (value > 15)
        return 0;
    return kCorners[value];
}

void RandomMapBuilder::PlaceRooms(IRandomFloor* floor, const RandomMapInfo& info,
                                  const std::vector<const IRandomFloor*>& templates)
{
    if (templates.empty())
        return;
    // Draws and places templates until a drawn one finds no place, even if a smaller one might
    // still fit. The loop ends because each placed room uses up tiles.
    for (;;)
    {
        const IRandomFloor* room = templates[static_cast<size_t>(std::rand()) % templates.size()];
        int tw = 0;
        int th = 0;
        room->GetGridSize(0, &tw, &th);
        int x0 = 0;
        int y0 = 0;
        if (!FindPlace(tw, th, &x0, &y0))
            return;
        RandomRoom placed;
        placed.m_index = static_cast<int>(m_rooms.size());
        for (int n = 0; n < room->CountGatePoints(); ++n)
        {
            int direction = 0;
            int x = 0;
            int y = 0;
            room->GetGatePoint(n, &direction, &x, &y);
            RandomRoomGate gate;
            gate.m_direction = direction;
            // Two cells to a tile: a template gate at (5,2) in a room placed at tile (3,4) becomes
            // x = 5 + 6 = 11 and y = -(2 + 8) = -10.
            gate.m_x = x + 2 * x0;
            gate.m_y = -(y + 2 * y0);
            placed.m_gates.push_back(gate);
        }
        m_rooms.push_back(placed);
        // Without this layer the room still keeps its tiles and its gates; it just has no corners
        // to paint.
        if (!room->HasLayer(info.m_connectLayer))
            continue;
        for (int y = y0; y < y0 + th; ++y)
        {
            for (int x = x0; x < x0 + tw; ++x)
            {
                // The template is read at its own coordinates, while the floor is painted at the
                // floor's, hence the subtraction.
                const int corners = WallCorners(room->GetTileValue(info.m_connectLayer, x - x0, y - y0));
                for (int corner = 0; corner < IRandomFloor::kCornerCount; ++corner)
                {
                    if (corners & (1 << corner))
                        floor->PaintTile(info.m_blockLayer, x, y, corner, false);
                }
            }
        }
    }
}

// Looks for the closest free gate that faces g and lies on the side g opens to, and marks it
// joined so that no later gate takes it. For an East gate at (10,-6), a West gate at (14,-9)
// counts with distance 5, while one at (4,-6) is behind it and does not. Null when nothing fits.
// The result points into rooms, so the list must not grow while it is in use.
RandomRoomGate* RandomMapBuilder::FindNearestGate(std::vector<RandomRoom>& rooms, const RandomRoom& room,
                                                  const RandomRoomGate& g)
{
    RandomRoomGate* best = nullptr;
    float bestDistance = 0.0f;
    for (RandomRoom& other : rooms)
    {
        // Rooms already finished by ConnectRooms are left out, as is the gate's own room, so a
        // corridor never leads back into the room it leaves.
        if (other.m_connected || &other == &room)
            continue;
        for (RandomRoomGate& h : other.m_gates)
        {
            if (h.m_joined)
                continue;
            bool faces = false;
            // Rows are negated, so a larger y lies further north: a North gate needs its partner
            // at the same y or above. A direction outside these four finds no partner.
            switch (g.m_direction)
            {
            case RandomRoomGate::East:
                faces = h.m_direction == RandomRoomGate::West && g.m_x <= h.m_x;
                break;
            case RandomRoomGate::West:
                faces = h.m_direction == RandomRoomGate::East && g.m_x >= h.m_x;
                break;
            case RandomRoomGate::South:
                faces = h.m_direction == RandomRoomGate::North && g.m_y >= h.m_y;
                break;
            case RandomRoomGate::North:
                faces = h.m_direction == RandomRoomGate::South && g.m_y <= h.m_y;
                break;
            default:
                break;
            }
            if (!faces)
                continue;
            const float dx = static_cast<float>(h.m_x - g.m_x);
            const float dy = static_cast<float>(h.m_y - g.m_y);
            const float distance = std::sqrt(dx * dx + dy * dy);
            // At equal distance the gate found first is kept.
            if (best == nullptr || distance < bestDistance)
            {
                best = &h;
                bestDistance = distance;
            }
        }
    }
    if (best != nullptr)
        best->m_joined = true;
    return best;
}

// Takes the rooms in the order they were placed and gives each gate at most one corridor. A gate
// already picked by an earlier room is skipped.
void RandomMapBuilder::ConnectRooms(IRandomFloor* floor, const RandomMapInfo& info)
{
    for (RandomRoom& room : m_rooms)
    {
        for (RandomRoomGate& gate : room.m_gates)
        {
            if (gate.m_joined)
                continue;
            const RandomRoomGate* partner = FindNearestGate(m_rooms, room, gate);
            if (partner != nullptr)
                ConnectGates(floor, info.m_spaceLayer, gate, *partner);
            // Set even without a partner, so a later room cannot pick this gate.
            gate.m_joined = true;
        }
        room.m_connected = true;
    }
}

// Joins two gates with three straight lines that turn halfway between them. From an East gate at
// (10,-6) to a West gate at (16,-12), m is 13: along y -6 to x 13, down to y -12, then on to x 16.
void RandomMapBuilder::ConnectGates(IRandomFloor* floor, int spaceLayer, const RandomRoomGate& g,
                                    const RandomRoomGate& h)
{
    if (g.m_direction == RandomRoomGate::East || g.m_direction == RandomRoomGate::West)
    {
        const int m = g.m_x + (h.m_x - g.m_x) / 2;
        CarveLine(floor, spaceLayer, g.m_x, g.m_y, m, g.m_y);
        CarveLine(floor, spaceLayer, m, g.m_y, m, h.m_y);
        CarveLine(floor, spaceLayer, m, h.m_y, h.m_x, h.m_y);
        return;
    }
    // The same for North and South gates, with the turn at the middle row. The division drops the
    // fraction, so an odd distance puts the turn nearer to g.
    const int m = g.m_y + (h.m_y - g.m_y) / 2;
    CarveLine(floor, spaceLayer, g.m_x, g.m_y, g.m_x, m);
    CarveLine(floor, spaceLayer, g.m_x, m, h.m_x, m);
    CarveLine(floor, spaceLayer, h.m_x, m, h.m_x, h.m_y);
}

void RandomMapBuilder::CarveLine(IRandomFloor* floor, int spaceLayer, int x0, int y0, int x1, int y1)
{
    const int sx = Sign(x1 - x0);
    const int sy = Sign(y1 - y0);
    // The corridors' lines run along one axis; a slanted one stops after its longer side.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    int x = x0;
    int y = y0;
    // Both end cells are included. A line of length 0 does nothing, as with the middle line
    // between two gates that are already level.
    for (int step = 0; step <= steps && steps > 0; ++step, x += sx, y += sy)
    {
        // From cell to tile and corner: (5,-7) is tile column 2, row 3, corner 1 + 2 = 3, the
        // lower right. The sign is taken off the row because tile rows count downwards.
        const int col = x / 2;
        const int row = std::abs(y / 2);
        const int corner = (x % 2) + 2 * (std::abs(y) % 2);
        floor->PaintTile(spaceLayer, col, row, corner, true);
        // The same corner of the next tile is two cells further, so a horizontal line also covers
        // two cells beyond its east end, and a vertical one two cells beyond its north end.
        if (sx != 0)
            floor->PaintTile(spaceLayer, col + 1, row, corner, true);
        if (sy != 0)
            floor->PaintTile(spaceLayer, col, row - 1, corner, true);
    }
}

// Turns two random numbers into two different corners, numbered as in FindStairsCell. With first 6
// and second 5, a is 2 and other starts as 2, so it is moved to 3. When a is 3 no shift is needed,
// since other is at most 2.
void RandomMapBuilder::DrawStairCorners(int first, int second, int* a, int* b)
{
    *a = first % 4;
    int other = second % 3;
    switch (*a)
    {
    case 0:
        other += 1;
        break;
    case 1:
        if (other == 1)
            other = 2;
        break;
    case 2:
        if (other == 2)
            other = 3;
        break;
    default:
        break;
    }
    *b = other;
}

// Picks the gate nearest to the given corner of the floor and walks diagonally from it towards the
// inside until a cell is walkable. Corners are 0 upper left, 1 upper right, 2 lower left, 3 lower
// right.
void RandomMapBuilder::FindStairsCell(const IRandomFloor* floor, const std::vector<RandomRoom>& rooms, int corner,
                                      int* outCol, int* outRow)
{
    int width = 0;
    int height = 0;
    floor->GetGridSize(0, &width, &height);
    const float refX = (corner == 1 || corner == 3) ? kMapCellSize * static_cast<float>(width) : 0.0f;
    const float refY = (corner == 2 || corner == 3) ? -kMapCellSize * static_cast<float>(height) : 0.0f;
    // Only a gate nearer than this is taken; if there is none, the walk starts from cell (0,0).
    float limit = kMapCellSize * static_cast<float>(width);
    int col = 0;
    int row = 0;
    for (const RandomRoom& room : rooms)
    {
        for (const RandomRoomGate& gate : room.m_gates)
        {
            const float dx = kMapCellSize * static_cast<float>(gate.m_x) - refX;
            const float dy = kMapCellSize * static_cast<float>(gate.m_y) - refY;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (distance < limit)
            {
                limit = distance;
                col = gate.m_x;
                row = std::abs(gate.m_y);
            }
        }
    }
    const int stepCol = (corner == 0 || corner == 2) ? 1 : -1;
    const int stepRow = (corner == 0 || corner == 1) ? 1 : -1;
    // Each round moves before it tests, so the gate's own cell is not tried: from (10,12) with
    // corner 3 the first cells are (9,11) and (8,10). If no step finds a walkable cell, the last
    // one reached is used.
    for (int step = 0; step < kStairsSteps; ++step)
    {
        col += stepCol;
        row += stepRow;
        if (floor->IsCellWalkable(col, row))
            break;
    }
    *outCol = col;
    *outRow = row;
}

// Adds the down and up stairs and links them to the neighbouring floors. A floor's down stairs get
// their target cell later: floor 40 adds an entry to map 41 at (-1,-1), and when floor 41 is built
// it fills in its own arrival cell there, while its up stairs lead back to the cell remembered
// from floor 40.
void RandomMapBuilder::PlaceStairs(IRandomFloor* floor, const std::vector<RandomRoom>& rooms, IRandomFloorMaps* maps)
{
    // Two draws, in this order, whatever the floor holds.
    const int first = std::rand();
    const int second = std::rand();
    int down = 0;
    int up = 0;
    DrawStairCorners(first, second, &down, &up);
    int downCol = 0;
    int downRow = 0;
    int upCol = 0;
    int upRow = 0;
    FindStairsCell(floor, rooms, down, &downCol, &downRow);
    FindStairsCell(floor, rooms, up, &upCol, &upRow);
    int downArrivalCol = downCol;
    int downArrivalRow = downRow;
    // Players arrive on a free cell near the stairs: the one by the down stairs serves the floor
    // below, the one by the up stairs is this floor's arrival cell.
    floor->FindNearestFreeCell(downCol, downRow, &downArrivalCol, &downArrivalRow);
    floor->FindNearestFreeCell(upCol, upRow, &m_arrivalCol, &m_arrivalRow);

    const int index = floor->GetMapIndex();
    if (m_previousCol == -1 && m_previousRow == -1)
    {
        // The first floor of a chain: its up stairs lead out beside the gate.
        int originMap = -1;
        IRandomFloorGate* gate = maps->GetRandomFloorGate();
        // Writes straight into the remembered pair, which the up stairs' entry below uses. Without
        // a gate the map and the cell stay -1.
        if (gate != nullptr)
            gate->GetGateInfo(&originMap, &m_previousCol, &m_previousRow);
        // The down entry must be added before the up entry, because SetFloorEntryTarget changes
        // the first room entry of the map.
        floor->AddRoomEntry(downCol, downRow, index + 1, -1, -1);
        floor->AddRoomEntry(upCol, upRow, originMap, m_previousCol, m_previousRow);
        if (gate != nullptr)
            gate->SetDestination(index, m_arrivalCol, m_arrivalRow);
    }
    else
    {
        maps->SetFloorEntryTarget(index - 1, m_arrivalCol, m_arrivalRow);
        floor->AddRoomEntry(downCol, downRow, index + 1, -1, -1);
        floor->AddRoomEntry(upCol, upRow, index - 1, m_previousCol, m_previousRow);
    }
    // Stored last, since the up stairs above still needed the cell of the floor before.
    m_previousCol = downArrivalCol;
    m_previousRow = downArrivalRow;
}

// Puts a spawn point on the free cell nearest to each gate. It needs the arrival cell that
// PlaceStairs set for the same floor.
void RandomMapBuilder::AddSpawnPoints(IRandomFloor* floor) const
{
    for (const RandomRoom& room : m_rooms)
    {
        for (const RandomRoomGate& gate : room.m_gates)
        {
            const int gateRow = std::abs(gate.m_y);
            int col = gate.m_x;
            int row = gateRow;
            floor->FindNearestFreeCell(gate.m_x, gateRow, &col, &row);
            // The gate's own cell is compared, not the free cell found for it, so only a gate
            // exactly on the arrival cell goes without a spawn point.
            if (gate.m_x == m_arrivalCol && gateRow == m_arrivalRow)
                continue;
            floor->AddSpawnPoint(col, row);
        }
    }
}
