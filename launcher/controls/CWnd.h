#pragma once

#include <windows.h>

class CWnd;

// A message map is a table: the message (and, for WM_COMMAND, the control id) and the member
// that handles it. The handler's result is the message's result.
typedef LRESULT (CWnd::*AfxMessageHandler)(WPARAM wParam, LPARAM lParam);

struct AfxMessageEntry
{
    UINT message;
    // WM_COMMAND: the control id; otherwise ignored.
    UINT id;
    AfxMessageHandler handler;
};

// A Win32 window with a message map. A subclassed window runs its map first; messages without
// an entry, and handlers that call Default(), go to the window's own procedure.
class CWnd
{
public:
    CWnd();
    virtual ~CWnd();

    HWND m_hWnd;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Takes over the window's procedure; false if it is taken already.
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    void UnsubclassWindow();
    static CWnd* FromHandle(HWND window);

    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    CWnd* GetParent() const;
    void SetWindowText(const char* text);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags);
    BOOL IsIconic() const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);

    // The message being handled goes to the window's own procedure.
    LRESULT Default();

    virtual BOOL PreTranslateMessage(MSG* msg);
    // Owner drawing, reflected from the parent's WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    virtual const AfxMessageEntry* GetMessageMap() const;
    // The map's handler for the message, or null.
    AfxMessageHandler FindHandler(UINT message, WPARAM wParam) const;
    // Runs the handler with the message remembered for Default().
    LRESULT RunHandler(AfxMessageHandler handler, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void Register(HWND window, CWnd* owner);
    static void Unregister(HWND window);

    WNDPROC m_oldProc;
    UINT m_currentMessage;
    WPARAM m_currentWParam;
    LPARAM m_currentLParam;
    bool m_defaultCalled;
};

// Ends a message map: an entry with message 0.
#define AFX_MAP_END                                                                                                    \
    {                                                                                                                  \
        0, 0, nullptr                                                                                                  \
    }
#define AFX_HANDLER(member) static_cast<AfxMessageHandler>(member)
