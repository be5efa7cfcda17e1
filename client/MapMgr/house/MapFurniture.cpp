/*
 * Works out which map cells a piece of furniture covers, and draws the piece and its highlight.
 * GetFootprint turns the type's offsets, GetCoveredCells adds the piece's own cell to them, and
 * both IsOutsideFootprint and DrawFootprint read that list. The list is built anew on each call,
 * so a move or a turn shows in the next one.
 */
#include "client/MapMgr/house/MapFurniture.h"

#include "engine/include/IKepEngine.h"

namespace
{

// Rotation 0's footprint of types 1-14: columns x rows from the own cell, east and south.
struct FootprintShape
{
    int m_columns;
    int m_rows;
};

// The index is the type; entry 0 is the single cell GetFootprint falls back to for types outside
// 1-14.
const FootprintShape kShapes[15] = {
    { 1, 1 }, { 2, 1 }, { 3, 1 }, { 2, 2 }, { 3, 2 }, { 3, 3 }, { 4, 2 }, { 4, 3 },
    { 4, 3 }, { 5, 3 }, { 5, 4 }, { 5, 5 }, { 5, 6 }, { 6, 6 }, { 6, 7 },
};

const D3DXVECTOR3 kFacingByRotation[4] = {
    D3DXVECTOR3(0, 0, 1),
    D3DXVECTOR3(-1, 0, 0),
    D3DXVECTOR3(0, 0, -1),
    D3DXVECTOR3(1, 0, 0),
};

struct FootprintVertex
{
    float m_x, m_y, m_z;
    float m_nx, m_ny, m_nz;
    D3DCOLOR m_colour;
    float m_u, m_v;
};
static_assert(sizeof(FootprintVertex) == 36, "the footprint's vertex format is 36 bytes");

const DWORD kFootprintFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const float kFootprintLift = 0.25f;

}

MapFurniture::MapFurniture()
    : m_keyA(0), m_keyB(-1), m_keyC(0), m_layer(0), m_footprintType(-1), m_selected(0), m_placementValid(0),
      m_rotation(0)
{
    m_facing = kFacingByRotation[0];
}

MapFurniture::~MapFurniture()
{
}

void MapFurniture::SetRotation(int rotation)
{
    // A remainder keeps its sign in C++, so 4 is added before the second one: -1 becomes 3 and 5
    // becomes 1. The index into kFacingByRotation needs this 0-3 range.
    m_rotation = ((rotation % 4) + 4) % 4;
    m_facing = kFacingByRotation[m_rotation];
}

void MapFurniture::RotateStep(bool backward)
{
    SetRotation(m_rotation + (backward ? -1 : 1));
}

std::vector<FurnitureCell> MapFurniture::GetFootprint(int type, int rotation)
{
    const FootprintShape shape = type >= 1 && type <= 14 ? kShapes[type] : kShapes[0];
    std::vector<FurnitureCell> cells;
    for (int dy = 0; dy < shape.m_rows; ++dy)
    {
        for (int dx = 0; dx < shape.m_columns; ++dx)
            cells.push_back(FurnitureCell{ dx, dy });
    }
    // Type 8 is no plain rectangle: two cells of a fourth row bring its 4 x 3 block to 14 cells.
    // They are added before the turning so that they turn with the rest.
    if (type == 8)
    {
        cells.push_back(FurnitureCell{ 2, 3 });
        cells.push_back(FurnitureCell{ 3, 3 });
    }
    const int turns = ((rotation % 4) + 4) % 4;
    for (FurnitureCell& cell : cells)
    {
        // One turn takes (column, row) to (row, -column) about the own cell, which stays at (0,
        // 0). Type 2 turned once goes from (0,0), (1,0), (2,0) to (0,0), (0,-1), (0,-2).
        for (int turn = 0; turn < turns; ++turn)
            cell = FurnitureCell{ cell.m_row, -cell.m_col };
    }
    return cells;
}

std::vector<FurnitureCell> MapFurniture::GetCoveredCells() const
{
    int col = 0;
    int row = 0;
    GetCell(&col, &row);
    std::vector<FurnitureCell> cells = GetFootprint(m_footprintType, m_rotation);
    for (FurnitureCell& cell : cells)
        cell = FurnitureCell{ col + cell.m_col, row + cell.m_row };
    return cells;
}

bool MapFurniture::IsOutsideFootprint(int col, int row) const
{
    for (const FurnitureCell& cell : GetCoveredCells())
    {
        if (cell.m_col == col && cell.m_row == row)
            return false;
    }
    return true;
}

void MapFurniture::Render()
{
    if (m_selected == 0)
    {
        RenderModel();
        return;
    }
    IKepEngine* engine = GetEngine();
    if (engine == nullptr)
        return;
    engine->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    engine->SetRenderState(D3DRS_TEXTUREFACTOR, kSelectedFactor);
    IDirect3DDevice9* device = engine->GetDevice();
    if (device != nullptr)
    {
        // At stage 0 the current alpha is the diffuse alpha. With f = 0x50 / 255, about 0.31, the
        // blend gives alpha * f + f * (1 - f), so a diffuse alpha of 1 comes out near 0.53.
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_BLENDFACTORALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    }
    RenderModel();
    engine->EndCustomState();
}

void MapFurniture::DrawFootprint()
{
    IKepEngine* engine = GetEngine();
    if (engine == nullptr)
        return;
    const D3DCOLOR colour = m_placementValid != 0 ? kValidColour : kInvalidColour;
    const float half = kCellSize * 0.5f;
    const FootprintVertex square[4] = {
        { -half, 0, half, 0, 1, 0, colour, 0, 0 },
        { half, 0, half, 0, 1, 0, colour, 1, 0 },
        { -half, 0, -half, 0, 1, 0, colour, 0, 1 },
        { half, 0, -half, 0, 1, 0, colour, 1, 1 },
    };
    for (const FurnitureCell& cell : GetCoveredCells())
    {
        D3DXMATRIX world;
        // Rows grow towards -z: with cells of 5, cell (2, 3) has its square centred at x 10, z
        // -15.
        D3DXMatrixTranslation(&world, static_cast<float>(cell.m_col) * kCellSize, kFootprintLift,
                              static_cast<float>(cell.m_row) * -kCellSize);
        engine->SetTransform(D3DTS_WORLD, &world);
        engine->SetFVF(kFootprintFvf);
        engine->SetTexture(0, nullptr);
        engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(FootprintVertex));
    }
}
