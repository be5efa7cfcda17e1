#pragma once

// What the random floors ask of the dungeon gate that leads to them, handed down by the wiring in
// client/app: where a player coming back up is put, and where stepping onto the gate leads.
class IRandomFloorGate
{
public:
    virtual ~IRandomFloorGate() {}
    // The origin map and the cell beside the gate (gate col - 1, gate row).
    virtual void GetGateInfo(int* originMap, int* col, int* row) const = 0;
    // The first floor's arrival cell.
    virtual void SetDestination(int map, int col, int row) = 0;
};
