/*
 * Runs one dungeon gate as an exchange with the server. RequestOpen and RequestClose mostly just
 * send; the gate changes when ProcessPacket receives the answer, except for a local close, which
 * acts at once. An accepted opening stores the server's values, closes any open gate, builds the
 * floors from the seed and only then sets m_active, the flag that Update, RequestClose and
 * CloseGate check first. While it is set, Update compares the player's cell with the gate's and
 * sends the destination last given to SetDestination.
 */
#include "client/MapMgr/dungeon/DungeonGateMgr.h"

#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/config/CClientContext.h"
#include "client/config/MapCell.h"
#include "client/config/RunTrace.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

namespace
{

// The game type and room kind of a game room, the only rooms with gates.
const int kGameRoomType = 1;
const int kGameRoomKind = 1;
// The gate always leads to floors of the first random-map info.
const int kGateInfo = 0;
// Kept: the server's refusal is shown with this fixed text, not a text-table key.
const wchar_t* const kRefusedText = L"what the fuck!!";

// Stands in until real maps are handed down. Its BuildRandomFloors answers false, so a gate cannot
// become active on it.
class NoDungeonMaps : public IDungeonMaps
{
public:
    // The comma operator runs the trace first and then yields the -1.
    int GetCurrentMapIndex() const override { return Trace(), -1; }
    void GetLocalPlayerCell(int* col, int* row) const override { NoCell(col, row); }
    void GetCellRightOfLocalPlayer(int* col, int* row) const override { NoCell(col, row); }
    bool BuildRandomFloors(int, uint32_t) override { return Trace(), false; }
    void ChangeMap(int) override { Trace(); }
    void SetMonsterSpawning(bool) override { Trace(); }
    void UnloadRandomFloors() override { Trace(); }

private:
    void Trace() const { TraceStandInOnce(&m_traced, "The dungeon gate asked the maps", "them", ": no map"); }
    void NoCell(int* col, int* row) const
    {
        Trace();
        *col = 0;
        *row = 0;
    }

    // Mutable because the const getters trace too and have to remember that they did.
    mutable bool m_traced = false;
};

NoDungeonMaps g_noMaps;

}

DungeonGateMgr* DungeonGateMgr::GetInstance()
{
    static DungeonGateMgr s_gate;
    return &s_gate;
}

DungeonGateMgr::DungeonGateMgr()
    : m_questIndex(-1), m_gateCol(0), m_gateRow(0), m_originMap(0), m_seed(0), m_destinationMap(0), m_destinationX(0),
      m_destinationY(0), m_active(false), m_maps("the dungeon gate's maps", &g_noMaps)
{
}

// The maps handed down stay in place, and an open gate is simply forgotten: no map change, no
// unloading of floors.
void DungeonGateMgr::ResetForTests()
{
    m_questIndex = -1;
    m_gateCol = m_gateRow = m_originMap = m_seed = 0;
    m_destinationMap = m_destinationX = m_destinationY = 0;
    m_active = false;
}

void DungeonGateMgr::RequestOpen(int questIndex)
{
    if (g_clientContext.GetGameMode() != kGameRoomType && g_clientContext.GetRoomKind() != kGameRoomKind)
        return;
    // Sends nothing when no gate is active. Otherwise the close request goes out ahead of the open
    // request below, without waiting for its answer.
    RequestClose(true);
    m_questIndex = questIndex;
    IDungeonMaps* maps = m_maps.Get();
    maps->GetCellRightOfLocalPlayer(&m_gateCol, &m_gateRow);
    m_originMap = maps->GetCurrentMapIndex();
    CSendPacket packet(GameProtocol::kDungeonGateOpen);
    packet.AddInt(m_questIndex);
    // The cell and the map travel as single bytes, so a current map of -1 goes out as 255.
    packet.AddByte(static_cast<uint8_t>(m_gateCol));
    packet.AddByte(static_cast<uint8_t>(m_gateRow));
    packet.AddByte(static_cast<uint8_t>(m_originMap));
    SendMapRequest(&packet);
}

void DungeonGateMgr::RequestClose(bool send)
{
    if (!m_active)
        return;
    if (!send)
    {
        // The local close does not tell the server.
        CloseGate();
        return;
    }
    CSendPacket packet(GameProtocol::kDungeonGateClose);
    SendMapRequest(&packet);
}

bool DungeonGateMgr::ProcessPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kDungeonGateOpened:
        OnOpenedPacket(packet);
        return true;
    case GameProtocol::kDungeonGateClosed:
        OnClosedPacket(packet);
        return true;
    default:
        return false;
    }
}

void DungeonGateMgr::OnOpenedPacket(CReceivePacket* packet)
{
    // The reads follow the packet's field order and go into locals; nothing is stored until the
    // whole body is known to be there.
    const uint8_t error = packet->GetByte();
    const int32_t questIndex = packet->GetInt();
    const int32_t seed = packet->GetInt();
    const uint8_t col = packet->GetByte();
    const uint8_t row = packet->GetByte();
    const uint8_t origin = packet->GetByte();
    // Checked before the error byte, since after a short read the values cannot be relied on.
    if (packet->HasReadError())
    {
        KepTraceA("A dungeon gate (9801) ended early; the gate stays as it was.\n");
        return;
    }
    // A refusal leaves a gate that is already open untouched, as no member has been written yet.
    if (error != 0)
    {
        GetMessageBoxHost()->ShowMessageBox(kRefusedText, 1, nullptr, nullptr);
        return;
    }
    // Kept: stored before an open gate closes, so its closing effect plays on the new cell.
    m_questIndex = questIndex;
    m_seed = seed;
    m_gateCol = col;
    m_gateRow = row;
    m_originMap = origin;
    OnGateOpened();
}

void DungeonGateMgr::OnClosedPacket(CReceivePacket* packet)
{
    const uint8_t value = packet->GetByte();
    if (packet->HasReadError())
    {
        KepTraceA("A dungeon gate's close (9803) ended early; the gate stays as it was.\n");
        return;
    }
    // Any value other than 0 leaves the gate open, though the packet still counts as handled.
    if (value == 0)
        CloseGate();
}

void DungeonGateMgr::OnGateOpened()
{
    // Has to come before the build: CloseGate unloads the random floors and would throw away the
    // new ones if it ran afterwards.
    CloseGate();
    // Open on floors that were not built, the gate would lead to an earlier gate's floor.
    if (!m_maps.Get()->BuildRandomFloors(kGateInfo, static_cast<uint32_t>(m_seed)))
    {
        KepTraceA("The dungeon gate of quest %d stays closed: its floors could not be built from seed %d.\n",
                  m_questIndex, m_seed);
        return;
    }
    PlayGateEffect();
    // Set only once the floors exist; on the failure path above the gate stays inactive and Update
    // sends nothing.
    m_active = true;
    TraceRunLine("dungeon gate: quest %d open at %d,%d of map %d, seed %d, leading to map %d cell %d,%d\n",
                 m_questIndex, m_gateCol, m_gateRow, m_originMap, m_seed, m_destinationMap, m_destinationX,
                 m_destinationY);
}

void DungeonGateMgr::CloseGate()
{
    if (!m_active)
        return;
    // Only the effect depends on the room. The return to the origin map and the clean-up below run
    // in any room.
    if (g_clientContext.GetGameMode() == kGameRoomType && g_clientContext.GetRoomKind() == kGameRoomKind)
        PlayGateEffect();
    IDungeonMaps* maps = m_maps.Get();
    // The map is changed back before the floors are unloaded, so that the current map is not one
    // of those being thrown away.
    maps->ChangeMap(m_originMap);
    RandomMapBuilder::GetInstance()->ResetFloorState();
    maps->SetMonsterSpawning(false);
    maps->UnloadRandomFloors();
    m_active = false;
}

void DungeonGateMgr::Update(float)
{
    if (!m_active)
        return;
    const IDungeonMaps* maps = m_maps.Get();
    // The same cell numbers exist on other maps too, so the cell is compared only while the origin
    // map is the current one.
    if (maps->GetCurrentMapIndex() != m_originMap)
        return;
    int col = 0;
    int row = 0;
    maps->GetLocalPlayerCell(&col, &row);
    if (col != m_gateCol || row != m_gateRow)
        return;
    // Kept: sent again every frame the player stands there, until the server moves the player.
    CSendPacket packet(GameProtocol::kMapChangeRequest);
    packet.AddByte(static_cast<uint8_t>(m_destinationMap));
    packet.AddInt(m_destinationX);
    packet.AddInt(m_destinationY);
    SendMapRequest(&packet);
}

// Reports the cell one column left of the gate: RequestOpen asks for the gate right of the player,
// so a gate on column 12 gives 11, the player's side. GetGateCell gives the gate's own cell.
void DungeonGateMgr::GetGateInfo(int* originMap, int* col, int* row) const
{
    *originMap = m_originMap;
    *col = m_gateCol - 1;
    *row = m_gateRow;
}

// Only stores the target for Update. Closing the gate does not reset it, so the values last until
// the next call or ResetForTests.
void DungeonGateMgr::SetDestination(int map, int col, int row)
{
    m_destinationMap = map;
    m_destinationX = col;
    m_destinationY = row;
}

void DungeonGateMgr::GetGateCell(int* col, int* row) const
{
    *col = m_gateCol;
    *row = m_gateRow;
}

void DungeonGateMgr::GetDestination(int* map, int* x, int* y) const
{
    *map = m_destinationMap;
    *x = m_destinationX;
    *y = m_destinationY;
}

void DungeonGateMgr::PlayGateEffect() const
{
    IMapEffects* effects = GetMapEffects();
    if (effects == nullptr)
        return;
    // Columns run along positive x and rows along negative z; the effect plays at height 0.
    const D3DXVECTOR3 point(kMapCellSize * static_cast<float>(m_gateCol), 0.0f,
                            -kMapCellSize * static_cast<float>(m_gateRow));
    effects->PlayEffect(kEffectGate, 1.0f, &point, nullptr);
}
