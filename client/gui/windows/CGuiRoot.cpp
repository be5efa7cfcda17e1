/*
 * Runs the window tree from its top: it turns window messages into calls on windows and draws the
 * tree with the cursor over it. The constructor publishes the object through GetGuiRoot, but
 * Create must follow before anything is drawn or loaded, since both need the engine. Moves update
 * the cursor position, and moves and button messages look up the hovered window under it. A press
 * makes that window the focus window, which then takes the keys and the drag moves.
 */
#include "client/gui/windows/CGuiRoot.h"

#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

#include <cstdio>
#include <cstring>

namespace
{

CGuiRoot* g_guiRoot = nullptr;

const int StartCursorX = 512;
const int StartCursorY = 384;

// A window that is null or has input switched off gets no keys, clicks or moves; the enter and
// leave calls do not go through this test.
bool Usable(CGuiWindow* window)
{
    return window != nullptr && window->IsInputEnabled();
}

}

CGuiRoot* GetGuiRoot()
{
    return g_guiRoot;
}

// All four window pointers start at the root itself, so the first focus change or mouse move has a
// window to tell that it lost the focus or the cursor.
CGuiRoot::CGuiRoot()
    : m_window(nullptr), m_applicationValue(0), m_engine(nullptr), m_previousFocusWindow(this), m_focusWindow(this),
      m_previousHoveredWindow(this), m_hoveredWindow(this), m_previousCursorPosition(),
      m_cursorPosition(StartCursorX, StartCursorY), m_cursor(), m_resourceFolder()
{
    g_guiRoot = this;
    GetGuiSystem()->SetCursorPosition(StartCursorX, StartCursorY);
}

CGuiRoot::~CGuiRoot()
{
    // A root made later has taken the global over, and the end of the older one must not clear it.
    if (g_guiRoot == this)
        g_guiRoot = nullptr;
}

void CGuiRoot::Create(HWND window, IKepEngine* engine, int applicationValue, const char* resourceFolder,
                      const char* loadingCursor, const char* normalCursor)
{
    m_window = window;
    m_engine = engine;
    m_applicationValue = applicationValue;
    // A folder that does not fit is dropped, not cut; texture names are then used as paths without
    // a prefix.
    m_resourceFolder[0] = '\0';
    if (resourceFolder != nullptr && std::strlen(resourceFolder) < sizeof(m_resourceFolder))
        std::strcpy(m_resourceFolder, resourceFolder);
    else if (resourceFolder != nullptr)
        KepTraceA("The GUI resource folder %s is too long.\n", resourceFolder);
    SetName("IBASE");
    m_layer = 0;
    m_focusWindow = this;
    RECT client = {};
    if (window != nullptr)
        GetClientRect(window, &client);
    CGuiWindow::Create(nullptr, CGuiRect(0, 0, client.right - client.left, client.bottom - client.top), 0);
    m_cursor.SetImages(loadingCursor, normalCursor);
}

void CGuiRoot::Destroy()
{
    m_cursor.ReleaseImages();
    CGuiWindow::Destroy();
}

void CGuiRoot::Render()
{
    if (m_engine == nullptr)
        return;
    // The begin and end calls must stay paired, so the early return sits before both.
    m_engine->BeginCustomState();
    SetRenderStates2D();
    CGuiWindow::Render();
    m_cursor.Render(m_cursorPosition);
    m_engine->EndCustomState();
}

void CGuiRoot::SetFocusWindow(CGuiWindow* window)
{
    if (window == nullptr)
        window = this;
    if (window == m_focusWindow)
        return;
    // Both pointers are updated before the calls, so the windows already see the new focus inside
    // them; GainFocus runs before the old window's LoseFocus.
    m_previousFocusWindow = m_focusWindow;
    m_focusWindow = window;
    window->GainFocus();
    m_previousFocusWindow->LoseFocus();
    if (window->GetParent() != nullptr)
        window->GetParent()->BringChildToFront(window);
}

void CGuiRoot::SetRenderStates2D()
{
    if (m_engine == nullptr)
        return;
    IDirect3DDevice9* device = m_engine->GetDevice();
    m_engine->SetFVF(GuiVertexFvf);
    const unsigned stages = m_engine->GetMaxSimultaneousTextures();
    // Every stage is shut first so that no texture left by earlier drawing mixes in; stage 0 is
    // opened again below.
    for (unsigned stage = 0; stage < stages; ++stage)
    {
        m_engine->SetTexture(stage, nullptr);
        if (device != nullptr)
            device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    m_engine->SetAlphaBlendMode(true);
    m_engine->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_engine->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (device != nullptr)
    {
        // The colour from the texture alone; the vertex alpha is taken away from the texture's.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT);
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
    // With depth testing off, later draws cover earlier ones, which is why Render leaves the
    // cursor to the end.
    m_engine->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_engine->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

// The output is null on every failure found here, so a caller can test the pointer and ignore the
// result, as CGuiImage does.
int CGuiRoot::LoadTexture(const char* name, IKepTextureHandle** texture)
{
    *texture = nullptr;
    char path[ResourceFolderSize];
    const int length = std::snprintf(path, sizeof(path), "%s%s", m_resourceFolder, name != nullptr ? name : "");
    // snprintf returns the length the full path would need, so a value at or above the buffer size
    // means it was cut.
    if (length < 0 || length >= static_cast<int>(sizeof(path)))
    {
        KepTraceA("The GUI texture path %s%s is too long.\n", m_resourceFolder, name);
        return E_FAIL;
    }
    if (m_engine == nullptr)
        return E_FAIL;
    return m_engine->CreateKepTextureFromFile(path, 1, 0, D3DFMT_A8R8G8B8, texture);
}

bool CGuiRoot::MsgProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_MOUSEMOVE)
    {
        m_previousCursorPosition = m_cursorPosition;
        m_cursorPosition = GetGuiSystem()->CursorInClient(m_window);
    }
    const bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                       message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
    if (mouse)
    {
        // Presses are hit-tested where the last move left the cursor, not at the message's point.
        m_previousHoveredWindow = m_hoveredWindow;
        m_hoveredWindow = HitTest(m_cursorPosition.x, m_cursorPosition.y);
    }
    // A press on no window, or on one with input off, stops here and leaves the focus where it
    // was. Otherwise the focus moves before the window's press handler runs.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
    {
        if (!Usable(m_hoveredWindow))
            return false;
        SetFocusWindow(m_hoveredWindow);
    }
    switch (message)
    {
    case WM_KEYDOWN:
        if (Usable(m_focusWindow))
            m_focusWindow->OnKeyDown(wParam);
        break;
    case WM_KEYUP:
        if (Usable(m_focusWindow))
            m_focusWindow->OnKeyUp(wParam);
        break;
    case WM_CHAR:
        if (Usable(m_focusWindow))
            m_focusWindow->OnChar(wParam);
        break;
    case WM_LBUTTONDOWN:
        if (Usable(m_hoveredWindow))
            m_hoveredWindow->OnLButtonDown(m_cursorPosition);
        break;
    case WM_LBUTTONUP:
        if (Usable(m_hoveredWindow))
            m_hoveredWindow->OnLButtonUp(m_cursorPosition);
        break;
    // Double clicks are not hit-tested: they go to the focus window, which is normally the one the
    // first press chose.
    case WM_LBUTTONDBLCLK:
        if (Usable(m_focusWindow))
            m_focusWindow->OnLButtonDblClk(m_cursorPosition);
        break;
    case WM_RBUTTONDOWN:
        if (Usable(m_hoveredWindow))
            m_hoveredWindow->OnRButtonDown(m_cursorPosition);
        break;
    case WM_RBUTTONUP:
        if (Usable(m_hoveredWindow))
            m_hoveredWindow->OnRButtonUp(m_cursorPosition);
        break;
    case WM_RBUTTONDBLCLK:
        if (Usable(m_focusWindow))
            m_focusWindow->OnRButtonDblClk(m_cursorPosition);
        break;
    case WM_MOUSEMOVE:
        DispatchMouseMove();
        break;
    default:
        break;
    }
    return false;
}

void CGuiRoot::DispatchMouseMove()
{
    if (m_hoveredWindow != m_previousHoveredWindow)
    {
        if (m_previousHoveredWindow != nullptr)
            m_previousHoveredWindow->OnMouseLeave();
        if (m_hoveredWindow != nullptr)
            m_hoveredWindow->OnMouseEnter();
    }
    // A negative key state means the button is down. The focus window gets the distance, not the
    // position: from (512, 384) to (520, 380) it is (8, -4). It stays the target even when the
    // cursor has outrun it.
    if (GetGuiSystem()->KeyState(VK_LBUTTON) < 0 && Usable(m_focusWindow))
        m_focusWindow->Move(m_cursorPosition.x - m_previousCursorPosition.x,
                            m_cursorPosition.y - m_previousCursorPosition.y);
    if (Usable(m_hoveredWindow))
        m_hoveredWindow->OnMouseMove(m_cursorPosition);
}
