#pragma once

#include "client/gui/windows/CGuiCursor.h"
#include "client/gui/windows/CGuiWindow.h"

class IKepEngine;
class IKepTextureHandle;

// The top of the window tree ("IBASE"): routes window messages to the window under the cursor
// or the focus window, draws the tree and the cursor each frame between the engine's custom-state
// brackets with the GUI's 2D states, and loads GUI textures from its resource folder. There is
// one; the screen manager derives from it.
class CGuiRoot : public CGuiWindow
{
public:
    static const int ResourceFolderSize = 260;

    CGuiRoot();
    ~CGuiRoot() override;

    void Create(HWND window, IKepEngine* engine, int applicationValue, const char* resourceFolder,
                const char* loadingCursor, const char* normalCursor);
    using CGuiWindow::Create;
    void Destroy() override;
    void Render() override;
    // Never reports a message as handled.
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetFocusWindow(CGuiWindow* window);
    void SetRenderStates2D();
    // The engine's answer; a name too long for the folder's path buffer is refused (E_FAIL) and
    // leaves the handle null.
    int LoadTexture(const char* name, IKepTextureHandle** texture);
    void SetCursorMode(int mode) { m_cursor.SetMode(mode); }
    int GetCursorMode() const { return m_cursor.GetMode(); }

    CGuiWindow* GetHoveredWindow() const { return m_hoveredWindow; }
    CGuiWindow* GetFocusWindow() const { return m_focusWindow; }
    HWND GetWindowHandle() const { return m_window; }
    IKepEngine* GetEngine() const { return m_engine; }
    CGuiPoint GetCursorPosition() const { return m_cursorPosition; }
    const char* GetResourceFolder() const { return m_resourceFolder; }

private:
    void DispatchMouseMove();

    HWND m_window;
    int m_applicationValue;
    IKepEngine* m_engine;
    CGuiWindow* m_previousFocusWindow;
    CGuiWindow* m_focusWindow;
    CGuiWindow* m_previousHoveredWindow;
    CGuiWindow* m_hoveredWindow;
    CGuiPoint m_previousCursorPosition;
    CGuiPoint m_cursorPosition;
    CGuiCursor m_cursor;
    char m_resourceFolder[ResourceFolderSize];
};

// The one root, or null before it is made.
CGuiRoot* GetGuiRoot();
