/*
 * Loads the battle-item settings and owns what they lead to: drop tables, item definitions, shared
 * icons, effects and preloaded models. Load opens the stream, ParseDefault fills the tables and
 * definitions, and LoadItemResources then builds what the definitions name. Definitions are
 * addressed by their position in the list, and each one points to its icon by slot, so definitions
 * and icons are cleared together. Items on the court live in a separate list, which Reset empties
 * and reports without touching the definitions.
 */
#include "client/Tennis/items/CFieldItemMgr.h"

#include "client/Tennis/tables/AIManager.h"

#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{

const char kChickModel[] = "Res/StageObj/Object02/Chick00.dat";
const int kListKeyLimit = 100;
// Counts from the file size loops and allocations; no level band or item list comes near these.
const unsigned kGradeCountLimit = 256;
const unsigned kItemCountLimit = 256;

// Limits a 64-bit coordinate to what a LONG holds, so a huge icon number or size in the settings
// cannot wrap round in the narrowing cast.
LONG ClampToLong(int64_t value)
{
    if (value > std::numeric_limits<LONG>::max())
        return std::numeric_limits<LONG>::max();
    if (value < std::numeric_limits<LONG>::min())
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

bool ReadUInt(IKepIniParser* ini, const char* key, uint32_t* out)
{
    unsigned value = 0;
    // On a missing key the output is left alone, so the caller's starting value serves as the
    // default.
    if (!ini->QueryUInt(key, &value))
        return false;
    *out = value;
    return true;
}

bool ReadInt(IKepIniParser* ini, const char* key, int32_t* out)
{
    int value = 0;
    if (!ini->QueryInt(key, &value))
        return false;
    *out = value;
    return true;
}

bool ReadFloat(IKepIniParser* ini, const char* key, float* out)
{
    return ini->QueryFloat(key, out);
}

// Up to three comma-separated numbers, the missing ones 0; at least one must be there.
bool ReadTriple(IKepIniParser* ini, const char* key, float out[3])
{
    // Read into a local array first, so a key without numbers leaves the output as it was. A value
    // of "1.5" gives 1.5, 0, 0.
    float values[3] = {};
    if (ini->QueryFloatArray(key, values, 3, ',') < 1)
        return false;
    out[0] = values[0];
    out[1] = values[1];
    out[2] = values[2];
    return true;
}

bool ReadText(IKepIniParser* ini, const char* key, char* out, size_t size)
{
    const char* value = ini->FindValue(key);
    if (value == nullptr)
        return false;
    KepCopyText(out, size, value);
    return true;
}

}

CFieldItemMgr::CFieldItemMgr(IKepEngine* engine, IMatch* match)
    // The panel is made only for a match, the one place it draws.
    : m_engine(engine), m_match(match), m_panel(match != nullptr ? engine : nullptr)
{
}

CFieldItemMgr::~CFieldItemMgr()
{
    // The items' effects are stopped and their models released before the definitions' loaded
    // effects are released.
    ClearItems();
    ClearDefinitions();
}

void CFieldItemMgr::ClearItems()
{
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        if (m_engine != nullptr)
            m_engine->StopEffect(item->m_effect);
        // Each item holds its own reference to its model, which has to be given back before the
        // list drops the item.
        if (item->m_model != nullptr)
            item->m_model->Release();
    }
    m_items.clear();
}

bool CFieldItemMgr::Load(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The field-item settings %s cannot be opened; no battle item is defined.\n", path);
        // A file that cannot be opened still counts as success, so true does not tell the caller
        // that any definition exists.
        return true;
    }
    ParseFieldItemSettings(stream.get());
    return true;
}

void CFieldItemMgr::ParseFieldItemSettings(IKepStream* stream)
{
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    if (!ini)
        return;
    ParseDefault(ini.get());
    // The parser is done with by now and is freed before the resources load. Loading runs even
    // when the parse stopped early, so the definitions read up to that point still get their icons
    // and effects.
    ini.reset();
    LoadItemResources();
}

// The parse stops at the first missing required key: what was read before it stays.
void CFieldItemMgr::ParseDefault(IKepIniParser* ini)
{
    uint32_t iconSize = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
    if (!ini->SelectSection("Default") || !ReadUInt(ini, "IconSize", &iconSize) ||
        !ReadUInt(ini, "IconXcnt", &columns) || !ReadUInt(ini, "IconYcnt", &rows))
        return;
    // The result is not checked: a layout without columns costs the icons, while the drop tables
    // and definitions are still read.
    SetIconLayout(static_cast<int32_t>(iconSize), static_cast<int32_t>(columns), static_cast<int32_t>(rows));
    uint32_t gradeCount = 0;
    uint32_t itemCount = 0;
    if (!ReadUInt(ini, "ItemGradeCnt", &gradeCount) || !ReadUInt(ini, "ItemObjCnt", &itemCount))
        return;
    if (gradeCount > kGradeCountLimit || itemCount > kItemCountLimit)
    {
        KepTraceA("The field-item settings ask for %u drop tables of %u items; cut to %u of %u.\n", gradeCount,
                  itemCount, kGradeCountLimit, kItemCountLimit);
        gradeCount = gradeCount > kGradeCountLimit ? kGradeCountLimit : gradeCount;
        itemCount = itemCount > kItemCountLimit ? kItemCountLimit : itemCount;
    }
    // Must come before the weights and the rebirth value are stored, as it empties the tables and
    // puts the rebirth value back to its default.
    SetGradeCount(static_cast<int32_t>(gradeCount));
    for (uint32_t table = 0; table < gradeCount; ++table)
    {
        for (uint32_t item = 0; item < itemCount; ++item)
        {
            char key[32];
            std::snprintf(key, sizeof(key), "%u_ItemDrop%u", table, item);
            uint32_t weight = 0;
            // The first missing weight ends this table only. With "0_ItemDrop0" and "0_ItemDrop1"
            // present and "0_ItemDrop2" absent, table 0 gets two weights and the loop goes on to
            // table 1.
            if (!ReadUInt(ini, key, &weight))
                break;
            AddGradeDrop(static_cast<int32_t>(table), static_cast<int32_t>(weight));
        }
    }
    uint32_t rebirth = 0;
    // This key is optional, but leaving it out passes 0 on, not the default that SetGradeCount put
    // in place.
    ReadUInt(ini, "ItemDropRebirth", &rebirth);
    SetDropRebirth(static_cast<int32_t>(rebirth));
    // A table that fails the check does not stop the parse; the definitions below are read all the
    // same.
    ValidateGrades();

    const int sectionCount = ini->GetSectionCount();
    // Section 0 is passed over; definitions come from section 1 on. They are numbered in the order
    // they are added, so a section that cannot be selected uses up no number.
    for (int section = 1; section < sectionCount; ++section)
    {
        if (!ini->SelectSectionByIndex(section))
            continue;
        std::unique_ptr<FieldItemDefinition> definition(new FieldItemDefinition());
        if (!ParseDefinition(ini, definition.get()))
        {
            KepTraceA("Field-item definition %d lacks a required key; it and the later ones are left out.\n",
                      GetDefinitionCount());
            // Skipping just the faulty definition would move the later ones down by one, and their
            // numbers would then name the wrong items.
            return;
        }
        AddDefinition(std::move(definition));
    }
}

bool CFieldItemMgr::ParseDefinition(IKepIniParser* ini, FieldItemDefinition* definition)
{
    FieldItemDefinition& d = *definition;
    float vibration[3] = {};
    // The chain stops at the first missing key and leaves the definition partly filled, which is
    // why the caller throws it away on false. The vibration goes through a local array because its
    // order changes below.
    if (!ReadText(ini, "Name", d.m_name, sizeof(d.m_name)) || !ReadUInt(ini, "TexID", &d.m_texId) ||
        !ReadUInt(ini, "IconID", &d.m_iconId) || !ReadUInt(ini, "ShotType", &d.m_shotType) ||
        !ReadFloat(ini, "ChantTime", &d.m_chantTime) || !ReadUInt(ini, "RandMaxTime", &d.m_randMaxTime) ||
        !ReadFloat(ini, "PlayTime", &d.m_playTime) || !ReadTriple(ini, "Vibration", vibration) ||
        !ReadUInt(ini, "ShotCnt", &d.m_shotCount) || !ReadInt(ini, "SoundShotID", &d.m_soundShotId) ||
        !ReadInt(ini, "SoundHitID", &d.m_soundHitId) || !ReadInt(ini, "Damage", &d.m_damage) ||
        !ReadFloat(ini, "DamageRate", &d.m_damageRate) || !ReadTriple(ini, "DamageInfo", d.m_damageInfo) ||
        !ReadUInt(ini, "Property", &d.m_property) || !ReadUInt(ini, "Targeting", &d.m_targeting) ||
        !ReadTriple(ini, "TPosion", d.m_targetPosition) || !ReadFloat(ini, "Radius", &d.m_radius) ||
        !ReadFloat(ini, "ShotSpeed", &d.m_shotSpeed) || !ReadFloat(ini, "ShotRot", &d.m_shotRot) ||
        !ReadUInt(ini, "Explosion", &d.m_explosion) || !ReadFloat(ini, "CoolingTime", &d.m_coolingTime) ||
        !ReadFloat(ini, "GdCoolingTime", &d.m_gdCoolingTime))
        return false;
    // Kept as the casts read it: start, duration, amplitude.
    d.m_vibration[0] = vibration[0];
    // The second and third numbers change places: "0.5, 3, 2" in the settings is kept as 0.5, 2,
    // 3.
    d.m_vibration[1] = vibration[2];
    d.m_vibration[2] = vibration[1];
    if (d.m_shotCount > static_cast<uint32_t>(kMaxShotCount))
    {
        KepTraceA("Field item %s asks for %u projectiles; cut to %d.\n", d.m_name, d.m_shotCount, kMaxShotCount);
        d.m_shotCount = kMaxShotCount;
    }
    // Entries are numbered from 0 without gaps: the first missing time ends the list, so with 0, 1
    // and 3 present the last is not read. A time without its path refuses the whole definition.
    for (int index = 0; index < kListKeyLimit; ++index)
    {
        char timeKey[32];
        char pathKey[32];
        std::snprintf(timeKey, sizeof(timeKey), "AddEftTime_%d", index);
        std::snprintf(pathKey, sizeof(pathKey), "AddEftPath_%d", index);
        FieldItemEffect effect;
        if (!ReadFloat(ini, timeKey, &effect.m_time))
            break;
        if (!ReadText(ini, pathKey, effect.m_path, sizeof(effect.m_path)))
            return false;
        d.m_effects.push_back(effect);
    }
    // The particles follow the same numbering and the same rule for a missing path as the effects
    // above.
    for (int index = 0; index < kListKeyLimit; ++index)
    {
        char timeKey[32];
        char pathKey[32];
        std::snprintf(timeKey, sizeof(timeKey), "AddSspAttTime_%d", index);
        std::snprintf(pathKey, sizeof(pathKey), "AddSspPath_%d", index);
        FieldItemParticle particle;
        if (!ReadFloat(ini, timeKey, &particle.m_time))
            break;
        if (!ReadText(ini, pathKey, particle.m_path, sizeof(particle.m_path)))
            return false;
        d.m_particles.push_back(particle);
    }
    return true;
}

bool CFieldItemMgr::SetIconLayout(int32_t iconSize, int32_t columns, int32_t rows)
{
    // Columns divide the icon numbers: without them no icon can be placed.
    if (columns <= 0)
    {
        KepTraceA("The field-item icon layout has %d columns; the battle items show no icons.\n", columns);
        // The layout set before, if any, stays in force.
        return false;
    }
    m_iconSize = iconSize;
    m_iconColumns = columns;
    m_iconRows = rows;
    return true;
}

void CFieldItemMgr::SetGradeCount(int32_t count)
{
    m_grades.clear();
    m_dropRebirth = kDefaultRevivalChance;
    if (count > 0)
        m_grades.resize(static_cast<size_t>(count));
}

// The position of a weight in its table is the item number that ValidateGrades writes into the
// chances, so the weights must be added in item order. A table number out of range is ignored.
void CFieldItemMgr::AddGradeDrop(int32_t table, int32_t weight)
{
    if (table < 0 || table >= GetGradeCount())
        return;
    m_grades[static_cast<size_t>(table)].m_weights.push_back(weight);
}

// Spreads the weights over a table of 100 entries, one entry for each percent: weights 50, 30 and
// 20 fill entries 0 to 49 with item 0, 50 to 79 with item 1 and 80 to 99 with item 2. It stops at
// the first table that is empty or does not add up, so that table and the later ones are not
// filled.
bool CFieldItemMgr::ValidateGrades()
{
    for (DropTable& grade : m_grades)
    {
        // Unsigned weights summed wide: exactly 100 also means no weight overfills the table.
        uint64_t sum = 0;
        for (int32_t weight : grade.m_weights)
            sum += static_cast<uint32_t>(weight);
        if (grade.m_weights.empty() || sum != kChanceEntries)
            return false;
        std::fill(grade.m_chances, grade.m_chances + kChanceEntries, 0);
        int entry = 0;
        for (size_t item = 0; item < grade.m_weights.size(); ++item)
        {
            // An item of weight 0 takes no entry but still keeps its number.
            for (int32_t count = 0; count < grade.m_weights[item] && entry < kChanceEntries; ++count)
                grade.m_chances[entry++] = static_cast<int32_t>(item);
        }
    }
    return true;
}

// Takes over the definition; its place in the list becomes its number. A null one is dropped.
void CFieldItemMgr::AddDefinition(std::unique_ptr<FieldItemDefinition> definition)
{
    if (definition)
        m_definitions.push_back(std::move(definition));
}

void CFieldItemMgr::LoadItemResources()
{
    BuildIcons();
    LoadEffects();
    LoadPreloadedModels();
}

void CFieldItemMgr::BuildIcons()
{
    if (m_iconColumns <= 0)
        return;
    for (std::unique_ptr<FieldItemDefinition>& definition : m_definitions)
    {
        // Definitions that already have a slot are skipped, so a further call only handles those
        // added since.
        if (definition->m_iconSlot != -1)
            continue;
        int32_t slot = -1;
        // Definitions with the same icon number share one entry, found by a plain search through
        // the icons made so far.
        for (size_t index = 0; index < m_icons.size() && slot < 0; ++index)
        {
            if (m_icons[index]->m_iconId == static_cast<int32_t>(definition->m_iconId))
                slot = static_cast<int32_t>(index);
        }
        if (slot < 0)
        {
            std::unique_ptr<FieldItemIcon> icon(new FieldItemIcon());
            icon->m_iconId = static_cast<int32_t>(definition->m_iconId);
            // The icon number counts along the rows of the sheet, and the right and bottom edges
            // are inclusive. With 32-texel icons in 8 columns, icon 10 falls in column 2 of row 1
            // and gives (64, 32, 95, 63).
            const int64_t size = static_cast<uint32_t>(m_iconSize);
            const int64_t column = definition->m_iconId % static_cast<uint32_t>(m_iconColumns);
            const int64_t row = definition->m_iconId / static_cast<uint32_t>(m_iconColumns);
            icon->m_source.left = ClampToLong(column * size);
            icon->m_source.top = ClampToLong(row * size);
            icon->m_source.right = ClampToLong((column + 1) * size - 1);
            icon->m_source.bottom = ClampToLong((row + 1) * size - 1);
            icon->m_sprite.SetSourceRect(icon->m_source);
            icon->m_sprite.SetSize(kIconDrawSize, kIconDrawSize);
            slot = static_cast<int32_t>(m_icons.size());
            // The entries are held by pointer, so those handed out by GetIconEntry stay valid when
            // the list grows.
            m_icons.push_back(std::move(icon));
        }
        definition->m_iconSlot = slot;
    }
}

void CFieldItemMgr::LoadEffects()
{
    for (std::unique_ptr<FieldItemDefinition>& definition : m_definitions)
    {
        // Effects from an earlier load are released first, as the new pointers would overwrite
        // them and their references would be lost.
        ReleaseEffects(definition.get());
        for (FieldItemEffect& effect : definition->m_effects)
        {
            IKepEffect* loaded = nullptr;
            // Here 0 means success, the reverse of CreateKepObject below. An effect that fails
            // keeps its entry and time with a null pointer, so users of the list must expect one.
            if (m_engine == nullptr || m_engine->CreateKepEffect(effect.m_path, &loaded) != 0 || loaded == nullptr)
            {
                KepTraceA("The effect %s of field item %s cannot be loaded.\n", effect.m_path, definition->m_name);
                continue;
            }
            effect.m_effect = loaded;
        }
    }
}

void CFieldItemMgr::LoadPreloadedModels()
{
    // Releasing first keeps a repeated load from adding a second copy of the model.
    ReleasePreloadedModels();
    IKepObject* chick = nullptr;
    // This call reports success with a nonzero result. On failure the list stays empty.
    if (m_engine == nullptr || !m_engine->CreateKepObject(kChickModel, &chick) || chick == nullptr)
    {
        KepTraceA("The transformation model %s cannot be loaded.\n", kChickModel);
        return;
    }
    m_preloadedModels.push_back(chick);
}

void CFieldItemMgr::ReleaseEffects(FieldItemDefinition* definition)
{
    for (FieldItemEffect& effect : definition->m_effects)
    {
        if (effect.m_effect != nullptr)
            effect.m_effect->Release();
        // Clearing the pointer makes a second release of the same definition do nothing.
        effect.m_effect = nullptr;
    }
}

void CFieldItemMgr::ReleasePreloadedModels()
{
    for (IKepObject* model : m_preloadedModels)
        model->Release();
    m_preloadedModels.clear();
}

void CFieldItemMgr::ClearDefinitions()
{
    m_grades.clear();
    // The effects are plain pointers reached through the definitions, so they are released before
    // the list is cleared.
    for (std::unique_ptr<FieldItemDefinition>& definition : m_definitions)
        ReleaseEffects(definition.get());
    m_definitions.clear();
    m_icons.clear();
    ReleasePreloadedModels();
}

// The manager keeps ownership; the pointer holds until the definitions are cleared.
const FieldItemDefinition* CFieldItemMgr::GetDefinition(int32_t index) const
{
    if (index < 0 || index >= GetDefinitionCount())
        return nullptr;
    return m_definitions[static_cast<size_t>(index)].get();
}

uint32_t CFieldItemMgr::GetRandMaxTime(int32_t index) const
{
    const FieldItemDefinition* definition = GetDefinition(index);
    // An unknown number gives 0, which a caller cannot tell from a definition whose value is 0.
    return definition != nullptr ? definition->m_randMaxTime : 0;
}

int32_t CFieldItemMgr::GetDamage(int32_t index) const
{
    const FieldItemDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->m_damage : 0;
}

float CFieldItemMgr::GetChantTime(int32_t index) const
{
    const FieldItemDefinition* definition = GetDefinition(index);
    return definition != nullptr ? definition->m_chantTime : 0.0f;
}

const FieldItemIcon* CFieldItemMgr::GetIconEntry(int32_t slot) const
{
    // The slot of -1 that a definition has before its icon is built is caught here as well, so
    // GetIcon returns null for it.
    if (slot < 0 || slot >= GetIconCount())
        return nullptr;
    return m_icons[static_cast<size_t>(slot)].get();
}

const FieldItemIcon* CFieldItemMgr::GetIcon(int32_t definition) const
{
    const FieldItemDefinition* found = GetDefinition(definition);
    return found != nullptr ? GetIconEntry(found->m_iconSlot) : nullptr;
}

const std::vector<int32_t>* CFieldItemMgr::GetGradeWeights(int32_t table) const
{
    if (table < 0 || table >= GetGradeCount())
        return nullptr;
    return &m_grades[static_cast<size_t>(table)].m_weights;
}

int32_t CFieldItemMgr::GetGradeChance(int32_t table, int32_t entry) const
{
    if (table < 0 || table >= GetGradeCount() || entry < 0 || entry >= kChanceEntries)
        return 0;
    return m_grades[static_cast<size_t>(table)].m_chances[entry];
}

// Returns the court to its starting state and switches the items off; the loaded settings and
// resources stay.
void CFieldItemMgr::Reset()
{
    m_nextItemId = 0;
    for (int side = 0; side < 2; ++side)
    {
        m_spawnTimers[side] = 0.0f;
        m_sideCounts[side] = 0;
        m_picked[side] = 0;
        m_fullSideTimers[side] = 0.0f;
    }
    m_enabled = false;
    ClearItems();
    // Reported after the clearing, so the AI manager is given the empty list.
    ReportItems();
}

void CFieldItemMgr::ReportItems() const
{
    // The AI manager's report of the items on the court.
    const int kReportItems = 27;
    // What is passed is the address of the manager's own list, not a copy.
    AIManager::GetInstance()->SendReport(kReportItems, &m_items);
}

void CFieldItemMgr::GetItemPositions(std::vector<D3DXVECTOR3>* positions, bool side) const
{
    positions->clear();
    for (const std::unique_ptr<FieldItem>& item : m_items)
    {
        const D3DXVECTOR3 position = item->GetPosition();
        // An item exactly on z = 0 belongs to both sides. The height is flattened to 0, leaving
        // only the place on the court.
        if (side ? position.z >= 0.0f : position.z <= 0.0f)
            positions->push_back(D3DXVECTOR3(position.x, 0.0f, position.z));
    }
}
