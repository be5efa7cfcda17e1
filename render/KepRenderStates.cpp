/*
 * Puts device states, screen quads, screenshots and reset handling on top of a Direct3D 9 device,
 * and forwards much of the rest to it nearly unchanged. Device-bound objects follow a cycle:
 * OnLostDevice drops them, ResetDevice resets the device with new parameters, and OnResetDevice
 * fetches the back buffer surfaces and rebuilds the quads. The quad drawing methods set their own
 * states and finish by returning to a fixed default set, not to what the caller had before. When
 * render-to-surface is on, BeginScene and EndScene draw into a texture, which BeginBackBufferScene
 * then spreads over the back buffer. Return conventions differ between methods: many give an
 * HRESULT, some 0 or 1, and the buffer creators give true on failure.
 */
#include "render/KepRender.h"

#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepWholeFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

// D3DVS_VERSION puts a fixed tag in the high word and major and minor in the low one, so 1.1 is
// 0xFFFE0101 and 2.0 is 0xFFFE0200. Versions of one shader kind therefore compare correctly as
// plain numbers, but a vertex version must not be compared with a pixel version, whose tag is
// 0xFFFF.
const DWORD kVertexShader11 = D3DVS_VERSION(1, 1);
const DWORD kVertexShader20 = D3DVS_VERSION(2, 0);
const DWORD kPixelShader11 = D3DPS_VERSION(1, 1);
const DWORD kPixelShader20 = D3DPS_VERSION(2, 0);

// Direct3D 9 has 16 samplers; a bogus capability must not stretch the loop over them.
const DWORD kMaxSamplers = 16;

// SetRenderState takes a DWORD even for float states and reads its bits as a float. A cast would
// send the integer 300 for 300.0f, where the device needs 0x43960000; memcpy copies the bits
// without breaking the aliasing rules.
DWORD FloatBits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// True when every pixel of the rectangle of an A8R8G8B8 surface is black; false when it cannot be read.
bool IsBlack(IDirect3DSurface9* surface, const RECT& rect)
{
    D3DLOCKED_RECT locked;
    // Locking a sub-rectangle makes pBits point at that rectangle's top-left pixel, so the loops
    // count from 0 and not from rect.left and rect.top.
    if (FAILED(surface->LockRect(&locked, &rect, D3DLOCK_READONLY)))
        return false;
    bool black = true;
    for (LONG y = 0; black && y < rect.bottom - rect.top; ++y)
    {
        // Pitch is in bytes and can be larger than four times the width, so the row is found on a
        // byte pointer before the cast to pixels.
        const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (LONG x = 0; black && x < rect.right - rect.left; ++x)
            black = (row[x] & 0x00FFFFFF) == 0;
    }
    surface->UnlockRect();
    return black;
}

// The rectangle of the screen as GDI shows it, written into the same rectangle of an A8R8G8B8
// surface; the surface stays as it was when the screen cannot be read.
void CopyScreenThroughGdi(IDirect3DSurface9* surface, const RECT& rect)
{
    // The bitmap made below has exactly the size of the rectangle, so its pixel (0, 0) matches the
    // top-left of the locked area and no offset is needed when copying.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height would give a bottom-up bitmap, and the picture would come out upside down
    // in the row-by-row copy.
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr)
    {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        D3DLOCKED_RECT locked;
        // GDI may batch its drawing, so GdiFlush has to finish the blit before the bitmap's memory
        // is read directly. The surface is locked last, so a failed blit leaves it untouched.
        if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) && GdiFlush() &&
            SUCCEEDED(surface->LockRect(&locked, &rect, 0)))
        {
            for (int y = 0; y < height; ++y)
            {
                // Rows of a 32-bit bitmap need no padding, so they follow each other at exactly
                // width pixels; only the Direct3D side has a pitch to respect.
                const DWORD* from = static_cast<const DWORD*>(bits) + static_cast<size_t>(y) * width;
                DWORD* to = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < width; ++x)
                    to[x] = from[x] | 0xFF000000;
            }
            surface->UnlockRect();
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the earlier
        // one goes back in first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Keeps the first failure of a run of state changes, so one bad state is not hidden by later ones.
struct FirstFailure
{
    // Starts as success and changes at most once. Success codes other than S_OK are not recorded,
    // since only FAILED values replace it.
    HRESULT result = S_OK;
    void operator()(HRESULT next)
    {
        if (SUCCEEDED(result) && FAILED(next))
            result = next;
    }
};

// Setting the pointer to null makes a repeated release harmless: OnLostDevice may already have
// emptied members that the destructor goes through again. It also lets the drawing methods use
// null as the sign that a quad does not exist.
template <class T>
void ReleaseAndNull(T** object)
{
    if (*object != nullptr)
    {
        (*object)->Release();
        *object = nullptr;
    }
}

}

// The objects made from the device go first, because each of them holds a reference to it and
// would otherwise show up in the leak check below. The Direct3D object goes last, after the device
// it created.
KepRender::~KepRender()
{
    ReleaseDeviceObjects();
    if (m_device != nullptr)
    {
        char text[64];
        // AddRef returns the count after adding, so subtracting one gives the count before this
        // probe. With a single owner it returns 2 and 1 is printed.
        snprintf(text, sizeof(text), "Cur. D3DDevice ref count=%lu   \n", m_device->AddRef() - 1);
        OutputDebugStringA(text);
        // This undoes the probe's AddRef; the next Release gives up the renderer's own reference.
        // If that one does not return 0, somebody else still holds the device or an object made
        // from it.
        m_device->Release();
        if (m_device->Release() != 0)
        {
            OutputDebugStringA("\n\n");
            OutputDebugStringA("//------------------------------\n");
            OutputDebugStringA("You did not release all D3D buffers.\n");
            OutputDebugStringA("//------------------------------\n");
            OutputDebugStringA("\n\n");
        }
        m_device = nullptr;
    }
    ReleaseAndNull(&m_direct3d);
}

// Pairs with the plain new in CreateKepRender. The renderer has no reference count, so one call
// ends it and the pointer must not be used afterwards, nor may the object live on the stack.
void KepRender::Release()
{
    delete this;
}

// Direct3D refuses to reset a device while default-pool resources or references to its back buffer
// remain, so a newly added member of that kind must be released here too. The quads are in the
// managed pool and could survive, but they are rebuilt for the new back buffer size by
// OnResetDevice.
int KepRender::ReleaseDeviceObjects()
{
    for (IDirect3DSurface9*& surface : m_auxSurfaces)
        ReleaseAndNull(&surface);
    ReleaseAndNull(&m_backBuffer);
    ReleaseAndNull(&m_depthSurface);
    ReleaseAndNull(&m_previewQuad);
    ReleaseAndNull(&m_renderTargetSurface);
    ReleaseAndNull(&m_renderTargetTexture);
    ReleaseAndNull(&m_renderToSurfaceObject);
    ReleaseAndNull(&m_fullScreenQuad);
    return 0;
}

// Reads the capabilities and sends the starting states. Results of the single state calls are
// dropped; what comes back is E_FAIL without a device, and otherwise the result of the final
// SetMaterial.
HRESULT KepRender::InitDeviceStates()
{
    if (m_device == nullptr)
        return E_FAIL;
    if (SUCCEEDED(m_device->GetDeviceCaps(&m_caps)))
    {
        // Levels only ever rise, so a later reset on a weaker report keeps what was found.
        if (m_caps.VertexShaderVersion >= kVertexShader20 && m_vertexShaderLevel < 2)
            m_vertexShaderLevel = 2;
        else if (m_caps.VertexShaderVersion >= kVertexShader11 && m_vertexShaderLevel < 1)
            m_vertexShaderLevel = 1;
        // A device reporting pixel shader 1.4 (0xFFFF0104) lies between the two limits and gets
        // level 1; one reporting 3.0 gets level 2, the highest level used here.
        if (m_caps.PixelShaderVersion >= kPixelShader20 && m_pixelShaderLevel < 2)
            m_pixelShaderLevel = 2;
        else if (m_caps.PixelShaderVersion >= kPixelShader11 && m_pixelShaderLevel < 1)
            m_pixelShaderLevel = 1;
    }
    m_maxTextureBlendStages = m_caps.MaxTextureBlendStages;
    m_maxSimultaneousTextures = m_caps.MaxSimultaneousTextures;
    m_maxVertexShaderConstants = m_caps.MaxVertexShaderConst;
    m_lightCount = 8;

    if (m_vertexShaderLevel == 0)
    {
        OutputDebugStringA("=====================\n");
        OutputDebugStringA("<<< CPU SKIN Mode Not support>>>\n");
        OutputDebugStringA("=====================\n");
    }

    // Lights are switched off one by one, so the scene starts dark: the ambient state below is
    // black as well, until a caller enables a light.
    for (DWORD light = 0; light < 8; ++light)
        LightEnable(light, false);

    // Fog is computed per vertex and falls off linearly with depth. With RANGEFOGENABLE off, the
    // distance is the depth and not the true distance from the eye, so the fog on an object near
    // the screen's edge can shift as the camera turns.
    SetRenderState(D3DRS_FOGENABLE, TRUE);
    SetFogColor(39, 152, 255);
    SetFogRange(300.0f, 3000.0f);
    SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);

    ModulateTextureByDiffuse();
    SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    // A device reporting 8 simultaneous textures gets samplers 0 to 7 set; one reporting a larger
    // number than the limit stops after sampler 15.
    for (DWORD sampler = 0; sampler < m_maxSimultaneousTextures && sampler < kMaxSamplers; ++sampler)
    {
        SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }

    SetRenderState(D3DRS_ZENABLE, TRUE);
    SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    SetRenderState(D3DRS_LIGHTING, TRUE);
    SetRenderState(D3DRS_AMBIENT, 0);
    SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Together with GREATEREQUAL this drops pixels with alpha 126 or less and keeps those from 127
    // up. SetAlphaBlendMode goes back to the same 127 when blending is switched off, so change
    // both together.
    SetRenderState(D3DRS_ALPHAREF, 127);
    SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);

    D3DMATERIAL9 material;
    memset(&material, 0, sizeof(material));
    material.Diffuse = { 1.0f, 1.0f, 1.0f, 1.0f };
    material.Ambient = { 0.0f, 0.0f, 0.0f, 0.0f };
    material.Specular = { 1.0f, 1.0f, 1.0f, 1.0f };
    material.Emissive = { 0.0f, 0.0f, 0.0f, 1.0f };
    material.Power = 20.0f;
    return m_device->SetMaterial(&material);
}

bool KepRender::IsCreated()
{
    return m_created;
}
bool KepRender::IsFixedFunctionOnly()
{
    return false;
}
void KepRender::ReportError(HRESULT, const char*)
{
}

// Chooses by the text after the last dot, ignoring case: "shot.v2.png" gives PNG. A null path, a
// missing dot or an unlisted ending such as "jpeg" falls back to BMP, as does a dot that sits in a
// folder name, because the text after it then holds the rest of the path.
D3DXIMAGE_FILEFORMAT KepRender::ScreenshotFormatFromPath(const char* path)
{
    const char* dot = path != nullptr ? strrchr(path, '.') : nullptr;
    if (dot == nullptr)
        return D3DXIFF_BMP;
    static const struct
    {
        const char* extension;
        D3DXIMAGE_FILEFORMAT format;
    } kFormats[] = {
        { "JPG", D3DXIFF_JPG },
        { "TGA", D3DXIFF_TGA },
        { "PNG", D3DXIFF_PNG },
        { "DDS", D3DXIFF_DDS },
    };
    for (const auto& entry : kFormats)
    {
        if (_stricmp(dot + 1, entry.extension) == 0)
            return entry.format;
    }
    return D3DXIFF_BMP;
}

// Limits each edge on its own: on a 1920 x 1080 desktop, {-10, 20, 2000, 500} becomes {0, 20,
// 1920, 500}. A rectangle wholly to the right, such as left 2000 and right 2500, ends with right
// 1920 below left 2000, so callers must test for an empty result.
RECT KepRender::ClipToDesktop(RECT rect, UINT desktopWidth, UINT desktopHeight)
{
    if (rect.left < 0)
        rect.left = 0;
    if (rect.top < 0)
        rect.top = 0;
    if (rect.right > static_cast<LONG>(desktopWidth))
        rect.right = static_cast<LONG>(desktopWidth);
    if (rect.bottom > static_cast<LONG>(desktopHeight))
        rect.bottom = static_cast<LONG>(desktopHeight);
    return rect;
}

// Copies the front buffer, cuts out the window's client area, encodes it in memory and writes the
// file. Failures before the write return early without touching the path.
HRESULT KepRender::SaveScreenshot(const char* path)
{
    if (m_device == nullptr || path == nullptr)
        return E_FAIL;
    D3DDEVICE_CREATION_PARAMETERS creation;
    HRESULT result = m_device->GetCreationParameters(&creation);
    if (FAILED(result))
        return result;
    D3DDISPLAYMODE desktop;
    result = m_direct3d->GetAdapterDisplayMode(creation.AdapterOrdinal, &desktop);
    if (FAILED(result))
        return result;

    IDirect3DSurface9* surface = nullptr;
    // GetFrontBufferData delivers the whole screen in A8R8G8B8 even for a windowed device, so the
    // surface takes the size of the desktop and not of the back buffer.
    result = m_device->CreateOffscreenPlainSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &surface, nullptr);
    if (FAILED(result))
        return result;
    result = m_device->GetFrontBufferData(0, surface);
    if (FAILED(result))
    {
        surface->Release();
        return result;
    }

    // The front buffer holds the whole desktop; the shot is the window's client area on it.
    RECT client = { 0, 0, static_cast<LONG>(desktop.Width), static_cast<LONG>(desktop.Height) };
    RECT windowClient;
    // Client coordinates start at (0, 0), so both corners are moved to screen coordinates: an 800
    // x 600 client area placed at (100, 50) becomes {100, 50, 900, 650}. When the window gives no
    // rectangle, the whole desktop is kept.
    if (GetClientRect(creation.hFocusWindow, &windowClient))
    {
        POINT topLeft = { windowClient.left, windowClient.top };
        POINT bottomRight = { windowClient.right, windowClient.bottom };
        ClientToScreen(creation.hFocusWindow, &topLeft);
        ClientToScreen(creation.hFocusWindow, &bottomRight);
        client = { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
    }
    const RECT clipped = ClipToDesktop(client, desktop.Width, desktop.Height);
    // Wine on a virtual X server (where the tests and tools/play run) reads a window's front buffer
    // black. What the screen shows of the window is then read through GDI instead; a frame that
    // really is black reads black that way too. Full screen keeps the front buffer's picture.
    const bool hasArea = clipped.left < clipped.right && clipped.top < clipped.bottom;
    if (hasArea && m_presentParameters.Windowed && IsBlack(surface, clipped))
        CopyScreenThroughGdi(surface, clipped);

    // Coded in memory and written whole beside its place before it takes its name, so a kill while
    // it is written leaves no cut picture.
    ID3DXBuffer* coded = nullptr;
    result = D3DXSaveSurfaceToFileInMemory(&coded, ScreenshotFormatFromPath(path), surface, nullptr, &clipped);
    // The encoded buffer is independent of the surface, so the surface can go before the result is
    // checked, and the failure path then has nothing left to free.
    surface->Release();
    if (FAILED(result))
        return result;
    // HRESULT_FROM_WIN32 turns error code 0 into S_OK, which would report a failed write as a
    // success. A general write error therefore stands in when no last error is set.
    if (!KepWriteWholeFile(path, coded->GetBufferPointer(), coded->GetBufferSize()))
        result = HRESULT_FROM_WIN32(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT);
    coded->Release();
    return result;
}

// Returns 0 once the device is reset and 1 when it is not. Since 1 is not a failure by the rules
// of HRESULT, callers must compare with 0 and not use FAILED. The device-bound objects have to be
// released through OnLostDevice before this call, and OnResetDevice belongs after a success.
int KepRender::ResetDevice(const KepEngineInitParams* params)
{
    if (m_device == nullptr || params == nullptr)
        return 1;
    FillPresentParameters(params);
    HRESULT result = Reset();
    if (SUCCEEDED(result))
        return result;
    // A device that is still lost cannot be reset yet. Waiting here would freeze the main
    // thread for as long as the user stays away, so the caller tries again on a later frame.
    if (m_device->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return 1;
    // The device is no longer lost, so the first failure may have come from its state at that
    // moment; one more try is made before giving up for this frame.
    result = Reset();
    return FAILED(result) ? 1 : result;
}

int KepRender::OnLostDevice()
{
    return ReleaseDeviceObjects();
}

// Brings back what OnLostDevice dropped. It returns 0 even if a quad could not be built; the
// drawing methods find that out through the null pointer.
int KepRender::OnResetDevice()
{
    if (m_device == nullptr)
        return 0;
    FetchBackBufferSurfaces();
    BuildScreenQuads();
    return 0;
}

// Replaces the buffer with a new one holding the given vertices. The array behind vertices must
// hold kScreenQuadBytes bytes, as that many are copied. On any failure *buffer ends up null, so no
// half-filled quad can be drawn.
bool KepRender::BuildScreenQuad(const KepScreenVertex* vertices, IDirect3DVertexBuffer9** buffer)
{
    ReleaseAndNull(buffer);
    // CreateVertexBuffer returns true when it failed, so this branch is the error path.
    if (CreateVertexBuffer(kScreenQuadBytes, 0, kScreenVertexFvf, buffer))
    {
        *buffer = nullptr;
        return false;
    }
    void* data = nullptr;
    // Offset and size 0 lock the whole buffer.
    if (FAILED((*buffer)->Lock(0, 0, &data, 0)) || data == nullptr)
    {
        ReleaseAndNull(buffer);
        return false;
    }
    memcpy(data, vertices, kScreenQuadBytes);
    (*buffer)->Unlock();
    return true;
}

void KepRender::BuildScreenQuads()
{
    // Pixel centres sit at half coordinates: the half-pixel shift maps texels onto pixels.
    const float width = static_cast<float>(m_backBufferWidth);
    // On an 800 x 600 back buffer the quad runs from -0.5 to 799.5 across and from -0.5 to 599.5
    // down. The corners come as top right, bottom right, top left, bottom left: a triangle strip
    // whose first triangle is clockwise on the screen, so D3DCULL_CCW keeps it.
    const float height = static_cast<float>(m_backBufferHeight);
    const KepScreenVertex fullScreen[4] = {
        { width - 0.5f, -0.5f, 1.0f, 1.0f, 1.0f, 0.0f },
        { width - 0.5f, height - 0.5f, 1.0f, 1.0f, 1.0f, 1.0f },
        { -0.5f, -0.5f, 1.0f, 1.0f, 0.0f, 0.0f },
        { -0.5f, height - 0.5f, 1.0f, 1.0f, 0.0f, 1.0f },
    };
    // A fixed square of 256 x 256 pixels, from 50 to 306 both ways, independent of the back buffer
    // size. It uses the same corner order as the full-screen quad.
    const KepScreenVertex preview[4] = {
        { 306.0f, 50.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { 306.0f, 306.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 50.0f, 50.0f, 1.0f, 1.0f, 0.0f, 0.0f },
        { 50.0f, 306.0f, 1.0f, 1.0f, 0.0f, 1.0f },
    };
    BuildScreenQuad(fullScreen, &m_fullScreenQuad);
    BuildScreenQuad(preview, &m_previewQuad);
}

// Returns true on failure, the reverse of BuildScreenQuad. The managed pool lets the content
// survive a device reset, but Direct3D does not allow it together with D3DUSAGE_DYNAMIC.
bool KepRender::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, IDirect3DVertexBuffer9** buffer)
{
    return FAILED(m_device->CreateVertexBuffer(length, usage, fvf, D3DPOOL_MANAGED, buffer, nullptr));
}

// Also returns true on failure. The length is in bytes and the indices are 16 bits wide, so 600
// bytes hold 300 indices, enough for 100 separate triangles.
bool KepRender::CreateIndexBuffer(UINT length, DWORD usage, IDirect3DIndexBuffer9** buffer)
{
    return FAILED(m_device->CreateIndexBuffer(length, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, buffer, nullptr));
}

// Saves nothing. The drawing methods give up without drawing if this returns anything but 0.
int KepRender::BeginCustomState()
{
    return 0;
}

// Sets the fixed defaults instead of the states from before BeginCustomState, so a caller with
// states of its own must send them again after a quad is drawn.
int KepRender::EndCustomState()
{
    return RestoreDefaultStates();
}

// Covers only the states listed here. Alpha test and blend enables, culling, fill mode, fog and
// sampler settings stay as they were last set, so code that changes those must see to them itself.
int KepRender::RestoreDefaultStates()
{
    SetRenderState(D3DRS_ZENABLE, TRUE);
    SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRenderState(D3DRS_LIGHTING, TRUE);
    SetRenderState(D3DRS_AMBIENT, 0);
    SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Kept: the blend factors are set twice, as the states have always been sent.
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ModulateTextureByDiffuse();
    SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    return 0;
}

// Stage 0 multiplies the texture by the vertex colour, for colour and alpha alike.
void KepRender::ModulateTextureByDiffuse()
{
    SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

unsigned KepRender::GetMaxTextureBlendStages()
{
    return m_maxTextureBlendStages;
}
// 0 means below version 1.1, 1 means at least 1.1 and 2 means 2.0 or higher, as worked out in
// InitDeviceStates.
unsigned KepRender::GetVertexShaderLevel()
{
    return m_vertexShaderLevel;
}
unsigned KepRender::GetPixelShaderLevel()
{
    return m_pixelShaderLevel;
}
unsigned KepRender::GetMaxSimultaneousTextures()
{
    return m_maxSimultaneousTextures;
}
unsigned KepRender::GetDesktopWidth()
{
    return m_desktopMode.Width;
}
unsigned KepRender::GetDesktopHeight()
{
    return m_desktopMode.Height;
}
int KepRender::GetDepthBits()
{
    return m_depthBits;
}

// SetFVF also unbinds both shaders, so the quad goes through the fixed-function stages set up by
// the caller. Four strip vertices make the two triangles. The texture stays bound to stage 0
// afterwards.
HRESULT KepRender::DrawScreenQuad(IDirect3DVertexBuffer9* quad, IDirect3DBaseTexture9* texture)
{
    SetTexture(0, texture);
    SetFVF(kScreenVertexFvf);
    SetStreamSource(0, quad, 0, sizeof(KepScreenVertex));
    return DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

int KepRender::DrawTexturePreview(IDirect3DBaseTexture9* texture)
{
    // The quads exist only after the first OnResetDevice.
    if (m_previewQuad == nullptr || BeginCustomState() != 0)
        return 0;
    ModulateTextureByDiffuse();
    SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
    // Without depth test and depth writes the square lands on top of what is already drawn and
    // leaves the depth buffer as it was.
    SetRenderState(D3DRS_ZENABLE, FALSE);
    SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    SetRenderState(D3DRS_LIGHTING, FALSE);
    SetRenderState(D3DRS_AMBIENT, 0);
    SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // With alpha test and blending both off, the texture's colours are shown even where its alpha
    // is 0.
    SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    DrawScreenQuad(m_previewQuad, texture);
    EndCustomState();
    return 0;
}

// Returns 0 whether or not the quad was drawn, so the result says nothing about success. The
// device must be inside a scene, as it is when BeginBackBufferScene calls this.
int KepRender::DrawFullScreenQuad(IDirect3DBaseTexture9* texture)
{
    if (m_fullScreenQuad == nullptr || BeginCustomState() != 0)
        return 0;
    ModulateTextureByDiffuse();
    SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderState(D3DRS_ZENABLE, FALSE);
    SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    // Culling and fill mode are set here because earlier drawing may have left others in place;
    // wireframe, for example, would show just the outlines of the two triangles.
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    SetRenderState(D3DRS_LIGHTING, FALSE);
    SetRenderState(D3DRS_AMBIENT, 0);
    SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderState(D3DRS_ALPHAREF, 127);
    SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    DrawScreenQuad(m_fullScreenQuad, texture);
    EndCustomState();
    return 0;
}

int KepRender::ReservedA(int, int, int)
{
    return 0;
}

// Gives up the two references taken from the device without touching the quads or the render
// target. Until the members are filled again, RestoreRenderTarget has no surface to go back to,
// and Direct3D refuses a null target 0.
int KepRender::ReleaseBackBufferSurfaces()
{
    ReleaseAndNull(&m_backBuffer);
    ReleaseAndNull(&m_depthSurface);
    return 0;
}

bool KepRender::IsRenderToSurfaceSupported()
{
    return m_renderToSurfaceSupported;
}

void KepRender::SetRenderToSurface(bool on)
{
    // The viewport in use when the mode goes on comes back when it goes off; the engine also
    // switches the mode off when it was never on, and then nothing is restored.
    if (on && !m_renderToSurface && m_device != nullptr)
        m_viewportSaved = SUCCEEDED(m_device->GetViewport(&m_savedViewport));
    // Set after the viewport was read, because the test above needs the old value: switching on
    // twice in a row keeps the viewport saved the first time.
    m_renderToSurface = on;
    if (!on && m_viewportSaved)
    {
        // Cleared so that a second switch-off does not bring back an old viewport. The flag can be
        // true only if a device existed when the viewport was saved.
        m_viewportSaved = false;
        m_device->SetViewport(&m_savedViewport);
    }
}

bool KepRender::IsRenderToSurface()
{
    return m_renderToSurface;
}
// The caller gets a borrowed pointer without an added reference; it must not release it, and must
// ask again after a device loss.
IDirect3DTexture9* KepRender::GetRenderTargetTexture()
{
    return m_renderTargetTexture;
}
IDirect3DVertexBuffer9* KepRender::GetFullScreenQuad()
{
    return m_fullScreenQuad;
}

// Shows the whole back buffer, so the scene must have ended before. A null destRect fills the
// client area and a null window means the one from the present parameters. A lost device is
// reported through the result.
HRESULT KepRender::Present(const RECT* destRect, HWND overrideWindow)
{
    return m_device->Present(nullptr, destRect, overrideWindow, nullptr);
}

HRESULT KepRender::EnableFog(bool enable)
{
    return SetRenderState(D3DRS_FOGENABLE, enable ? TRUE : FALSE);
}

// Sets the fog for both paths, the fixed-function states and the shader constant. For 300 to 3000,
// c9.y is 1/2700, so at distance 1650 the factor is (3000 - 1650) / 2700 = 0.5, where 1 means no
// fog. End must differ from start, because their difference is the divisor.
HRESULT KepRender::SetFogRange(float start, float end)
{
    m_fogStart = start;
    m_fogEnd = end;
    SetRenderState(D3DRS_FOGSTART, FloatBits(start));
    SetRenderState(D3DRS_FOGEND, FloatBits(end));
    // The vertex shaders compute linear fog as (end - distance) * c9.y.
    const float constant[4] = { end, 1.0f / (end - start), 0.0f, 0.0f };
    return SetVertexShaderConstantF(9, constant, 1);
}

void KepRender::GetFogRange(float* start, float* end)
{
    if (start != nullptr)
        *start = m_fogStart;
    if (end != nullptr)
        *end = m_fogEnd;
}

// The arguments come in red, green, blue order: 39, 152, 255 is sent as 0xFF2798FF.
HRESULT KepRender::SetFogColor(BYTE red, BYTE green, BYTE blue)
{
    return SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(255, red, green, blue));
}

// Alpha test and blending are alternatives here: switching one on switches the other off. The
// three states are sent even if an earlier one fails, and the first failure is returned.
HRESULT KepRender::SetAlphaBlendMode(bool blend)
{
    m_alphaBlend = blend;
    FirstFailure result;
    result(SetRenderState(D3DRS_ALPHATESTENABLE, blend ? FALSE : TRUE));
    result(SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE));
    result(SetRenderState(D3DRS_ALPHAREF, blend ? 0 : 127));
    return result.result;
}

HRESULT KepRender::BeginScene()
{
    // Render-to-surface needs its target; without one the scene goes to the back buffer.
    if (m_renderToSurface && m_renderToSurfaceObject != nullptr && m_renderTargetSurface != nullptr)
        return m_renderToSurfaceObject->BeginScene(m_renderTargetSurface, &m_renderToSurfaceViewport);
    return m_device->BeginScene();
}

// Repeats the test made in BeginScene, so the mode and the target must not change between the two
// calls; otherwise the wrong scene would be ended.
HRESULT KepRender::EndScene()
{
    if (m_renderToSurface && m_renderToSurfaceObject != nullptr && m_renderTargetSurface != nullptr)
        return m_renderToSurfaceObject->EndScene(0);
    return m_device->EndScene();
}

// Second pass of render-to-surface: opens a scene on the back buffer and draws the finished
// texture over it. It belongs after EndScene, since scenes cannot be nested, and is closed by
// EndBackBufferScene. With the mode off it returns 1 and opens no scene.
int KepRender::BeginBackBufferScene()
{
    if (!m_renderToSurface)
        return 1;
    const HRESULT result = m_device->BeginScene();
    if (DrawFullScreenQuad(m_renderTargetTexture) != 0)
        return 1;
    return result;
}

HRESULT KepRender::EndBackBufferScene()
{
    return m_device->EndScene();
}
HRESULT KepRender::Reset()
{
    return m_device->Reset(&m_presentParameters);
}

// The colour target is cleared in any case; m_clearFlags adds depth or stencil and must name only
// buffers the bound depth surface has, or Direct3D rejects the call. Depth 1.0 is the far end,
// which suits the LESSEQUAL test.
HRESULT KepRender::Clear(D3DCOLOR colour)
{
    return m_device->Clear(0, nullptr, m_clearFlags | D3DCLEAR_TARGET, colour, 1.0f, 0);
}

// Like the other plain forwarding methods below, this uses m_device without testing it, so a
// device must exist before the call.
HRESULT KepRender::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return m_device->SetTransform(state, matrix);
}
HRESULT KepRender::LightEnable(DWORD index, bool enable)
{
    return m_device->LightEnable(index, enable ? TRUE : FALSE);
}
HRESULT KepRender::SetLight(DWORD index, const D3DLIGHT9* light)
{
    return m_device->SetLight(index, light);
}
HRESULT KepRender::GetLight(DWORD index, D3DLIGHT9* light)
{
    return m_device->GetLight(index, light);
}
HRESULT KepRender::SetMaterial(const D3DMATERIAL9* material)
{
    return m_device->SetMaterial(material);
}
HRESULT KepRender::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    return m_device->SetTexture(stage, texture);
}

// baseVertexIndex is added to each index read: with a base of 100, index 5 fetches vertex 105.
// minVertexIndex counts from that base too, and primitiveCount counts triangles or lines, not
// indices.
HRESULT KepRender::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                        UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    return m_device->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, vertexCount, startIndex,
                                          primitiveCount);
}

// Direct3D clears stream 0 and the index buffer after drawing from user memory, so both must be
// set again before the next buffered draw.
HRESULT KepRender::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                          UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                          const void* vertexData, UINT vertexStride)
{
    return m_device->DrawIndexedPrimitiveUP(type, minVertexIndex, vertexCount, primitiveCount, indexData, indexFormat,
                                            vertexData, vertexStride);
}

HRESULT KepRender::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    return m_device->DrawPrimitive(type, startVertex, primitiveCount);
}

// This leaves stream 0 unset in the same way, though the index buffer stays.
HRESULT KepRender::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                   UINT vertexStride)
{
    return m_device->DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride);
}

HRESULT KepRender::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    return m_device->SetStreamSource(stream, buffer, offset, stride);
}
HRESULT KepRender::SetIndices(IDirect3DIndexBuffer9* indices)
{
    return m_device->SetIndices(indices);
}
HRESULT KepRender::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return m_device->SetRenderState(state, value);
}
HRESULT KepRender::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return m_device->SetTextureStageState(stage, type, value);
}
HRESULT KepRender::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return m_device->SetSamplerState(sampler, type, value);
}
// registerCount counts registers of four floats, so data must hold 4 * registerCount values.
// Register 9 carries the fog range written by SetFogRange.
HRESULT KepRender::SetVertexShaderConstantF(UINT firstRegister, const float* data, UINT registerCount)
{
    return m_device->SetVertexShaderConstantF(firstRegister, data, registerCount);
}
HRESULT KepRender::SetPixelShaderConstantF(UINT firstRegister, const float* data, UINT registerCount)
{
    return m_device->SetPixelShaderConstantF(firstRegister, data, registerCount);
}
int KepRender::ReservedB(int)
{
    return 1;
}
int KepRender::ReservedC(int)
{
    return 1;
}

// SetFVF and SetVertexDeclaration address the same vertex layout setting, so the declaration
// should be set after this call. Only the result for the shader is returned.
HRESULT KepRender::SetVertexShader(IDirect3DVertexShader9* shader)
{
    m_device->SetFVF(0);
    return m_device->SetVertexShader(shader);
}

HRESULT KepRender::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return m_device->SetPixelShader(shader);
}
HRESULT KepRender::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    return m_device->SetVertexDeclaration(declaration);
}

// Switches to fixed-function drawing by unbinding both shaders first. To combine an FVF with a
// pixel shader, call SetPixelShader after this, or it is lost.
HRESULT KepRender::SetFVF(DWORD fvf)
{
    m_device->SetVertexShader(nullptr);
    m_device->SetPixelShader(nullptr);
    return m_device->SetFVF(fvf);
}

HRESULT KepRender::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    return m_device->CreateVertexDeclaration(elements, declaration);
}

// The unnamed first argument is ignored. The vertex layout comes separately, through
// CreateVertexDeclaration and SetVertexDeclaration.
HRESULT KepRender::CreateVertexShader(const DWORD*, const DWORD* function, IDirect3DVertexShader9** shader)
{
    return m_device->CreateVertexShader(function, shader);
}

HRESULT KepRender::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    return m_device->CreatePixelShader(function, shader);
}

// Managed textures survive a reset; those in the default pool must be released by their owner
// before it, and a render target has to be in that pool. With levels 0 the full mip chain is made,
// for example 9 levels for 256 x 256.
HRESULT KepRender::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                                 IDirect3DTexture9** texture)
{
    return m_device->CreateTexture(width, height, levels, usage, format,
                                   defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, texture, nullptr);
}

// The TRUE asks for discard: the depth content is undefined once another depth surface has been
// bound, so clear it after binding it again. The surface also has to be released before a device
// reset.
HRESULT KepRender::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** surface)
{
    return m_device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, surface, nullptr);
}

HRESULT KepRender::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                                     IDirect3DCubeTexture9** texture)
{
    return m_device->CreateCubeTexture(edgeLength, levels, usage, format,
                                       defaultPool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, texture, nullptr);
}

// If the colour target is refused, the old pair stays bound; if only the depth surface is refused,
// the new colour target is already in place. Setting target 0 also resets the viewport to the full
// target, so a custom viewport must be set afterwards.
HRESULT KepRender::SetRenderTarget(IDirect3DSurface9* surface, IDirect3DSurface9* depthSurface)
{
    const HRESULT result = m_device->SetRenderTarget(0, surface);
    if (FAILED(result))
        return result;
    return m_device->SetDepthStencilSurface(depthSurface);
}

HRESULT KepRender::RestoreRenderTarget()
{
    return SetRenderTarget(m_backBuffer, m_depthSurface);
}
IDirect3DSurface9* KepRender::GetBackBufferSurface()
{
    return m_backBuffer;
}
HRESULT KepRender::SetScissorRect(const RECT* rect)
{
    return m_device->SetScissorRect(rect);
}
HRESULT KepRender::SetViewport(const D3DVIEWPORT9* viewport)
{
    return m_device->SetViewport(viewport);
}
HRESULT KepRender::GetViewport(D3DVIEWPORT9* viewport)
{
    return m_device->GetViewport(viewport);
}
IDirect3D9* KepRender::GetDirect3D()
{
    return m_direct3d;
}
// Adds no reference. A caller that takes its own must release it before the renderer goes, or the
// destructor reports the device as still in use.
IDirect3DDevice9* KepRender::GetDevice()
{
    return m_device;
}
