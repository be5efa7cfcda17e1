/*
 * Shows either a single furniture piece or the player's whole house interior in a GUI control.
 * Loading creates one model for each table record of kind 0 and one house model chosen by the
 * house level; the owner then selects what to show with SetShownItem and AddItem. RenderModel sets
 * up the camera and passes this object to RenderModelViewFrame, while PlaceModels, DrawOpaque and
 * DrawTranslucent position and draw the chosen model. Both modes share the selected item index,
 * and a model that did not load is treated as nothing to show.
 */
#include "client/mapviews/house/CGuiCtrlFurniture.h"

#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/config/ClientLinks.h"
#include "client/data/UserInfo.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/popups/common/CustomControlCreators.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <new>

namespace
{
const char* const kSmallInterior = "Res/MapRes/InHouseRes/Mesh00/L01.dat";
const char* const kLargeInterior = "Res/MapRes/InHouseRes/Mesh00/L02.dat";
// Distance of the camera from the vertical axis it turns around, before any shift for a house or a
// footprint.
const float kDistance = 37.5f;
const float kHeight = 11.0f;
// A piece is looked at a little higher than its stand.
const float kPieceLift = 3.0f;
const D3DXVECTOR3 kStand(0.0f, 6.0f, 0.0f);
const D3DXVECTOR3 kFacing(0.0f, 0.0f, -1.0f);
const float kHouseScale = 0.4f;
const float kPieceScale = 1.0f;

// The footprint's middle, seen from the piece turned to face the camera: types 1-14.
struct FootprintCentre
{
    float m_dx;
    float m_dz;
};
// Indexed by footprint type. Entry 0 also serves types outside 1 to 14, so it must stay zero.
const FootprintCentre kFootprintCentres[15] = {
    { 0.0f, 0.0f },  { -2.5f, 0.0f }, { -5.0f, 0.0f }, { -2.5f, 2.5f }, { -5.0f, 2.5f },
    { -5.0f, 5.0f }, { -7.5f, 2.5f }, { -7.5f, 5.0f }, { -7.5f, 7.5f }, { 0.0f, 0.0f },
    { 0.0f, 0.0f },  { 0.0f, 0.0f },  { 0.0f, 0.0f },  { 0.0f, 0.0f },  { -12.5f, 15.0f },
};
}

KepGuiControl* CreateGuiCtrlFurniture(KepGuiDialog* owningLayout, int)
{
    // Gives null when memory runs out instead of throwing, so the caller has to expect a null
    // control.
    return new (std::nothrow) CGuiCtrlFurniture(owningLayout);
}

CGuiCtrlFurniture::CGuiCtrlFurniture(KepGuiDialog* owningLayout)
    : CGuiModelViewControl(owningLayout, TypeId), m_mode(ModeFurniture), m_shownItem(-1), m_house(), m_houseParts(),
      m_pieces()
{
}

CGuiCtrlFurniture::~CGuiCtrlFurniture() = default;

// Level 1 has the small interior and levels 2 to 5 share the large one. Any other level returns
// null, which LoadHouse takes as no house to load.
const char* CGuiCtrlFurniture::InteriorFile(int houseLevel)
{
    if (houseLevel == 1)
        return kSmallInterior;
    if (houseLevel >= 2 && houseLevel <= 5)
        return kLargeInterior;
    return nullptr;
}

void CGuiCtrlFurniture::FootprintOffset(int footprintType, float* dx, float* dz)
{
    const FootprintCentre centre =
        footprintType >= 1 && footprintType <= 14 ? kFootprintCentres[footprintType] : kFootprintCentres[0];
    *dx = centre.m_dx;
    *dz = centre.m_dz;
}

bool CGuiCtrlFurniture::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    // The house's model itself comes with OnInit, by the house level.
    if (!m_house)
        m_house.reset(new MapNpc());
    // The house object and the pieces are made only once; loading the layout again reuses them and
    // just runs OnInit.
    if (m_pieces.empty())
        LoadPieces();
    return OnInit();
}

void CGuiCtrlFurniture::LoadPieces()
{
    const ItemHouseDecoList* table = ItemHouseDecoList::GetInstance();
    for (int position = 0; position < table->GetCount(); ++position)
    {
        const ItemHouseDeco* record = table->GetAt(position);
        // Only records of kind 0 become pieces of their own; the parts given to AddItem are looked
        // up in the table when the house is dressed.
        if (record->m_kind != 0)
            continue;
        Piece piece{ record->m_index, std::unique_ptr<MapFurniture>(new MapFurniture()) };
        piece.m_model->m_footprintType = record->m_colType;
        if (!piece.m_model->LoadModel(record->m_path.c_str()))
            KepTraceA("The furniture model %s of decoration %d did not load; the view shows nothing for it.\n",
                      record->m_path.c_str(), record->m_index);
        // The piece is kept even if its model failed to load; GetShownPiece does the check and
        // returns null for it.
        m_pieces.push_back(std::move(piece));
    }
}

// Resets the rotation, the selection and the list of house parts, and loads the house again for
// the current level. The mode and the loaded pieces stay, so parts must be added again after this.
bool CGuiCtrlFurniture::OnInit()
{
    m_rotation = 0.0f;
    m_shownItem = -1;
    m_houseParts.clear();
    LoadHouse();
    return true;
}

void CGuiCtrlFurniture::LoadHouse()
{
    if (!m_house)
        return;
    // The old model goes first, so a change of level does not leave the earlier interior loaded
    // when there is no file for the new one.
    m_house->ReleaseModel();
    const char* file = InteriorFile(g_userInfo.GetHouseLevel());
    if (file != nullptr && !m_house->LoadModel(file))
        KepTraceA("The house interior %s did not load; the view shows no house.\n", file);
}

bool CGuiCtrlFurniture::HasHouse() const
{
    return m_house && m_house->GetModel() != nullptr;
}

void CGuiCtrlFurniture::AddItem(int itemIndex)
{
    // Parts are applied in the order added and duplicates are kept, so of two parts for the same
    // element the later one is set last.
    m_houseParts.push_back(itemIndex);
}

void CGuiCtrlFurniture::SetShownItem(int mode, int itemIndex)
{
    m_mode = mode;
    m_shownItem = itemIndex;
}

MapFurniture* CGuiCtrlFurniture::GetShownPiece() const
{
    for (const Piece& piece : m_pieces)
    {
        if (piece.m_itemIndex == m_shownItem)
            return piece.m_model->GetModel() != nullptr ? piece.m_model.get() : nullptr;
    }
    return nullptr;
}

void CGuiCtrlFurniture::RenderModel()
{
    IKepEngine* engine = GetDisplayEngine();
    if (engine == nullptr)
        return;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target(0.0f, kHeight, 0.0f);
    if (m_mode == ModeHouse)
    {
        // The interior is looked into from above its open front; dragging does not turn it.
        eye = D3DXVECTOR3(0.0f, kHeight, kDistance);
        const int level = g_userInfo.GetHouseLevel();
        // Eye and target move sideways together, so the camera looks straight along z. At level 1
        // the eye is at (-14, 21, 67.5) and the target at (-14, 11, 0). Without a loaded house the
        // plain camera stays.
        if (HasHouse() && level >= 1 && level <= 5)
        {
            const float dx = level == 1 ? -14.0f : level == 2 ? -16.5f : -16.0f;
            eye.x += dx;
            target.x += dx;
            eye.y += 10.0f;
            eye.z += level == 1 ? 30.0f : 35.0f;
        }
    }
    else
    {
        // The eye circles the target at a fixed distance; a rotation of 0 puts it at (0, 11,
        // 37.5).
        eye = D3DXVECTOR3(std::sin(m_rotation) * kDistance, kHeight, std::cos(m_rotation) * kDistance);
        const MapFurniture* piece = GetShownPiece();
        if (piece != nullptr)
        {
            float dx = 0.0f;
            float dz = 0.0f;
            FootprintOffset(piece->m_footprintType, &dx, &dz);
            // Adding the same shift to eye and target centres the footprint without changing angle
            // or distance. Type 4 at rotation 0 gives eye (-5, 14, 40) and target (-5, 14, 2.5).
            const D3DXVECTOR3 shift(dx, kPieceLift, dz);
            eye += shift;
            target += shift;
        }
    }
    // With nothing to show the frame still runs (depth cleared, effects drawn); it draws no model.
    RenderModelViewFrame(engine, GetScreenRect(), eye, target, m_animate, this);
}

MapObject* CGuiCtrlFurniture::DrawnModel() const
{
    if (m_mode == ModeHouse)
        return HasHouse() ? m_house.get() : nullptr;
    return GetShownPiece();
}

// Sets position, facing and scale again on each call, so nothing done to the model in between
// carries over.
void CGuiCtrlFurniture::PlaceModels()
{
    if (m_mode == ModeHouse)
    {
        if (!HasHouse())
            return;
        m_house->m_position = kStand;
        m_house->m_facing = kFacing;
        m_house->m_scale = kHouseScale;
        DressHouse();
        return;
    }
    MapFurniture* piece = GetShownPiece();
    if (piece == nullptr)
        return;
    piece->m_position = kStand;
    piece->m_facing = kFacing;
    piece->m_scale = kPieceScale;
    piece->GetModel()->SetAlpha(1.0f);
}

// Needs a loaded house model, which PlaceModels has checked before calling.
void CGuiCtrlFurniture::DressHouse()
{
    IKepObject* model = m_house->GetModel();
    // A nonzero result from GetPartCount counts as no parts, so the loop below is skipped.
    int parts = 0;
    if (model->GetPartCount(&parts) != 0)
        parts = 0;
    // Every part goes back to variant 0, 0 before the list is applied; otherwise a part no longer
    // in the list would keep its earlier look.
    for (int part = 0; part < parts; ++part)
        model->SetPartVariant(part, 0, 0);
    for (int itemIndex : m_houseParts)
    {
        // A part the table lacks keeps the plain variant.
        const ItemHouseDeco* record = ItemHouseDecoList::GetInstance()->FindItem(itemIndex);
        if (record == nullptr)
            continue;
        model->SetPartVariant(record->m_element, record->m_mesh, record->m_tex);
        model->SetAlpha(1.0f);
    }
}

void CGuiCtrlFurniture::DrawOpaque(float dt)
{
    // Null covers an unloaded house, an unknown item and a piece whose model failed, so only a
    // loaded model is updated and rendered.
    MapObject* drawn = DrawnModel();
    if (drawn == nullptr)
        return;
    drawn->Update(nullptr, dt);
    drawn->Render();
}

void CGuiCtrlFurniture::DrawTranslucent()
{
    // The interior's shell has no blended pass; a shown piece has one in either mode.
    MapFurniture* piece = GetShownPiece();
    if (piece != nullptr)
        piece->RenderTranslucent();
}
