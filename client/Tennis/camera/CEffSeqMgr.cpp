/*
 * Loads numbered effect scripts into memory and plays them on match players against a millisecond
 * clock. LoadList reads how many scripts there are and loads them in order, so a script's number
 * is the index Play takes. Play only queues a running instance; Update advances its clock, hands
 * due entries to Fire and drops the instance once its time is up. Running instances refer to their
 * sequence by index, so the loaded list must outlive them.
 */
#include "client/Tennis/camera/CEffSeqMgr.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/config/ClientLinks.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <algorithm>
#include <cstdio>

namespace
{
const char kParseError[] = "An Error has occurred trying to open (%s) for parsing. \n";

// The stream and the INI parser over it, the parser deleted first.
struct IniFile
{
    std::unique_ptr<IKepStream> stream;
    std::unique_ptr<IKepIniParser> parser;

    ~IniFile() { parser.reset(); }

    bool Open(const char* path, int allowDuplicateSections)
    {
        stream.reset(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
        if (!stream)
            return false;
        parser.reset(IKepIniParserFactory::OpenFromStream(stream.get(), allowDuplicateSections));
        if (!parser)
        {
            KepTraceA(kParseError, path);
            return false;
        }
        return true;
    }
};

// Exactly three comma-separated numbers are needed; with fewer, out keeps its old value.
bool ReadVector(IKepIniParser* ini, const char* key, D3DXVECTOR3* out)
{
    float values[3] = {};
    if (ini->QueryFloatArray(key, values, 3, ',') != 3)
        return false;
    *out = D3DXVECTOR3(values[0], values[1], values[2]);
    return true;
}

// An index outside its table would play another table's slot or nothing: read as none.
int32_t CheckedEffect(const char* path, const char* key, int value, int count)
{
    // -1 is the file's own way to say none and passes without a trace. With a count of 48, 47 is
    // kept, while 48 or -2 is traced and becomes -1.
    if (value == -1 || (value >= 0 && value < count))
        return value;
    KepTraceA("(%s) %s %d is not an effect of its table (0 to %d): none is played.\n", path, key, value, count - 1);
    return -1;
}

// One failed query refuses the entry, and with it the whole load. An effect index outside its
// table does not: it is only silenced.
bool ReadEntry(IKepIniParser* ini, const char* path, EffSeqEntry* entry)
{
    int effect1 = -1;
    int effect2 = -1;
    int sound = -1;
    unsigned time = 0;
    if (!ini->QueryUInt("Time", &time) || !ini->QueryBool("Attach", &entry->m_attach) ||
        !ReadVector(ini, "Pos", &entry->m_position) || !ReadVector(ini, "Head", &entry->m_heading) ||
        !ini->QueryFloat("Scale", &entry->m_scale) || !ini->QueryInt("Eff1ID", &effect1) ||
        !ini->QueryInt("Eff2ID", &effect2) ||
        !ini->QueryString("ParPath", entry->m_particlePath, sizeof(entry->m_particlePath)) ||
        !ini->QueryString("ParBone", entry->m_particleBone, sizeof(entry->m_particleBone)) ||
        !ini->QueryInt("SoundID", &sound))
        return false;
    entry->m_time = time;
    entry->m_effect1 = CheckedEffect(path, "Eff1ID", effect1, IMatch::kGlobalEffectCount);
    entry->m_effect2 = CheckedEffect(path, "Eff2ID", effect2, IMatch::kGuardianEffectCount);
    entry->m_sound = sound;
    entry->m_hasParticle = entry->m_particlePath[0] != '\0';
    return true;
}

}

CEffSeqMgr& CEffSeqMgr::GetInstance()
{
    static CEffSeqMgr instance;
    return instance;
}

// The old sequences go before the new list is opened, so a failed load does not bring them back. A
// failure midway leaves the files read before it loaded. A list without a Default section counts
// as zero sequences and succeeds.
bool CEffSeqMgr::LoadList(const char* listPath)
{
    Release();
    m_count = 0;
    if (listPath == nullptr)
        return false;
    bool loaded = true;
    {
        // The inner scope closes the list before the sequence files are opened.
        IniFile file;
        if (!file.Open(listPath, 0))
            return false;
        if (file.parser->SelectSection("Default"))
        {
            unsigned count = static_cast<unsigned>(m_count);
            loaded = file.parser->GetUInt("EffSeqCnt", count, &count);
            // A count past int's range reads as none at all, not as a negative one.
            m_count = count > 0x7FFFFFFFu ? 0 : static_cast<int32_t>(count);
        }
    }
    return loaded && LoadSequences();
}

bool CEffSeqMgr::LoadSequences()
{
    for (int32_t index = 0; index < m_count; ++index)
    {
        char path[64];
        // Numbering starts at 0 without gaps: a count of 3 needs EffSeq000.ini to EffSeq002.ini.
        std::snprintf(path, sizeof(path), "Res/Script/EffSeq/EffSeq%03d.ini", static_cast<int>(index));
        if (!LoadSequence(path))
            return false;
    }
    return true;
}

// The sequence is appended only after the whole file has been read, so a refused file adds nothing
// and shifts no index.
bool CEffSeqMgr::LoadSequence(const char* path)
{
    if (path == nullptr)
        return false;
    IniFile file;
    // Duplicate section names are allowed here because every entry is a section called AddEffSeq.
    if (!file.Open(path, 1))
        return false;
    IKepIniParser* ini = file.parser.get();
    std::unique_ptr<EffSeq> sequence(new EffSeq);
    // Without this section the total stays 0, and Update ends such a sequence before any entry
    // fires.
    if (ini->SelectSection("Default"))
    {
        unsigned total = 0;
        if (!ini->QueryUInt("TotalTime", &total))
            return false;
        sequence->m_totalTime = total;
    }
    const int sections = ini->GetSectionCount();
    // Section 0 is passed over without a look at its name; every later one must be AddEffSeq, in
    // any letter case.
    for (int index = 1; index < sections; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
        {
            KepTraceA("(%s) ERROR: Failed to read section by index(%d).\n", path, index);
            return false;
        }
        if (_stricmp(ini->GetCurrentSectionName(), "AddEffSeq") != 0)
            return false;
        EffSeqEntry entry;
        if (!ReadEntry(ini, path, &entry))
            return false;
        sequence->m_entries.push_back(entry);
    }
    m_sequences.push_back(std::move(sequence));
    return true;
}

// The pointer stays good while further sequences are loaded, since each is allocated on its own,
// but not past Release.
const EffSeq* CEffSeqMgr::GetSequence(int index) const
{
    return index >= 0 && index < GetSequenceCount() ? m_sequences[static_cast<size_t>(index)].get() : nullptr;
}

// Nothing fires until the next Update. The same sequence may run several times at once, each run
// with its own clock and fired list.
bool CEffSeqMgr::Play(int playerId, int index)
{
    if (index < 0 || index >= GetSequenceCount())
        return false;
    std::unique_ptr<Instance> instance(new Instance);
    instance->m_player = playerId;
    instance->m_sequence = index;
    m_running.push_back(std::move(instance));
    return true;
}

void CEffSeqMgr::Update(float t, IEffSeqHost* host)
{
    for (const auto& instance : m_running)
    {
        const EffSeq& sequence = *m_sequences[static_cast<size_t>(instance->m_sequence)];
        // The end is tested before the clock moves, so the frame that passes the total still fires
        // its due entries. With a total of 1000, 990 elapsed and a step of 20, the clock reaches
        // 1010: an entry at 1005 fires, one at 1020 never does, and the next Update ends the run.
        if (static_cast<float>(sequence.m_totalTime) <= instance->m_elapsed)
        {
            instance->m_done = true;
            continue;
        }
        instance->m_elapsed += t;
        for (size_t index = 0; index < sequence.m_entries.size(); ++index)
        {
            const EffSeqEntry& entry = sequence.m_entries[index];
            const int entryIndex = static_cast<int>(index);
            // Entries need not be sorted by time; those due in the same frame fire in file order,
            // each once per run.
            if (static_cast<float>(entry.m_time) > instance->m_elapsed ||
                std::find(instance->m_fired.begin(), instance->m_fired.end(), entryIndex) != instance->m_fired.end())
                continue;
            instance->m_fired.push_back(entryIndex);
            Fire(instance.get(), entry, host);
        }
    }
    // Finished runs are erased in a second pass, because erasing inside the loop above would
    // invalidate its iterator.
    for (auto it = m_running.begin(); it != m_running.end();)
    {
        if (!(*it)->m_done)
        {
            ++it;
            continue;
        }
        EndInstance(**it);
        it = m_running.erase(it);
    }
}

void CEffSeqMgr::Fire(Instance* instance, const EffSeqEntry& entry, IEffSeqHost* host)
{
    if (host != nullptr && entry.m_attach)
    {
        if (entry.m_effect1 != -1)
            host->PlayOnPlayer(instance->m_player, entry.m_effect1, false, entry.m_scale);
        if (entry.m_effect2 != -1)
            host->PlayOnPlayer(instance->m_player, entry.m_effect2, true, entry.m_scale);
    }
    else if (host != nullptr)
    {
        // Placed effects are the sequence's: their handles are kept to stop them when it ends.
        const int32_t effects[2] = { entry.m_effect1, entry.m_effect2 };
        // Slot 0 is the global table and slot 1 the guardian table, which is what the flag passed
        // to the host says.
        for (int table = 0; table < 2; ++table)
        {
            if (effects[table] == -1)
                continue;
            const int handle =
                host->PlayPlaced(effects[table], table == 1, entry.m_scale, entry.m_position, entry.m_heading);
            if (handle != 0)
                instance->m_effectHandles.push_back(handle);
        }
    }
    if (entry.m_sound != -1)
        GetMatchSound()->PlayEffectSound(entry.m_sound, false);
}

// The handles are not cleared here, so the caller must discard the instance right afterwards, as
// Update and StopAll do.
void CEffSeqMgr::EndInstance(const Instance& instance)
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr)
        return;
    // Effects attached to a player are the player's to end.
    for (int handle : instance.m_effectHandles)
        engine->StopEffect(handle);
}

// Entries that have not fired yet are dropped; the loaded sequences stay ready for Play.
void CEffSeqMgr::StopAll()
{
    for (const auto& instance : m_running)
        EndInstance(*instance);
    m_running.clear();
}

void CEffSeqMgr::Release()
{
    // Runs must go first: Update looks up their sequence by index without a check.
    StopAll();
    m_sequences.clear();
}
