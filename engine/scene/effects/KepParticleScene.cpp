/*
 * Turns a particle scene file into emitters owned by the particle manager. KepLoadParticleScene
 * walks the file's sections by index; LoadGroup reads one section, loads the definition it names
 * and has MakeEmitters build the requested number of emitters. Sections are handled in file order,
 * and the first one that fails stops the walk.
 */
#include "engine/scene/effects/KepParticleScene.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"
#include "engine/scene/effects/KepParticleDefinition.h"
#include "engine/scene/effects/KepParticleMgr.h"

#include <cstring>

namespace
{
// A count from the file makes that many emitters, each with its own arrays and texture: more
// than the manager could ever draw (1500 quads) in one group is a damaged file, not a scene.
const int MaxGroupCount = 256;

// One section's settings. The text "NULL" in m_nameOverride means that the definition keeps its
// own name.
struct SceneGroup
{
    char m_file[256];
    char m_nameOverride[SSParam::TextSize];
    float m_position[3];
    float m_scalePos;
    float m_scaleSize;
    float m_speed;
    int m_count;
};

// Gives every field a value even when its key is absent, so LoadGroup can pass an uninitialised
// group. An empty m_file marks a section without a file.
void ReadGroup(IKepIniParser* parser, SceneGroup* group)
{
    const char* file = parser->FindValue("File");
    KepCopyText(group->m_file, sizeof(group->m_file), file != nullptr ? file : "");
    const char* name = parser->FindValue("Name_Override");
    KepCopyText(group->m_nameOverride, sizeof(group->m_nameOverride), name != nullptr ? name : "NULL");
    parser->GetFloatArrayFill("Position", 0.0f, group->m_position, 3, ',');
    parser->GetFloat("Scale_Pos", 1.0f, &group->m_scalePos);
    parser->GetFloat("Scale_Size", 1.0f, &group->m_scaleSize);
    parser->GetFloat("Speed", 1.0f, &group->m_speed);
    group->m_count = 1;
    parser->GetInt("Count", 1, &group->m_count);
    // Only the upper end is limited: 1000 becomes 256, while 0 or a negative count makes no
    // emitters and the walk still goes on.
    if (group->m_count > MaxGroupCount)
    {
        KepTraceA("Particle scene: Count %d of '%s' is cut to %d emitters.\n", group->m_count, group->m_file,
                  MaxGroupCount);
        group->m_count = MaxGroupCount;
    }
}

// Each emitter is finished before AddEmitter hands it to the manager, which then owns it.
void MakeEmitters(IKepEngine* engine, const SceneGroup& group, const SSParam& params)
{
    KepParticleMgr* manager = KepParticleMgr::GetInstance();
    const D3DXVECTOR3 position(group.m_position[0], group.m_position[1], group.m_position[2]);
    for (int made = 0; made < group.m_count; ++made)
    {
        KepParticleEmit* emitter = new KepParticleEmit(engine);
        emitter->SetAutoLoaded(true);
        emitter->SetPosition(&position, true);
        emitter->SetDefinition(&params);
        emitter->Build();
        emitter->SetPositionScale(group.m_scalePos);
        emitter->SetSizeScale(group.m_scaleSize);
        emitter->SetSpeed(group.m_speed);
        manager->AddEmitter(emitter);
    }
}

// False ends the walk.
bool LoadGroup(IKepEngine* engine, IKepIniParser* parser, int index)
{
    if (!parser->SelectSectionByIndex(index) || _stricmp(parser->GetCurrentSectionName(), "Particle") != 0)
        return false;
    SceneGroup group;
    ReadGroup(parser, &group);
    if (group.m_file[0] == '\0')
        return false;
    IKepStream* stream = KepStreamFactory::OpenFromEncryptedFileExt(group.m_file, "set", nullptr);
    if (stream == nullptr)
        return false;
    SSParam params;
    // The defaults go in before the definition is read, and the name override comes last so that
    // it has the final word.
    KepSetParticleDefaults(&params);
    LoadParticleDefinition(stream, &params);
    if (std::strcmp(group.m_nameOverride, "NULL") != 0)
        KepCopyText(params.m_ssName, sizeof(params.m_ssName), group.m_nameOverride);
    MakeEmitters(engine, group, params);
    delete stream;
    return true;
}
}

int KepLoadParticleScene(IKepEngine* engine, const char* path)
{
    IKepStream* stream = KepStreamFactory::OpenFromFile(path);
    if (stream == nullptr)
        return 1;
    IKepIniParser* parser = IKepIniParserFactory::OpenFromStream(stream, 1);
    if (parser != nullptr && parser->SelectSection("Default") && parser->GetSectionCount() >= 2)
    {
        // Section 0 is not visited, which is why at least two sections are needed. Selecting by
        // index lets many sections share the name "Particle".
        for (int index = 1; index < parser->GetSectionCount(); ++index)
        {
            if (!LoadGroup(engine, parser, index))
                break;
        }
    }
    // The parser was opened on the stream, so it goes first. The result is 0 even if no emitter
    // was made.
    delete parser;
    KepResourceManager::CloseStream(stream);
    return 0;
}
