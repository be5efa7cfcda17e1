/*
 * Builds animated models from a table read out of an encrypted INI file. Load opens the file and
 * hands the stream to LoadFile, which appends one entry per readable section. Both creation
 * methods search those entries in table order and end in CreateFromEntry, which asks the engine
 * for the mesh and gives it the match or the town animations. The table must be loaded before
 * anything is created, since an empty one matches no model. The two free functions at the end
 * start and read motions within the number of animations the model holds at that moment.
 */
#include "client/actors/CPlayerResTable.h"

#include "client/config/ClientLinks.h"
#include "client/config/ErrorMessage.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cstdio>
#include <memory>

namespace
{

const char* const kPlayerResFile = "Res/Script/ETC/PlayerRes.ini";

// A model can take long to load: without the keep-alive the server drops a loading client.
void SendKeepAlive()
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    // In any session mode but 0 and 2 no packet goes out and the load simply continues.
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(GameProtocol::kKeepAlive);
    session->SendTCP(&packet);
}

// Reads "<prefix>0", "<prefix>1", ... up to the first missing index.
void ReadAnimationFiles(IKepIniParser* ini, const char* prefix, std::vector<std::string>* files)
{
    // Indexes run from 0 to 63. With keys 0, 1 and 3 present, two files are read and 3 is never
    // looked up, so the numbering must have no gap.
    for (int index = 0; index < CPlayerResTable::kMaxAnimationFiles; ++index)
    {
        char key[32];
        std::snprintf(key, sizeof(key), "%s%d", prefix, index);
        char file[CPlayerResTable::kAnimationFileChars + 1] = {};
        if (!ini->GetString(key, "", file, sizeof(file)))
            return;
        files->push_back(file);
    }
}

int AnimationCount(IKepObject* model)
{
    int count = 0;
    // A non-zero result is a failure and counts as no animations, which makes StartModelMotion
    // refuse any motion for that model.
    if (model->GetAnimationCount(&count) != 0)
        return 0;
    return count;
}

}

CPlayerResTable* CPlayerResTable::GetInstance()
{
    static CPlayerResTable table;
    return &table;
}

void CPlayerResTable::Load()
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(kPlayerResFile, "set", nullptr));
    if (!stream)
    {
        KepTraceA("The player models %s cannot be opened; the table keeps what it held.\n", kPlayerResFile);
        return;
    }
    LoadFile(stream.get());
}

void CPlayerResTable::LoadFile(IKepStream* stream)
{
    std::unique_ptr<IKepIniParser> ini(IKepIniParserFactory::OpenFromStream(stream, 1));
    // Nothing has been appended yet, so a stream that fails here leaves the table as it was.
    if (!ini || !ini->SelectSection("Default"))
        return;
    const int sectionCount = ini->GetSectionCount();
    for (int index = 1; index < sectionCount; ++index)
    {
        if (!ini->SelectSectionByIndex(index))
            continue;
        PlayerResEntry entry;
        unsigned modelType = 0;
        unsigned modelNumber = 0;
        unsigned matchTotal = 0;
        unsigned townTotal = 0;
        char meshFile[kMeshFileChars + 1] = {};
        ini->GetUInt("ModelType", 0, &modelType);
        ini->GetUInt("ModelNo", 0, &modelNumber);
        ini->GetString("DatName", " ", meshFile, sizeof(meshFile));
        ini->GetUInt("TotalAniCnt", 0, &matchTotal);
        ini->GetUInt("TotalQvmAniCnt", 0, &townTotal);
        entry.m_modelType = static_cast<int32_t>(modelType);
        entry.m_modelNumber = static_cast<int32_t>(modelNumber);
        entry.m_matchAnimationTotal = static_cast<int32_t>(matchTotal);
        entry.m_townAnimationTotal = static_cast<int32_t>(townTotal);
        entry.m_meshFile = meshFile;
        ReadAnimationFiles(ini.get(), "AddAniPath", &entry.m_matchAnimations);
        ReadAnimationFiles(ini.get(), "AddQvmAniPath", &entry.m_townAnimations);
        // Entries are added, never replaced. After a second load without Clear the older entries
        // still come first, and the lookups stop at the first match.
        m_entries.push_back(std::move(entry));
    }
}

void CPlayerResTable::Clear()
{
    m_entries.clear();
}

// The pointer leads into the vector, so it holds only until the next load or Clear; it should not
// be kept.
const PlayerResEntry* CPlayerResTable::GetEntry(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

IKepObject* CPlayerResTable::CreateModel(int modelType, int modelNumber, bool townSet)
{
    for (const PlayerResEntry& entry : m_entries)
    {
        if (entry.m_modelType == modelType && entry.m_modelNumber == modelNumber)
            return CreateFromEntry(entry, townSet);
    }
    return nullptr;
}

// Same search as CreateModel, but by mesh file, for callers that know no type or number.
IKepObject* CPlayerResTable::CreateModelByName(const char* meshFile, bool townSet)
{
    if (meshFile == nullptr)
        return nullptr;
    for (const PlayerResEntry& entry : m_entries)
    {
        if (_stricmp(entry.m_meshFile.c_str(), meshFile) == 0)
            return CreateFromEntry(entry, townSet);
    }
    return nullptr;
}

IKepObject* CPlayerResTable::CreateFromEntry(const PlayerResEntry& entry, bool townSet)
{
    // Sent ahead of the engine call because that call is the slow part; it goes out even if the
    // mesh then fails.
    SendKeepAlive();
    IKepEngine* engine = GetDisplayEngine();
    IKepObject* model = nullptr;
    // The order matters: the engine is tested before it is used, and a call that reports success
    // but yields no object still counts as a failure.
    if (engine == nullptr || !engine->CreateKepObject(entry.m_meshFile.c_str(), &model) || model == nullptr)
    {
        ShowErrorMessage("NoRes %s", entry.m_meshFile.c_str());
        return nullptr;
    }
    // The engine shares one mesh among its objects, so the mesh holds the set last asked for:
    // another set, or a count the files never give, is replaced whole.
    const int total = townSet ? entry.m_townAnimationTotal : entry.m_matchAnimationTotal;
    // Example: the mesh holds 40 match animations and the town set, with a total of 12, is asked
    // for. 40 is neither 0 nor 12, so all are removed and the town files are added. Had it held 12
    // already, it would be returned untouched.
    const int count = AnimationCount(model);
    if (count != 0 && count != total)
        model->RemoveAllAnimations();
    // The count is read again because the removal above may have changed it. Adding files to a
    // mesh that already has its total would append them a second time.
    if (AnimationCount(model) == total)
        return model;
    for (const std::string& file : townSet ? entry.m_townAnimations : entry.m_matchAnimations)
        model->AddAnimationFile(file.c_str());
    return model;
}

bool StartModelMotion(IKepObject* model, int motion, float position, unsigned blendMs)
{
    // With 12 animations, motions 0 to 11 pass. The null test must come first, as the count is
    // asked of the model itself.
    if (model == nullptr || motion < 0 || motion >= AnimationCount(model))
        return false;
    return model->PlayAnimation(motion, position, blendMs) == 0;
}

int GetModelMotion(IKepObject* model)
{
    if (model == nullptr)
        return -1;
    // Starts at -1 so that an engine call that writes nothing still reads as no motion.
    int motion = -1;
    if (model->GetAnimation(&motion) != 0 || motion < 0 || motion >= AnimationCount(model))
        return -1;
    return motion;
}
