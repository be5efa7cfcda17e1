#pragma once

#include "client/gui/windows/CGuiSystem.h"
#include "client/gui/windows/CGuiWindow.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The window tree's platform driven by the test: the cursor in the client area, the left button, the
// tick and the sounds played; the GUI engine is the scripted one, whose render states reach its
// device.
class GuiWindowDriver
{
public:
    GuiWindowDriver()
    {
        s_cursor = CGuiPoint(0, 0);
        s_tick = 0;
        s_leftButtonDown = false;
        s_sounds.clear();
        s_cursorMoves.clear();
        CGuiSystem& system = GetGuiSystem();
        system.cursorInClient = [](HWND) { return s_cursor; };
        system.keyState = [](int key) -> SHORT { return key == VK_LBUTTON && s_leftButtonDown ? -128 : 0; };
        system.tickCount = []() -> DWORD { return s_tick; };
        system.setCursorPos = [](int x, int y) { s_cursorMoves.push_back(CGuiPoint(x, y)); };
        system.playSound = [](int index) { s_sounds.push_back(index); };
        system.engine = &engine.engine;
        ON_CALL(engine.engine, SetRenderState(testing::_, testing::_))
            .WillByDefault(testing::Invoke([this](D3DRENDERSTATETYPE state, DWORD value) {
                return engine.direct3d.Device().SetRenderState(state, value);
            }));
        ON_CALL(engine.engine, GetMaxSimultaneousTextures()).WillByDefault(testing::Return(2u));
    }
    ~GuiWindowDriver() { ResetGuiSystem(); }
    GuiWindowDriver(const GuiWindowDriver&) = delete;
    GuiWindowDriver& operator=(const GuiWindowDriver&) = delete;

    inline static CGuiPoint s_cursor;
    inline static DWORD s_tick = 0;
    inline static bool s_leftButtonDown = false;
    inline static std::vector<int> s_sounds;
    inline static std::vector<CGuiPoint> s_cursorMoves;
    ScriptedGuiEngine engine;
};

// A window that writes every hook the root and its children call into one shared log, as
// "name.Hook".
class RecordingWindow : public CGuiWindow
{
public:
    RecordingWindow(const char* name, std::vector<std::string>* log) : m_log(log) { SetName(name); }

    void OnLButtonDown(CGuiPoint) override { Note("OnLButtonDown"); }
    void OnLButtonUp(CGuiPoint) override { Note("OnLButtonUp"); }
    void OnRButtonDown(CGuiPoint) override { Note("OnRButtonDown"); }
    void OnMouseMove(CGuiPoint) override { Note("OnMouseMove"); }
    void OnMouseEnter() override { Note("OnMouseEnter"); }
    void OnMouseLeave() override { Note("OnMouseLeave"); }
    void OnKeyDown(WPARAM) override { Note("OnKeyDown"); }
    void OnFocusIn() override
    {
        CGuiWindow::OnFocusIn();
        Note("OnFocusIn");
    }
    void OnFocusOut() override
    {
        CGuiWindow::OnFocusOut();
        Note("OnFocusOut");
    }
    void OnMoved(int, CGuiPoint delta) override
    {
        Note("OnMoved " + std::to_string(delta.x) + "," + std::to_string(delta.y));
    }
    void OnNotify(int code, void*, int) override { Note("OnNotify " + std::to_string(code)); }
    void ShowTooltip(CGuiPoint at) override
    {
        Note("ShowTooltip " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void Render() override
    {
        if (!IsOpen())
            return;
        Note("Render");
        CGuiWindow::Render();
    }

private:
    void Note(const std::string& what) { m_log->push_back(std::string(GetName()) + "." + what); }

    std::vector<std::string>* m_log;
};

inline bool operator==(const CGuiRect& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
