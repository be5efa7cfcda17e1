/*
 * Draws textured quads in screen space through the ID3DXSprite interface. Begin saves the caller's
 * device states and sets its own, Draw transforms and queues a quad, Flush sends the queue to the
 * device, and End flushes and puts the states back. Draw, Flush and End fail outside a Begin/End
 * pair, and Begin fails inside one. The flags given to Begin govern the whole pair, including
 * whether queued textures hold a reference, so m_flags must not change while quads are queued.
 */
#include "client/gui/widgets/resources/KepGuiSprite.h"

namespace
{

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
// IID_ID3DXSprite, which the headers declare and no import library defines.
const GUID kSpriteInterface = { 0xba0b762d, 0x7d28, 0x43ec, { 0xb9, 0xdc, 0x2f, 0x84, 0x44, 0x3b, 0x06, 0x14 } };

// The states the sprite may set, recorded once so Begin can save them and End put them back.
void RecordTouchedStates(IDirect3DDevice9* device)
{
    // Between BeginStateBlock and EndStateBlock these calls are recorded and not executed, so the
    // zeros and nulls do not reach the device. What counts is which states are named, as Capture
    // later fills in their current values. A state added to SetDrawingStates must be named here
    // too, or End will not restore it.
    device->SetFVF(KepGuiSprite::VertexFormat);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    const D3DRENDERSTATETYPE renderStates[] = { D3DRS_ALPHABLENDENABLE,
                                                D3DRS_SRCBLEND,
                                                D3DRS_DESTBLEND,
                                                D3DRS_BLENDOP,
                                                D3DRS_ALPHATESTENABLE,
                                                D3DRS_ALPHAFUNC,
                                                D3DRS_ALPHAREF,
                                                D3DRS_CULLMODE,
                                                D3DRS_FILLMODE,
                                                D3DRS_ZENABLE,
                                                D3DRS_FOGENABLE,
                                                D3DRS_LIGHTING,
                                                D3DRS_SEPARATEALPHABLENDENABLE };
    for (D3DRENDERSTATETYPE state : renderStates)
        device->SetRenderState(state, 0);
    const D3DTEXTURESTAGESTATETYPE stageStates[] = { D3DTSS_COLOROP,       D3DTSS_COLORARG1,
                                                     D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
                                                     D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2,
                                                     D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS };
    for (D3DTEXTURESTAGESTATETYPE state : stageStates)
        device->SetTextureStageState(0, state, 0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, 0);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, 0);
    const D3DSAMPLERSTATETYPE samplerStates[] = { D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER,
                                                  D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER };
    for (D3DSAMPLERSTATETYPE state : samplerStates)
        device->SetSamplerState(0, state, 0);
}

// Multiplies the point as a row vector, the D3DX convention, and divides by w. An affine matrix
// gives w = 1; for w = 0 the division is skipped.
D3DXVECTOR3 Transformed(const D3DXMATRIX& matrix, float x, float y, float z)
{
    const float w = x * matrix._14 + y * matrix._24 + z * matrix._34 + matrix._44;
    const float scale = w != 0.0f ? 1.0f / w : 1.0f;
    return D3DXVECTOR3((x * matrix._11 + y * matrix._21 + z * matrix._31 + matrix._41) * scale,
                       (x * matrix._12 + y * matrix._22 + z * matrix._32 + matrix._42) * scale,
                       (x * matrix._13 + y * matrix._23 + z * matrix._33 + matrix._43) * scale);
}

}

// Starts with one reference, which belongs to the creator, and holds a reference on the device
// until destruction.
KepGuiSprite::KepGuiSprite(IDirect3DDevice9* device)
    : m_references(1), m_device(device), m_transform(kIdentity), m_flags(0), m_ready(false), m_saved(nullptr),
      m_savingFailed(false)
{
    if (m_device != nullptr)
        m_device->AddRef();
}

KepGuiSprite::~KepGuiSprite()
{
    ReleaseQueuedTextures();
    if (m_saved != nullptr)
        m_saved->Release();
    if (m_device != nullptr)
        m_device->Release();
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == kSpriteInterface)
    {
        *object = static_cast<ID3DXSprite*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE KepGuiSprite::AddRef()
{
    return ++m_references;
}

ULONG STDMETHODCALLTYPE KepGuiSprite::Release()
{
    // The count is kept in a local because m_references is gone once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::GetDevice(IDirect3DDevice9** device)
{
    if (device == nullptr || m_device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::GetTransform(D3DXMATRIX* transform)
{
    if (transform == nullptr)
        return D3DERR_INVALIDCALL;
    *transform = m_transform;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::SetTransform(const D3DXMATRIX* transform)
{
    if (transform == nullptr)
        return D3DERR_INVALIDCALL;
    // Affects later Draw calls alone, since Draw transforms its corners when it queues them. Begin
    // resets the matrix to identity, so a transform has to be set after Begin.
    m_transform = *transform;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::SetWorldViewRH(const D3DXMATRIX*, const D3DXMATRIX*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::SetWorldViewLH(const D3DXMATRIX*, const D3DXMATRIX*)
{
    return E_NOTIMPL;
}

// Makes the state block when it is first needed and keeps it for later Begins. m_savingFailed
// remembers a failure so that recording is not tried again on each Begin; OnLostDevice clears it.
IDirect3DStateBlock9* KepGuiSprite::SavedStates()
{
    if (m_saved != nullptr || m_savingFailed)
        return m_saved;
    if (FAILED(m_device->BeginStateBlock()))
    {
        m_savingFailed = true;
        return nullptr;
    }
    RecordTouchedStates(m_device);
    if (FAILED(m_device->EndStateBlock(&m_saved)))
        m_saved = nullptr;
    m_savingFailed = m_saved == nullptr;
    return m_saved;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::Begin(DWORD flags)
{
    if (m_device == nullptr || m_ready)
        return D3DERR_INVALIDCALL;
    // A device that cannot record states still draws; only the caller's states stay changed.
    if ((flags & D3DXSPRITE_DONOTSAVESTATE) == 0 && SavedStates() != nullptr)
        m_saved->Capture();
    m_flags = flags;
    m_ready = true;
    m_transform = kIdentity;
    // The capture above has to come first, or End would restore the sprite's own states instead of
    // the caller's.
    if ((flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE) == 0)
        SetDrawingStates();
    return D3D_OK;
}

// Texture and vertex colour are multiplied, so opaque white draws the texture unchanged and a
// colour alpha of 128 roughly halves its opacity. The blend factors take effect only when Begin
// was given D3DXSPRITE_ALPHABLEND.
void KepGuiSprite::SetDrawingStates()
{
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, (m_flags & D3DXSPRITE_ALPHABLEND) != 0 ? TRUE : FALSE);
    m_device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // With depth testing off, quads cover one another purely in the order they were drawn.
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Disabling stage 1 ends the texture cascade, so a stage left on by the caller does not alter
    // the result.
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // At one texel to a pixel linear filtering reads each texel alone; a glyph texture's lower
    // mip levels may never have been written, so none is read.
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

// Builds the corners clockwise from the top left and queues them transformed; nothing reaches the
// device before Flush. A null rect means the whole texture, a null center or position means zero.
// Example: the 16 by 16 rect at (0, 0) of a 64 by 64 texture, placed at (10, 20) under identity,
// gets u and v from 0 to 0.25 and corners from (9.5, 19.5) to (25.5, 35.5).
HRESULT STDMETHODCALLTYPE KepGuiSprite::Draw(IDirect3DTexture9* texture, const RECT* rect, const D3DXVECTOR3* center,
                                             const D3DXVECTOR3* position, D3DCOLOR colour)
{
    if (texture == nullptr || !m_ready)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC description = {};
    if (FAILED(texture->GetLevelDesc(0, &description)) || description.Width == 0 || description.Height == 0)
        return D3DERR_INVALIDCALL;
    RECT source = { 0, 0, static_cast<LONG>(description.Width), static_cast<LONG>(description.Height) };
    if (rect != nullptr)
        source = *rect;
    const D3DXVECTOR3 origin = center != nullptr ? *center : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 place = position != nullptr ? *position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const float left = place.x - origin.x;
    const float top = place.y - origin.y;
    const float z = place.z - origin.z;
    const float width = static_cast<float>(source.right - source.left);
    const float height = static_cast<float>(source.bottom - source.top);
    const float u0 = static_cast<float>(source.left) / description.Width;
    const float u1 = static_cast<float>(source.right) / description.Width;
    const float v0 = static_cast<float>(source.top) / description.Height;
    const float v1 = static_cast<float>(source.bottom) / description.Height;
    const float cornerX[4] = { left, left + width, left + width, left };
    const float cornerY[4] = { top, top, top + height, top + height };
    const float cornerU[4] = { u0, u1, u1, u0 };
    const float cornerV[4] = { v0, v0, v1, v1 };

    Quad quad;
    quad.texture = texture;
    for (int corner = 0; corner < 4; ++corner)
    {
        const D3DXVECTOR3 screen = Transformed(m_transform, cornerX[corner], cornerY[corner], z);
        // Pixel centres lie on whole coordinates: a corner half a pixel before one puts texel
        // edges on pixel edges.
        quad.corners[corner] = { screen.x - 0.5f, screen.y - 0.5f, screen.z,       1.0f,
                                 colour,          cornerU[corner], cornerV[corner] };
    }
    // The queue outlives this call, so the reference keeps the texture alive until it is drawn.
    // With the flag set, the caller must keep it alive until Flush or End.
    if ((m_flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE) == 0)
        texture->AddRef();
    m_quads.push_back(quad);
    return D3D_OK;
}

// Neighbouring quads with the same texture share one draw call. The queue is not sorted by
// texture, because overlapping quads must keep their order: textures A, A, B, A make three calls,
// the first with 12 vertices forming 4 triangles.
HRESULT STDMETHODCALLTYPE KepGuiSprite::Flush()
{
    if (!m_ready)
        return D3DERR_INVALIDCALL;
    if (m_quads.empty())
        return D3D_OK;
    m_device->SetVertexShader(nullptr);
    m_device->SetFVF(VertexFormat);
    size_t first = 0;
    while (first < m_quads.size())
    {
        IDirect3DTexture9* texture = m_quads[first].texture;
        m_batch.clear();
        size_t next = first;
        for (; next < m_quads.size() && m_quads[next].texture == texture; ++next)
        {
            const Vertex* corners = m_quads[next].corners;
            const Vertex triangles[6] = { corners[0], corners[1], corners[2], corners[0], corners[2], corners[3] };
            m_batch.insert(m_batch.end(), triangles, triangles + 6);
        }
        m_device->SetTexture(0, texture);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_batch.size() / 3), m_batch.data(),
                                  sizeof(Vertex));
        first = next;
    }
    // DrawPrimitiveUP has finished reading the vertices when it returns, so the queue and its
    // texture references can go now.
    ReleaseQueuedTextures();
    return D3D_OK;
}

// Tests the same flag as Draw, so the references released are exactly those taken. The queue is
// emptied either way.
void KepGuiSprite::ReleaseQueuedTextures()
{
    if ((m_flags & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE) == 0)
    {
        for (Quad& quad : m_quads)
            quad.texture->Release();
    }
    m_quads.clear();
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::End()
{
    if (!m_ready)
        return D3DERR_INVALIDCALL;
    // Flush comes before the other steps because the quads need the sprite's states, and because
    // it refuses to work once m_ready is false.
    Flush();
    // m_saved may hold values captured by an earlier Begin; the flag test keeps those old values
    // from being applied after a Begin that saved nothing.
    if ((m_flags & D3DXSPRITE_DONOTSAVESTATE) == 0 && m_saved != nullptr)
        m_saved->Apply();
    m_ready = false;
    return D3D_OK;
}

// Abandons an open Begin/End pair: queued quads are dropped undrawn, and Begin must be called
// again before drawing.
HRESULT STDMETHODCALLTYPE KepGuiSprite::OnLostDevice()
{
    OnResetDevice();
    // State blocks must go before the device is reset.
    if (m_saved != nullptr)
        m_saved->Release();
    m_saved = nullptr;
    m_savingFailed = false;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE KepGuiSprite::OnResetDevice()
{
    // Has to run before m_flags is cleared, since the flags tell whether the queued textures hold
    // references.
    ReleaseQueuedTextures();
    m_flags = 0;
    m_ready = false;
    return D3D_OK;
}
