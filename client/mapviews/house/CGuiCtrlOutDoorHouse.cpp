/*
 * Draws the outside of a house for one house level in a GUI control, turning the view by moving
 * the camera rather than the model. Loading creates one model per level and ends in OnInit, which
 * resets the angle and reads the player's level. RenderModel computes the camera and passes this
 * object to the shared frame routine as its drawing passes. The passes pick their model through
 * ShownModel, so a level without a loaded model draws no house.
 */
#include "client/mapviews/house/CGuiCtrlOutDoorHouse.h"

#include "client/MapMgr/objects/MapObject.h"
#include "client/config/ClientLinks.h"
#include "client/data/UserInfo.h"
#include "client/popups/common/CustomControlCreators.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <new>

namespace
{
// House levels 1 and 2.
const char* const kModelFiles[CGuiCtrlOutDoorHouse::ModelCount] = {
    "Res/MapRes/DecoRes/Mesh00/House00.dat",
    "Res/MapRes/DecoRes/Mesh00/House01.dat",
};
const float kDistance = 37.5f;
const float kEyeHeight = 25.0f;
const float kLookHeight = 11.0f;
const D3DXVECTOR3 kStand(0.0f, 6.0f, 0.0f);
const D3DXVECTOR3 kFacing(0.0f, 0.0f, 1.0f);
const float kScale = 0.17f;
}

KepGuiControl* CreateGuiCtrlOutDoorHouse(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlOutDoorHouse(owningLayout);
}

CGuiCtrlOutDoorHouse::CGuiCtrlOutDoorHouse(KepGuiDialog* owningLayout)
    : CGuiModelViewControl(owningLayout, TypeId), m_houseType(-1), m_models()
{
}

CGuiCtrlOutDoorHouse::~CGuiCtrlOutDoorHouse() = default;

bool CGuiCtrlOutDoorHouse::LoadFromXml(const char* name, IKepXmlParser* parser,
                                       const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    for (int index = 0; index < ModelCount; ++index)
    {
        // A repeated load keeps the objects it already has, including one whose file failed, so
        // that file is not tried again.
        if (m_models[index])
            continue;
        m_models[index].reset(new MapObject());
        if (!m_models[index]->LoadModel(kModelFiles[index]))
            KepTraceA("The house model %s did not load; its level shows no house.\n", kModelFiles[index]);
    }
    return OnInit();
}

bool CGuiCtrlOutDoorHouse::OnInit()
{
    m_rotation = 0.0f;
    m_houseType = g_userInfo.GetHouseLevel();
    return true;
}

MapObject* CGuiCtrlOutDoorHouse::GetModel(int houseLevel) const
{
    // Level 1 uses slot 0 and level 2 slot 1; 0, 3 or the initial -1 gives null.
    return houseLevel >= 1 && houseLevel <= ModelCount ? m_models[houseLevel - 1].get() : nullptr;
}

MapObject* CGuiCtrlOutDoorHouse::ShownModel() const
{
    MapObject* model = GetModel(m_houseType);
    // The object exists even when its file did not load, so the inner model is tested too and the
    // passes can use GetModel() directly.
    return model != nullptr && model->GetModel() != nullptr ? model : nullptr;
}

void CGuiCtrlOutDoorHouse::RenderModel()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr)
        return;
    // At rotation 0 the eye is at (0, 25, 37.5); a quarter turn takes it to (37.5, 25, 0).
    const D3DXVECTOR3 eye(std::sin(m_rotation) * kDistance, kEyeHeight, std::cos(m_rotation) * kDistance);
    const D3DXVECTOR3 target(0.0f, kLookHeight, 0.0f);
    // Without a model for the house level the frame still runs (depth cleared, effects drawn).
    RenderModelViewFrame(engine, GetScreenRect(), eye, target, m_animate, this);
}

void CGuiCtrlOutDoorHouse::PlaceModels()
{
    MapObject* house = ShownModel();
    if (house == nullptr)
        return;
    house->m_position = kStand;
    house->m_facing = kFacing;
    house->m_scale = kScale;
    house->GetModel()->SetAlpha(1.0f);
}

void CGuiCtrlOutDoorHouse::DrawOpaque(float dt)
{
    MapObject* house = ShownModel();
    if (house == nullptr)
        return;
    // Time advances only in this pass; another Update in DrawTranslucent would move the model
    // twice in a frame.
    house->Update(nullptr, dt);
    house->Render();
}

void CGuiCtrlOutDoorHouse::DrawTranslucent()
{
    MapObject* house = ShownModel();
    if (house != nullptr)
        house->RenderTranslucent();
}
