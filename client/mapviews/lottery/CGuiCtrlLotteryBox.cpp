/*
 * Draws the lottery scene, an NPC with a closed or an open capsule machine, and starts and stops
 * its effects. The owner supplies the three models through SetModels, and the NPC's requested
 * motion decides both which machine is drawn and whether the camera zooms. RenderModel moves the
 * camera, then passes this object to the shared frame routine as its drawing passes. It draws
 * nothing until all three models are there, and the passes rely on that check. The camera is one
 * global shared by all views.
 */
#include "client/mapviews/lottery/CGuiCtrlLotteryBox.h"

#include "client/MapMgr/objects/MapObject.h"
#include "client/config/ClientLinks.h"
#include "client/popups/common/CustomControlCreators.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
const char* const kLoopEffectFile = "Res/Effect/EftE/EF_Gacha_Loop.Eft";
const char* const kOpenEffectFile = "Res/Effect/EftE/EF_Gacha_Open.Eft";
const char* const kBallEffectFile = "Res/Effect/EftE/EF_Gacha_Ball.Eft";
const char* const kBallBone = "Bone01";
const int kFirstCapsulePart = 2;
const int kCapsuleColors = 5;
// This is also the first capsule part, so SetBallColor replaces the colour that the shuffle gave
// this part of the open machine.
const int kBallPart = 2;

const float kDistance = 37.5f;
const float kHeight = 11.0f;
const float kZoomDistance = 10.0f;
const float kZoomEyeHeight = 10.0f;
const float kZoomLookHeight = 8.0f;
const float kZoomStepPerMs = 0.05f;
const D3DXVECTOR3 kStand(0.0f, 2.0f, 0.0f);
const D3DXVECTOR3 kFacing(0.0f, 0.0f, 1.0f);

const CGuiCtrlLotteryBox::Camera kStartCamera = { kDistance, kHeight, kHeight, 0.0f, kDistance };
CGuiCtrlLotteryBox::Camera g_camera = kStartCamera;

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

void ReleaseEffect(IKepEffect** effect)
{
    if (*effect != nullptr)
        (*effect)->Release();
    *effect = nullptr;
}

// Plays an effect once; 0 when there is no effect or no engine.
int Play(IKepEffect* effect, float scale, const D3DXVECTOR3& position, const D3DXVECTOR3& facing)
{
    IKepEngine* engine = GetDisplayEngine();
    if (effect == nullptr || engine == nullptr)
        return 0;
    int id = 0;
    engine->PlayEffect(effect, scale, &position, &facing, nullptr, &id, 0);
    return id;
}

void Stop(int* id)
{
    IKepEngine* engine = GetDisplayEngine();
    if (*id != 0 && engine != nullptr)
        engine->StopEffect(*id);
    *id = 0;
}

// Moves value by step toward goal, not past it.
float StepDown(float value, float step, float floor)
{
    return std::max(value - step, floor);
}

float StepUp(float value, float step, float ceiling)
{
    return std::min(value + step, ceiling);
}
}

KepGuiControl* CreateGuiCtrlLotteryBox(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlLotteryBox(owningLayout);
}

void ShuffleCapsuleColors(MapObject* machine, MapObject* openMachine)
{
    if (machine == nullptr || openMachine == nullptr || machine->GetModel() == nullptr ||
        openMachine->GetModel() == nullptr)
        return;
    int parts = 0;
    // Only the closed machine's parts are counted. The same index goes to both models, which
    // therefore need matching part layouts for the colours to agree.
    machine->GetModel()->GetPartCount(&parts);
    for (int part = kFirstCapsulePart; part < parts; ++part)
    {
        const int color = std::rand() % kCapsuleColors;
        machine->GetModel()->SetPartVariant(part, 0, color);
        openMachine->GetModel()->SetPartVariant(part, 0, color);
    }
}

CGuiCtrlLotteryBox::CGuiCtrlLotteryBox(KepGuiDialog* owningLayout)
    : CGuiModelViewControl(owningLayout, TypeId), m_npc(nullptr), m_machine(nullptr), m_openMachine(nullptr),
      m_loopEffect(nullptr), m_openEffect(nullptr), m_ballEffect(nullptr), m_loopId(0), m_ballId(0)
{
}

CGuiCtrlLotteryBox::~CGuiCtrlLotteryBox()
{
    ReleaseEffect(&m_loopEffect);
    ReleaseEffect(&m_openEffect);
    ReleaseEffect(&m_ballEffect);
}

bool CGuiCtrlLotteryBox::LoadFromXml(const char* name, IKepXmlParser* parser,
                                     const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    m_loopEffect = CreateEffect(kLoopEffectFile);
    m_openEffect = CreateEffect(kOpenEffectFile);
    m_ballEffect = CreateEffect(kBallEffectFile);
    return OnInit();
}

bool CGuiCtrlLotteryBox::OnInit()
{
    m_rotation = 0.0f;
    // This does nothing while the machines are unset, as they are after construction; once
    // SetModels has run, another OnInit or a direct call shuffles them.
    ShuffleCapsuleColors(m_machine, m_openMachine);
    return true;
}

void CGuiCtrlLotteryBox::SetModels(MapObject* npc, MapObject* machine, MapObject* openMachine)
{
    // The pointers are borrowed: the destructor releases only the effects, so the owner must keep
    // the models alive while this view uses them.
    m_npc = npc;
    m_machine = machine;
    m_openMachine = openMachine;
}

void CGuiCtrlLotteryBox::PlayLoopEffect()
{
    const bool placed = m_machine != nullptr;
    m_loopId = Play(m_loopEffect, Scale, placed ? m_machine->m_position : D3DXVECTOR3(0, 0, 0),
                    placed ? m_machine->m_facing : kFacing);
}

void CGuiCtrlLotteryBox::PlayOpenEffects()
{
    const bool placed = m_openMachine != nullptr;
    const D3DXVECTOR3 position = placed ? m_openMachine->m_position : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 facing = placed ? m_openMachine->m_facing : kFacing;
    // The new id replaces the old one, so StopLoopEffect can no longer reach a loop started
    // earlier; that one has to be stopped first. The open effect's id is not kept, so this class
    // cannot stop it.
    m_loopId = Play(m_loopEffect, Scale, position, facing);
    Play(m_openEffect, Scale, position, facing);
}

void CGuiCtrlLotteryBox::PlayBallEffect()
{
    if (m_openMachine == nullptr)
    {
        KepTraceA("The lottery view has no open machine; no ball effect.\n");
        return;
    }
    D3DXVECTOR3 position = m_openMachine->m_position;
    IKepObject* model = m_openMachine->GetModel();
    int bone = -1;
    D3DXMATRIX boneMatrix;
    if (model != nullptr)
        model->FindBone(&bone, kBallBone);
    // Without a model the bone stays -1, so testing it first also guards the call on model. The
    // fourth row of the matrix holds the bone's translation.
    if (bone >= 0 && model->GetBoneMatrix(&boneMatrix, bone) == 0)
        position = D3DXVECTOR3(boneMatrix._41, boneMatrix._42, boneMatrix._43);
    else
        KepTraceA("The open machine has no bone %s; the ball plays at the machine.\n", kBallBone);
    m_ballId = Play(m_ballEffect, Scale, position, kFacing);
}

void CGuiCtrlLotteryBox::StopLoopEffect()
{
    Stop(&m_loopId);
}

void CGuiCtrlLotteryBox::StopBallEffect()
{
    Stop(&m_ballId);
}

void CGuiCtrlLotteryBox::SetBallColor(int color)
{
    if (m_openMachine == nullptr || m_openMachine->GetModel() == nullptr)
        return;
    // Colours run from 0 to 4: 4 is kept, while 5 and -1 both become 0.
    m_openMachine->GetModel()->SetPartVariant(kBallPart, 0, color > kCapsuleColors - 1 || color < 0 ? 0 : color);
}

const CGuiCtrlLotteryBox::Camera& CGuiCtrlLotteryBox::GetCamera()
{
    return g_camera;
}

void CGuiCtrlLotteryBox::ResetCamera()
{
    g_camera = kStartCamera;
}

bool CGuiCtrlLotteryBox::HasAllModels() const
{
    return m_npc != nullptr && m_machine != nullptr && m_openMachine != nullptr && m_npc->GetModel() != nullptr &&
           m_machine->GetModel() != nullptr && m_openMachine->GetModel() != nullptr;
}

MapObject* CGuiCtrlLotteryBox::DrawnMachine() const
{
    // Motions 0 and 1 show the closed machine, 2 and 3 the open one. The NPC is not checked for
    // null here, so HasAllModels must have passed.
    return m_npc->GetRequestedMotion() >= MotionOpening ? m_openMachine : m_machine;
}

void CGuiCtrlLotteryBox::MoveCamera(float step)
{
    Camera& camera = g_camera;
    // The eye turns with the rotation at the distance held before this frame.
    const float turnedX = std::sin(m_rotation) * camera.m_distance;
    const float turnedZ = std::cos(m_rotation) * camera.m_distance;
    if (m_npc->GetRequestedMotion() != MotionBallOut)
    {
        // Distance and heights snap back at once, but the position was computed from the old
        // distance: after a full zoom the first frame stands at distance 10 and the next at 37.5.
        camera = Camera{ kDistance, kHeight, kHeight, turnedX, turnedZ };
        return;
    }
    // Each value sinks to its own floor. With a step of 0.8 the look height goes from 11 to 8 in 4
    // frames and the distance from 37.5 to 10 in 35. During the zoom the distance does not place
    // the eye; x and z are stepped separately below.
    if (camera.m_distance > kZoomDistance)
        camera.m_distance = StepDown(camera.m_distance, step, kZoomDistance);
    if (camera.m_eyeHeight > kZoomEyeHeight)
        camera.m_eyeHeight = StepDown(camera.m_eyeHeight, step, kZoomEyeHeight);
    if (camera.m_lookHeight > kZoomLookHeight)
        camera.m_lookHeight = StepDown(camera.m_lookHeight, step, kZoomLookHeight);
    // From x 0 and z -20, x sinks toward -16 while z rises. Once x is 15 or more off the axis it
    // is left alone, so the eye passes beside the machine instead of through it.
    if (camera.m_eyeZ < -5.0f)
    {
        // Behind the machine: round its side first.
        if (camera.m_eyeX > 0.0f && camera.m_eyeX < 15.0f)
            camera.m_eyeX = StepUp(camera.m_eyeX, step, 16.0f);
        else if (camera.m_eyeX > -15.0f && camera.m_eyeX <= 0.0f)
            camera.m_eyeX = StepDown(camera.m_eyeX, step, -16.0f);
        camera.m_eyeZ += step;
        return;
    }
    // The goal is x 3, z 12, with 0.2 of slack on either side so that a nearly placed eye stays
    // put. The limit stops it from swinging past: x 3.5 with step 0.8 gives 3.0, not 2.7.
    if (camera.m_eyeX > 3.2f)
        camera.m_eyeX = StepDown(camera.m_eyeX, step, 3.0f);
    else if (camera.m_eyeX < 2.8f)
        camera.m_eyeX = StepUp(camera.m_eyeX, step, 3.0f);
    if (camera.m_eyeZ > 12.2f)
        camera.m_eyeZ = StepDown(camera.m_eyeZ, step, 12.0f);
    else if (camera.m_eyeZ < 11.8f)
        camera.m_eyeZ = StepUp(camera.m_eyeZ, step, 12.0f);
}

void CGuiCtrlLotteryBox::RenderModel()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr || !HasAllModels())
        return;
    // The step grows with the frame time, so the zoom speed does not depend on the frame rate: a
    // frame time of 16 gives 0.8 units.
    MoveCamera(engine->GetFrameTime() * kZoomStepPerMs);
    const Camera& camera = g_camera;
    const D3DXVECTOR3 eye(camera.m_eyeX, camera.m_eyeHeight, camera.m_eyeZ);
    const D3DXVECTOR3 target(0.0f, camera.m_lookHeight, 0.0f);
    RenderModelViewFrame(engine, GetScreenRect(), eye, target, m_animate, this);
}

void CGuiCtrlLotteryBox::PlaceModels()
{
    for (MapObject* machine : { m_machine, m_openMachine })
    {
        machine->m_scale = Scale;
        machine->m_position = kStand;
        machine->m_facing = kFacing;
        machine->GetModel()->SetAlpha(1.0f);
    }
    m_npc->m_scale = Scale;
    m_npc->m_position = kStand;
    m_npc->m_facing = kFacing;
}

void CGuiCtrlLotteryBox::DrawOpaque(float dt)
{
    // Both machines advance although only one is drawn, so the hidden one has not fallen behind
    // when DrawnMachine switches to it.
    m_machine->Update(nullptr, dt);
    m_openMachine->Update(nullptr, dt);
    DrawnMachine()->Render();
    m_npc->Update(nullptr, dt);
    m_npc->Render();
}

void CGuiCtrlLotteryBox::DrawTranslucent()
{
    DrawnMachine()->RenderTranslucent();
    m_npc->RenderTranslucent();
}
