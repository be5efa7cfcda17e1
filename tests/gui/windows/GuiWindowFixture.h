#pragma once

#include "client/gui/windows/CGuiWindow.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The window tree's system driven by the test (the cursor in the client area, the left button,
// the tick, the sounds played and the cursor placed), handed down while the driver lives; the GUI
// engine is the scripted one, whose render states reach its device.
class GuiWindowDriver
{
public:
    GuiWindowDriver() : handed(&system)
    {
        system.engine = &engine.engine;
        ON_CALL(engine.engine, SetRenderState(testing::_, testing::_))
            .WillByDefault(testing::Invoke([this](D3DRENDERSTATETYPE state, DWORD value)
                                           { return engine.direct3d.Device().SetRenderState(state, value); }));
        ON_CALL(engine.engine, GetMaxSimultaneousTextures()).WillByDefault(testing::Return(2u));
    }
    GuiWindowDriver(const GuiWindowDriver&) = delete;
    GuiWindowDriver& operator=(const GuiWindowDriver&) = delete;

    ScriptedGuiEngine engine;
    ScriptedGuiSystem system;

private:
    ScopedGuiSystem handed;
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
