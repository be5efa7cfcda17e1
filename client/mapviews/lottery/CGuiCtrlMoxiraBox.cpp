/*
 * Draws two map objects supplied by the owner inside a GUI rectangle and plays a loop and an
 * opening effect at the first one. LoadFromXml creates the effects and then runs OnInit, which
 * clears the models, so SetBoxModels has to come after loading. RenderModel passes the camera to
 * RenderModelViewFrame, which calls back PlaceModels, DrawOpaque and DrawTranslucent. Those three
 * use both models without a check, because RenderModel has already returned if one is missing. The
 * models stay the owner's; the effects are released here.
 */
#include "client/mapviews/lottery/CGuiCtrlMoxiraBox.h"

#include "client/MapMgr/objects/MapObject.h"
#include "client/config/ClientLinks.h"
#include "client/popups/common/CustomControlCreators.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <new>

namespace
{
const char* const kLoopEffectFile = "Res/Effect/EftC/EF_Item_Cube_Loop.Eft";
const char* const kOpenEffectFile = "Res/Effect/EftC/EF_Item_Cube_Open.Eft";
const float kDistance = 37.5f;
const float kHeight = 11.0f;
const D3DXVECTOR3 kStand(0.0f, 6.0f, 0.0f);
const D3DXVECTOR3 kFacing(0.0f, 0.0f, 1.0f);
// An opening that has reached its end goes back to the idle motion.
const float kOpeningDone = 0.999f;

IKepEffect* CreateEffect(const char* file)
{
    IKepEngine* engine = GetDisplayEngine();
    IKepEffect* effect = nullptr;
    if (engine == nullptr || engine->CreateKepEffect(file, &effect) != 0)
    {
        KepTraceA("Effect %s did not load; it plays nothing.\n", file);
        return nullptr;
    }
    return effect;
}

void ReturnWhenOpened(MapObject* box)
{
    // Both conditions count: a finished motion other than the opening is left alone. At progress
    // 0.998 the lid motion goes on; at 1.0 the box blends back to motion 0 over 100 ms.
    if (box->GetRequestedMotion() == CGuiCtrlMoxiraBox::MotionOpening && box->GetAnimProgress() > kOpeningDone)
        box->SetMotion(0, 0.0f, CGuiCtrlMoxiraBox::ReturnBlendMs);
}
}

KepGuiControl* CreateGuiCtrlMoxiraBox(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlMoxiraBox(owningLayout);
}

CGuiCtrlMoxiraBox::CGuiCtrlMoxiraBox(KepGuiDialog* owningLayout)
    : CGuiModelViewControl(owningLayout, TypeId), m_first(nullptr), m_second(nullptr), m_loopEffect(nullptr),
      m_openEffect(nullptr), m_loopId(0)
{
}

CGuiCtrlMoxiraBox::~CGuiCtrlMoxiraBox()
{
    if (m_loopEffect != nullptr)
        m_loopEffect->Release();
    if (m_openEffect != nullptr)
        m_openEffect->Release();
}

bool CGuiCtrlMoxiraBox::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    m_loopEffect = CreateEffect(kLoopEffectFile);
    m_openEffect = CreateEffect(kOpenEffectFile);
    return OnInit();
}

bool CGuiCtrlMoxiraBox::OnInit()
{
    m_rotation = 0.0f;
    // The pointers are only dropped, not deleted, and until SetBoxModels sets them again nothing
    // is drawn or played.
    m_first = nullptr;
    m_second = nullptr;
    return true;
}

void CGuiCtrlMoxiraBox::SetBoxModels(MapObject* first, MapObject* second)
{
    m_first = first;
    m_second = second;
}

void CGuiCtrlMoxiraBox::PlayLoopEffect()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr || m_loopEffect == nullptr || m_first == nullptr)
        return;
    // The address of m_loopId goes along so that StopEffect has an id to end this loop with.
    engine->PlayEffect(m_loopEffect, Scale, &m_first->m_position, &m_first->m_facing, nullptr, &m_loopId, 0);
}

void CGuiCtrlMoxiraBox::PlayOpenEffect()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr || m_openEffect == nullptr || m_first == nullptr)
        return;
    // This id is local, so StopEffect, which knows just the loop's id, leaves the opening effect
    // alone.
    int id = 0;
    engine->PlayEffect(m_openEffect, Scale, &m_first->m_position, &m_first->m_facing, nullptr, &id, 0);
}

void CGuiCtrlMoxiraBox::StopEffect()
{
    IKepEngine* engine = GetDisplayEngine();
    if (m_loopId != 0 && engine != nullptr)
        engine->StopEffect(m_loopId);
    // Cleared even without an engine, so a second call has nothing to stop.
    m_loopId = 0;
}

void CGuiCtrlMoxiraBox::RenderModel()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr || m_first == nullptr || m_second == nullptr || m_first->GetModel() == nullptr ||
        m_second->GetModel() == nullptr)
        return;
    // The eye circles the models at a fixed distance: rotation 0 gives (0, 11, 37.5) and a quarter
    // turn gives (37.5, 11, 0). The target has the same height, so the look is level.
    const D3DXVECTOR3 eye(std::sin(m_rotation) * kDistance, kHeight, std::cos(m_rotation) * kDistance);
    const D3DXVECTOR3 target(0.0f, kHeight, 0.0f);
    RenderModelViewFrame(engine, GetScreenRect(), eye, target, m_animate, this);
}

void CGuiCtrlMoxiraBox::PlaceModels()
{
    for (MapObject* box : { m_first, m_second })
    {
        // Both boxes share one spot and direction, set again on every drawn frame, so a position
        // given to them elsewhere does not last.
        box->m_position = kStand;
        box->m_facing = kFacing;
        box->m_scale = Scale;
    }
    m_first->GetModel()->SetAlpha(1.0f);
}

void CGuiCtrlMoxiraBox::DrawOpaque(float dt)
{
    for (MapObject* box : { m_first, m_second })
    {
        // The end of the opening is tested after the draw, so the frame that reaches it is still
        // shown before the box turns back to idle.
        box->Update(nullptr, dt);
        box->Render();
        ReturnWhenOpened(box);
    }
}

void CGuiCtrlMoxiraBox::DrawTranslucent()
{
    m_first->RenderTranslucent();
    m_second->RenderTranslucent();
}
