/*
 * Wraps one engine mesh with its placement and an optional particle emitter tied to a bone. After
 * LoadMesh, the bone index from FindBone has to be stored with SetBone before CreateEmitter will
 * make anything. Update advances the animation and carries the emitter along, while
 * UpdateTransform builds the world matrix, draws, and starts the emitter.
 */
#include "client/Tennis/court/CStageObject.h"

#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

CStageObject::CStageObject(IKepEngine* engine) : m_engine(engine)
{
    D3DXMatrixIdentity(&m_rotation);
}

CStageObject::~CStageObject()
{
    Release();
}

bool CStageObject::LoadMesh(const char* file)
{
    // A second call keeps the mesh already loaded and reports true without looking at file.
    if (m_engine == nullptr || m_object != nullptr)
        return m_object != nullptr;
    IKepObject* object = nullptr;
    if (!m_engine->CreateKepObject(file, &object) || object == nullptr)
        return false;
    m_object = object;
    return true;
}

void CStageObject::SetRotationY(float degrees)
{
    // This rewrites the whole matrix, so the translation has to be put back after it.
    // RenderShadowCaster uses the matrix as it stands, so a later SetPosition reaches the shadow
    // only through another call here.
    D3DXMatrixRotationY(&m_rotation, degrees * 0.017453292f);
    m_rotation._41 = m_position.x;
    m_rotation._42 = m_position.y;
    m_rotation._43 = m_position.z;
}

void CStageObject::PlayAnimation(int index, float startPosition)
{
    if (m_object != nullptr)
        m_object->PlayAnimation(index, startPosition, 0);
}

void CStageObject::Update(float seconds)
{
    if (m_object == nullptr)
        return;
    m_object->Update(seconds);
    if (m_bone < 0)
        return;
    D3DXMATRIX bone;
    // Zero means success for this call, as it does for the engine object's FindBone.
    if (m_object->GetBoneMatrix(&bone, m_bone) != 0 || m_emitter == nullptr)
        return;
    const D3DXVECTOR3 point(bone._41, bone._42, bone._43);
    m_emitter->SetPosition(&point, false);
}

void CStageObject::UpdateTransform()
{
    if (m_object == nullptr)
        return;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, m_scale, m_scale, m_scale);
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &scaling, &m_rotation);
    // Replaces the translation carried over from m_rotation with the current position.
    world._41 = m_position.x;
    world._42 = m_position.y;
    world._43 = m_position.z;
    m_object->SetWorldMatrix(&world);
    m_object->Render();
    if (m_bone >= 0 && m_emitter != nullptr && !m_emitter->IsPlaying())
        m_emitter->Play();
}

void CStageObject::RenderShadowCaster()
{
    if (m_object == nullptr)
        return;
    m_object->SetWorldMatrix(&m_rotation);
    m_object->RenderUntextured();
}

void CStageObject::Release()
{
    // Both pointers are cleared, so the destructor can follow an explicit Release without
    // releasing twice.
    if (m_object != nullptr)
        m_object->Release();
    m_object = nullptr;
    // The particle manager owns the emitter: it is freed once it has finished.
    if (m_emitter != nullptr)
        m_emitter->SetSelfDestruct();
    m_emitter = nullptr;
}

int CStageObject::FindBone(const char* name)
{
    int bone = -1;
    if (m_object == nullptr || name == nullptr || name[0] == '\0' || m_object->FindBone(&bone, name) != 0)
        return -1;
    return bone;
}

bool CStageObject::CreateEmitter(const char* particleFile)
{
    if (m_engine == nullptr || m_bone < 0 || particleFile == nullptr || particleFile[0] == '\0' || m_emitter != nullptr)
        return false;
    IKepEffParticleObj* emitter = nullptr;
    if (m_engine->CreateKepParticleFromFile(particleFile, &emitter) != 0 || emitter == nullptr)
        return false;
    m_emitter = emitter;
    return true;
}
