/*
 * Loads six tables of AI levels from ini files, hands single rows of them to computer players, and
 * keeps the list of players that round resets and round ends are passed on to. LoadScripts walks
 * the files in table order; LoadScriptFile parses one, takes the shared values from its Default
 * section and appends a row for each later section. GetLevelParams answers nothing until a
 * complete load has set m_loaded. The registry holds plain pointers it does not own, so a computer
 * player has to unregister before it is destroyed.
 */
#include "client/Tennis/ai/TennisAIMgr.h"

#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/ErrorMessage.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

// The source file and lines the reports name: each line identifies one key.
const char* const kReportFile = ".\\Tennis\\TennisAIMgr.cpp";

struct LevelKey
{
    const char* name;
    int line;
};

// Returns false in every case, so a reader can report the key and fail in one return statement.
bool Missing(const char* path, const LevelKey& key)
{
    KepTraceA("(%s) ERROR : key %s missing.\n", path, key.name);
    ShowNotFoundError(kReportFile, key.line, "label", key.name);
    return false;
}

bool ReadUInt(IKepIniParser* ini, const char* path, const LevelKey& key, uint32_t* out)
{
    // Reading into a local leaves *out untouched when the key is missing. ReadBool and ReadFloat
    // hand their target straight to the parser instead.
    unsigned value = 0;
    if (!ini->QueryUInt(key.name, &value))
        return Missing(path, key);
    *out = value;
    return true;
}

bool ReadBool(IKepIniParser* ini, const char* path, const LevelKey& key, bool* out)
{
    if (!ini->QueryBool(key.name, out))
        return Missing(path, key);
    return true;
}

bool ReadFloat(IKepIniParser* ini, const char* path, const LevelKey& key, float* out)
{
    if (!ini->QueryFloat(key.name, out))
        return Missing(path, key);
    return true;
}

}

const char* const TennisAIMgr::kFiles[TableCount] = {
    "Res/Script/ETC/AI_Default.ini", "Res/Script/ETC/AI_PetA.ini", "Res/Script/ETC/AI_PetB.ini",
    "Res/Script/ETC/AI_PetC.ini",    "Res/Script/ETC/AI_PetD.ini", "Res/Script/ETC/AI_PetE.ini",
};

TennisAIMgr::TennisAIMgr()
{
    Clear();
}

TennisAIMgr* TennisAIMgr::GetInstance()
{
    // Built on the first call and kept until the program ends, so the pointer may be stored.
    static TennisAIMgr manager;
    return &manager;
}

// Empties the registry without resetting or deleting the AIs in it; one that lives on must
// register again to be reached by the broadcasts. Dropping m_loaded is what lets LoadScripts read
// the files again.
void TennisAIMgr::Clear()
{
    for (std::vector<AILevelParams>& table : m_tables)
        table.clear();
    m_registry.clear();
    m_loaded = false;
    m_traceSwitch = true;
    m_targetPlayer = nullptr;
}

bool TennisAIMgr::LoadScripts()
{
    if (m_loaded)
    {
        KepTraceA("AI file has already been loaded. If you want to reload, use ReloadScript().\n");
        return true;
    }
    for (int table = 0; table < TableCount; ++table)
    {
        if (!LoadScriptFile(kFiles[table], table))
            return false;
    }
    // Set only after all six files were read, so one bad file keeps GetLevelParams refusing for
    // every pet model.
    m_loaded = true;
    return true;
}

// The five counts go into defaults only once all of them were found. The trace switch belongs to
// the manager, not to the row, so each file overwrites it and after a full load the last file in
// kFiles decides.
bool TennisAIMgr::ReadDefault(IKepIniParser* ini, const char* path, AILevelParams* defaults)
{
    unsigned cells[5] = {};
    // The order must match the unpacking of cells below: the doubles count comes second here,
    // before MaxCells_Z.
    const LevelKey keys[5] = {
        { "MaxCells_X", 60 },       { "MaxCells_X_Doubles", 61 },     { "MaxCells_Z", 62 },
        { "NetPlay_Distance", 63 }, { "Receive_Serve_Distance", 64 },
    };
    for (int i = 0; i < 5; ++i)
    {
        if (!ReadUInt(ini, path, keys[i], &cells[i]))
            return false;
    }
    defaults->m_cellsX = cells[0];
    defaults->m_cellsXDoubles = cells[1];
    defaults->m_cellsZ = cells[2];
    defaults->m_netPlayDistance = cells[3];
    defaults->m_receiveDistance = cells[4];
    return ReadBool(ini, path, { "DebugMode_AITrace_Output", 65 }, &m_traceSwitch);
}

// Each key is required in each level section; the chain stops at the first one missing and leaves
// the row half filled, which is why the caller gives up on the file. A section called Level12 gets
// level 12.
bool TennisAIMgr::ReadLevel(IKepIniParser* ini, const char* path, AILevelParams* row)
{
    int level = 0;
    const char* name = ini->GetCurrentSectionName();
    // A section not named LevelN keeps the number of the row before it.
    if (name != nullptr && std::sscanf(name, "Level%d", &level) == 1)
        row->m_level = level;
    return ReadBool(ini, path, { "Tackle", 80 }, &row->m_tackle) &&
           ReadBool(ini, path, { "Charge", 81 }, &row->m_charge) &&
           ReadBool(ini, path, { "Smash", 82 }, &row->m_smash) &&
           ReadBool(ini, path, { "Predict_Movement", 83 }, &row->m_predictMovement) &&
           ReadBool(ini, path, { "Hit_Direction", 84 }, &row->m_hitDirection) &&
           ReadBool(ini, path, { "Slice", 85 }, &row->m_slice) && ReadBool(ini, path, { "Lob", 86 }, &row->m_lob) &&
           ReadBool(ini, path, { "NetPlay", 87 }, &row->m_netPlay) &&
           ReadBool(ini, path, { "Skill_Shot", 88 }, &row->m_skillShot) &&
           ReadUInt(ini, path, { "Max_Serve_Probability", 89 }, &row->m_serveProbability) &&
           ReadUInt(ini, path, { "Attack_Skill_Shot_Chance", 90 }, &row->m_attackSkillShotChance) &&
           ReadUInt(ini, path, { "Defend_Skill_Shot_Chance", 91 }, &row->m_defendSkillShotChance) &&
           ReadBool(ini, path, { "Pickup_Crystal", 92 }, &row->m_pickupCrystal) &&
           ReadFloat(ini, path, { "Crystal_Radius_Check", 93 }, &row->m_crystalRadius) &&
           ReadFloat(ini, path, { "Ball_Speed_Modifier", 94 }, &row->m_ballSpeedFactor);
}

bool TennisAIMgr::LoadScriptFile(const char* path, int table)
{
    if (table < 0 || table >= TableCount)
        return false;
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!stream)
    {
        KepTraceA("(%s) could not be opened. Aborting AI file loading.\n", path);
        return false;
    }
    // The parser goes before the stream it reads.
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream.get(), 1));
    if (!ini)
    {
        KepTraceA("An Error has occurred trying to open (%s) for parsing.\n", path);
        return false;
    }
    if (!ini->SelectSection("Default"))
    {
        KepTraceA("(%s) ERROR : Failed to find section [Default]\n", path);
        return false;
    }
    // One row serves the whole file: the Default values stay in it while each section overwrites
    // the level's own fields, and push_back stores a copy.
    AILevelParams row = {};
    row.m_ballSpeedFactor = 1.0f;
    if (!ReadDefault(ini.get(), path, &row))
        return false;
    // Section 0 is taken to be Default, wherever Default stands.
    const int sectionCount = ini->GetSectionCount();
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            return false;
        if (!ReadLevel(ini.get(), path, &row))
            return false;
        // Rows are appended, so a table has to be cleared before the same file is read into it
        // again.
        m_tables[table].push_back(row);
    }
    return true;
}

// Model -1 selects table 0, the default file, and models 0 to 4 select tables 1 to 5. The first
// row with the level wins if a file repeats it. The AI receives a copy, so changing its parameters
// leaves the table as it was.
bool TennisAIMgr::GetLevelParams(int level, TennisAIBase* ai, int petModel)
{
    if (!m_loaded || petModel < -1 || petModel > 4 || ai == nullptr)
        return false;
    for (const AILevelParams& row : m_tables[petModel + 1])
    {
        if (row.m_level == level)
        {
            *ai->LevelParams() = row;
            return true;
        }
    }
    KepTraceA("AI Level(%d) requested not found for nPetModel(%d)\n", level, petModel);
    return false;
}

bool TennisAIMgr::Register(TennisAIBase* ai)
{
    if (ai == nullptr)
    {
        KepTraceA("pBase points to NULL.\n");
        return false;
    }
    // Refusing a second entry keeps a broadcast from reaching the same AI twice, and lets one
    // Unregister remove it completely.
    if (std::find(m_registry.begin(), m_registry.end(), ai) != m_registry.end())
        return false;
    m_registry.push_back(ai);
    return true;
}

bool TennisAIMgr::Unregister(TennisAIBase* ai)
{
    if (ai == nullptr)
    {
        KepTraceA("pBase points to NULL.\n");
        return false;
    }
    const auto found = std::find(m_registry.begin(), m_registry.end(), ai);
    if (found == m_registry.end())
    {
        // The name is looked up for the trace alone; a partner-controlled player is reported by
        // its pet name.
        const CTennisPlayer* player = ai->GetPlayer();
        const wchar_t* name = L"";
        if (player != nullptr)
            name = player->GetControlType() == CTennisPlayer::kPartner ? player->GetPetName() : player->GetName();
        KepTraceW(L"pBase(%ls) is not in the AI manager!\n", name);
        return false;
    }
    m_registry.erase(found);
    return true;
}

// Reset must not register or unregister an AI, because changing the vector would invalidate the
// iteration.
void TennisAIMgr::ResetAll()
{
    for (TennisAIBase* ai : m_registry)
        ai->Reset();
}

// Raises a flag on each AI and changes no state here; OnNewRound lowers the flag again.
void TennisAIMgr::SignalEndOfRound()
{
    for (TennisAIBase* ai : m_registry)
        ai->SetEndOfRound();
}

// Null is ignored, so the target is dropped through ForgetPlayer or Clear, not by setting nothing.
void TennisAIMgr::SetTargetPlayer(CTennisPlayer* player)
{
    if (player != nullptr)
        m_targetPlayer = player;
}

// Compares the pointers without reading the player.
void TennisAIMgr::ForgetPlayer(const CTennisPlayer* player)
{
    if (player != nullptr && m_targetPlayer == player)
        m_targetPlayer = nullptr;
}
