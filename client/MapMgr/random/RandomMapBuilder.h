#pragma once

// The random-map infos and the layout of random dungeon floors from them.
class RandomMapBuilder
{
public:
    static RandomMapBuilder* GetInstance();

    // Start-up: the list and each info it names. False when the list or one of its files cannot
    // be read (the infos before it stay).
    bool LoadInfoList();
    // Shutdown: the paths and the infos go.
    void Clear();
    // The gate closed: the next floor built starts a new chain.
    void ResetFloorState();
    // FloorCount of the info fetched last; 0 after a reset.
    int GetFloorCount() const { return m_floorCount; }

private:
    RandomMapBuilder();

    int m_floorCount;
};
