/*
 * Holds one engine model of a fishing rod, which Load replaces and Release or the destructor lets
 * go. SetMotion only records a request; the next Update starts it, hands over the world matrix and
 * advances the animation. Drawing does nothing while no model is loaded.
 */
#include "client/MapMgr/chars/FishingRodModel.h"

#include "client/MapMgr/objects/MapObject.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <string>

FishingRodModel::FishingRodModel()
    : m_model(nullptr), m_type(-1), m_requested(kNoAnimation), m_applied(kNoAnimation), m_blendMs(0), m_start(0.0f),
      m_speed(1.0f), m_notLooped(false), m_tipBone(-1)
{
    D3DXMatrixIdentity(&m_local);
    D3DXMatrixIdentity(&m_world);
}

FishingRodModel::~FishingRodModel()
{
    Release();
}

void FishingRodModel::Release()
{
    if (m_model != nullptr)
        m_model->Release();
    // Clearing the pointer makes a second Release, such as the destructor's, do nothing.
    m_model = nullptr;
    m_tipBone = -1;
}

bool FishingRodModel::Load(int type)
{
    // The old model goes before the type is checked, so a failed Load leaves the rod empty.
    Release();
    m_type = type;
    if (type < 0 || type > 4)
        return false;
    IKepEngine* engine = MapObject::GetEngine();
    if (engine == nullptr)
        return false;
    // Type 2 gives 'A' + 2 = 'C', hence FishRod_C.dat.
    const std::string path =
        std::string("Res/MapRes/EventRes/Mesh00/FishRod_") + static_cast<char>('A' + type) + ".dat";
    IKepObject* made = nullptr;
    if (!engine->CreateKepObject(path.c_str(), &made) || made == nullptr)
        return false;
    m_model = made;
    m_model->FindBone(&m_tipBone, "Bone39");
    return true;
}

void FishingRodModel::SetMotion(int index, float start, int blendMs)
{
    if (index == m_requested)
        return;
    m_requested = index;
    m_start = start;
    m_blendMs = blendMs;
    // Without a model the motion counts as looped.
    bool looped = true;
    if (m_model != nullptr)
        m_model->IsAnimationLoopedAt(index, &looped);
    m_notLooped = !looped;
}

void FishingRodModel::Update(float seconds)
{
    if (m_model == nullptr)
        return;
    // Starts a motion once per changed request; later frames only advance it.
    if (m_requested != m_applied && m_requested != kNoAnimation)
    {
        m_applied = m_requested;
        m_model->PlayAnimation(m_applied, m_start, static_cast<unsigned>(m_blendMs));
    }
    m_model->SetWorldMatrix(&m_world);
    m_model->Update(seconds * m_speed);
}

void FishingRodModel::Render()
{
    if (m_model != nullptr)
        m_model->Render();
}

void FishingRodModel::RenderTranslucent()
{
    if (m_model != nullptr)
        m_model->RenderTranslucent();
}

void FishingRodModel::GetTipPosition(D3DXVECTOR3* out) const
{
    *out = D3DXVECTOR3(0, 0, 0);
    if (m_model == nullptr || m_tipBone < 0)
        return;
    D3DXMATRIX bone;
    // Direct3D matrices keep the translation in the fourth row, which is the bone's position.
    m_model->GetBoneMatrix(&bone, m_tipBone);
    *out = D3DXVECTOR3(bone._41, bone._42, bone._43);
}
