#pragma once

#include "client/app/ClientWiring.h"
#include "client/config/CClientConfig.h"
#include "client/data/UserInfo.h"
#include "client/stages/CStage.h"
#include "client/stages/CStageManager.h"
#include "tests/stages/ReceivedPackets.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/ScriptedInput.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The log every fake stage writes to, as "stage<N>.<Hook>".
inline std::vector<std::string>& StageLog()
{
    static std::vector<std::string> log;
    return log;
}

// A stage that records what the manager calls, can take packets and can ask for a switch from
// inside its frame.
class FakeStage : public CStage
{
public:
    void CreateWithId(CGuiWindow* parent, int id) override
    {
        CStage::CreateWithId(parent, id);
        m_tag = "stage" + std::to_string(id);
    }
    bool OnOpen() override
    {
        Note("OnOpen");
        return true;
    }
    void OnClose() override { Note("OnClose"); }
    void Refresh() override { Note("Refresh"); }
    void OnNotify(int code, void* object, int value) override
    {
        Note("OnNotify " + std::to_string(code) + " " + std::to_string(value));
        lastObject = object;
        CStage::OnNotify(code, object, value);
    }
    bool OnPacket(CReceivePacket* packet) override
    {
        Note("OnPacket " + std::to_string(packet->GetCommand()));
        return true;
    }
    bool MsgProc(UINT message, WPARAM, LPARAM) override
    {
        Note("MsgProc " + std::to_string(message));
        return true;
    }
    bool FrameMove(float) override
    {
        Note("FrameMove");
        for (int request : m_frameRequests)
            ::ChangeStage(request);
        m_frameRequests.clear();
        return m_frameAnswer;
    }

    std::vector<int> m_frameRequests;
    void* lastObject = nullptr;
    bool m_frameAnswer = true;

private:
    void Note(const std::string& what) { StageLog().push_back(m_tag + "." + what); }

    std::string m_tag;
};

// The stage manager handed down by the client's own wiring for a test, taken back when it goes.
class ScopedStageManagerWiring
{
public:
    explicit ScopedStageManagerWiring(CStageManager* manager) { HandDownStageManager(manager); }
    ~ScopedStageManagerWiring() { TakeBackStageManager(); }
    ScopedStageManagerWiring(const ScopedStageManagerWiring&) = delete;
    ScopedStageManagerWiring& operator=(const ScopedStageManagerWiring&) = delete;
};

template <class Stage>
CStage* MakeStage()
{
    return new Stage();
}

// Fake stages in every slot but 3 and 9, which stay unbuilt.
inline const StageTableRow* FakeStageTable()
{
    static StageTableRow table[CStageManager::StageCount];
    for (int index = 0; index < CStageManager::StageCount; ++index)
        table[index] = { index == 3 || index == 9 ? nullptr : MakeStage<FakeStage>, nullptr };
    return table;
}

// The manager of the run over the popup test bed (the sample tree, its texts and message box
// layout, the engine double) and scripted input, with a message-only window to post to, handed
// down by the client's wiring as at start-up (to the sessions too when the test made them); each
// test starts from a fresh manager and seams.
class StageManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        StageLog().clear();
        g_userInfo.ResetForTests();
        m_savedConfig = g_clientConfig;
        m_window = CreateWindowExW(0, L"STATIC", L"stages", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        CStageManager::SetStageTable(StageTable());
        manager = CStageManager::GetInstance();
        ASSERT_TRUE(manager->Init(m_window, 0, &engine.engine, &input));
        m_wiring.reset(new ScopedStageManagerWiring(manager));
    }

    void TearDown() override
    {
        m_wiring.reset();
        manager->Destroy();
        CStageManager::SetStageTable(nullptr);
        g_clientConfig = m_savedConfig;
        g_userInfo.ResetForTests();
        if (m_window != nullptr)
            DestroyWindow(m_window);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    virtual const StageTableRow* StageTable() { return FakeStageTable(); }

    FakeStage* Stage(int index) { return static_cast<FakeStage*>(manager->GetStage(index)); }

    // The game types told to the server (4209, the type as its one int) since the given packet
    // index of the bed.
    std::vector<int> GameModesSentSince(size_t first) const
    {
        std::vector<int> modes;
        const std::vector<PopupPacket>& packets = bed.Packets();
        for (size_t i = first; i < packets.size(); ++i)
        {
            if (packets[i].command != 4209 || packets[i].body.size() != 4)
                continue;
            int32_t mode = 0;
            std::memcpy(&mode, packets[i].body.data(), 4);
            modes.push_back(mode);
        }
        return modes;
    }

    // Whether WM_CLOSE was posted to the manager's window.
    bool WasClosePosted()
    {
        MSG message;
        return PeekMessageW(&message, m_window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
    }

    PopupTestBed bed;
    ScriptedGuiEngine& engine = bed.Engine();
    ScriptedInput input;
    CStageManager* manager = nullptr;
    HWND m_window = nullptr;

private:
    CClientConfig m_savedConfig;
    std::unique_ptr<ScopedStageManagerWiring> m_wiring;
};
