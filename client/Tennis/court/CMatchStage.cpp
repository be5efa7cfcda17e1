/*
 * Builds a match's court from its stage file and keeps it for later matches that ask for the same
 * one. Setup releases the old court and calls Load, which passes this object to LoadStageInfo as
 * the builder, so the Build methods fill the lists of objects and effects. Effect records outlive
 * their playing instances: StartEffects and StopEffects deal with the instance ids, while Release
 * also drops the records. World objects and effects are raw pointers released by hand; the sky and
 * the decorations belong to smart pointers.
 */
#include "client/Tennis/court/CMatchStage.h"

#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/court/CStageObject.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

CMatchStage::CMatchStage(IKepEngine* engine) : m_engine(engine)
{
}

CMatchStage::~CMatchStage()
{
    // Release calls into the engine, so the engine must outlive the stage.
    Release();
}

bool CMatchStage::Setup(int courtIndex, int gameType, int graphicObject, bool optimizeLoading)
{
    const bool sameKeys = courtIndex == m_courtIndex && gameType == m_gameType && graphicObject == m_graphicObject;
    if (!optimizeLoading || !sameKeys)
    {
        Release();
        if (!Load(courtIndex, gameType, graphicObject))
            return false;
        // Stored only now: a court that failed is read again by the next match, not taken as loaded.
        m_courtIndex = courtIndex;
        m_gameType = gameType;
        m_graphicObject = graphicObject;
        if (m_engine != nullptr)
            m_engine->AddCollisionMesh(m_info.m_collisionFile.c_str(), nullptr);
    }
    StartEffects();
    if (m_engine != nullptr)
        m_engine->SetFogRange(m_info.m_fogNear, m_info.m_fogFar);
    return true;
}

bool CMatchStage::Load(int courtIndex, int gameType, int graphicObject)
{
    // Starts from defaults, so a setting the new stage file leaves out does not keep the previous
    // court's value.
    m_info = CStageInfo();
    return LoadStageInfo(courtIndex, gameType, graphicObject, &m_info, this);
}

void CMatchStage::SetShadowColor(const unsigned char rgba[4])
{
    if (m_engine != nullptr)
        m_engine->SetObjectTint(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void CMatchStage::BuildSky(const CStageInfo& info)
{
    m_sky.reset();
    if (m_engine == nullptr || info.m_skyFile.empty())
        return;
    m_sky.reset(new CSkyDome(m_engine));
    // Masking each channel keeps an out-of-range value from spilling into its neighbour. Alpha is
    // fixed at full: 255, 128, 0 packs to 0xFFFF8000.
    const unsigned colour = 0xFF000000u | (static_cast<unsigned>(info.m_skyColor[0] & 0xFF) << 16) |
                            (static_cast<unsigned>(info.m_skyColor[1] & 0xFF) << 8) |
                            static_cast<unsigned>(info.m_skyColor[2] & 0xFF);
    m_sky->Load(info.m_skyFile.c_str(), colour, &info.m_skyPos, info.m_skyRotation, info.m_skyScale);
}

bool CMatchStage::BuildWorld(const std::string& file)
{
    IKepObject* world = nullptr;
    if (m_engine == nullptr || !m_engine->CreateKepObject(file.c_str(), &world) || world == nullptr)
    {
        KepTraceA("The court's world %s cannot be made.\n", file.c_str());
        return false;
    }
    world->SetShadowReceiver(true);
    m_worldObjects.push_back(world);
    return true;
}

void CMatchStage::BeginSection()
{
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(GameProtocol::kKeepAlive);
    session->SendTCP(&packet);
}

bool CMatchStage::BuildObject(const std::string& file)
{
    IKepObject* object = nullptr;
    if (m_engine == nullptr || !m_engine->CreateKepObject(file.c_str(), &object) || object == nullptr)
        return false;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    object->SetWorldMatrix(&identity);
    m_worldObjects.push_back(object);
    return true;
}

void CMatchStage::BuildDecoration(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation)
{
    AddStageObject(decoration, position, rotation);
}

void CMatchStage::BuildEffect(const StageEffectEntry& effect)
{
    IKepEffect* made = nullptr;
    // Zero means success here, unlike CreateKepObject, which returns true. The pointer is reset on
    // failure so that StartEffects and Release see null.
    if (m_engine == nullptr || m_engine->CreateKepEffect(effect.m_file.c_str(), &made) != 0)
        made = nullptr;
    m_effects.push_back({ effect.m_position, effect.m_head, made });
}

void CMatchStage::AddStageObject(const StageDecoration& decoration, const D3DXVECTOR3& position, float rotation)
{
    std::unique_ptr<CStageObject> object(new CStageObject(m_engine));
    // A decoration whose mesh cannot be made is left out; the court still plays.
    if (!object->LoadMesh(decoration.m_file.c_str()))
        return;
    object->SetPosition(position);
    object->SetRotationY(rotation);
    object->SetShadow(decoration.m_shadow);
    object->SetScale(decoration.m_scale);
    object->SetCulling(decoration.m_culling);
    // The bone is set before the emitter below, which is created only when GetBone is not
    // negative.
    if (!decoration.m_boneName.empty())
        object->SetBone(object->FindBone(decoration.m_boneName.c_str()));
    // A negative position asks for a random start between 0.00 and 0.99, so copies of one
    // decoration need not move in step; a rand of 137 gives 0.37.
    const float start = decoration.m_animPos < 0.0f ? (std::rand() % 100) / 100.0f : decoration.m_animPos;
    object->PlayAnimation(decoration.m_animIndex, start);
    if (object->GetBone() >= 0 && !decoration.m_particle.empty())
        object->CreateEmitter(decoration.m_particle.c_str());
    m_stageObjects.push_back(std::move(object));
}

void CMatchStage::StartEffects()
{
    if (m_engine == nullptr)
        return;
    for (const EffectRecord& record : m_effects)
    {
        // An id still 0 after the call is taken as no instance to stop later and is not kept. Ids
        // are added to those already held, so a second start without StopEffects in between keeps
        // the ids of both sets.
        int id = 0;
        m_engine->PlayEffect(record.m_effect, 1.0f, &record.m_position, &record.m_head, nullptr, &id, 0);
        if (id != 0)
            m_playingEffects.push_back(id);
    }
}

void CMatchStage::StopEffects()
{
    if (m_engine != nullptr)
    {
        for (int id : m_playingEffects)
            m_engine->StopEffect(id);
    }
    m_playingEffects.clear();
}

void CMatchStage::ReplaceSky(std::unique_ptr<CSkyDome> sky)
{
    m_sky = std::move(sky);
}

void CMatchStage::Release()
{
    m_sky.reset();
    // Instances are stopped first, while the effects they came from are still held.
    StopEffects();
    for (IKepObject* object : m_worldObjects)
        object->Release();
    m_worldObjects.clear();
    m_stageObjects.clear();
    for (EffectRecord& record : m_effects)
    {
        if (record.m_effect != nullptr)
            record.m_effect->Release();
    }
    m_effects.clear();
    if (m_engine != nullptr)
    {
        int count = 0;
        // Counts the engine's whole collision list, so the loop empties it, not just the mesh that
        // Setup added.
        m_engine->GetCollisionMeshCount(&count);
        // From the highest index down: the engine compacts its list after each removal.
        for (int index = count - 1; index >= 0; --index)
            m_engine->RemoveCollisionMesh(index);
    }
    // With the keys at -1 the next Setup for a real court cannot match and has to load.
    m_courtIndex = -1;
    m_gameType = -1;
    m_graphicObject = -1;
}
