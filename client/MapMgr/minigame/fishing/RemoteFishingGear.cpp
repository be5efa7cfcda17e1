/*
 * Replays the fishing of a character that the local player does not control. Setters store the
 * step, landing point, fish id and nibble; Update checks which motion the owner plays, then lets
 * the step decide how the float moves and where the line ends. Any motion outside fishing and
 * picking up clears the landing, fish and nibble, so the next cast starts fresh. Bind has to come
 * first, since Update does nothing without an owner.
 */
#include "client/MapMgr/minigame/fishing/RemoteFishingGear.h"

#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/IMiniGameHolder.h"
#include "client/MapMgr/objects/MapObject.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <algorithm>

namespace
{

const D3DXVECTOR3 kEffectDirection(0.0f, 0.0f, 1.0f);
// The stretch of the pick-up motion, as animation progress, in which the fruit follows the hand.
const float kPickFrom = 0.3f;
const float kPickTo = 0.85f;

}

RemoteFishingGear::RemoteFishingGear()
    : m_owner(nullptr), m_step(kNoStep), m_landingKnown(0), m_landingPoint(0.0f, 0.0f, 0.0f), m_fishId(-1),
      m_reelBone(-1), m_nibbleEffectPlaying(0), m_nibbleEffect(0), m_nibble(0), m_splashPlayed(0), m_floatPlaced(0)
{
    m_float.SetScale(kFloatScale);
}

void RemoteFishingGear::Bind(IMiniGameHolder* owner)
{
    m_owner = owner;
    m_float.Load();
    D3DXVECTOR3 tip(0.0f, 0.0f, 0.0f);
    if (owner != nullptr)
        owner->GetHeldItemBonePosition(&tip);
    m_line.Reset(tip);
    m_landingKnown = 0;
    m_step = kNoStep;
}

void RemoteFishingGear::SetLanding(const D3DXVECTOR3& point)
{
    m_landingPoint = point;
    m_landingKnown = 1;
}

// The point itself stays stored, but Render ignores it until SetLanding raises the flag again. The
// splash and placed flags must drop too, or the next cast would leave the float at the old spot.
void RemoteFishingGear::ClearLanding()
{
    m_landingKnown = 0;
    m_fishId = -1;
    m_nibble = 0;
    m_splashPlayed = 0;
    m_floatPlaced = 0;
}

void RemoteFishingGear::StopNibbleEffect()
{
    // A handle of 0 means the waiting step got no effect to stop. Both fields are cleared
    // regardless, so the per-frame calls do nothing more.
    if (m_nibbleEffectPlaying && m_nibbleEffect != 0)
    {
        if (IKepEngine* engine = MapObject::GetEngine())
            engine->StopEffect(m_nibbleEffect);
    }
    m_nibbleEffectPlaying = 0;
    m_nibbleEffect = 0;
}

void RemoteFishingGear::ReleaseFloat()
{
    m_float.Release();
}

void RemoteFishingGear::PlaceFloat()
{
    m_float.SetPosition(m_landingPoint);
    m_float.SetMotion(FishFloat::kFloating, 0.0f, 0);
    m_floatPlaced = 1;
}

void RemoteFishingGear::UpdateOtherMotion()
{
    if (m_owner->GetPlayedMotion() != IMiniGameHolder::MotionPickUp)
    {
        StopNibbleEffect();
        ClearLanding();
        return;
    }
    if (m_step != kPickingFruit)
        return;
    GathererMgr* gatherer = GathererMgr::GetInstance();
    ClientFruit* fruit = gatherer->IsActive() ? gatherer->GetFruit(m_owner->GetFruitSlot()) : nullptr;
    if (fruit == nullptr)
        return;
    const float position = m_owner->GetAnimProgress();
    // The ready state keeps ClientFruit::Update from running its fall, so gravity does not pull
    // the fruit from the hand. At progress 0.5 it follows the hand, at 0.9 it stays where the hand
    // left it, at 1.0 it is freed.
    if (position >= kPickFrom && position <= kPickTo)
    {
        D3DXVECTOR3 hand;
        m_owner->GetHeldItemBonePosition(&hand);
        fruit->SetState(ClientFruit::kStateReady);
        fruit->SetPosition(hand);
    }
    if (position >= 1.0f)
        fruit->SetActive(false);
}

void RemoteFishingGear::UpdateWaiting(const D3DXVECTOR3& rodTip)
{
    D3DXVECTOR3 end = m_landingPoint;
    if (m_landingKnown)
    {
        // Done once per cast: placing the float every frame would put it back into the floating
        // motion and override the nibble.
        if (!m_splashPlayed)
        {
            m_splashPlayed = 1;
            if (IMapEffects* effects = GetMapEffects())
                effects->PlayEffect(kLandingEffect, 1.0f, &m_landingPoint, &kEffectDirection);
            PlaceFloat();
        }
        if (m_nibble && !m_nibbleEffectPlaying)
        {
            m_nibbleEffectPlaying = 1;
            if (IMapEffects* effects = GetMapEffects())
                m_nibbleEffect = effects->PlayEffectAt(kNibbleEffect, 1.0f, &m_landingPoint, &kEffectDirection);
            m_float.SetMotion(FishFloat::kNibble, 0.0f, 0);
        }
        m_float.GetBoneWorldPosition(&end);
    }
    m_line.SetEnds(&rodTip, nullptr, nullptr, &end, true);
    m_line.Build(1.0f);
}

void RemoteFishingGear::UpdateStruggle(const D3DXVECTOR3& rodTip)
{
    m_float.SetMotion(FishFloat::kPulledUnder, 0.0f, 0);
    StopNibbleEffect();
    // The struggle may begin before any waiting frame has placed the float.
    if (!m_floatPlaced)
        PlaceFloat();
    D3DXVECTOR3 end;
    m_float.GetBoneWorldPosition(&end);
    // An id of -1 means no fish was reported, and a fish in any state but biting is left where it
    // is.
    if (m_fishId >= 0)
    {
        ClientFish* fish = ClientFishingMgr::GetInstance()->GetFishWithID(m_fishId);
        if (fish != nullptr && fish->GetState() == ClientFish::kBiting)
            fish->HangFrom(end);
    }
    m_line.SetEnds(&rodTip, nullptr, nullptr, &end, false);
    m_line.Build(1.0f);
}

void RemoteFishingGear::UpdateReeling(const D3DXVECTOR3& rodTip)
{
    m_float.SetMotion(FishFloat::kFloating, 0.0f, 100);
    StopNibbleEffect();
    const float p = m_owner->GetAnimProgress();
    // The character's own position stands in when there is no model, no reel bone or the bone
    // lookup fails.
    D3DXVECTOR3 reel = m_owner->GetPosition();
    D3DXMATRIX bone;
    IKepObject* model = m_owner->GetModel();
    if (model != nullptr && m_reelBone >= 0 && model->GetBoneMatrix(&bone, m_reelBone) == 0)
        reel = D3DXVECTOR3(bone._41, bone._42, bone._43);
    // The float reaches the reel in the first half of the motion: p = 0.25 puts it halfway, p =
    // 0.5 at the reel, where the cap holds it. The scale shrinks to 0 at p = 1 and is capped at
    // kFloatScale.
    m_float.SetPosition(m_landingPoint + (reel - m_landingPoint) * std::min(2.0f * p, 1.0f));
    m_float.SetScale(std::min((1.0f - p) * FishFloat::kRestScale, kFloatScale));
    D3DXVECTOR3 end;
    m_float.GetBoneWorldPosition(&end);
    if (m_fishId >= 0)
    {
        ClientFish* fish = ClientFishingMgr::GetInstance()->GetFishWithID(m_fishId);
        if (fish != nullptr && fish->GetState() == ClientFish::kCaptured)
            fish->HangFrom(end);
    }
    m_line.SetEnds(&rodTip, nullptr, nullptr, &end, false);
    m_line.Build(0.0f);
}

void RemoteFishingGear::Update(float seconds)
{
    // The local player's own actions show its fishing and hold its fruit; its queued steps still
    // reach the pending motions that set a step here.
    if (m_owner == nullptr || m_owner->IsLocalPlayer())
        return;
    const int motion = m_owner->GetPlayedMotion();
    // Relies on the fishing motions forming one unbroken range in the enum; a motion added between
    // these two would count as fishing.
    if (motion < IMiniGameHolder::MotionThrowLure || motion > IMiniGameHolder::MotionFishFinish)
    {
        UpdateOtherMotion();
        return;
    }
    m_float.Update(seconds);
    D3DXVECTOR3 rodTip;
    m_owner->GetHeldItemBonePosition(&rodTip);
    switch (m_step)
    {
    case kCast:
        m_line.SetEnds(&rodTip, nullptr, nullptr, &m_landingPoint, false);
        m_line.Build(0.0f);
        break;
    case kWaiting:
        UpdateWaiting(rodTip);
        break;
    case kStruggle:
        UpdateStruggle(rodTip);
        break;
    case kReeling:
        UpdateReeling(rodTip);
        break;
    default:
        break;
    }
}

void RemoteFishingGear::Render()
{
    if (!m_landingKnown)
        return;
    if (m_floatPlaced)
        m_float.Render();
    DrawLine();
}

void RemoteFishingGear::SetLineEnds(const D3DXVECTOR3* start, const D3DXVECTOR3* control1, const D3DXVECTOR3* control2,
                                    const D3DXVECTOR3* end)
{
    // The last argument is true only in the waiting step, matching what the Update methods pass
    // for each step.
    m_line.SetEnds(start, control1, control2, end, m_step == kWaiting);
}

void RemoteFishingGear::BuildLine(float tension)
{
    m_line.Build(tension);
}

void RemoteFishingGear::DrawLine()
{
    m_line.Draw(MapObject::GetEngine());
}
