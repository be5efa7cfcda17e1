#pragma once

#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/sessions/CGameNet.h"
#include "client/stages/CCharSelectStage.h"
#include "client/stages/CLoginStage.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

// Fake stages everywhere but the login (1) and the character selection (2).
inline const StageTableRow* SessionStageTable()
{
    static StageTableRow table[CStageManager::StageCount];
    for (int index = 0; index < CStageManager::StageCount; ++index)
        table[index] = { MakeStage<FakeStage>, nullptr };
    table[CStageManager::StageLogin] = { MakeStage<CLoginStage>, nullptr };
    table[CStageManager::StageCharSelect] = { MakeStage<CCharSelectStage>, nullptr };
    return table;
}

// The real login and character selection stages under the stage manager, over the real main
// session whose login service is a scripted server, with the account's data chain installed and
// its player data handed down.
// Options are saved into a folder of the test's own.
class SessionStageFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        sessions.Settings().loginScreen = true;
        ASSERT_TRUE(server.Listen());
        CServerEntry entry = {};
        wcscpy(entry.m_host, L"127.0.0.1");
        entry.m_port = server.GetPort();
        sessions.Settings().hasServerList = true;
        sessions.Settings().servers = { entry };
        ASSERT_TRUE(sessions.Main()->Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(sessions.Main()->BuildServerList());
        m_saveFolder.reset(new ScopedCurrentDirectory(temp.Path()));
    }

    void TearDown() override
    {
        m_saveFolder.reset();
        StageManagerFixture::TearDown();
    }

    const StageTableRow* StageTable() override { return SessionStageTable(); }

    // Opens a stage and points the bed's driving at it.
    template <class Stage>
    Stage* Enter(int index)
    {
        manager->ChangeStage(index);
        Stage* stage = static_cast<Stage*>(manager->GetStage(index));
        bed.SetTarget(stage);
        bed.SetInputWindow(stage);
        return stage;
    }

    // The text of the manager's message box while it is open, else empty.
    std::wstring BoxText()
    {
        if (!manager->IsMessageBoxOpen())
            return std::wstring();
        return manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage)->GetText();
    }

    void AnswerBox(int id) { manager->GetMessageBox().OnCommand(id); }

    // The server's login reply: 0 with a session GUID and login value, else the result alone.
    static CSendPacket LoginReply(int16_t result)
    {
        CSendPacket reply(4002);
        reply.AddShort(result);
        if (result != 0)
            return reply;
        const uint8_t guid[16] = { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8 };
        const uint8_t value[8] = { 9, 9, 9, 9, 8, 8, 8, 8 };
        reply.AddData(guid, sizeof guid);
        reply.AddData(value, sizeof value);
        return reply;
    }

    ManualClock clock;
    ScopedClock scopedClock{ &clock };
    GameNetHarness sessions{ clock };
    ScopedPlayerDataLinks playerData;
    ScriptedServer server;
    TempDirectory temp;

private:
    std::unique_ptr<ScopedCurrentDirectory> m_saveFolder;
};
