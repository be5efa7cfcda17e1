/*
 * Plays an IDirect3DDevice9 that renders nothing but remembers what it was asked. Nearly every
 * method passes through Record, which logs the call and returns the scripted answer; setters then
 * store their value if that answer was a success, and getters read the stored state back. Create
 * methods put the new object in a list the device owns and add one reference for the caller, so a
 * reference count of zero marks an object as released. Those counts feed LiveObjectCount and
 * decide whether Reset is refused. Draws also go through RecordDraw, which snapshots the bound
 * state.
 */
#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include "tests/support/platform/DrawLog.h"
#include "tests/support/platform/ScriptedDirect3D.h"

#include <cstring>

namespace
{

// Call arguments are logged as integers, so a pointer is kept as its address alone. A test can
// compare it, but what it pointed to may have changed or gone since.
uintptr_t Arg(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

D3DSURFACE_DESC SurfaceDescription(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
{
    D3DSURFACE_DESC description;
    // Clearing first leaves the multisample type and quality at zero, which means no
    // multisampling.
    memset(&description, 0, sizeof(description));
    description.Format = format;
    description.Type = D3DRTYPE_SURFACE;
    description.Usage = usage;
    description.Pool = pool;
    description.Width = width;
    description.Height = height;
    return description;
}

template <class T>
bool IsHeld(const std::unique_ptr<T>& object)
{
    // The unique_ptr keeps the object in memory after the caller's last Release, so reading the
    // count of a released object is valid here.
    return object->RefCount() != 0;
}

}

namespace
{
// Shader tokens run to the end token 0x0000FFFF.
std::vector<DWORD> CopyTokens(const DWORD* tokens)
{
    std::vector<DWORD> copy;
    // Null gives an empty copy. The bound of 65536 tokens stops the walk if no end token turns up.
    for (size_t index = 0; tokens != nullptr && index < (1u << 16); ++index)
    {
        // Stored before the test, so the copy includes the end token, as the byte code returned by
        // GetFunction must.
        copy.push_back(tokens[index]);
        if (tokens[index] == 0x0000FFFF)
            break;
    }
    return copy;
}

// Follows the two-call pattern of GetFunction: with null data it reports the size in bytes, and
// with a buffer it reads *size as the capacity first. Five tokens need 20 bytes, so a capacity of
// 16 is refused and *size stays 16.
HRESULT CopyFunction(const std::vector<DWORD>& tokens, void* data, UINT* size)
{
    const UINT bytes = static_cast<UINT>(tokens.size() * sizeof(DWORD));
    if (data != nullptr)
    {
        if (*size < bytes)
            return D3DERR_INVALIDCALL;
        memcpy(data, tokens.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}
}

// The tokens are copied, so the caller may free its byte code once the shader is made.
ScriptedVertexShader::ScriptedVertexShader(ScriptedDirect3DDevice* device, const DWORD* tokens)
    : m_device(device), m_tokens(CopyTokens(tokens))
{
}

HRESULT STDMETHODCALLTYPE ScriptedVertexShader::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    // The caller receives a counted reference and must release it. The shader's own m_device
    // pointer is stored without one, so a live shader does not hold the device.
    m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedVertexShader::GetFunction(void* data, UINT* size)
{
    return CopyFunction(m_tokens, data, size);
}

ScriptedPixelShader::ScriptedPixelShader(ScriptedDirect3DDevice* device, const DWORD* tokens)
    : m_device(device), m_tokens(CopyTokens(tokens))
{
}

HRESULT STDMETHODCALLTYPE ScriptedPixelShader::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedPixelShader::GetFunction(void* data, UINT* size)
{
    return CopyFunction(m_tokens, data, size);
}

ScriptedVertexDeclaration::ScriptedVertexDeclaration(ScriptedDirect3DDevice* device, const D3DVERTEXELEMENT9* elements)
    : m_device(device)
{
    // Stream 0xFF marks the end entry of a declaration, which is not stored. The length test comes
    // before elements[index] is read, so an unterminated array is read no further than
    // MAXD3DDECLLENGTH entries.
    for (size_t index = 0; elements != nullptr && index < MAXD3DDECLLENGTH && elements[index].Stream != 0xFF; ++index)
        m_elements.push_back(elements[index]);
}

HRESULT STDMETHODCALLTYPE ScriptedVertexDeclaration::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

// Adds back the end entry that the constructor left out. Three stored elements are written as four
// and counted as four, so the caller's array needs room for one more than the real elements. Null
// elements asks for the count alone.
HRESULT STDMETHODCALLTYPE ScriptedVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count)
{
    const D3DVERTEXELEMENT9 end = D3DDECL_END();
    if (elements != nullptr)
    {
        memcpy(elements, m_elements.data(), m_elements.size() * sizeof(D3DVERTEXELEMENT9));
        elements[m_elements.size()] = end;
    }
    *count = static_cast<UINT>(m_elements.size() + 1);
    return D3D_OK;
}

// Each pixel takes one 32-bit D3DCOLOR whatever the format says. The width is widened before
// multiplying so that the product is computed in size_t.
ScriptedSurface::ScriptedSurface(ScriptedDirect3DDevice* device, const D3DSURFACE_DESC& description)
    : m_device(device), m_description(description),
      m_pixels(static_cast<size_t>(description.Width) * description.Height)
{
}

HRESULT STDMETHODCALLTYPE ScriptedSurface::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

// No surface names a container, not even a level of a texture, so code under test must cope with
// this refusal.
HRESULT STDMETHODCALLTYPE ScriptedSurface::GetContainer(REFIID, void** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ScriptedSurface::GetDesc(D3DSURFACE_DESC* description)
{
    *description = m_description;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // One lock at a time. A surface with zero width or height has no first pixel to point at, so
    // it is refused here before m_pixels is indexed.
    if (m_locked || m_pixels.empty())
        return D3DERR_INVALIDCALL;
    LONG left = 0;
    LONG top = 0;
    if (rect != nullptr)
    {
        // The rectangle must lie inside the surface and cover at least one pixel; right and bottom
        // are exclusive, so right may equal the width.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(m_description.Width) ||
            rect->bottom > static_cast<LONG>(m_description.Height) || rect->left >= rect->right ||
            rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        left = rect->left;
        top = rect->top;
    }
    m_locked = true;
    // The pitch spans the full surface row even when a smaller rectangle is locked. On a surface
    // 16 wide the pitch is 64 bytes, and a rectangle at left 2, top 3 starts at pixel 3 * 16 + 2 =
    // 50.
    locked->Pitch = static_cast<INT>(m_description.Width * sizeof(D3DCOLOR));
    locked->pBits = &m_pixels[static_cast<size_t>(top) * m_description.Width + left];
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedSurface::UnlockRect()
{
    // Unlocking a surface that is not locked fails, so a test notices unbalanced lock and unlock
    // calls.
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

// The object behind direct3d is still being constructed when this runs as its member, so the
// constructor stores the pointer and uses static functions alone. The default front buffer is
// opaque black at every position.
ScriptedDirect3DDevice::ScriptedDirect3DDevice(ScriptedDirect3D* direct3d)
    : caps(ScriptedDirect3D::Caps()), frontBuffer([](UINT, UINT) { return D3DCOLOR(0xFF000000); }), m_direct3d(direct3d)
{
    memset(&displayMode, 0, sizeof(displayMode));
    displayMode = ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8, 60);
    // These descriptions hold until OnCreated replaces their size and format. Usage and pool are
    // set here and OnCreated leaves them as they are.
    backBufferDescription = SurfaceDescription(1024, 768, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    depthStencilDescription = SurfaceDescription(1024, 768, D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    memset(&m_creation, 0, sizeof(m_creation));
    memset(&m_material, 0, sizeof(m_material));
    memset(&m_viewport, 0, sizeof(m_viewport));
    memset(&m_scissor, 0, sizeof(m_scissor));
}

ScriptedDirect3DDevice::~ScriptedDirect3DDevice() = default;

void ScriptedDirect3DDevice::Answer(const std::string& method, HRESULT answer)
{
    // A queue of one answer lasts for good, because Record does not remove the last entry. It
    // replaces any answer or sequence set earlier for the method.
    m_answers[method] = { answer };
}

void ScriptedDirect3DDevice::AnswerSequence(const std::string& method, std::vector<HRESULT> answers)
{
    // The answers are given one per call and the last one repeats. With D3DERR_DEVICELOST,
    // D3DERR_DEVICENOTRESET, D3D_OK the third call and all later ones succeed. An empty list means
    // success, as if nothing had been scripted.
    m_answers[method] = std::deque<HRESULT>(answers.begin(), answers.end());
}

// The method string is the key for both the log and the scripted answers, so it must match what
// the tests pass to Answer, CountOf and the other lookups.
HRESULT ScriptedDirect3DDevice::Record(const char* method, std::vector<uintptr_t> args)
{
    // Logged before the answer is looked up, so calls that are scripted to fail show up in the log
    // too.
    m_calls.push_back({ method, std::move(args) });
    auto found = m_answers.find(method);
    if (found == m_answers.end() || found->second.empty())
        return D3D_OK;
    // Copied out before pop_front, which destroys the front entry.
    const HRESULT answer = found->second.front();
    // The last answer stays in the queue; popping it would turn a lasting failure into success on
    // the next call.
    if (found->second.size() > 1)
        found->second.pop_front();
    return answer;
}

namespace
{

// Turns a primitive count into the number of vertices or indices the draw reads. Four triangles
// take 12 entries as a list and 6 as a strip or fan. An unknown type gives 0, so nothing is copied
// for it.
UINT VerticesOf(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

}

// Snapshots the state that a draw depends on, so a test can inspect each draw after later calls
// have changed it. It must run after Record and before the draw method returns, since it reads the
// current FVF, stream 0 and stage 0 texture.
void ScriptedDirect3DDevice::RecordDraw(const char* method, D3DPRIMITIVETYPE type, UINT start, UINT primitiveCount,
                                        const void* userVertices, UINT stride)
{
    m_draws.push_back({ method, type, start, primitiveCount, m_fvf, m_stream0, m_stride0, Texture(0) });
    // This reference stays valid because nothing else is added to m_draws before the function
    // ends.
    DrawCall& draw = m_draws.back();
    if (userVertices != nullptr)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(userVertices);
        // The vertex data belongs to the caller and may be reused after the draw, so the bytes are
        // copied. Two listed triangles with a stride of 20 give 6 * 20 = 120 bytes.
        draw.userVertices.assign(bytes, bytes + static_cast<size_t>(VerticesOf(type, primitiveCount)) * stride);
        draw.userStride = stride;
    }
    // Unset filters keep the device's defaults.
    if (HasSamplerState(0, D3DSAMP_MAGFILTER))
        draw.magFilter0 = SamplerState(0, D3DSAMP_MAGFILTER);
    if (HasSamplerState(0, D3DSAMP_MINFILTER))
        draw.minFilter0 = SamplerState(0, D3DSAMP_MINFILTER);
    if (HasSamplerState(0, D3DSAMP_MIPFILTER))
        draw.mipFilter0 = SamplerState(0, D3DSAMP_MIPFILTER);
    // The draw log is optional. The device's own m_draws entry is complete by now, so a test
    // without a log loses nothing from it.
    if (drawLog == nullptr)
        return;
    DrawLogEntry entry;
    // The prefix sets this entry's name apart from those of other sources that write to the same
    // log.
    entry.what = std::string("device.") + method;
    entry.object = this;
    entry.primitiveType = type;
    entry.primitiveCount = primitiveCount;
    entry.deviceTexture = Texture(0);
    drawLog->Add(entry);
}

size_t ScriptedDirect3DDevice::CountOf(const std::string& method) const
{
    size_t count = 0;
    for (const Call& call : m_calls)
        count += call.method == method ? 1 : 0;
    return count;
}

// Returns copies, so the result survives ClearCalls and further recording.
std::vector<ScriptedDirect3DDevice::Call> ScriptedDirect3DDevice::CallsOf(const std::string& method) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls)
    {
        if (call.method == method)
            calls.push_back(call);
    }
    return calls;
}

// Finds the first matching call at or after from, which lets a test prove an order: search for the
// second method from the first one's index plus one. Compare with npos before adding, because npos
// + 1 wraps to 0 and would restart the search at the beginning.
size_t ScriptedDirect3DDevice::IndexOf(const std::string& method, size_t from) const
{
    for (size_t i = from; i < m_calls.size(); ++i)
    {
        if (m_calls[i].method == method)
            return i;
    }
    return std::string::npos;
}

// Empties the logs alone. Scripted answers, device state and created objects stay, so a test can
// set up, clear, and then look at just the calls of the step it cares about.
void ScriptedDirect3DDevice::ClearCalls()
{
    m_calls.clear();
    m_clears.clear();
    m_draws.clear();
    m_resets.clear();
}

DWORD ScriptedDirect3DDevice::RenderState(D3DRENDERSTATETYPE state) const
{
    auto found = m_renderStates.find(state);
    // A state that was not set reads as 0, not as Direct3D's documented default, so 0 alone does
    // not tell unset from set to zero.
    return found == m_renderStates.end() ? 0 : found->second;
}

DWORD ScriptedDirect3DDevice::TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // The stage and the type form the key together, so the same state type on stages 0 and 1 is
    // kept apart.
    auto found = m_stageStates.find({ stage, type });
    return found == m_stageStates.end() ? 0 : found->second;
}

DWORD ScriptedDirect3DDevice::SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    auto found = m_samplerStates.find({ sampler, type });
    // Zero also stands for an unset sampler state; RecordDraw asks HasSamplerState first for that
    // reason.
    return found == m_samplerStates.end() ? 0 : found->second;
}

const D3DMATRIX* ScriptedDirect3DDevice::Transform(D3DTRANSFORMSTATETYPE state) const
{
    auto found = m_transforms.find(state);
    // Null means the transform was not set. Otherwise the pointer goes into the device's own
    // table, so a later successful SetTransform for the same state changes what it shows.
    return found == m_transforms.end() ? nullptr : &found->second;
}

std::array<float, 4> ScriptedDirect3DDevice::VertexShaderConstant(UINT reg) const
{
    auto found = m_vertexConstants.find(reg);
    // An unset register reads as four zeros and is not added to the table by the lookup.
    return found == m_vertexConstants.end() ? std::array<float, 4>{} : found->second;
}

std::array<float, 4> ScriptedDirect3DDevice::PixelShaderConstant(UINT reg) const
{
    auto found = m_pixelConstants.find(reg);
    return found == m_pixelConstants.end() ? std::array<float, 4>{} : found->second;
}

bool ScriptedDirect3DDevice::LightEnabled(DWORD index) const
{
    auto found = m_lightEnabled.find(index);
    // An index that LightEnable has not touched counts as off.
    return found != m_lightEnabled.end() && found->second;
}

const D3DLIGHT9* ScriptedDirect3DDevice::Light(DWORD index) const
{
    auto found = m_lights.find(index);
    return found == m_lights.end() ? nullptr : &found->second;
}

IDirect3DBaseTexture9* ScriptedDirect3DDevice::Texture(DWORD stage) const
{
    auto found = m_textures.find(stage);
    // No reference is added here, unlike in GetTexture, so a test that peeks through this does not
    // disturb the counts.
    return found == m_textures.end() ? nullptr : found->second;
}

// Counts objects on which a caller still holds a reference, so a test can expect 0 after shutdown
// to prove nothing leaked. Released objects remain in the lists but do not count.
size_t ScriptedDirect3DDevice::LiveObjectCount() const
{
    size_t live = 0;
    for (const auto& surface : m_surfaces)
        live += IsHeld(surface) ? 1 : 0;
    for (const auto& buffer : m_vertexBuffers)
        live += IsHeld(buffer) ? 1 : 0;
    for (const auto& buffer : m_indexBuffers)
        live += IsHeld(buffer) ? 1 : 0;
    // The back buffer and depth-stencil surface are made on first request, so either may still be
    // null.
    if (m_backBuffer != nullptr && IsHeld(m_backBuffer))
        ++live;
    if (m_depthStencil != nullptr && IsHeld(m_depthStencil))
        ++live;
    // A texture counts once however many of its levels are held, because its level surfaces live
    // in the texture and not in m_surfaces.
    for (const auto& texture : m_textureObjects)
        live += texture->IsHeld() ? 1 : 0;
    for (const auto& shader : m_vertexShaderObjects)
        live += IsHeld(shader) ? 1 : 0;
    for (const auto& shader : m_pixelShaderObjects)
        live += IsHeld(shader) ? 1 : 0;
    for (const auto& declaration : m_declarationObjects)
        live += IsHeld(declaration) ? 1 : 0;
    return live;
}

// Mirrors the Direct3D 9 rule that every default-pool resource must be released before Reset.
// Managed and system-memory objects do not matter, and neither do shaders and declarations, which
// have no pool.
bool ScriptedDirect3DDevice::HoldsDefaultPoolObjects() const
{
    // These two stand for surfaces of the device itself, so holding a reference to either blocks
    // Reset without a look at the pool.
    if ((m_backBuffer != nullptr && IsHeld(m_backBuffer)) || (m_depthStencil != nullptr && IsHeld(m_depthStencil)))
        return true;
    for (const auto& texture : m_textureObjects)
    {
        if (texture->IsHeld() && texture->Pool() == D3DPOOL_DEFAULT)
            return true;
    }
    for (const auto& surface : m_surfaces)
    {
        if (IsHeld(surface) && surface->Description().Pool == D3DPOOL_DEFAULT)
            return true;
    }
    for (const auto& buffer : m_vertexBuffers)
    {
        if (IsHeld(buffer) && buffer->DescriptionOf().Pool == D3DPOOL_DEFAULT)
            return true;
    }
    for (const auto& buffer : m_indexBuffers)
    {
        if (IsHeld(buffer) && buffer->DescriptionOf().Pool == D3DPOOL_DEFAULT)
            return true;
    }
    return false;
}

// Brings the device's description in line with new presentation parameters; used both by
// ScriptedDirect3D::CreateDevice and by a successful Reset. Surfaces are not rebuilt here: the
// next GetBackBuffer or GetDepthStencilSurface does that once the old one is no longer held.
void ScriptedDirect3DDevice::OnCreated(const D3DDEVICE_CREATION_PARAMETERS& creation,
                                       const D3DPRESENT_PARAMETERS& present)
{
    m_creation = creation;
    // Sizes are copied as given. A zero width or height is not replaced by the window's size and
    // leads to a back buffer without pixels, which LockRect refuses.
    backBufferDescription.Width = present.BackBufferWidth;
    backBufferDescription.Height = present.BackBufferHeight;
    backBufferDescription.Format = present.BackBufferFormat;
    if (present.EnableAutoDepthStencil)
    {
        depthStencilDescription.Width = present.BackBufferWidth;
        depthStencilDescription.Height = present.BackBufferHeight;
        depthStencilDescription.Format = present.AutoDepthStencilFormat;
    }
    // Without automatic depth-stencil the old description stays in place, but this flag makes
    // GetDepthStencilSurface report that there is none.
    hasDepthStencil = present.EnableAutoDepthStencil != FALSE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::TestCooperativeLevel()
{
    return Record("TestCooperativeLevel");
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::EvictManagedResources()
{
    return Record("EvictManagedResources");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetDirect3D(IDirect3D9** direct3d)
{
    const HRESULT result = Record("GetDirect3D");
    *direct3d = SUCCEEDED(result) ? m_direct3d : nullptr;
    if (SUCCEEDED(result))
        m_direct3d->AddRef();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetDeviceCaps(D3DCAPS9* outCaps)
{
    const HRESULT result = Record("GetDeviceCaps");
    // On a scripted failure the caller's structure is left untouched, so code that ignores the
    // result reads its own old data.
    if (SUCCEEDED(result))
        *outCaps = caps;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    const HRESULT result = Record("GetDisplayMode", { swapChain });
    // The mode comes from the public displayMode field, which a test can set apart from the
    // adapter's desktop mode.
    if (SUCCEEDED(result))
        *mode = displayMode;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    const HRESULT result = Record("GetCreationParameters");
    if (SUCCEEDED(result))
        *parameters = m_creation;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* bitmap)
{
    // The bitmap is logged by address and gets no reference, so the device does not keep it alive.
    return Record("SetCursorProperties", { x, y, Arg(bitmap) });
}
void STDMETHODCALLTYPE ScriptedDirect3DDevice::SetCursorPosition(int x, int y, DWORD flags)
{
    // A negative coordinate becomes a very large uintptr_t; casting the logged value back to int
    // gives -1 again for -1.
    Record("SetCursorPosition", { static_cast<uintptr_t>(x), static_cast<uintptr_t>(y), flags });
}
WINBOOL STDMETHODCALLTYPE ScriptedDirect3DDevice::ShowCursor(WINBOOL show)
{
    Record("ShowCursor", { static_cast<uintptr_t>(show) });
    // The interface returns the previous visibility here; the double does not track it and reports
    // hidden each time.
    return FALSE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*,
                                                                            IDirect3DSwapChain9** swapChain)
{
    // Extra swap chains are not modelled. The scripted answer is dropped, so scripting a success
    // for this method has no effect, though the call is still logged.
    Record("CreateAdditionalSwapChain");
    *swapChain = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetSwapChain(UINT, IDirect3DSwapChain9** swapChain)
{
    Record("GetSwapChain");
    *swapChain = nullptr;
    // Refused even for swap chain 0; the back buffer has to be reached through GetBackBuffer.
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::Reset(D3DPRESENT_PARAMETERS* present)
{
    // Checked before anything changes, so the answer reflects what the caller held on entry.
    const bool held = HoldsDefaultPoolObjects();
    HRESULT result = Record("Reset", { Arg(present) });
    // A held default-pool object overrides the scripted answer. Record has run by then, so a
    // scripted sequence still moves on by one.
    if (held)
        result = D3DERR_INVALIDCALL;
    // Failed attempts are stored too, so a test can count retries and compare their parameters.
    if (present != nullptr)
        m_resets.push_back(*present);
    // The creation parameters stay as they were; just the presentation part changes. After a
    // failure the old size and format remain in force.
    if (SUCCEEDED(result) && present != nullptr)
        OnCreated(m_creation, *present);
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::Present(const RECT* source, const RECT* dest, HWND window,
                                                          const RGNDATA* dirty)
{
    // The return value is the scripted one, so a lost device can be played by answering Present
    // with D3DERR_DEVICELOST.
    return Record("Present", { Arg(source), Arg(dest), Arg(window), Arg(dirty) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                                                IDirect3DSurface9** surface)
{
    // The swap chain, index and type are logged but do not choose a surface: there is a single
    // back buffer.
    const HRESULT result = Record("GetBackBuffer", { swapChain, index, static_cast<uintptr_t>(type) });
    if (FAILED(result))
    {
        *surface = nullptr;
        return result;
    }
    // A surface nobody holds is made afresh, so it follows the scripted description.
    if (m_backBuffer == nullptr || !IsHeld(m_backBuffer))
        m_backBuffer.reset(new ScriptedSurface(this, backBufferDescription));
    // While a caller still holds the surface, another call returns the same one with one more
    // reference, and each must be released.
    m_backBuffer->AddRef();
    *surface = m_backBuffer.get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetRasterStatus(UINT, D3DRASTER_STATUS* status)
{
    // The status is zeroed whatever the scripted answer, so the caller reads a defined value.
    memset(status, 0, sizeof(*status));
    return Record("GetRasterStatus");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetDialogBoxMode(WINBOOL enable)
{
    return Record("SetDialogBoxMode", { static_cast<uintptr_t>(enable) });
}
void STDMETHODCALLTYPE ScriptedDirect3DDevice::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP*)
{
    Record("SetGammaRamp");
}
void STDMETHODCALLTYPE ScriptedDirect3DDevice::GetGammaRamp(UINT, D3DGAMMARAMP* ramp)
{
    // The ramp reads as zeros and does not reflect an earlier SetGammaRamp, whose contents are not
    // kept.
    memset(ramp, 0, sizeof(*ramp));
    Record("GetGammaRamp");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                                                D3DFORMAT format, D3DPOOL pool,
                                                                IDirect3DTexture9** texture, HANDLE*)
{
    const HRESULT result = Record("CreateTexture", { width, height, levels, usage, static_cast<uintptr_t>(format),
                                                     static_cast<uintptr_t>(pool) });
    *texture = nullptr;
    // With modelTextures off the call is refused even if a success was scripted, and a scripted
    // failure is also reported as D3DERR_NOTAVAILABLE. The switch is tested after Record so that
    // the attempt is logged.
    if (!modelTextures)
        return D3DERR_NOTAVAILABLE;
    if (FAILED(result))
        return result;
    m_textureObjects.emplace_back(new ScriptedTexture(this, width, height, levels, usage, format, pool));
    // The list owns the texture and this reference belongs to the caller. Without it the new
    // texture would count as released from the start and would not block Reset.
    m_textureObjects.back()->AddRef();
    *texture = m_textureObjects.back().get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels,
                                                                      DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                                      IDirect3DVolumeTexture9** texture, HANDLE*)
{
    // Volume textures are logged and refused, whatever has been scripted for the method.
    Record("CreateVolumeTexture",
           { width, height, depth, levels, usage, static_cast<uintptr_t>(format), static_cast<uintptr_t>(pool) });
    *texture = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage,
                                                                    D3DFORMAT format, D3DPOOL pool,
                                                                    IDirect3DCubeTexture9** texture, HANDLE*)
{
    // Cube textures are refused in the same way, with a null result pointer.
    Record("CreateCubeTexture", { edge, levels, usage, static_cast<uintptr_t>(format), static_cast<uintptr_t>(pool) });
    *texture = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                                     IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    const HRESULT result = Record("CreateVertexBuffer", { length, usage, fvf, static_cast<uintptr_t>(pool) });
    *buffer = nullptr;
    if (FAILED(result))
        return result;
    // The initialisers follow the field order of D3DVERTEXBUFFER_DESC: format, type, usage, pool,
    // size, FVF. The pool matters later, since HoldsDefaultPoolObjects reads it.
    D3DVERTEXBUFFER_DESC description = { D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf };
    m_vertexBuffers.emplace_back(new ScriptedVertexBuffer(this, description));
    m_vertexBuffers.back()->AddRef();
    *buffer = m_vertexBuffers.back().get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format,
                                                                    D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                                                                    HANDLE*)
{
    const HRESULT result =
        Record("CreateIndexBuffer", { length, usage, static_cast<uintptr_t>(format), static_cast<uintptr_t>(pool) });
    *buffer = nullptr;
    // After a scripted failure no object is made and the result pointer is already null, so
    // LiveObjectCount does not change.
    if (FAILED(result))
        return result;
    // Index buffers carry the caller's 16-bit or 32-bit format and, unlike vertex buffers, have no
    // FVF at the end.
    D3DINDEXBUFFER_DESC description = { format, D3DRTYPE_INDEXBUFFER, usage, pool, length };
    m_indexBuffers.emplace_back(new ScriptedIndexBuffer(this, description));
    m_indexBuffers.back()->AddRef();
    *buffer = m_indexBuffers.back().get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                                     D3DMULTISAMPLE_TYPE multiSample, DWORD quality,
                                                                     WINBOOL lockable, IDirect3DSurface9** surface,
                                                                     HANDLE*)
{
    const HRESULT result = Record("CreateRenderTarget",
                                  { width, height, static_cast<uintptr_t>(format), static_cast<uintptr_t>(multiSample),
                                    quality, static_cast<uintptr_t>(lockable) });
    *surface = nullptr;
    if (FAILED(result))
        return result;
    // The multisample type, quality and lockable flag are logged but do not reach the surface. Its
    // pool is the default one, so a render target still held makes Reset fail.
    m_surfaces.emplace_back(
        new ScriptedSurface(this, SurfaceDescription(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT)));
    m_surfaces.back()->AddRef();
    *surface = m_surfaces.back().get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                                            D3DMULTISAMPLE_TYPE multiSample,
                                                                            DWORD quality, WINBOOL discard,
                                                                            IDirect3DSurface9** surface, HANDLE*)
{
    const HRESULT result = Record("CreateDepthStencilSurface",
                                  { width, height, static_cast<uintptr_t>(format), static_cast<uintptr_t>(multiSample),
                                    quality, static_cast<uintptr_t>(discard) });
    *surface = nullptr;
    if (FAILED(result))
        return result;
    // Depth-stencil surfaces share the list with render targets and plain surfaces; the usage flag
    // in the description tells them apart.
    m_surfaces.emplace_back(
        new ScriptedSurface(this, SurfaceDescription(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT)));
    m_surfaces.back()->AddRef();
    *surface = m_surfaces.back().get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                                              D3DPOOL pool, IDirect3DSurface9** surface,
                                                                              HANDLE*)
{
    const HRESULT result = Record("CreateOffscreenPlainSurface",
                                  { width, height, static_cast<uintptr_t>(format), static_cast<uintptr_t>(pool) });
    *surface = nullptr;
    if (FAILED(result))
        return result;
    // The pool is the caller's choice. A surface in D3DPOOL_SYSTEMMEM can be kept across Reset,
    // while one in D3DPOOL_DEFAULT must be released first.
    m_surfaces.emplace_back(new ScriptedSurface(this, SurfaceDescription(width, height, format, 0, pool)));
    m_surfaces.back()->AddRef();
    *surface = m_surfaces.back().get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::UpdateSurface(IDirect3DSurface9* source, const RECT*,
                                                                IDirect3DSurface9* dest, const POINT*)
{
    // Rectangles and the destination point are not logged, and no pixels are copied between the
    // surfaces.
    return Record("UpdateSurface", { Arg(source), Arg(dest) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::UpdateTexture(IDirect3DBaseTexture9* source,
                                                                IDirect3DBaseTexture9* dest)
{
    return Record("UpdateTexture", { Arg(source), Arg(dest) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetRenderTargetData(IDirect3DSurface9* target,
                                                                      IDirect3DSurface9* dest)
{
    // No pixels move: the destination keeps what it held. GetFrontBufferData is the call that
    // fills a surface.
    return Record("GetRenderTargetData", { Arg(target), Arg(dest) });
}

// Fills the destination by asking the frontBuffer callback for each pixel, which lets a test
// decide what the screen shows.
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest)
{
    const HRESULT result = Record("GetFrontBufferData", { swapChain, Arg(dest) });
    if (FAILED(result))
        return result;
    // Only surfaces this double made can be filled.
    for (const auto& surface : m_surfaces)
    {
        // Matching by address limits the fill to surfaces in m_surfaces. The back buffer, the
        // depth-stencil surface, texture levels and null are not in that list and end in
        // D3DERR_INVALIDCALL.
        if (surface.get() != dest)
            continue;
        // The extent is that of the destination, not of the display mode. A surface of 640 by 480
        // means 307200 callback calls, row by row from the top left.
        for (UINT y = 0; y < surface->Description().Height; ++y)
        {
            for (UINT x = 0; x < surface->Description().Width; ++x)
                surface->SetPixel(x, y, frontBuffer(x, y));
        }
        return result;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::StretchRect(IDirect3DSurface9* source, const RECT*,
                                                              IDirect3DSurface9* dest, const RECT*,
                                                              D3DTEXTUREFILTERTYPE filter)
{
    // Source and destination rectangles are left out of the log; the filter is the third argument.
    return Record("StretchRect", { Arg(source), Arg(dest), static_cast<uintptr_t>(filter) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::ColorFill(IDirect3DSurface9* surface, const RECT*, D3DCOLOR colour)
{
    return Record("ColorFill", { Arg(surface), colour });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // Logged but not stored, so GetRenderTarget(0) goes on returning the back buffer.
    return Record("SetRenderTarget", { index, Arg(surface) });
}

// Target 0 is served by GetBackBuffer, so it is logged under that name and follows answers
// scripted for it. Other indexes are logged as GetRenderTarget and give a null surface.
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0)
    {
        *surface = nullptr;
        return Record("GetRenderTarget", { index });
    }
    return GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface);
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    return Record("SetDepthStencilSurface", { Arg(surface) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    HRESULT result = Record("GetDepthStencilSurface");
    *surface = nullptr;
    // D3DERR_NOTFOUND is what Direct3D 9 returns when no depth-stencil surface is set. A failure
    // scripted by the test takes precedence over it.
    if (SUCCEEDED(result) && !hasDepthStencil)
        result = D3DERR_NOTFOUND;
    if (FAILED(result))
        return result;
    // As with the back buffer, an unheld surface is replaced, so changes to
    // depthStencilDescription take effect on the next request.
    if (m_depthStencil == nullptr || !IsHeld(m_depthStencil))
        m_depthStencil.reset(new ScriptedSurface(this, depthStencilDescription));
    m_depthStencil->AddRef();
    *surface = m_depthStencil.get();
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::BeginScene()
{
    return Record("BeginScene");
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::EndScene()
{
    return Record("EndScene");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags,
                                                        D3DCOLOR colour, float z, DWORD stencil)
{
    // The depth value is missing from the logged arguments because they are integers; the entry in
    // m_clears keeps it as a float.
    const HRESULT result = Record("Clear", { rectCount, Arg(rects), flags, colour, stencil });
    m_clears.push_back({ rectCount, flags, colour, z, stencil });
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const HRESULT result = Record("SetTransform", { static_cast<uintptr_t>(state), Arg(matrix) });
    // The matrix is copied, so the caller may reuse its own. A failed call keeps the earlier
    // matrix.
    if (SUCCEEDED(result) && matrix != nullptr)
        m_transforms[state] = *matrix;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    const HRESULT result = Record("GetTransform", { static_cast<uintptr_t>(state) });
    const D3DMATRIX* held = Transform(state);
    // An unset transform reads as all zeros, not as the identity. The output is written even when
    // the scripted answer is a failure.
    if (held != nullptr)
        *matrix = *held;
    else
        memset(matrix, 0, sizeof(*matrix));
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                                    const D3DMATRIX* matrix)
{
    // Logged without multiplying, so Transform and GetTransform still show the matrix from the
    // last SetTransform.
    return Record("MultiplyTransform", { static_cast<uintptr_t>(state), Arg(matrix) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    const HRESULT result = Record("SetViewport", { Arg(viewport) });
    if (SUCCEEDED(result) && viewport != nullptr)
    {
        m_viewport = *viewport;
        // Viewport changes go into the same log as the draws, which lets a test see which viewport
        // was in force for a draw. A failed or null call adds no entry.
        if (drawLog != nullptr)
        {
            DrawLogEntry entry;
            entry.what = "device.SetViewport";
            entry.object = this;
            entry.viewport = *viewport;
            drawLog->Add(entry);
        }
    }
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    const HRESULT result = Record("GetViewport");
    if (SUCCEEDED(result))
        *viewport = m_viewport;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetMaterial(const D3DMATERIAL9* material)
{
    const HRESULT result = Record("SetMaterial", { Arg(material) });
    if (SUCCEEDED(result) && material != nullptr)
    {
        // The copy and the flag are set together, so the flag can tell a material of zeros from
        // none at all.
        m_material = *material;
        m_hasMaterial = true;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetMaterial(D3DMATERIAL9* material)
{
    *material = m_material;
    return Record("GetMaterial");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    const HRESULT result = Record("SetLight", { index, Arg(light) });
    // Setting a light does not switch it on; LightEnable keeps that in a separate table.
    if (SUCCEEDED(result) && light != nullptr)
        m_lights[index] = *light;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    HRESULT result = Record("GetLight", { index });
    const D3DLIGHT9* held = Light(index);
    // Reading a light that was not set fails. The order protects the copy below: success is left
    // standing only if held is not null.
    if (SUCCEEDED(result) && held == nullptr)
        result = D3DERR_INVALIDCALL;
    if (SUCCEEDED(result))
        *light = *held;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::LightEnable(DWORD index, WINBOOL enable)
{
    const HRESULT result = Record("LightEnable", { index, static_cast<uintptr_t>(enable) });
    // Enabling an index without a prior SetLight sets the flag alone, so Light(index) still
    // returns null.
    if (SUCCEEDED(result))
        m_lightEnabled[index] = enable != FALSE;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetLightEnable(DWORD index, WINBOOL* enable)
{
    *enable = LightEnabled(index) ? TRUE : FALSE;
    return Record("GetLightEnable", { index });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetClipPlane(DWORD index, const float* plane)
{
    return Record("SetClipPlane", { index, Arg(plane) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetClipPlane(DWORD index, float* plane)
{
    // A plane is four floats, and SetClipPlane does not store them, so the result is zeros.
    memset(plane, 0, 4 * sizeof(float));
    return Record("GetClipPlane", { index });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const HRESULT result = Record("SetRenderState", { static_cast<uintptr_t>(state), value });
    // A failed call leaves the stored value alone, so the state seen by RenderState is the last
    // one accepted.
    if (SUCCEEDED(result))
        m_renderStates[state] = value;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    *value = RenderState(state);
    return Record("GetRenderState", { static_cast<uintptr_t>(state) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block)
{
    // State blocks are not modelled: creating or recording one is logged and refused, so callers
    // have to save and restore state by themselves.
    Record("CreateStateBlock", { static_cast<uintptr_t>(type) });
    *block = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::BeginStateBlock()
{
    Record("BeginStateBlock");
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::EndStateBlock(IDirect3DStateBlock9** block)
{
    Record("EndStateBlock");
    *block = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetClipStatus(const D3DCLIPSTATUS9* status)
{
    return Record("SetClipStatus", { Arg(status) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetClipStatus(D3DCLIPSTATUS9* status)
{
    memset(status, 0, sizeof(*status));
    return Record("GetClipStatus");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    *texture = Texture(stage);
    // COM getters return a counted reference, so the caller must release the texture it gets here.
    if (*texture != nullptr)
        (*texture)->AddRef();
    return Record("GetTexture", { stage });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    const HRESULT result = Record("SetTexture", { stage, Arg(texture) });
    // The texture is stored without a reference. Binding therefore does not count as holding: once
    // its owner releases it, it no longer blocks Reset or shows in LiveObjectCount. A null texture
    // clears the stage.
    if (SUCCEEDED(result))
        m_textures[stage] = texture;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                                       DWORD* value)
{
    *value = TextureStageState(stage, type);
    return Record("GetTextureStageState", { stage, static_cast<uintptr_t>(type) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                                       DWORD value)
{
    const HRESULT result = Record("SetTextureStageState", { stage, static_cast<uintptr_t>(type), value });
    // The cast gives the type the same DWORD form that the lookup in TextureStageState uses for
    // its key.
    if (SUCCEEDED(result))
        m_stageStates[{ stage, static_cast<DWORD>(type) }] = value;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    *value = SamplerState(sampler, type);
    return Record("GetSamplerState", { sampler, static_cast<uintptr_t>(type) });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    const HRESULT result = Record("SetSamplerState", { sampler, static_cast<uintptr_t>(type), value });
    // Once stored, a filter set here also appears in the record of each later draw if it belongs
    // to sampler 0.
    if (SUCCEEDED(result))
        m_samplerStates[{ sampler, static_cast<DWORD>(type) }] = value;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::ValidateDevice(DWORD* passes)
{
    *passes = 1;
    return Record("ValidateDevice");
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries)
{
    return Record("SetPaletteEntries", { palette, Arg(entries) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetPaletteEntries(UINT palette, PALETTEENTRY*)
{
    // The caller's array is not written, since palettes are not stored.
    return Record("GetPaletteEntries", { palette });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetCurrentTexturePalette(UINT palette)
{
    return Record("SetCurrentTexturePalette", { palette });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetCurrentTexturePalette(UINT* palette)
{
    *palette = 0;
    return Record("GetCurrentTexturePalette");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetScissorRect(const RECT* rect)
{
    const HRESULT result = Record("SetScissorRect", { Arg(rect) });
    // The rectangle is copied for GetScissorRect; before the first successful call that reads as
    // all zeros.
    if (SUCCEEDED(result) && rect != nullptr)
        m_scissor = *rect;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetScissorRect(RECT* rect)
{
    *rect = m_scissor;
    return Record("GetScissorRect");
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetSoftwareVertexProcessing(WINBOOL software)
{
    return Record("SetSoftwareVertexProcessing", { static_cast<uintptr_t>(software) });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetNPatchMode(float)
{
    // The segment count is a float and is left out of the integer argument list.
    return Record("SetNPatchMode");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex,
                                                                UINT primitiveCount)
{
    const HRESULT result = Record("DrawPrimitive", { static_cast<uintptr_t>(type), startVertex, primitiveCount });
    // Drawn or refused, the call gets an entry in m_draws, so that list shows attempted draws.
    // Check the scripted answer when a test needs the successful ones.
    RecordDraw("DrawPrimitive", type, startVertex, primitiveCount);
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex,
                                                                       UINT minVertex, UINT vertexCount,
                                                                       UINT startIndex, UINT primitiveCount)
{
    const HRESULT result =
        Record("DrawIndexedPrimitive", { static_cast<uintptr_t>(type), static_cast<uintptr_t>(baseVertex), minVertex,
                                         vertexCount, startIndex, primitiveCount });
    // For indexed draws the start field holds the first index, not a vertex. The base vertex and
    // vertex range are found in the logged call arguments.
    RecordDraw("DrawIndexedPrimitive", type, startIndex, primitiveCount);
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                                                  const void* data, UINT stride)
{
    const HRESULT result =
        Record("DrawPrimitiveUP", { static_cast<uintptr_t>(type), primitiveCount, Arg(data), stride });
    // The start is 0 because the data pointer already marks the first vertex. Passing data and
    // stride makes RecordDraw copy the vertices.
    RecordDraw("DrawPrimitiveUP", type, 0, primitiveCount, data, stride);
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertex,
                                                                         UINT vertexCount, UINT primitiveCount,
                                                                         const void* indices, D3DFORMAT indexFormat,
                                                                         const void* data, UINT stride)
{
    const HRESULT result =
        Record("DrawIndexedPrimitiveUP", { static_cast<uintptr_t>(type), minVertex, vertexCount, primitiveCount,
                                           Arg(indices), static_cast<uintptr_t>(indexFormat), Arg(data), stride });
    // The vertices are not passed on, because RecordDraw would derive their number from the
    // primitive count, whereas an indexed draw states its own vertex range.
    RecordDraw("DrawIndexedPrimitiveUP", type, 0, primitiveCount);
    DrawCall& draw = m_draws.back();
    if (data != nullptr)
    {
        // Copies just the stated range. With minVertex 4, vertexCount 3 and stride 16 it takes
        // bytes 64 to 111, so index 4 refers to the first vertex of the copy.
        const uint8_t* bytes = static_cast<const uint8_t*>(data) + static_cast<size_t>(minVertex) * stride;
        draw.userVertices.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
        draw.userStride = stride;
    }
    // The indices are kept for the 16-bit format alone; with 32-bit indices userIndices is not
    // filled. Two listed triangles give 6 indices, copied unchanged, so they still count from the
    // start of the caller's data.
    if (indices != nullptr && indexFormat == D3DFMT_INDEX16)
    {
        const uint16_t* first = static_cast<const uint16_t*>(indices);
        draw.userIndices.assign(first, first + VerticesOf(type, primitiveCount));
    }
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::ProcessVertices(UINT sourceStart, UINT destIndex, UINT vertexCount,
                                                                  IDirect3DVertexBuffer9* dest,
                                                                  IDirect3DVertexDeclaration9* declaration, DWORD flags)
{
    return Record("ProcessVertices", { sourceStart, destIndex, vertexCount, Arg(dest), Arg(declaration), flags });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                                          IDirect3DVertexDeclaration9** declaration)
{
    const HRESULT result = Record("CreateVertexDeclaration", { Arg(elements) });
    *declaration = nullptr;
    if (FAILED(result))
        return result;
    // The elements are copied into the new object, so the caller's array need not outlive this
    // call.
    m_declarationObjects.emplace_back(new ScriptedVertexDeclaration(this, elements));
    m_declarationObjects.back()->AddRef();
    *declaration = m_declarationObjects.back().get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    const HRESULT result = Record("SetVertexDeclaration", { Arg(declaration) });
    // The declaration and the FVF are stored independently: setting one does not clear the other.
    // No reference is taken on the declaration.
    if (SUCCEEDED(result))
        m_declaration = declaration;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration)
{
    *declaration = m_declaration;
    if (m_declaration != nullptr)
        m_declaration->AddRef();
    return Record("GetVertexDeclaration");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetFVF(DWORD fvf)
{
    const HRESULT result = Record("SetFVF", { fvf });
    // RecordDraw copies this value into each draw, which shows the vertex format in force at that
    // moment.
    if (SUCCEEDED(result))
        m_fvf = fvf;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetFVF(DWORD* fvf)
{
    *fvf = m_fvf;
    return Record("GetFVF");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateVertexShader(const DWORD* byteCode,
                                                                     IDirect3DVertexShader9** shader)
{
    const HRESULT result = Record("CreateVertexShader", { Arg(byteCode), Arg(shader) });
    *shader = nullptr;
    if (FAILED(result))
        return result;
    // The byte code is copied but not checked, so any token stream is accepted unless a failure is
    // scripted.
    m_vertexShaderObjects.emplace_back(new ScriptedVertexShader(this, byteCode));
    m_vertexShaderObjects.back()->AddRef();
    *shader = m_vertexShaderObjects.back().get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    const HRESULT result = Record("SetVertexShader", { Arg(shader) });
    // Null is stored like any other value and means a return to the fixed-function pipeline.
    if (SUCCEEDED(result))
        m_vertexShader = shader;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetVertexShader(IDirect3DVertexShader9** shader)
{
    *shader = m_vertexShader;
    if (m_vertexShader != nullptr)
        m_vertexShader->AddRef();
    return Record("GetVertexShader");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetVertexShaderConstantF(UINT reg, const float* data, UINT count)
{
    const HRESULT result = Record("SetVertexShaderConstantF", { reg, Arg(data), count });
    // Each register holds four floats. With reg 10 and count 2, floats 0 to 3 go to register 10
    // and floats 4 to 7 to register 11. Registers outside the range keep their values.
    for (UINT i = 0; SUCCEEDED(result) && data != nullptr && i < count; ++i)
        memcpy(m_vertexConstants[reg + i].data(), data + 4 * i, 4 * sizeof(float));
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetVertexShaderConstantF(UINT reg, float* data, UINT count)
{
    // Reads register by register through the lookup, so gaps come back as zeros; data must have
    // room for 4 * count floats.
    for (UINT i = 0; i < count; ++i)
        memcpy(data + 4 * i, VertexShaderConstant(reg + i).data(), 4 * sizeof(float));
    return Record("GetVertexShaderConstantF", { reg, count });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetVertexShaderConstantI(UINT reg, const int* data, UINT count)
{
    // Integer and boolean constants are logged by address and not stored; their getters below
    // return zeros.
    return Record("SetVertexShaderConstantI", { reg, Arg(data), count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetVertexShaderConstantI(UINT reg, int* data, UINT count)
{
    // An integer register has four components, so count 2 clears 8 ints.
    memset(data, 0, 4 * sizeof(int) * count);
    return Record("GetVertexShaderConstantI", { reg, count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetVertexShaderConstantB(UINT reg, const WINBOOL* data, UINT count)
{
    return Record("SetVertexShaderConstantB", { reg, Arg(data), count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetVertexShaderConstantB(UINT reg, WINBOOL* data, UINT count)
{
    // A boolean register is a single value, so the size is not multiplied by four here.
    memset(data, 0, sizeof(WINBOOL) * count);
    return Record("GetVertexShaderConstantB", { reg, count });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer,
                                                                  UINT offset, UINT stride)
{
    const HRESULT result = Record("SetStreamSource", { stream, Arg(buffer), offset, stride });
    // Stream 0 is the one that is kept and copied into draw records. Other streams appear in the
    // call log alone, and so does the offset.
    if (SUCCEEDED(result) && stream == 0)
    {
        m_stream0 = buffer;
        m_stride0 = stride;
    }
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer,
                                                                  UINT* offset, UINT* stride)
{
    *buffer = stream == 0 ? m_stream0 : nullptr;
    // Streams other than 0 read as null with stride 0, and the offset reads as 0 even when another
    // was set.
    if (*buffer != nullptr)
        (*buffer)->AddRef();
    *offset = 0;
    *stride = stream == 0 ? m_stride0 : 0;
    return Record("GetStreamSource", { stream });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetStreamSourceFreq(UINT stream, UINT divider)
{
    return Record("SetStreamSourceFreq", { stream, divider });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetStreamSourceFreq(UINT stream, UINT* divider)
{
    *divider = 1;
    return Record("GetStreamSourceFreq", { stream });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    const HRESULT result = Record("SetIndices", { Arg(indices) });
    // Stored without a reference, like the stream 0 buffer, so a bound buffer is held just as long
    // as its owner holds it.
    if (SUCCEEDED(result))
        m_indices = indices;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetIndices(IDirect3DIndexBuffer9** indices)
{
    *indices = m_indices;
    // The caller receives its own reference, and nothing is added when no index buffer is bound.
    if (m_indices != nullptr)
        m_indices->AddRef();
    return Record("GetIndices");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreatePixelShader(const DWORD* byteCode,
                                                                    IDirect3DPixelShader9** shader)
{
    const HRESULT result = Record("CreatePixelShader", { Arg(byteCode), Arg(shader) });
    *shader = nullptr;
    if (FAILED(result))
        return result;
    // Follows the same path as CreateVertexShader, with a list of its own so that LiveObjectCount
    // can count pixel shaders too.
    m_pixelShaderObjects.emplace_back(new ScriptedPixelShader(this, byteCode));
    m_pixelShaderObjects.back()->AddRef();
    *shader = m_pixelShaderObjects.back().get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    const HRESULT result = Record("SetPixelShader", { Arg(shader) });
    if (SUCCEEDED(result))
        m_pixelShader = shader;
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetPixelShader(IDirect3DPixelShader9** shader)
{
    *shader = m_pixelShader;
    // The null test is needed because no shader bound is a normal state.
    if (m_pixelShader != nullptr)
        m_pixelShader->AddRef();
    return Record("GetPixelShader");
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetPixelShaderConstantF(UINT reg, const float* data, UINT count)
{
    const HRESULT result = Record("SetPixelShaderConstantF", { reg, Arg(data), count });
    // Pixel constants have a table separate from the vertex constants, so register 0 of each can
    // differ. Null data or a failed answer skips the loop.
    for (UINT i = 0; SUCCEEDED(result) && data != nullptr && i < count; ++i)
        memcpy(m_pixelConstants[reg + i].data(), data + 4 * i, 4 * sizeof(float));
    return result;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetPixelShaderConstantF(UINT reg, float* data, UINT count)
{
    for (UINT i = 0; i < count; ++i)
        memcpy(data + 4 * i, PixelShaderConstant(reg + i).data(), 4 * sizeof(float));
    return Record("GetPixelShaderConstantF", { reg, count });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetPixelShaderConstantI(UINT reg, const int* data, UINT count)
{
    return Record("SetPixelShaderConstantI", { reg, Arg(data), count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetPixelShaderConstantI(UINT reg, int* data, UINT count)
{
    // Sized for four ints per register, as in the vertex shader version.
    memset(data, 0, 4 * sizeof(int) * count);
    return Record("GetPixelShaderConstantI", { reg, count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::SetPixelShaderConstantB(UINT reg, const WINBOOL* data, UINT count)
{
    return Record("SetPixelShaderConstantB", { reg, Arg(data), count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::GetPixelShaderConstantB(UINT reg, WINBOOL* data, UINT count)
{
    memset(data, 0, sizeof(WINBOOL) * count);
    return Record("GetPixelShaderConstantB", { reg, count });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawRectPatch(UINT handle, const float*, const D3DRECTPATCH_INFO*)
{
    // Patches are logged by handle alone; no entry is made in m_draws, so a test must look for
    // them in the calls.
    return Record("DrawRectPatch", { handle });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DrawTriPatch(UINT handle, const float*, const D3DTRIPATCH_INFO*)
{
    return Record("DrawTriPatch", { handle });
}
HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::DeletePatch(UINT handle)
{
    return Record("DeletePatch", { handle });
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3DDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    Record("CreateQuery", { static_cast<uintptr_t>(type) });
    // Direct3D 9 allows a null query pointer to ask whether a type is supported, so it is tested
    // before writing. The answer is no for every type.
    if (query != nullptr)
        *query = nullptr;
    return D3DERR_NOTAVAILABLE;
}

ScriptedTexture::ScriptedTexture(ScriptedDirect3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_pool(pool)
{
    // Zero levels asks for the whole chain down to 1x1.
    UINT levelWidth = width > 0 ? width : 1;
    // A zero size is raised to 1, so the texture has at least one level with one pixel that can be
    // locked.
    UINT levelHeight = height > 0 ? height : 1;
    // Builds levels until the asked number or 1x1 is reached. A texture of 8x2 with levels 0 gets
    // 8x2, 4x1, 2x1 and 1x1; asking for ten levels gives the same four.
    for (UINT level = 0; levels == 0 || level < levels; ++level)
    {
        m_levels.emplace_back(
            new ScriptedSurface(device, SurfaceDescription(levelWidth, levelHeight, format, usage, pool)));
        if (levelWidth == 1 && levelHeight == 1)
            break;
        // Each side halves on its own and stops at 1, so a long, narrow texture does not end up
        // with a side of zero.
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
    }
}

HRESULT STDMETHODCALLTYPE ScriptedTexture::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* description)
{
    // The levels count from 0, so in a chain of four, level 4 is already out of range.
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->GetDesc(description);
}

HRESULT STDMETHODCALLTYPE ScriptedTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level >= m_levels.size())
    {
        *surface = nullptr;
        return D3DERR_INVALIDCALL;
    }
    // The reference is counted on the level and not on the texture, which is why IsHeld has to
    // look at both.
    m_levels[level]->AddRef();
    *surface = m_levels[level].get();
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    // Each level keeps its own lock flag, so two levels can be locked at the same time while a
    // second lock on one level fails.
    return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE ScriptedTexture::UnlockRect(UINT level)
{
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->UnlockRect();
}

// Treats the texture as held while any of its level surfaces is, since a caller may release the
// texture and keep a surface from GetSurfaceLevel. Reset stays blocked in that case for a
// default-pool texture.
bool ScriptedTexture::IsHeld() const
{
    if (m_references != 0)
        return true;
    for (const auto& level : m_levels)
    {
        if (level->RefCount() != 0)
            return true;
    }
    return false;
}
