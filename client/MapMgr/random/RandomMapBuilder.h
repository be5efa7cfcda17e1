#pragma once

#include <memory>
#include <string>
#include <vector>

class IRandomFloor;
class IRandomFloorMaps;

// One kind of random dungeon: the floor size and count, the layer set the floors are made of and
// the room templates laid onto them.
struct RandomMapInfo
{
    // Model count and height of one layer.
    struct LayerTiles
    {
        int m_modelCount = 0;
        float m_height = 0.0f;
    };

    enum
    {
        MaxSide = 128,
        MaxFloors = 16,
        MaxLayers = 5,
        MaxRooms = 16
    };

    int m_sizeX = 0;
    int m_sizeY = 0;
    int m_floorCount = 0;
    // Model path prefixes; the models are "<path><n>.dat" for n = 0 .. model count - 1.
    std::vector<std::string> m_layerPaths;
    std::vector<LayerTiles> m_layerTiles;
    // Template layer of the room walls and linked layer of every floor layer; -1 none.
    int m_connectLayer = -1;
    // Floor layer that blocks on its interior pieces; -1 none.
    int m_waterLayer = -1;
    // Floor layer the room walls go into, and the one the corridors are carved in.
    int m_blockLayer = -1;
    int m_spaceLayer = -1;
    // Read and kept; nothing uses them.
    std::string m_upStairsPath;
    std::string m_downStairsPath;
    std::vector<std::string> m_roomPaths;
};

// A gate point of a placed room, in cells; y is the negated cell row.
struct RandomRoomGate
{
    enum
    {
        East = 0,
        West = 1,
        South = 2,
        North = 3
    };

    int m_direction = East;
    int m_x = 0;
    int m_y = 0;
    bool m_joined = false;
};

struct RandomRoom
{
    int m_index = 0;
    bool m_connected = false;
    std::vector<RandomRoomGate> m_gates;
};

// The random-map infos and the layout of random dungeon floors. Every random number of a layout
// comes from the C library's generator, seeded once per chain of floors by the caller: one draw per
// room attempt, then two for the stairs of each floor, so that every client given the same seed
// lays out the same floors.
class RandomMapBuilder
{
public:
    static RandomMapBuilder* GetInstance();

    // Start-up: "Res/MapSet/Script/RandMapInfoList.set" and each info it names, in order. False
    // when the list, its "Default" section or one of its files cannot be read (the infos before
    // it stay). An info that fails its checks is dropped, traced, and the loading goes on.
    bool LoadInfoList();
    // One info file; false only when it cannot be opened.
    bool LoadInfo(const char* path);
    // Shutdown: the paths and the infos go.
    void Clear();
    // The gate closed: the next floor built starts a new chain.
    void ResetFloorState();

    int GetInfoCount() const { return static_cast<int>(m_infos.size()); }
    // Null for n outside the list; a found info sets the floor count.
    const RandomMapInfo* GetInfo(int n);
    // FloorCount of the info fetched last; 0 after a reset.
    int GetFloorCount() const { return m_floorCount; }
    const std::vector<std::string>& GetInfoPaths() const { return m_infoPaths; }

    // Fills one new floor (its layers set up) from the info and the room templates, its stairs
    // joined to the maps' floor before it or to their gate (null: neither).
    bool BuildFloor(IRandomFloor* floor, const RandomMapInfo& info, const std::vector<const IRandomFloor*>& templates,
                    IRandomFloorMaps* maps);

    // The steps of a layout, open to the tests. The occupancy grid is the current floor's.
    void ClearOccupancy(int width, int height);
    // The first free cell of rows d.., columns 1.. for d = 1, 2, ... that can hold a tw x th room
    // (rows 0, column 0 and the last two rows and columns stay free); marks it taken.
    bool FindPlace(int tw, int th, int* col, int* row);
    // The nearest unjoined gate facing g in a room other than `room` not yet connected, marked
    // joined; null when none qualifies.
    RandomRoomGate* FindNearestGate(std::vector<RandomRoom>& rooms, const RandomRoom& room, const RandomRoomGate& g);
    // A corridor of three lines carved into the space layer, turning halfway.
    static void ConnectGates(IRandomFloor* floor, int spaceLayer, const RandomRoomGate& g, const RandomRoomGate& h);
    static void CarveLine(IRandomFloor* floor, int spaceLayer, int x0, int y0, int x1, int y1);
    // The corners of the block layer painted for a template wall value (bit k = corner k).
    static int WallCorners(int value);
    // Draws the stairs' corners (down a, up b, never equal), places the stairs and links them.
    void PlaceStairs(IRandomFloor* floor, const std::vector<RandomRoom>& rooms, IRandomFloorMaps* maps);
    // Down stairs a and up stairs b from two draws.
    static void DrawStairCorners(int first, int second, int* a, int* b);
    // The inner cell near map corner k: from the gate nearest the corner, diagonal steps inwards
    // up to the first walkable cell (32 at most).
    static void FindStairsCell(const IRandomFloor* floor, const std::vector<RandomRoom>& rooms, int corner, int* col,
                               int* row);

    void GetPreviousStairsCell(int* col, int* row) const
    {
        *col = m_previousCol;
        *row = m_previousRow;
    }
    void GetLastArrivalCell(int* col, int* row) const
    {
        *col = m_arrivalCol;
        *row = m_arrivalRow;
    }
    const std::vector<RandomRoom>& GetLastRooms() const { return m_rooms; }

private:
    RandomMapBuilder();
    RandomMapBuilder(const RandomMapBuilder&) = delete;
    RandomMapBuilder& operator=(const RandomMapBuilder&) = delete;

    bool IsFree(int col, int row) const;
    void PlaceRooms(IRandomFloor* floor, const RandomMapInfo& info, const std::vector<const IRandomFloor*>& templates);
    void ConnectRooms(IRandomFloor* floor, const RandomMapInfo& info);
    void AddSpawnPoints(IRandomFloor* floor) const;

    std::vector<std::string> m_infoPaths;
    std::vector<std::unique_ptr<RandomMapInfo>> m_infos;
    int m_previousCol;
    int m_previousRow;
    int m_arrivalCol;
    int m_arrivalRow;
    int m_floorCount;
    int m_width;
    int m_height;
    std::vector<unsigned char> m_occupancy;
    // The rooms of the floor built last.
    std::vector<RandomRoom> m_rooms;
};
