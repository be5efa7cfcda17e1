#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/stages/solo/CChallengeStage.h"
#include "client/stages/solo/CQuestRoomStage.h"
#include "client/stages/solo/CTutorialStage.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/match/MatchTestBed.h"

#include <cwchar>
#include <memory>
#include <string>

// The tutorial (11), the quest room (14) and the challenge (18) in a manager of fake stages over
// the popup test bed, the match manager made before them on the match test bed's recording engine
// and loaded from the sample tree (its folder current and its key set while the test runs), so
// the screens borrow it and open on its court; a current character named "Me" of type 1. The
// room's values, the match setup and the configuration come back after each test.
class SoloStageFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        m_loginOption = g_clientContext.GetLoginOption();
        g_clientContext.SetLoginOption(1);
        match.reset(new TennisGameMgr(&matchEngine));
        StageManagerFixture::SetUp();
        g_userInfo.AddChar(1, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Me");
        std::wcscpy(g_userInfo.GetCurrentChar()->m_guildName, L"Aces");
        m_tree.reset(new SampleFixtureTree);
        ASSERT_TRUE(match->Init());
        StageLog().clear();
    }

    void TearDown() override
    {
        StageManagerFixture::TearDown();
        match.reset();
        m_tree.reset();
        g_clientContext.SetLoginOption(unsigned(m_loginOption));
    }

    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[11] = { MakeStage<CTutorialStage>, nullptr };
        table[14] = { MakeStage<CQuestRoomStage>, nullptr };
        table[18] = { MakeStage<CChallengeStage>, nullptr };
        return table;
    }

    CTutorialStage* Tutorial() { return static_cast<CTutorialStage*>(manager->GetStage(11)); }
    CQuestRoomStage* QuestRoom() { return static_cast<CQuestRoomStage*>(manager->GetStage(14)); }
    CQuestRoomStage* Challenge() { return static_cast<CQuestRoomStage*>(manager->GetStage(18)); }

    std::wstring BoxText()
    {
        if (!manager->IsMessageBoxOpen())
            return L"";
        KepGuiStatic* message = manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage);
        return message != nullptr ? message->GetText() : L"";
    }

    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }

    ScopedPlayerDataLinks playerData;
    RecordingMatchEngine matchEngine;
    std::unique_ptr<TennisGameMgr> match;
    ScopedValue<CMatchSetup> setup{ *CMatchSetup::GetInstance() };
    ScopedMatchRoom room{ 6, 0 };
    ScopedPlayerCount players{ 2 };

private:
    int m_loginOption = 0;
    std::unique_ptr<SampleFixtureTree> m_tree;
};
