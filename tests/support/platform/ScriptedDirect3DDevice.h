/*
 * Stands in for a Direct3D 9 device and the objects it makes, so a test can run rendering code and
 * then check what that code asked for. The code under test sees the plain COM interfaces, while
 * the test uses the extra accessors on the same objects. A call is noted by name with its
 * arguments, its HRESULT comes from the scripted answers, and a successful setter leaves its value
 * in a table the test can read. Objects made by the device stay in its lists after their last
 * Release, so the device must outlive whatever still points at them. Scripting has to be done
 * before the call it should affect.
 */
#pragma once

#include "engine/include/KepPlatform.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Forward declarations are enough here, because up to the device class these types are used only
// through pointers.
class DrawLog;
class ScriptedDirect3D;
class ScriptedDirect3DDevice;

// Reference counting shared by the doubles. Objects are owned by whoever made them (the test
// or the device), never deleted by Release, so a test can look at them after the code let go.
template <class Interface>
class ScriptedUnknown : public Interface
{
public:
    // Answers for IUnknown and the exact interface the double was made for. Base interfaces in
    // between are refused: asking a surface for IDirect3DResource9 gives E_NOINTERFACE and a null
    // pointer.
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface))
        {
            *object = static_cast<Interface*>(this);
            // COM hands out a pointer together with a reference, so the caller owes one Release
            // for each successful query.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A plain increment, not an interlocked one, so an object must not be shared between threads
    // without outside locking.
    STDMETHOD_(ULONG, AddRef)() override { return ++m_references; }
    // Stops at zero, since the unsigned count would otherwise wrap to a huge value and the object
    // would look held for ever. With a count of 1, the first Release returns 0 and a second one
    // returns 0 again.
    STDMETHOD_(ULONG, Release)() override { return m_references > 0 ? --m_references : 0; }

    // Reads the count without the AddRef and Release pair that a test would otherwise need to
    // learn it.
    ULONG RefCount() const { return m_references; }

protected:
    // Starts at zero, not at one as COM objects usually do. Whoever hands the object out has to
    // call AddRef, or it will count as not held.
    ULONG m_references = 0;
};

// A surface with lockable memory of four bytes a pixel.
class ScriptedSurface : public ScriptedUnknown<IDirect3DSurface9>
{
public:
    ScriptedSurface(ScriptedDirect3DDevice* device, const D3DSURFACE_DESC& description);

    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    // Private data is not kept: storing it fails, and the two methods below then consistently
    // report that nothing was found.
    STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return D3DERR_NOTFOUND; }
    STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetPriority)() override { return 0; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_SURFACE; }
    STDMETHOD(GetContainer)(REFIID, void** container) override;
    STDMETHOD(GetDesc)(D3DSURFACE_DESC* description) override;
    STDMETHOD(LockRect)(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    STDMETHOD(UnlockRect)() override;
    // There is no GDI access to the pixels; code reaches them by LockRect, and tests by Pixel and
    // SetPixel.
    STDMETHOD(GetDC)(HDC*) override { return D3DERR_INVALIDCALL; }
    STDMETHOD(ReleaseDC)(HDC) override { return D3DERR_INVALIDCALL; }

    const D3DSURFACE_DESC& Description() const { return m_description; }
    // Pixels lie row by row with no padding: in a surface 4 wide, pixel (1, 2) is element 2 * 4 +
    // 1 = 9. The coordinates are not checked, so x must stay below Width and y below Height; x = 4
    // here would name the first pixel of the next row.
    D3DCOLOR Pixel(UINT x, UINT y) const { return m_pixels[y * m_description.Width + x]; }
    void SetPixel(UINT x, UINT y, D3DCOLOR colour) { m_pixels[y * m_description.Width + x] = colour; }
    // Lets a test notice a lock that was never undone.
    bool IsLocked() const { return m_locked; }

private:
    ScriptedDirect3DDevice* m_device;
    D3DSURFACE_DESC m_description;
    std::vector<D3DCOLOR> m_pixels;
    bool m_locked = false;
};

// Vertex and index buffers keep their bytes, so a test can read what was written into them.
template <class Interface, class Description>
class ScriptedBuffer : public ScriptedUnknown<Interface>
{
public:
    // The storage is sized once from description.Size and zero-filled, so Size must be set before
    // the buffer is made. It is not resized later, which keeps a pointer from Lock valid for the
    // life of the buffer.
    ScriptedBuffer(ScriptedDirect3DDevice* device, const Description& description)
        : m_device(device), m_description(description), m_bytes(description.Size)
    {
    }

    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return D3DERR_NOTFOUND; }
    STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetPriority)() override { return 0; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return m_description.Type; }
    // Gives a pointer straight into m_bytes, so writes land there at once. The flags are ignored,
    // so a discard lock keeps the old contents. A size of zero is accepted and still yields the
    // pointer at offset. On failure *data is left as it was.
    STDMETHOD(Lock)(UINT offset, UINT size, void** data, DWORD) override
    {
        // Comparing size with the bytes that remain avoids computing offset + size, which could
        // wrap. The offset test must come first, or the subtraction itself could go below zero. In
        // a 64-byte buffer, offset 48 leaves 16 bytes, so size 16 passes and 17 fails. A second
        // Lock before Unlock fails too.
        if (m_locked || offset > m_bytes.size() || size > m_bytes.size() - offset)
            return D3DERR_INVALIDCALL;
        m_locked = true;
        *data = m_bytes.data() + offset;
        return D3D_OK;
    }
    // Fails when nothing is locked, so unbalanced Lock and Unlock pairs show up as an error.
    STDMETHOD(Unlock)() override
    {
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        return D3D_OK;
    }
    STDMETHOD(GetDesc)(Description* description) override
    {
        *description = m_description;
        return D3D_OK;
    }

    // It cannot be named Description as on ScriptedSurface, because that name is the template
    // parameter here.
    const Description& DescriptionOf() const { return m_description; }
    // Refers to the live storage, so it shows bytes written through a lock even before Unlock.
    // Copy it to compare the contents before and after a step.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    bool IsLocked() const { return m_locked; }

private:
    // A plain pointer without a reference, so buffers do not keep the device's count up.
    ScriptedDirect3DDevice* m_device;
    Description m_description;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// The template needs Size and Type from the description, and both Direct3D structures have them;
// otherwise the two buffer kinds differ only in their interface.
typedef ScriptedBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> ScriptedVertexBuffer;
typedef ScriptedBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> ScriptedIndexBuffer;

// Shaders and declarations keep what they were made from, so a test can tell them apart.
class ScriptedVertexShader : public ScriptedUnknown<IDirect3DVertexShader9>
{
public:
    // The tokens come without a length, as in CreateVertexShader, so the end has to be found from
    // the stream itself. An array without its end token would be read past its end.
    ScriptedVertexShader(ScriptedDirect3DDevice* device, const DWORD* tokens);
    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetFunction)(void* data, UINT* size) override;
    const std::vector<DWORD>& Tokens() const { return m_tokens; }

private:
    ScriptedDirect3DDevice* m_device;
    std::vector<DWORD> m_tokens;
};

// A class of its own because vertex and pixel shaders have unrelated COM interfaces; a pointer to
// one cannot be passed where the other is expected.
class ScriptedPixelShader : public ScriptedUnknown<IDirect3DPixelShader9>
{
public:
    ScriptedPixelShader(ScriptedDirect3DDevice* device, const DWORD* tokens);
    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetFunction)(void* data, UINT* size) override;
    const std::vector<DWORD>& Tokens() const { return m_tokens; }

private:
    ScriptedDirect3DDevice* m_device;
    std::vector<DWORD> m_tokens;
};

class ScriptedVertexDeclaration : public ScriptedUnknown<IDirect3DVertexDeclaration9>
{
public:
    // No count is passed, so the array must finish with the D3DDECL_END element.
    ScriptedVertexDeclaration(ScriptedDirect3DDevice* device, const D3DVERTEXELEMENT9* elements);
    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9* elements, UINT* count) override;
    // Without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    ScriptedDirect3DDevice* m_device;
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

// A texture whose levels are ScriptedSurfaces; made only while the device models textures.
class ScriptedTexture : public ScriptedUnknown<IDirect3DTexture9>
{
public:
    ScriptedTexture(ScriptedDirect3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                    D3DPOOL pool);

    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return D3DERR_NOTFOUND; }
    STDMETHOD(FreePrivateData)(REFGUID) override { return D3DERR_NOTFOUND; }
    STDMETHOD_(DWORD, SetPriority)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetPriority)() override { return 0; }
    STDMETHOD_(void, PreLoad)() override {}
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override { return D3DRTYPE_TEXTURE; }
    // The level of detail is not kept: setting it has no effect, and both methods answer 0.
    STDMETHOD_(DWORD, SetLOD)(DWORD) override { return 0; }
    STDMETHOD_(DWORD, GetLOD)() override { return 0; }
    // Counts the surfaces that really exist, so valid level numbers run from 0 to this value less
    // one.
    STDMETHOD_(DWORD, GetLevelCount)() override { return static_cast<DWORD>(m_levels.size()); }
    STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
    // Stays linear whatever SetAutoGenFilterType was given, as that call succeeds without storing
    // the filter.
    STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override { return D3DTEXF_LINEAR; }
    // Does nothing, so the smaller levels keep whatever was written into them.
    STDMETHOD_(void, GenerateMipSubLevels)() override {}
    STDMETHOD(GetLevelDesc)(UINT level, D3DSURFACE_DESC* description) override;
    STDMETHOD(GetSurfaceLevel)(UINT level, IDirect3DSurface9** surface) override;
    STDMETHOD(LockRect)(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    STDMETHOD(UnlockRect)(UINT level) override;
    STDMETHOD(AddDirtyRect)(const RECT*) override { return D3D_OK; }

    // For tests: adds no reference, so looking at a level does not make the texture held. With
    // three levels, Level(2) is the last and Level(3) is null.
    ScriptedSurface* Level(UINT level) { return level < m_levels.size() ? m_levels[level].get() : nullptr; }
    D3DPOOL Pool() const { return m_pool; }
    // The texture or one of its level surfaces is held.
    bool IsHeld() const;

private:
    ScriptedDirect3DDevice* m_device;
    D3DPOOL m_pool;
    // Each level has a reference count of its own, which is why IsHeld must look at the levels as
    // well as at the texture.
    std::vector<std::unique_ptr<ScriptedSurface>> m_levels;
};

// A Direct3D 9 device that records what is asked of it and answers from scripted tables.
// Every HRESULT method answers D3D_OK unless Answer/AnswerSequence scripted otherwise; a state
// is recorded only when its call succeeded. Objects the double does not model (textures unless
// modelTextures is set, queries, state blocks, swap chains) answer D3DERR_NOTAVAILABLE.
// Reset answers D3DERR_INVALIDCALL while the back buffer, the depth surface or any
// default-pool object is still held, as a real device does.
class ScriptedDirect3DDevice : public ScriptedUnknown<IDirect3DDevice9>
{
public:
    struct Call
    {
        std::string method;
        // A pointer is kept as an address, so what it pointed at may have changed or gone by the
        // time a test reads it.
        std::vector<uintptr_t> args; // numbers, enums and pointers as passed
    };
    struct ClearCall
    {
        // Only the number of rectangles is kept here, not the rectangles themselves.
        DWORD rectCount;
        DWORD flags;
        D3DCOLOR colour;
        float z;
        DWORD stencil;
    };
    // A snapshot, because the device's state moves on after the draw. The members up to texture0
    // have no defaults, so whoever makes one must supply them; the rest may be left out.
    struct DrawCall
    {
        std::string method;
        D3DPRIMITIVETYPE type;
        UINT start; // start vertex, or start index for indexed draws
        UINT primitiveCount;
        DWORD fvf; // the draw-time state
        // Compare this by address. The buffer's contents are not copied, so a later lock can
        // change what it holds.
        IDirect3DVertexBuffer9* stream0;
        UINT stride0;
        IDirect3DBaseTexture9* texture0;
        // The vertices of a draw from user memory, copied as they were at the call (an indexed
        // draw's from its minimum vertex on, with its 16-bit indices).
        std::vector<uint8_t> userVertices = {};
        // Dividing userVertices.size() by this gives the number of copied vertices: 60 bytes with
        // a stride of 20 are 3. It is 0 unless set, so check it before dividing.
        UINT userStride = 0;
        std::vector<uint16_t> userIndices = {};
        // Sampler 0's filters at the call.
        DWORD magFilter0 = D3DTEXF_POINT;
        // These defaults match the filters a Direct3D 9 sampler starts with: point, point and
        // none.
        DWORD minFilter0 = D3DTEXF_POINT;
        DWORD mipFilter0 = D3DTEXF_NONE;
    };

    explicit ScriptedDirect3DDevice(ScriptedDirect3D* direct3d);
    ~ScriptedDirect3DDevice();

    // Every call of the method answers this.
    void Answer(const std::string& method, HRESULT answer);
    // Calls answer these in order; the last one repeats.
    void AnswerSequence(const std::string& method, std::vector<HRESULT> answers);
    // Public settings for the test to adjust, apart from the state that the code under test sets
    // through the interface.
    D3DCAPS9 caps;
    D3DDISPLAYMODE displayMode;
    D3DSURFACE_DESC backBufferDescription;
    D3DSURFACE_DESC depthStencilDescription;
    bool hasDepthStencil = true;
    // What GetFrontBufferData writes at each desktop pixel.
    std::function<D3DCOLOR(UINT x, UINT y)> frontBuffer;
    // Set to make CreateTexture answer ScriptedTextures (recorded, and failing when scripted to);
    // otherwise textures are not modelled.
    bool modelTextures = false;
    // When set, draws and viewports also go into this log, among the recording D3DX objects'.
    DrawLog* drawLog = nullptr;

    // Refers to the live list, which grows with further calls and is emptied by ClearCalls.
    // CallsOf returns copies, which survive both.
    const std::vector<Call>& Calls() const { return m_calls; }
    size_t CountOf(const std::string& method) const;
    std::vector<Call> CallsOf(const std::string& method) const;
    // Position of the first call of method at or after position from; npos when none.
    size_t IndexOf(const std::string& method, size_t from = 0) const;
    // Forgets the calls, clears and draws; states and scripted answers stay.
    void ClearCalls();

    // Tells a state set to zero from one never set. It uses count because looking up with the
    // map's index operator would add an entry and is not possible in a const method.
    bool HasRenderState(D3DRENDERSTATETYPE state) const { return m_renderStates.count(state) != 0; }
    DWORD RenderState(D3DRENDERSTATETYPE state) const;
    bool HasTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        // The key is the stage first, then the type. Both are DWORDs, so swapping them would
        // compile and quietly look up another entry.
        return m_stageStates.count({ stage, type }) != 0;
    }
    DWORD TextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    bool HasSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
    {
        return m_samplerStates.count({ sampler, type }) != 0;
    }
    DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
    // Null when never set.
    const D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE state) const;
    // The table holds one entry per register of four floats, so an upload covering several
    // registers is checked one register at a time.
    bool HasVertexShaderConstant(UINT reg) const { return m_vertexConstants.count(reg) != 0; }
    std::array<float, 4> VertexShaderConstant(UINT reg) const;
    bool HasPixelShaderConstant(UINT reg) const { return m_pixelConstants.count(reg) != 0; }
    std::array<float, 4> PixelShaderConstant(UINT reg) const;
    // True when there is an entry for the light, even one that says it is off. LightEnabled gives
    // the value itself.
    bool HasLightEnable(DWORD index) const { return m_lightEnabled.count(index) != 0; }
    bool LightEnabled(DWORD index) const;
    const D3DLIGHT9* Light(DWORD index) const;
    // No value of a material means "never set", so a separate flag says so; ask it before trusting
    // Material().
    bool HasMaterial() const { return m_hasMaterial; }
    const D3DMATERIAL9& Material() const { return m_material; }
    const D3DVIEWPORT9& Viewport() const { return m_viewport; }
    DWORD Fvf() const { return m_fvf; }
    IDirect3DBaseTexture9* Texture(DWORD stage) const;
    const std::vector<ClearCall>& Clears() const { return m_clears; }
    const std::vector<DrawCall>& Draws() const { return m_draws; }
    const std::vector<D3DPRESENT_PARAMETERS>& Resets() const { return m_resets; }
    const D3DDEVICE_CREATION_PARAMETERS& CreationParameters() const { return m_creation; }
    // Null until first asked for; made afresh whenever asked for while nobody holds it.
    ScriptedSurface* BackBuffer() { return m_backBuffer.get(); }
    // Like BackBuffer(), it adds no reference, so a test may look at the surface without causing
    // Reset to refuse.
    ScriptedSurface* DepthStencil() { return m_depthStencil.get(); }
    // Made objects (buffers, surfaces) that someone still holds; the back buffer and depth
    // surface count while a caller holds them.
    size_t LiveObjectCount() const;
    // The lists below are in order of making and include objects already let go, so their size is
    // not the number still alive; use LiveObjectCount for that.
    const std::vector<std::unique_ptr<ScriptedVertexBuffer>>& VertexBuffers() const { return m_vertexBuffers; }
    const std::vector<std::unique_ptr<ScriptedSurface>>& Surfaces() const { return m_surfaces; }
    const std::vector<std::unique_ptr<ScriptedTexture>>& Textures() const { return m_textureObjects; }
    const std::vector<std::unique_ptr<ScriptedVertexShader>>& VertexShaders() const { return m_vertexShaderObjects; }
    const std::vector<std::unique_ptr<ScriptedPixelShader>>& PixelShaders() const { return m_pixelShaderObjects; }
    const std::vector<std::unique_ptr<ScriptedVertexDeclaration>>& Declarations() const { return m_declarationObjects; }
    // The bound objects (null when none).
    IDirect3DVertexShader9* BoundVertexShader() const { return m_vertexShader; }
    // To learn which made shader is bound, compare this pointer with the entries of
    // PixelShaders().
    IDirect3DPixelShader9* BoundPixelShader() const { return m_pixelShader; }
    IDirect3DVertexDeclaration9* BoundDeclaration() const { return m_declaration; }

    // Called by ScriptedDirect3D::CreateDevice.
    void OnCreated(const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& present);

    // Script this to play out a lost device. AnswerSequence with D3DERR_DEVICELOST,
    // D3DERR_DEVICENOTRESET and D3D_OK gives those on the first three calls, and D3D_OK on later
    // ones.
    STDMETHOD(TestCooperativeLevel)() override;
    // A fixed 268,435,456 bytes (256 MB). It is neither recorded nor open to scripting.
    STDMETHOD_(UINT, GetAvailableTextureMem)() override { return 256u << 20; }
    STDMETHOD(EvictManagedResources)() override;
    STDMETHOD(GetDirect3D)(IDirect3D9** direct3d) override;
    STDMETHOD(GetDeviceCaps)(D3DCAPS9* outCaps) override;
    STDMETHOD(GetDisplayMode)(UINT swapChain, D3DDISPLAYMODE* mode) override;
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    STDMETHOD(SetCursorProperties)(UINT x, UINT y, IDirect3DSurface9* bitmap) override;
    // Returns nothing, so a scripted answer cannot reach the caller; the same holds for the gamma
    // ramp methods.
    STDMETHOD_(void, SetCursorPosition)(int x, int y, DWORD flags) override;
    STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL show) override;
    STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** swapChain) override;
    STDMETHOD(GetSwapChain)(UINT, IDirect3DSwapChain9** swapChain) override;
    STDMETHOD_(UINT, GetNumberOfSwapChains)() override { return 1; }
    // Callers must release default-pool objects and the back buffer and depth surfaces first,
    // reset, then make them again. A default-pool vertex buffer with a count of 1 makes this fail;
    // once its count is 0 it no longer stands in the way.
    STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* present) override;
    STDMETHOD(Present)(const RECT* source, const RECT* dest, HWND window, const RGNDATA* dirty) override;
    // Once the caller lets the surface go, the next request makes a new one, so pixels and
    // pointers from the old surface must not be relied on.
    STDMETHOD(GetBackBuffer)(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    STDMETHOD(GetRasterStatus)(UINT, D3DRASTER_STATUS* status) override;
    STDMETHOD(SetDialogBoxMode)(WINBOOL enable) override;
    STDMETHOD_(void, SetGammaRamp)(UINT, DWORD, const D3DGAMMARAMP*) override;
    STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP* ramp) override;
    STDMETHOD(CreateTexture)
    (UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture,
     HANDLE*) override;
    // ScriptedTexture implements only IDirect3DTexture9, so it cannot be handed out here or for
    // cube textures, even with modelTextures set.
    STDMETHOD(CreateVolumeTexture)
    (UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
     IDirect3DVolumeTexture9** texture, HANDLE*) override;
    STDMETHOD(CreateCubeTexture)
    (UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** texture,
     HANDLE*) override;
    // The pool matters later: a default-pool buffer that is still held blocks Reset, while a
    // managed one may stay held.
    STDMETHOD(CreateVertexBuffer)
    (UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer, HANDLE*) override;
    STDMETHOD(CreateIndexBuffer)
    (UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer, HANDLE*) override;
    // Takes no pool, because Direct3D places render targets in the default pool; they have to be
    // released before Reset. The same goes for CreateDepthStencilSurface.
    STDMETHOD(CreateRenderTarget)
    (UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality, WINBOOL lockable,
     IDirect3DSurface9** surface, HANDLE*) override;
    STDMETHOD(CreateDepthStencilSurface)
    (UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD quality, WINBOOL discard,
     IDirect3DSurface9** surface, HANDLE*) override;
    STDMETHOD(UpdateSurface)(IDirect3DSurface9* source, const RECT*, IDirect3DSurface9* dest, const POINT*) override;
    STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
    STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* target, IDirect3DSurface9* dest) override;
    STDMETHOD(GetFrontBufferData)(UINT swapChain, IDirect3DSurface9* dest) override;
    STDMETHOD(StretchRect)
    (IDirect3DSurface9* source, const RECT*, IDirect3DSurface9* dest, const RECT*,
     D3DTEXTUREFILTERTYPE filter) override;
    STDMETHOD(ColorFill)(IDirect3DSurface9* surface, const RECT*, D3DCOLOR colour) override;
    STDMETHOD(CreateOffscreenPlainSurface)
    (UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, IDirect3DSurface9** surface, HANDLE*) override;
    STDMETHOD(SetRenderTarget)(DWORD index, IDirect3DSurface9* surface) override;
    STDMETHOD(GetRenderTarget)(DWORD index, IDirect3DSurface9** surface) override;
    STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* surface) override;
    STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** surface) override;
    STDMETHOD(BeginScene)() override;
    STDMETHOD(EndScene)() override;
    STDMETHOD(Clear)
    (DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    STDMETHOD(SetViewport)(const D3DVIEWPORT9* viewport) override;
    STDMETHOD(GetViewport)(D3DVIEWPORT9* viewport) override;
    STDMETHOD(SetMaterial)(const D3DMATERIAL9* material) override;
    STDMETHOD(GetMaterial)(D3DMATERIAL9* material) override;
    STDMETHOD(SetLight)(DWORD index, const D3DLIGHT9* light) override;
    STDMETHOD(GetLight)(DWORD index, D3DLIGHT9* light) override;
    STDMETHOD(LightEnable)(DWORD index, WINBOOL enable) override;
    STDMETHOD(GetLightEnable)(DWORD index, WINBOOL* enable) override;
    STDMETHOD(SetClipPlane)(DWORD index, const float* plane) override;
    STDMETHOD(GetClipPlane)(DWORD index, float* plane) override;
    // When the call is scripted to fail, the earlier value stays. After setting D3DRS_LIGHTING to
    // TRUE, a failing call with FALSE still leaves TRUE in RenderState.
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE state, DWORD value) override;
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE state, DWORD* value) override;
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    STDMETHOD(BeginStateBlock)() override;
    STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** block) override;
    STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9* status) override;
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* status) override;
    STDMETHOD(GetTexture)(DWORD stage, IDirect3DBaseTexture9** texture) override;
    STDMETHOD(SetTexture)(DWORD stage, IDirect3DBaseTexture9* texture) override;
    STDMETHOD(GetTextureStageState)(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    STDMETHOD(SetTextureStageState)(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    STDMETHOD(GetSamplerState)(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    STDMETHOD(SetSamplerState)(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    STDMETHOD(ValidateDevice)(DWORD* passes) override;
    STDMETHOD(SetPaletteEntries)(UINT palette, const PALETTEENTRY* entries) override;
    STDMETHOD(GetPaletteEntries)(UINT palette, PALETTEENTRY* entries) override;
    STDMETHOD(SetCurrentTexturePalette)(UINT palette) override;
    STDMETHOD(GetCurrentTexturePalette)(UINT* palette) override;
    STDMETHOD(SetScissorRect)(const RECT* rect) override;
    STDMETHOD(GetScissorRect)(RECT* rect) override;
    STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL software) override;
    // Stays FALSE whatever SetSoftwareVertexProcessing was given; GetNPatchMode likewise stays at
    // 0.
    STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override { return FALSE; }
    STDMETHOD(SetNPatchMode)(float segments) override;
    STDMETHOD_(float, GetNPatchMode)() override { return 0.0f; }
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    // DrawCall has room for the start index and the primitive count, but not for the base vertex,
    // minimum vertex or vertex count.
    STDMETHOD(DrawIndexedPrimitive)
    (D3DPRIMITIVETYPE type, INT baseVertex, UINT minVertex, UINT vertexCount, UINT startIndex,
     UINT primitiveCount) override;
    STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) override;
    // The copied vertices begin at minVertex, so subtract it from an index as the caller passed
    // it. With minVertex 4 and a stride of 20, index 6 is the vertex at byte (6 - 4) * 20 = 40 of
    // userVertices.
    STDMETHOD(DrawIndexedPrimitiveUP)
    (D3DPRIMITIVETYPE type, UINT minVertex, UINT vertexCount, UINT primitiveCount, const void* indices,
     D3DFORMAT indexFormat, const void* data, UINT stride) override;
    STDMETHOD(ProcessVertices)
    (UINT sourceStart, UINT destIndex, UINT vertexCount, IDirect3DVertexBuffer9* dest,
     IDirect3DVertexDeclaration9* declaration, DWORD flags) override;
    STDMETHOD(CreateVertexDeclaration)
    (const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) override;
    STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* declaration) override;
    STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** declaration) override;
    STDMETHOD(SetFVF)(DWORD fvf) override;
    STDMETHOD(GetFVF)(DWORD* fvf) override;
    STDMETHOD(CreateVertexShader)(const DWORD* byteCode, IDirect3DVertexShader9** shader) override;
    STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* shader) override;
    STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** shader) override;
    // The count is in registers, not floats: a count of 2 needs 8 floats at data.
    STDMETHOD(SetVertexShaderConstantF)(UINT reg, const float* data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantF)(UINT reg, float* data, UINT count) override;
    // Only float constants have tables in this class, so integer and boolean ones cannot be looked
    // up by register afterwards.
    STDMETHOD(SetVertexShaderConstantI)(UINT reg, const int* data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantI)(UINT reg, int* data, UINT count) override;
    STDMETHOD(SetVertexShaderConstantB)(UINT reg, const WINBOOL* data, UINT count) override;
    STDMETHOD(GetVertexShaderConstantB)(UINT reg, WINBOOL* data, UINT count) override;
    STDMETHOD(SetStreamSource)(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    STDMETHOD(GetStreamSource)(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    STDMETHOD(SetStreamSourceFreq)(UINT stream, UINT divider) override;
    STDMETHOD(GetStreamSourceFreq)(UINT stream, UINT* divider) override;
    STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* indices) override;
    STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** indices) override;
    STDMETHOD(CreatePixelShader)(const DWORD* byteCode, IDirect3DPixelShader9** shader) override;
    STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* shader) override;
    STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** shader) override;
    STDMETHOD(SetPixelShaderConstantF)(UINT reg, const float* data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantF)(UINT reg, float* data, UINT count) override;
    STDMETHOD(SetPixelShaderConstantI)(UINT reg, const int* data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantI)(UINT reg, int* data, UINT count) override;
    STDMETHOD(SetPixelShaderConstantB)(UINT reg, const WINBOOL* data, UINT count) override;
    STDMETHOD(GetPixelShaderConstantB)(UINT reg, WINBOOL* data, UINT count) override;
    STDMETHOD(DrawRectPatch)(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) override;
    STDMETHOD(DrawTriPatch)(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override;
    STDMETHOD(DeletePatch)(UINT handle) override;
    STDMETHOD(CreateQuery)(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

private:
    // The returned HRESULT is what a setter must look at before it stores its state, so that a
    // failed call leaves the tables alone. The method name has to be spelled just as tests pass it
    // to Answer and CountOf.
    HRESULT Record(const char* method, std::vector<uintptr_t> args = {});
    // No byte length is passed, so for an unindexed user draw it follows from type, count and
    // stride. Two primitives with a stride of 24 take 6 vertices, or 144 bytes, as a triangle
    // list, but 4 vertices, or 96 bytes, as a strip.
    void RecordDraw(const char* method, D3DPRIMITIVETYPE type, UINT start, UINT primitiveCount,
                    const void* userVertices = nullptr, UINT stride = 0);
    bool HoldsDefaultPoolObjects() const;

    ScriptedDirect3D* m_direct3d;
    // Answers are queued by method name. The last answer of a queue has to remain in it, since it
    // is the one that repeats; a method without an entry answers D3D_OK.
    std::map<std::string, std::deque<HRESULT>> m_answers;
    std::vector<Call> m_calls;
    std::vector<ClearCall> m_clears;
    std::vector<DrawCall> m_draws;
    std::vector<D3DPRESENT_PARAMETERS> m_resets;
    D3DDEVICE_CREATION_PARAMETERS m_creation;
    // In this table and those below, a missing entry means never set, so code that reads them must
    // not add entries by looking.
    std::map<D3DRENDERSTATETYPE, DWORD> m_renderStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_stageStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_samplerStates;
    // A map leaves its entries in place when others are added, so a pointer to a stored matrix
    // stays good until that entry is erased.
    std::map<D3DTRANSFORMSTATETYPE, D3DMATRIX> m_transforms;
    std::map<UINT, std::array<float, 4>> m_vertexConstants;
    std::map<UINT, std::array<float, 4>> m_pixelConstants;
    std::map<DWORD, bool> m_lightEnabled;
    std::map<DWORD, D3DLIGHT9> m_lights;
    std::map<DWORD, IDirect3DBaseTexture9*> m_textures;
    // Plain structures such as this one, the viewport, the scissor rectangle and the creation
    // parameters have no initial value here, so the constructor has to fill them before anything
    // reads them.
    D3DMATERIAL9 m_material;
    bool m_hasMaterial = false;
    D3DVIEWPORT9 m_viewport;
    RECT m_scissor;
    DWORD m_fvf = 0;
    // Only stream 0 has its buffer and stride remembered; there is no field for its offset or for
    // other streams.
    IDirect3DVertexBuffer9* m_stream0 = nullptr;
    UINT m_stride0 = 0;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    IDirect3DVertexShader9* m_vertexShader = nullptr;
    IDirect3DPixelShader9* m_pixelShader = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
    // Kept apart from m_surfaces because these two are replaced when made afresh, while the lists
    // keep what was made.
    std::unique_ptr<ScriptedSurface> m_backBuffer;
    std::unique_ptr<ScriptedSurface> m_depthStencil;
    // Held by unique_ptr so that a growing vector moves the pointers and not the objects;
    // interface pointers already handed out stay valid. The objects are destroyed with the device,
    // whatever their reference count.
    std::vector<std::unique_ptr<ScriptedSurface>> m_surfaces;
    std::vector<std::unique_ptr<ScriptedVertexBuffer>> m_vertexBuffers;
    std::vector<std::unique_ptr<ScriptedIndexBuffer>> m_indexBuffers;
    std::vector<std::unique_ptr<ScriptedTexture>> m_textureObjects;
    std::vector<std::unique_ptr<ScriptedVertexShader>> m_vertexShaderObjects;
    std::vector<std::unique_ptr<ScriptedPixelShader>> m_pixelShaderObjects;
    std::vector<std::unique_ptr<ScriptedVertexDeclaration>> m_declarationObjects;
};

// Defined down here because converting and calling through m_device need the complete device
// class. As a template member, it must stay in the header for the files that use it.
template <class Interface, class Description>
HRESULT STDMETHODCALLTYPE ScriptedBuffer<Interface, Description>::GetDevice(IDirect3DDevice9** device)
{
    *device = m_device;
    // The caller receives a reference and must release it: a device count of 1 becomes 2 until
    // then.
    m_device->AddRef();
    return D3D_OK;
}
