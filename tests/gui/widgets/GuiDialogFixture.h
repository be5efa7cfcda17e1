#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// One event the dialog's callback received.
struct GuiEvent
{
    UINT event;
    std::string control;
    bool operator==(const GuiEvent& other) const { return event == other.event && control == other.control; }
};

inline void PrintTo(const GuiEvent& event, std::ostream* out)
{
    *out << "{0x" << std::hex << event.event << std::dec << ", " << event.control << "}";
}

// A sprite draw turned back into the screen rectangle it covers and the texture piece it shows.
struct DrawnQuad
{
    RECT destination;
    RECT source;
    D3DCOLOR colour;
};

// A dialog over the global manager on the scripted engine (1024 x 768, the built-in image in slot
// 0, the fixtures' three fonts with the recording font's 8-pixel advance and 16-pixel lines), with
// every sprite, font and device draw in one log and every event recorded.
class GuiDialogTest : public GuiFixtureTreeTest
{
protected:
    void SetUp() override
    {
        GuiFixtureTreeTest::SetUp();
        KepGuiDialog::ResetForTests();
        engine.direct3d.Device().drawLog = &d3dx.log;
        ASSERT_TRUE(KepGuiResManager::CreateDevice(&engine.engine));
        ASSERT_TRUE(Manager()->LoadFontList("Res/Script/Font/TTF_Lang.xml"));
        dialog = new KepGuiDialog();
        dialog->Init(nullptr, nullptr);
        dialog->SetCallback(&Record, this);
    }

    void TearDown() override
    {
        if (dialog != nullptr)
            dialog->Release();
        KepGuiDialog::ResetForTests();
        GuiFixtureTreeTest::TearDown();
    }

    static KepGuiResManager* Manager() { return KepGuiResManager::GetInstance(); }

    static void Record(UINT event, int, KepGuiControl* control, void* context)
    {
        static_cast<GuiDialogTest*>(context)->events.push_back({ event, control != nullptr ? control->GetName() : "" });
    }

    // Adds a control made by the dialog's defaults at (x, y, w, h) under the name.
    template <class Control>
    Control* Add(const char* name, int x, int y, int w, int h)
    {
        Control* control = new Control(dialog);
        dialog->InitControl(control);
        KepGuiControlTemplate controlTemplate;
        controlTemplate.m_x = x;
        controlTemplate.m_y = y;
        controlTemplate.m_w = w;
        controlTemplate.m_h = h;
        EXPECT_TRUE(control->LoadFromXml(name, nullptr, &controlTemplate));
        dialog->AddControl(control);
        return control;
    }

    bool Send(UINT message, int x, int y, WPARAM wParam = 0)
    {
        return dialog->MsgProc(nullptr, message, wParam, MAKELPARAM(x, y));
    }

    bool Key(UINT message, WPARAM key) { return dialog->MsgProc(nullptr, message, key, 0); }

    void Frame(float seconds)
    {
        dialog->Update(seconds);
        dialog->Render();
    }

    // Every sprite draw of the log with the scaling set before it undone.
    std::vector<DrawnQuad> Quads() const
    {
        std::vector<DrawnQuad> quads;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        for (const DrawLogEntry& entry : d3dx.log.Entries())
        {
            if (entry.what == "sprite.SetTransform")
            {
                scaleX = entry.transform._11;
                scaleY = entry.transform._22;
            }
            if (entry.what != "sprite.Draw")
                continue;
            const LONG left = std::lround(entry.position.x * scaleX);
            const LONG top = std::lround(entry.position.y * scaleY);
            const LONG width = std::lround((entry.source.right - entry.source.left) * scaleX);
            const LONG height = std::lround((entry.source.bottom - entry.source.top) * scaleY);
            quads.push_back({ { left, top, left + width, top + height }, entry.source, entry.colour });
        }
        return quads;
    }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const DrawLogEntry& entry : d3dx.log.Of("font.DrawTextW"))
            texts.push_back(entry.text);
        return texts;
    }

    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
    KepGuiDialog* dialog = nullptr;
    std::vector<GuiEvent> events;
};
