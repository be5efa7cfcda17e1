#pragma once

#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <vector>

class IKepEffect;
class IKepEngine;
class IKepIniParser;
class IKepObject;
class IKepStream;

// One effect of an item definition: its start time and file, and the effect loaded from it
// (owned by the definition's manager).
struct FieldItemEffect
{
    float m_time = 0.0f;
    char m_path[512] = {};
    IKepEffect* m_effect = nullptr;
};

// One particle file of an item definition: only its name is kept; casts make the emitters.
struct FieldItemParticle
{
    float m_time = 0.0f;
    char m_path[512] = {};
};

// A battle item: what casting it does, how it hits, which icon and effects show it. The index
// in the manager's list is its item number (the slots', the skills' and the casts').
struct FieldItemDefinition
{
    char m_name[64] = {};
    uint32_t m_texId = 0;
    uint32_t m_iconId = 0;
    // Index in the icon list, -1 until the icons are built.
    int32_t m_iconSlot = -1;
    uint32_t m_shotType = 0;
    uint32_t m_shotCount = 0;
    float m_chantTime = 0.0f;
    uint32_t m_randMaxTime = 0;
    float m_playTime = 0.0f;
    int32_t m_soundShotId = -1;
    int32_t m_soundHitId = -1;
    // Signed: below 1 it hurts by the formula, from 1 it heals by maximum hit points.
    int32_t m_damage = 0;
    float m_damageRate = 0.0f;
    // Hit window start, window length, strike radius.
    float m_damageInfo[3] = {};
    // Shake start, shake duration, shake amplitude: the key's first, third and second number.
    float m_vibration[3] = {};
    uint32_t m_property = 0;
    uint32_t m_targeting = 0;
    float m_shotSpeed = 0.0f;
    float m_shotRot = 0.0f;
    float m_targetPosition[3] = {};
    float m_radius = 0.0f;
    uint32_t m_explosion = 0;
    // Milliseconds of frame time the skill keys rest after a use; the second in guardian mode 2.
    float m_coolingTime = 0.0f;
    float m_gdCoolingTime = 0.0f;
    std::vector<FieldItemEffect> m_effects;
    std::vector<FieldItemParticle> m_particles;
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
class CFieldItemMgr
{
public:
    static constexpr int kMaxShotCount = 64;
    static constexpr int kChanceEntries = 100;
    static constexpr int kDefaultRevivalChance = 30;
    static constexpr float kIconDrawSize = 69.0f;

    // The engine the effects and the preloaded models come from; without one only the settings
    // and icons load.
    explicit CFieldItemMgr(IKepEngine* engine);
    ~CFieldItemMgr();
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
    const FieldItemDefinition* GetDefinition(int32_t index) const;
    int32_t GetDefinitionCount() const { return static_cast<int32_t>(m_definitions.size()); }
    uint32_t GetRandMaxTime(int32_t index) const;
    int32_t GetDamage(int32_t index) const;
    float GetChantTime(int32_t index) const;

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
};
