#pragma once

#include "client/Tennis/items/CItemSlotPanel.h"
#include "client/Tennis/match/IMatchFieldItems.h"
#include "client/Tennis/tables/FieldItemDefinition.h"
#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IKepEffect;
class IKepEngine;
class IKepIniParser;
class IKepObject;
class IKepStream;
class CSendPacket;
class CTennisPlayer;
class IMatch;

// A crystal on the court: the host's id and type, the effect that marks it, its age and model.
struct FieldItem
{
    uint8_t m_id = 0;
    uint8_t m_type = 0;
    int m_effect = 0;
    float m_age = 0.0f;
    IKepObject* m_model = nullptr;
    // Identity with the item's position as translation.
    D3DXMATRIX m_world;
    // Seconds since this client last asked the host for it, below 0 while not asked.
    float m_requestAge = -1.0f;

    D3DXVECTOR3 GetPosition() const { return D3DXVECTOR3(m_world._41, m_world._42, m_world._43); }
    // Side 1 is the half with z > 0.
    int GetSide() const { return m_world._43 > 0.0f ? 1 : 0; }
};

// One icon of the atlas (HUD texture 5), shared by every definition with its icon number.
struct FieldItemIcon
{
    int32_t m_iconId = 0;
    RECT m_source = {};
    CSprite2D m_sprite;
};

// The battle items of guardian battles: the settings file's icon layout, drop tables by level,
// revival chance and item definitions, with the icons and effects loaded for them. A member of
// the match; the crystals on the court (spawning, pickups, the slot panel) are its runtime.
class CFieldItemMgr : public IMatchFieldItems
{
public:
    static constexpr int kMaxShotCount = 64;
    static constexpr int kChanceEntries = 100;
    static constexpr int kDefaultRevivalChance = 30;
    static constexpr float kIconDrawSize = 69.0f;

    // The engine the effects and the preloaded models come from; without one only the settings
    // and icons load.
    static constexpr int kItemIdLimit = 250;
    static constexpr float kPickupReach = 10.0f;
    // Seconds before a pickup request goes again when the host has not answered it.
    static constexpr float kRequestRepeat = 1.0f;
    static constexpr int kPartnerCount = 3;

    // The engine the effects and the preloaded models come from; without one only the settings
    // and icons load. The match the runtime plays on (null: the settings only).
    explicit CFieldItemMgr(IKepEngine* engine, IMatch* match = nullptr);
    ~CFieldItemMgr() override;
    CFieldItemMgr(const CFieldItemMgr&) = delete;
    CFieldItemMgr& operator=(const CFieldItemMgr&) = delete;

    // Reads the encrypted settings file and loads what they name; always true (a missing file
    // loads nothing).
    bool Load(const char* path);
    // The settings from an open stream, then their resources.
    void ParseFieldItemSettings(IKepStream* stream);
    // Icons for definitions without one, every definition's effects again, the preloaded models.
    void LoadItemResources();
    // Drop tables, definitions (their effects released), icons and preloaded models.
    void ClearDefinitions();

    // The building steps the parser uses.
    bool SetIconLayout(int32_t iconSize, int32_t columns, int32_t rows);
    void SetGradeCount(int32_t count);
    void AddGradeDrop(int32_t table, int32_t weight);
    void SetDropRebirth(int32_t percent) { m_dropRebirth = percent; }
    // Fills the chance tables; false at the first table that is empty or does not sum to 100
    // (it and the later ones keep zeros, which give definition 0).
    bool ValidateGrades();
    void AddDefinition(std::unique_ptr<FieldItemDefinition> definition);

    // Null, or 0, for an index outside the definitions (indices come from packets and the
    // inventory).
    const FieldItemDefinition* GetDefinition(int32_t index) const override;
    int32_t GetDefinitionCount() const { return static_cast<int32_t>(m_definitions.size()); }
    uint32_t GetRandMaxTime(int32_t index) const override;
    int32_t GetDamage(int32_t index) const;
    float GetChantTime(int32_t index) const override;

    int32_t GetIconSize() const { return m_iconSize; }
    int32_t GetIconColumns() const { return m_iconColumns; }
    int32_t GetIconRows() const { return m_iconRows; }
    // The icon of a definition, null without one.
    const FieldItemIcon* GetIcon(int32_t definition) const;
    int32_t GetIconCount() const { return static_cast<int32_t>(m_icons.size()); }
    const FieldItemIcon* GetIconEntry(int32_t slot) const;

    int32_t GetGradeCount() const { return static_cast<int32_t>(m_grades.size()); }
    // The weights of a drop table, null outside the tables.
    const std::vector<int32_t>* GetGradeWeights(int32_t table) const;
    // The definition at a chance entry (0..99) of a table; 0 outside.
    int32_t GetGradeChance(int32_t table, int32_t entry) const;
    int32_t GetDropRebirth() const { return m_dropRebirth; }

    // The chick the transformation draws, kept loaded for the whole match.
    const std::vector<IKepObject*>& GetPreloadedModels() const { return m_preloadedModels; }

    // The crystals on the court (CFieldItemMgr_Runtime.cpp). The frame: milliseconds of frame time.
    void Tick(float elapsedMs);
    void Update(float seconds);
    void UpdateModels();
    void RenderModels();
    void Enable() { m_enabled = true; }
    bool IsEnabled() const { return m_enabled; }
    void ResetForRound();
    void Reset() override;
    void SetItemModelPath(const char* path);
    // Gives a filled item its model and effects and appends it (owned from here).
    void SpawnItem(std::unique_ptr<FieldItem> item);
    // Counts and flags stay; an id not on the court does nothing.
    void RemoveItem(int32_t id);
    // A negative item id only hands the battle item over.
    bool GiveItem(int32_t id, int32_t playerId, int32_t battleItem);
    // (0, 0, 10) for an id not on the court.
    bool FindActiveItem(int32_t id, D3DXVECTOR3* position) const;
    int32_t PickDropItem(int32_t level, const D3DXVECTOR3& position) const;
    // The drop table of a level band; past the file's tables the last one, -1 without any.
    int32_t DropTableForLevel(int32_t level) const;
    // z <= 0 (side false) or z >= 0 (side true).
    void GetItemPositions(std::vector<D3DXVECTOR3>* positions, bool side) const override;
    const std::vector<std::unique_ptr<FieldItem>>& GetActiveItems() const { return m_items; }

    // The item slot panel: drawn by the HUD in guardian modes; its cool-down rests the skill keys.
    void UpdateSlotHud();
    void StartCooldown(float durationMs) { m_panel.StartCooldown(durationMs); }
    bool IsCooldownRunning() const override { return m_panel.IsCooldownRunning(); }
    CItemSlotPanel* GetSlotPanel() { return &m_panel; }

    // The peers' packets, decoded: 3100 spawned, 3101 expired, 3102 a pickup request (host only),
    // 3104 given. The host is the only sender of 3100, 3101 and 3104: on the host they are ignored.
    void OnSpawnPacket(uint8_t id, uint8_t type, float x, float z);
    void OnExpirePacket(uint8_t id);
    void OnPickupRequest(uint8_t id, int32_t playerId);
    void OnGivePacket(int8_t id, int8_t playerId, int8_t battleItem);

    // The bodies of 3100, 3102 and 3104 (3101 is the id alone).
    static void WriteSpawnPacket(CSendPacket* packet, uint8_t id, uint8_t type, float x, float z);
    static void WritePickupRequest(CSendPacket* packet, uint8_t id, int32_t playerId);
    static void WriteGivePacket(CSendPacket* packet, uint8_t id, uint8_t playerId, uint8_t battleItem);

    int32_t GetNextItemId() const { return m_nextItemId; }
    int32_t GetSideCount(int side) const { return m_sideCounts[side & 1]; }
    bool IsSidePicked(int side) const { return m_picked[side & 1] != 0; }
    int32_t GetMaxPerSide() const { return m_maxPerSide; }
    int32_t GetMatchPlayerCount() const { return m_matchPlayerCount; }
    int32_t GetPartnerCount() const { return m_partnerCount; }
    // The spawn interval of a side in seconds.
    float SpawnInterval(int side) const;
    // The partners' grant interval in seconds by match player count.
    static float PartnerGrantInterval(int32_t matchPlayers);

private:
    struct DropTable
    {
        std::vector<int32_t> m_weights;
        int32_t m_chances[kChanceEntries] = {};
    };

    void ParseDefault(IKepIniParser* ini);
    bool ParseDefinition(IKepIniParser* ini, FieldItemDefinition* definition);
    void BuildIcons();
    void LoadEffects();
    void LoadPreloadedModels();
    void ReleaseEffects(FieldItemDefinition* definition);
    void ReleasePreloadedModels();

    IKepEngine* m_engine;
    int32_t m_iconSize = 0;
    int32_t m_iconColumns = 0;
    int32_t m_iconRows = 0;
    std::vector<DropTable> m_grades;
    int32_t m_dropRebirth = kDefaultRevivalChance;
    std::vector<std::unique_ptr<FieldItemDefinition>> m_definitions;
    std::vector<std::unique_ptr<FieldItemIcon>> m_icons;
    std::vector<IKepObject*> m_preloadedModels;

    // The runtime (CFieldItemMgr_Runtime.cpp).
    bool IsOnline() const;
    // The client that decides: the session host online, every client in a local match.
    bool Decides() const;
    void CheckPickup(CTennisPlayer* player);
    void PickUp(CTennisPlayer* player, std::vector<std::unique_ptr<FieldItem>>::iterator item, bool send);
    void GrantPartnerItems(float seconds);
    void ExpireItems(float seconds);
    void HostSpawn(float seconds);
    D3DXVECTOR3 RandomSpawnPosition(int side) const;
    void TakeOffCourt(std::vector<std::unique_ptr<FieldItem>>::iterator item);
    void LoseSideItem(int side, bool picked);
    void ReportItems() const;
    // Releases the items' effects and models and empties the list; also from the destructor.
    void ClearItems();
    void SendSpawn(const FieldItem& item) const;
    void SendExpire(uint8_t id) const;
    void SendPickupRequest(uint8_t id, int32_t playerId) const;
    void SendGive(uint8_t id, uint8_t playerId, uint8_t battleItem) const;
    void SendToPeers(CSendPacket* packet) const;

    IMatch* m_match;
    std::string m_itemModelPath;
    int32_t m_nextItemId = 0;
    int32_t m_maxPerSide = 1;
    uint8_t m_picked[2] = {};
    int32_t m_sideCounts[2] = {};
    float m_spawnTimers[2] = {};
    bool m_enabled = false;
    std::vector<std::unique_ptr<FieldItem>> m_items;
    float m_fullSideTimers[2] = {};
    int32_t m_matchPlayerCount = 0;
    int32_t m_partnerCount = 0;
    float m_partnerTimers[kPartnerCount] = {};
    CItemSlotPanel m_panel;
};
