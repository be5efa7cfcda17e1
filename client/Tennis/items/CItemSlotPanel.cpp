/*
 * Keeps the skill HUD's sprites, its cool-down timer and the vertex buffer the wipe is drawn from.
 * The constructor lays out the sprites first, which needs no engine, then makes the buffer and
 * loads the digit texture. StartCooldown arms the timer, AdvanceCooldown adds time to it, and
 * DrawCooldown either ends it or has BuildWipe refill the buffer and draws the result. The wipe
 * covers m_slotCount slots, so that count must be current before DrawCooldown runs.
 */
#include "client/Tennis/items/CItemSlotPanel.h"

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"

#include <cstring>

namespace
{

const char kDigitTexture[] = "Res/GuiRes/UI00_1/UI00_IconImage";
// Each slot's wipe square: 48 pixels, its corner at (380 + 56 i, 709).
const float kWipeLeft = 380.0f;
const float kWipeTop = 709.0f;
const float kWipeSize = 48.0f;
const float kSlotStep = 56.0f;
const float kHalfEdge = 24.0f;

RECT Rect(LONG left, LONG top, LONG right, LONG bottom)
{
    RECT rect = { left, top, right, bottom };
    return rect;
}

void SetSprite(CSprite2D* sprite, RECT source, float width, float height, float x, float y)
{
    sprite->SetSourceRect(source);
    sprite->SetSize(width, height);
    sprite->SetPosition(x, y);
}

// Depth, colour and the last pair of values are the same for every wipe vertex, so only the
// position has to be worked out.
GuiVertex WipeVertex(float x, float y)
{
    GuiVertex vertex = { x, y, 0.5f, 1.0f, CItemSlotPanel::kWipeColour, 0.0f, 0.0f };
    return vertex;
}

}

CItemSlotPanel::CItemSlotPanel(IKepEngine* engine) : m_engine(engine)
{
    SetupSprites();
    if (m_engine == nullptr)
        return;
    CreateWipeBuffer();
    m_engine->CreateKepTextureFromFile(kDigitTexture, 1, 0, D3DFMT_A8R8G8B8, &m_digitTexture);
}

// Either pointer is null when its resource was not made. The engine is only borrowed and is not
// released here.
CItemSlotPanel::~CItemSlotPanel()
{
    if (m_wipeBuffer != nullptr)
        m_wipeBuffer->Release();
    if (m_digitTexture != nullptr)
        m_digitTexture->Release();
}

void CItemSlotPanel::SetupSprites()
{
    // Sizes are one more than right minus left: source columns 0 to 76 go with a width of 77.
    SetSprite(&m_currentFrame, Rect(0, 204, 76, 280), 77.0f, 77.0f, 12.0f, 3.0f);
    SetSprite(&m_nextFrame, Rect(77, 204, 132, 259), 56.0f, 56.0f, 90.0f, 3.0f);
    SetSprite(&m_slotFrame, Rect(133, 204, 188, 259), 56.0f, 56.0f, 0.0f, 0.0f);
    // Marker 0 sits apart at (74, 65). The others follow the slot step along the bottom: marker 1
    // at x 418, marker 5 at 418 + 4 * 56 = 642.
    for (int marker = 0; marker < kKeyMarkers; ++marker)
    {
        const LONG left = 77 + 15 * marker;
        const float x = marker == 0 ? 74.0f : (marker - 1) * kSlotStep + 418.0f;
        const float y = marker == 0 ? 65.0f : 747.0f;
        SetSprite(&m_keyMarkers[marker], Rect(left, 260, left + 14, 274), 15.0f, 15.0f, x, y);
    }
    // Digit cells lie 17 pixels apart, so digit 7 starts at 240 + 119 = 359. Their position stays
    // zero here because DrawNumber sets it before each draw.
    for (int digit = 0; digit < 10; ++digit)
    {
        const LONG left = 240 + 17 * digit;
        SetSprite(&m_digits[digit], Rect(left, 160, left + 16, 179), 17.0f, 20.0f, 0.0f, 0.0f);
    }
}

void CItemSlotPanel::CreateWipeBuffer()
{
    IDirect3DDevice9* device = m_engine->GetDevice();
    if (device == nullptr)
        return;
    // Managed: the buffer outlives a device reset without being made again.
    if (FAILED(device->CreateVertexBuffer(kWipeVertices * sizeof(GuiVertex), 0, GuiVertexFvf, D3DPOOL_MANAGED,
                                          &m_wipeBuffer, nullptr)))
    {
        // DrawCooldown and the destructor both take null to mean there is no buffer.
        m_wipeBuffer = nullptr;
        return;
    }
    void* data = nullptr;
    if (FAILED(m_wipeBuffer->Lock(0, 0, &data, 0)) || data == nullptr)
        return;
    GuiVertex* vertices = static_cast<GuiVertex*>(data);
    // All corners coincide, so the triangles have no area until DrawCooldown writes real ones.
    for (int index = 0; index < kWipeVertices; ++index)
        vertices[index] = WipeVertex(0.0f, 0.0f);
    m_wipeBuffer->Unlock();
}

// The negated comparison also turns away NaN, which a plain test for zero or less would let
// through.
void CItemSlotPanel::StartCooldown(float durationMs)
{
    // A cool-down of no length would divide the wipe by zero; there is nothing to wait for.
    if (m_running || !(durationMs > 0.0f))
        return;
    m_duration = durationMs;
    m_elapsed = 0.0f;
    m_running = true;
}

// The end is not tested here: IsCooldownRunning stays true past the duration until DrawCooldown
// notices or StopCooldown is called.
void CItemSlotPanel::AdvanceCooldown(float elapsedMs)
{
    if (m_running)
        m_elapsed += elapsedMs;
}

// For slot 0, 8000 ms and 2500 ms elapsed, an eighth is 1000 ms, so whole is 2 and part 0.5.
// Triangle 2 runs down the right side from (428, 733) to (428, 757), and its outer vertex moves to
// (428, 745).
int CItemSlotPanel::BuildWipe(int slot, float durationMs, float elapsedMs, GuiVertex out[kVerticesPerSlot])
{
    const float left = kWipeLeft + kSlotStep * slot;
    const float top = kWipeTop;
    const float right = left + kWipeSize;
    const float bottom = top + kWipeSize;
    const float centreX = left + kHalfEdge;
    const float centreY = top + kHalfEdge;
    // Each triangle's edge, clockwise from the top centre: start and end corners.
    const float edges[kTrianglesPerSlot][4] = {
        { centreX, top, right, top },       { right, top, right, centreY },    { right, centreY, right, bottom },
        { right, bottom, centreX, bottom }, { centreX, bottom, left, bottom }, { left, bottom, left, centreY },
        { left, centreY, left, top },       { left, top, centreX, top },
    };
    const float eighth = durationMs > 0.0f ? durationMs / kTrianglesPerSlot : 1.0f;
    int whole = static_cast<int>(elapsedMs / eighth);
    // When elapsed equals the duration the division gives 8, one past the last triangle. Clamped
    // to 7, part becomes 1 and that triangle shrinks to nothing.
    whole = whole < 0 ? 0 : (whole > kTrianglesPerSlot - 1 ? kTrianglesPerSlot - 1 : whole);
    float part = (elapsedMs - whole * eighth) / eighth;
    part = part < 0.0f ? 0.0f : (part > 1.0f ? 1.0f : part);
    // Triangles before whole are written at full size too; DrawCooldown leaves them out by
    // starting its draw after them.
    for (int triangle = 0; triangle < kTrianglesPerSlot; ++triangle)
    {
        const float* edge = edges[triangle];
        float startX = edge[0];
        float startY = edge[1];
        if (triangle == whole)
        {
            // The outer vertex walks toward the edge's clockwise end.
            startX += (edge[2] - edge[0]) * part;
            startY += (edge[3] - edge[1]) * part;
        }
        out[triangle * 3] = WipeVertex(centreX, centreY);
        out[triangle * 3 + 1] = WipeVertex(startX, startY);
        out[triangle * 3 + 2] = WipeVertex(edge[2], edge[3]);
    }
    return whole;
}

void CItemSlotPanel::DrawCooldown(IKepTextureHandle* texture)
{
    if (!m_running)
        return;
    // Tested before the engine and buffer, so a cool-down still ends when nothing can be drawn.
    if (m_elapsed > m_duration)
    {
        m_running = false;
        return;
    }
    if (m_engine == nullptr || m_wipeBuffer == nullptr)
        return;
    IDirect3DDevice9* device = m_engine->GetDevice();
    void* data = nullptr;
    if (device == nullptr || FAILED(m_wipeBuffer->Lock(0, 0, &data, 0)) || data == nullptr)
        return;
    GuiVertex* vertices = static_cast<GuiVertex*>(data);
    // The answer depends on the times alone, so the last slot's value serves all slots in the draw
    // loop.
    int whole = 0;
    for (int slot = 0; slot < m_slotCount; ++slot)
        whole = BuildWipe(slot, m_duration, m_elapsed, vertices + slot * kVerticesPerSlot);
    // The buffer has to be unlocked before Direct3D may draw from it.
    m_wipeBuffer->Unlock();
    m_engine->SetTexture(0, texture != nullptr ? texture->GetTexture() : nullptr);
    m_engine->SetFVF(GuiVertexFvf);
    device->SetStreamSource(0, m_wipeBuffer, 0, sizeof(GuiVertex));
    // Slot 1 with two eighths gone starts at vertex 24 + 6 = 30 and draws 6 triangles, ending at
    // its own last vertex.
    for (int slot = 0; slot < m_slotCount; ++slot)
        device->DrawPrimitive(D3DPT_TRIANGLELIST, slot * kVerticesPerSlot + 3 * whole, kTrianglesPerSlot - whole);
}

// Digits come out units first: 123 at x 400 puts 3 at 400, 2 at 394 and 1 at 388. The loop tests
// at its end so that 0 still draws one digit.
void CItemSlotPanel::DrawNumber(int value, float x, float y)
{
    if (m_digitTexture == nullptr)
        return;
    int left = value > 999 ? 999 : (value < 0 ? 0 : value);
    float at = x;
    do
    {
        // A repeated digit reuses one sprite, as in 11, so it must be placed and rendered before
        // the next step moves it.
        CSprite2D& digit = m_digits[left % 10];
        digit.SetPosition(at, y);
        digit.SetScale(0.5f);
        digit.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        digit.Render(m_digitTexture);
        left /= 10;
        at -= 6.0f;
    } while (left > 0);
}
