/*
 * Keeps one small model's animation, place and size, draws it, and gives the point where the line
 * ends. SetMotion, SetPosition and SetScale record what is wanted; Update starts a newly requested
 * animation, and both Update and Render write the world matrix from the stored values. Without a
 * model those two do nothing.
 */
#include "client/MapMgr/minigame/fishing/FishFloat.h"

#include "client/MapMgr/minigame/MiniGameModel.h"
#include "client/MapMgr/objects/MapObject.h"
#include "engine/include/IKepObject.h"

namespace
{

const int kNoAnimation = -1;

}

FishFloat::FishFloat()
    : m_model(nullptr), m_position(0.0f, 0.0f, 0.0f), m_scale(kRestScale), m_requested(kFloating), m_blendMs(0),
      m_start(0.0f), m_applied(kNoAnimation), m_speed(1.0f), m_notLooped(false), m_bone(-1)
{
}

FishFloat::~FishFloat()
{
    Release();
}

bool FishFloat::Load()
{
    m_bone = -1;
    // Nothing counts as started on a new model, so the next Update plays the requested animation
    // even when the request has not changed.
    m_applied = kNoAnimation;
    if (!MakeMiniGameModel(MapObject::GetEngine(), kModelFile, &m_model))
        return false;
    if (m_model != nullptr)
        m_model->FindBone(&m_bone, "Bone01");
    return true;
}

void FishFloat::Release()
{
    ReleaseMiniGameModel(&m_model);
    m_bone = -1;
    m_applied = kNoAnimation;
}

void FishFloat::SetMotion(int index, float start, int blendMs)
{
    if (index == m_requested)
        return;
    m_requested = index;
    m_start = start;
    m_blendMs = blendMs;
    bool looped = true;
    if (m_model != nullptr)
        m_model->IsAnimationLoopedAt(index, &looped);
    m_notLooped = !looped;
}

void FishFloat::PlaceModel() const
{
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, m_scale, m_scale, m_scale);
    scale._41 = m_position.x;
    scale._42 = m_position.y;
    scale._43 = m_position.z;
    m_model->SetWorldMatrix(&scale);
}

void FishFloat::Update(float seconds)
{
    if (m_model == nullptr)
        return;
    if (m_requested != m_applied)
    {
        m_applied = m_requested;
        m_model->PlayAnimation(m_applied, m_start, static_cast<unsigned>(m_blendMs));
    }
    PlaceModel();
    m_model->Update(seconds * m_speed);
}

void FishFloat::Render()
{
    if (m_model == nullptr)
        return;
    PlaceModel();
    m_model->Render();
    m_model->RenderTranslucent();
}

// The matrices date from the last placing, while the position may have been set since, so only the
// bone's offset from the model's origin is taken from them. With bone x 12, world x 10 and a new
// position x 11, the result is 13.
void FishFloat::GetBoneWorldPosition(D3DXVECTOR3* out) const
{
    *out = m_position;
    if (m_model == nullptr || m_bone < 0)
        return;
    D3DXMATRIX bone;
    D3DXMATRIX world;
    if (m_model->GetBoneMatrix(&bone, m_bone) != 0 || m_model->GetWorldMatrix(&world) != 0)
        return;
    *out = m_position + D3DXVECTOR3(bone._41 - world._41, bone._42 - world._42, bone._43 - world._43);
}
