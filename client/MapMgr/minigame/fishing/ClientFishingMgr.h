#pragma once

#include "client/MapMgr/minigame/fishing/ClientFish.h"
#include "client/MapMgr/minigame/fishing/IFishingMaps.h"

#include <cstdint>

class CReceivePacket;
class CSendPacket;

// The fish the player sees in the map mode's ponds: 32 slots whose numbers are the server's fish
// ids, made, moved and removed only on the server's word (the game server's packets through the
// house room, the local server's answers in the quest map), and the local fishing player's
// answers handed on to its action. One manager for the program; the screens running the map mode
// set it up on entry, update and draw it every frame and shut it down on leaving.
class ClientFishingMgr
{
public:
    static constexpr int kFishCount = 32;
    static constexpr const wchar_t* kRefusedStartText = L"STOP HACKING U NOOB!";

    static ClientFishingMgr* GetInstance();

    // Active, with the 32 fish made (a fish that cannot be made stays without a model), on the
    // maps the screen shows.
    void Initialize(IFishingMaps* maps);
    void Shutdown();
    void Update(float seconds);
    // The fish of the maps' current map.
    void Render();

    // The fish of an active slot; null, traced, for a free slot or an id outside 0-31.
    ClientFish* GetFishWithID(int16_t id);
    // The game server's fish commands as the house room hands them on: 11005, 11020, 11135, 11503,
    // 11505, 11507; other commands are ignored. A body shorter than its fields changes nothing.
    void ProcessPacket(CReceivePacket& packet);
    // The local server's answers read in place: its fish commands and the fishing player's answers
    // (11124, 11125, 11206).
    void ProcessLocalPacket(const CSendPacket& packet);
    // The slot waits for the whole fish, asked of the game server with 11010.
    void RequestFishResync(int16_t id);

    bool IsActive() const { return m_active != 0; }
    ClientFish* GetFish(int slot) { return &m_fish[slot]; }
    // Back to a manager never set up.
    void ResetForTests();

private:
    ClientFishingMgr();
    ClientFishingMgr(const ClientFishingMgr&) = delete;
    ClientFishingMgr& operator=(const ClientFishingMgr&) = delete;

    static bool IsFishId(int id) { return id >= 0 && id < kFishCount; }
    void OnFishSpawn(CReceivePacket& packet);
    void OnFishMessage(CReceivePacket& packet);
    void OnLocalFishSpawn(const CSendPacket& packet);
    void OnLocalFishMessage(const CSendPacket& packet);
    void OnPlayerFishingPacket(const CSendPacket& packet);
    void SpawnFish(const FishSpawnMessage& spawn);

    uint8_t m_active;
    // The stand-in until the first set-up; kept after a shutdown, as the maps outlive the screens.
    IFishingMaps* m_maps;
    ClientFish m_fish[kFishCount];
};
