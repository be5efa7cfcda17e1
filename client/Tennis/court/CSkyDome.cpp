/*
 * Keeps the loaded sky meshes and draws the current one behind the scene with its own projection.
 * Load sets the placement, appends a mesh, makes it current and passes its colour to the engine as
 * fog colour. Render swaps in the dome's view and projection, draws, and puts the camera's
 * matrices back. The meshes stay held until ReleaseMeshes, which the destructor also calls.
 */
#include "client/Tennis/court/CSkyDome.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

namespace
{
const int kViewTransform = 2;
const int kProjectionTransform = 3;
}

CSkyDome::CSkyDome(IKepEngine* engine) : m_engine(engine)
{
    D3DXMatrixIdentity(&m_world);
    // Wider and deeper than any camera of the game: the dome is never clipped.
    D3DXMatrixPerspectiveFovLH(&m_projection, 30.0f * 2.0f * 0.017453292f, 4.0f / 3.0f, 100.0f, 120000.0f);
}

CSkyDome::~CSkyDome()
{
    ReleaseMeshes();
}

int CSkyDome::Load(const char* meshPath, unsigned colour, const D3DXVECTOR3* position, float rotation, float scale)
{
    // A null position keeps the one from the load before, or the origin on the first load.
    if (position != nullptr)
        m_position = *position;
    m_rotation = rotation;
    m_scale = scale;
    UpdateWorldMatrix();
    IKepObject* mesh = nullptr;
    if (m_engine == nullptr || !m_engine->CreateKepObject(meshPath, &mesh) || mesh == nullptr)
        return -1;
    // Each successful load adds to the list, so a second one returns index 1 and the first mesh
    // stays held. m_colours grows in step with m_meshes.
    m_meshes.push_back(mesh);
    m_current = static_cast<int>(m_meshes.size()) - 1;
    // 0x00336699 splits into red 51, green 102 and blue 153.
    m_colour = { static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                 static_cast<int>(colour & 0xFF) };
    m_colours.push_back(m_colour);
    m_engine->SetFogColor(static_cast<BYTE>(m_colour.red), static_cast<BYTE>(m_colour.green),
                          static_cast<BYTE>(m_colour.blue));
    return m_current;
}

void CSkyDome::UpdateWorldMatrix()
{
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, m_scale, m_scale, m_scale);
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, m_rotation * 0.017453292f);
    // The translation goes into the turn matrix, the right-hand factor of the product, so the mesh
    // is scaled and turned about its own origin and the position itself is not scaled.
    turn._41 = m_position.x;
    turn._42 = m_position.y;
    turn._43 = m_position.z;
    D3DXMatrixMultiply(&m_world, &scaling, &turn);
}

void CSkyDome::Update(float)
{
}

void CSkyDome::Render()
{
    if (m_engine == nullptr || m_current < 0 || m_current >= static_cast<int>(m_meshes.size()))
        return;
    IKepObject* mesh = m_meshes[static_cast<size_t>(m_current)];
    m_engine->BeginCustomState();
    m_engine->SetFogColor(static_cast<BYTE>(m_colour.red), static_cast<BYTE>(m_colour.green),
                          static_cast<BYTE>(m_colour.blue));
    m_engine->EnableFog(false);
    D3DXMATRIX savedProjection;
    D3DXMATRIX savedView;
    m_engine->GetTransform(kProjectionTransform, &savedProjection);
    m_engine->GetTransform(kViewTransform, &savedView);
    // Only the camera's turn reaches the sky: it stays centred on the viewer.
    D3DXMATRIX view = savedView;
    view._41 = 0.0f;
    view._42 = 0.0f;
    view._43 = 0.0f;
    m_engine->SetTransform(kViewTransform, &view);
    m_engine->SetTransform(kProjectionTransform, &m_projection);
    mesh->SetWorldMatrix(&m_world);
    m_engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_engine->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Without depth test or depth writes the dome paints over what is already in the frame and
    // hides nothing drawn later, so it has to come before the rest of the scene.
    m_engine->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_engine->SetAlphaBlendMode(false);
    mesh->Render();
    m_engine->SetTransform(kProjectionTransform, &savedProjection);
    m_engine->SetTransform(kViewTransform, &savedView);
    m_engine->EndCustomState();
}

void CSkyDome::ReleaseMeshes()
{
    // Each pointer is released once and then dropped from the list. With m_current back at -1,
    // Render draws nothing until the next successful Load.
    for (IKepObject* mesh : m_meshes)
        mesh->Release();
    m_meshes.clear();
    m_colours.clear();
    m_current = -1;
}
