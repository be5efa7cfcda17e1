#pragma once

#include "client/gui/windows/CGuiRect.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// A node of the game's window tree: a rectangle in its parent, children drawn in ascending layer
// order (equal layers in the order they were added, the last drawn last and hit first), and the
// hooks the GUI root calls as it routes mouse and keyboard input. Screens, popups and the root
// derive from it.
class CGuiWindow
{
public:
    static const int NameSize = 128;
    // OnNotify code a window sends its parent when it loses the focus.
    static const int NotifyChildLostFocus = 1;

    CGuiWindow();

    virtual void OnLButtonUp(CGuiPoint) {}
    virtual void OnLButtonDown(CGuiPoint) {}
    virtual void OnLButtonDblClk(CGuiPoint) {}
    virtual void OnRButtonDblClk(CGuiPoint) {}
    virtual void OnRButtonUp(CGuiPoint) {}
    virtual void OnRButtonDown(CGuiPoint) {}
    virtual void OnMouseMove(CGuiPoint) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void GainFocus();
    virtual void LoseFocus();
    virtual ~CGuiWindow();
    virtual void Create(CGuiWindow* parent, CGuiRect rect, int id);
    virtual void Destroy() {}
    virtual void Render();
    virtual void Move(int dx, int dy);
    virtual void CenterInParent();
    virtual void BringToFront();
    virtual void OnCommand(int) {}
    virtual void Reserved2(int) {}
    virtual void Reserved3(int) {}
    virtual void Reserved4(int, int) {}
    virtual void Reserved5(int, int) {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8(int) {}
    virtual void Reserved9() {}
    virtual void OnKeyDown(WPARAM) {}
    virtual void OnKeyUp(WPARAM) {}
    virtual void OnChar(WPARAM) {}
    virtual void OnFocusIn() { m_hasFocus = true; }
    virtual void OnFocusOut() { m_hasFocus = false; }
    virtual void OnMoved(int, CGuiPoint) {}
    // A notification record {code, object, value}; the object is a payload for the code's handler.
    virtual void OnNotify(int, void*, int) {}
    virtual void ShowTooltip(CGuiPoint) {}
    virtual bool MsgProc(UINT, WPARAM, LPARAM) { return false; }

    // Names longer than 127 characters are cut.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    bool IsInputEnabled() const;
    CGuiRect GetScreenRect() const;
    CGuiWindow* HitTest(int x, int y);
    void AddChild(CGuiWindow* child);
    void RemoveChild(CGuiWindow* child);
    void BringChildToFront(CGuiWindow* child);

    int GetId() const { return m_id; }
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const CGuiRect& GetRect() const { return m_rect; }
    void SetRect(const CGuiRect& rect) { m_rect = rect; }
    CGuiWindow* GetParent() const { return m_parent; }
    const std::vector<CGuiWindow*>& GetChildren() const { return m_children; }
    bool GetInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    bool IsOpen() const { return m_open; }
    void SetOpen(bool open) { m_open = open; }
    bool HasFocus() const { return m_hasFocus; }
    bool IsMovable() const { return m_movable; }
    void SetMovable(bool movable) { m_movable = movable; }

protected:
    void SortChildren();

    int m_id;
    int m_layer;
    char m_name[NameSize];
    CGuiRect m_rect;
    std::vector<CGuiWindow*> m_children;
    CGuiWindow* m_parent;
    bool m_inputEnabled;
    bool m_open;
    bool m_hasFocus;
    bool m_movable;

private:
    CGuiWindow(const CGuiWindow&) = delete;
    CGuiWindow& operator=(const CGuiWindow&) = delete;
};
