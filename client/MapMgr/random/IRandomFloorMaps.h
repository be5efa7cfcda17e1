#pragma once

class IRandomFloorGate;

// What the random-floor builder asks of the maps its floors join: the gate the first floor leads
// back to, and the floor before, whose down stairs lead to where the new floor's up stairs arrive.
// MapMgr answers it and hands it to the builder with each floor it has built.
class IRandomFloorMaps
{
public:
    virtual ~IRandomFloorMaps() = default;

    // Null leaves the first floor's up stairs without a way out.
    virtual IRandomFloorGate* GetRandomFloorGate() const = 0;
    // The first room entry of map index leads to this cell; nothing for an index outside the list.
    virtual void SetFloorEntryTarget(int index, int targetCol, int targetRow) = 0;
};

// The stand-in for a floor built without maps: no gate, no map before.
IRandomFloorMaps* GetNoRandomFloorMaps();
