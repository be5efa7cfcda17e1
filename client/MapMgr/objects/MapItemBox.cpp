/*
 * Builds an item cube for a dungeon cell: the old model is dropped, the engine makes a new one,
 * and cell, scale, item id and facing are set even when no model results.
 */
#include "client/MapMgr/objects/MapItemBox.h"

#include "client/config/ClientLinks.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

#include <cstdlib>

MapItemBox::MapItemBox() : m_itemId(kNoItem)
{
}

bool MapItemBox::Load(const char* fileName, int col, int row, uint8_t itemId)
{
    // Also empties the pick spheres, so loading twice still leaves one.
    ReleaseModel();
    SetModelFile(fileName);
    IKepEngine* engine = GetDisplayEngine();
    IKepObject* made = nullptr;
    if (engine != nullptr && fileName != nullptr && engine->CreateKepObject(fileName, &made))
        m_model = made;
    m_scale = 0.5f;
    m_itemId = itemId;
    SetCell(col, row);
    AddPickSpheres(1);
    m_actorType = ActorItemBox;
    // Kept: the whole number is used as radians, so the boxes lie at scattered angles.
    const int yaw = std::rand() % 361;
    m_facing = D3DXVECTOR3(0, 0, -1);
    TurnBy(static_cast<float>(yaw));
    return m_model != nullptr;
}
