/*
 * Draws a texture as a four-vertex strip in screen coordinates. Both drawing calls first go
 * through LoadTexture, which fetches a missing texture from the GUI root, then fill m_vertices and
 * end in Draw. Draw sets only the texture, so it relies on the vertex format and blend states that
 * CGuiRoot::SetRenderStates2D puts on the device.
 */
#include "client/gui/windows/CGuiImage.h"

#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cmath>
#include <cstring>

namespace
{

const float DegreesToRadians = 0.017453292f;

}

CGuiImage::CGuiImage()
    : m_texture(nullptr), m_name(), m_vertices(), m_vertexOrder{ 0, 1, 2, 3 }, m_textureRect(), m_frameCount(0),
      m_loadPending(true)
{
}

CGuiImage::~CGuiImage()
{
    ReleaseTexture();
}

// Only stores the name; the file is read at the first size query or draw. A null name leaves the
// image without one.
void CGuiImage::SetImage(const char* name, int frameCount)
{
    m_name[0] = '\0';
    m_frameCount = frameCount;
    if (name == nullptr)
        return;
    if (std::strlen(name) >= NameSize)
    {
        KepTraceA("The GUI image name %s is too long.\n", name);
        return;
    }
    std::strcpy(m_name, name);
}

bool CGuiImage::LoadTexture()
{
    // True here means that no load was tried, not that a texture exists: an empty name or an
    // earlier failure also ends up here. The drawing methods test m_texture instead.
    if (!m_loadPending || m_name[0] == '\0' || m_texture != nullptr)
        return true;
    CGuiRoot* root = GetGuiRoot();
    if (root != nullptr)
        root->LoadTexture(m_name, &m_texture);
    if (m_texture == nullptr)
    {
        m_loadPending = false;
        return false;
    }
    int width = 0;
    int height = 0;
    GetGuiTextureSize(m_texture, &width, &height);
    m_textureRect = CGuiRect(0, 0, width, height);
    return true;
}

// The size is that of the whole texture, all frames of a strip included, and (0, 0) as long as
// nothing has loaded.
CGuiPoint CGuiImage::GetSize()
{
    LoadTexture();
    return CGuiPoint(m_textureRect.Width(), m_textureRect.Height());
}

void CGuiImage::SetFrameQuad(CGuiPoint position, int frame)
{
    LoadTexture();
    if (m_texture == nullptr || m_frameCount < 1)
        return;
    // The frames share the height equally: with a 128 high texture and 4 frames, frame 1 is 32
    // pixels high and reads v from 0.25 to 0.5.
    const int frameHeight = m_textureRect.Height() / m_frameCount;
    const CGuiRect destination = m_textureRect + position;
    const float frames = static_cast<float>(m_frameCount);
    const float vTop = frame / frames;
    const float vBottom = (frame + 1) / frames;
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels.
    const float left = destination.left - 0.5f;
    const float right = destination.right - 0.5f;
    const float top = destination.top - 0.5f;
    const float bottom = destination.top + frameHeight - 0.5f;
    const float corners[4][4] = { { right, top, 1.0f, vTop },
                                  { right, bottom, 1.0f, vBottom },
                                  { left, top, 0.0f, vTop },
                                  { left, bottom, 0.0f, vBottom } };
    for (int i = 0; i < 4; ++i)
    {
        GuiVertex& vertex = m_vertices[m_vertexOrder[i]];
        vertex.x = corners[i][0];
        vertex.y = corners[i][1];
        vertex.z = 1.0f;
        vertex.rhw = 1.0f;
        vertex.u = corners[i][2];
        vertex.v = corners[i][3];
    }
    Draw();
}

void CGuiImage::Render(CGuiRect destination, int column, int columns, int row, int rows, float rotation, float scale,
                       int alpha)
{
    LoadTexture();
    if (m_texture == nullptr || columns < 1 || rows < 1)
        return;
    // An unclamped alpha would wrap in the top byte: -1 gives 256, which shifts out to 0 and would
    // draw the texture fully.
    if (alpha < 0)
        alpha = 0;
    if (alpha > 255)
        alpha = 255;
    const float centreX = m_textureRect.Width() / 2.0f;
    const float centreY = m_textureRect.Height() / 2.0f;
    const float radians = rotation * DegreesToRadians;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float uLeft = static_cast<float>(column) / columns;
    const float uRight = static_cast<float>(column + 1) / columns;
    const float vTop = static_cast<float>(row) / rows;
    const float vBottom = static_cast<float>(row + 1) / rows;
    const float corners[4][4] = {
        { static_cast<float>(destination.right), static_cast<float>(destination.top), uRight, vTop },
        { static_cast<float>(destination.right), static_cast<float>(destination.bottom), uRight, vBottom },
        { static_cast<float>(destination.left), static_cast<float>(destination.top), uLeft, vTop },
        { static_cast<float>(destination.left), static_cast<float>(destination.bottom), uLeft, vBottom }
    };
    // The root's alpha stage subtracts the vertex alpha from the texture's, hence the inversion:
    // alpha 64 is stored as 191, and an opaque texel comes out at 255 - 191 = 64.
    const D3DCOLOR colour = (static_cast<D3DCOLOR>(255 - alpha) << 24) | 0xFFFFFF;
    for (int i = 0; i < 4; ++i)
    {
        float dx = corners[i][0] - centreX;
        float dy = corners[i][1] - centreY;
        if (scale != 1.0f)
        {
            dx *= scale;
            dy *= scale;
        }
        GuiVertex& vertex = m_vertices[m_vertexOrder[i]];
        vertex.x = dx * cosine - dy * sine + centreX - 0.5f;
        vertex.y = dx * sine + dy * cosine + centreY - 0.5f;
        vertex.z = 1.0f;
        vertex.rhw = 1.0f;
        vertex.colour = colour;
        vertex.u = corners[i][2];
        vertex.v = corners[i][3];
    }
    Draw();
}

// m_texture must not be null here; both callers return early without one. The four strip vertices
// make the two triangles.
void CGuiImage::Draw()
{
    IKepEngine* engine = GetGuiEngine();
    if (engine == nullptr)
        return;
    engine->SetTexture(0, m_texture->GetTexture());
    engine->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_vertices, sizeof(GuiVertex));
}

void CGuiImage::ReleaseTexture()
{
    if (m_texture == nullptr)
        return;
    // m_loadPending stays set after a good load, so the next draw loads the file again.
    m_texture->Release();
    m_texture = nullptr;
}
