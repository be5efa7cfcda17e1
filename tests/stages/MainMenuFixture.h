#pragma once

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/stages/CMainStage.h"
#include "client/stages/CMainStage2.h"
#include "tests/stages/StageFixture.h"

#include <cwchar>
#include <string>

// Fake stages in every slot but 3, which holds the main menu of the class UseNewGUI picks.
inline const StageTableRow* MainMenuStageTable()
{
    static StageTableRow table[CStageManager::StageCount];
    for (int index = 0; index < CStageManager::StageCount; ++index)
        table[index] = { MakeStage<FakeStage>, nullptr };
    table[3] = { MakeStage<CMainStage>, MakeStage<CMainStage2> };
    return table;
}

// The stage manager over the popup test bed with the main menu in slot 3, built with the
// switches a test sets in Configure; the account has one character and the channel keeps the
// game types as they are asked for.
class MainMenuFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        m_config = g_clientConfig;
        g_clientConfig.m_enableHousing = 1;
        g_clientConfig.m_enablePet = 1;
        g_clientConfig.m_enableSingleMode = 1;
        Configure();
        g_clientContext.SetLoginOption(1);
        StageManagerFixture::SetUp();
    }

    void TearDown() override
    {
        StageManagerFixture::TearDown();
        g_clientContext.SetLoginOption(0);
        g_clientConfig = m_config;
    }

    virtual void Configure() {}
    const StageTableRow* StageTable() override { return MainMenuStageTable(); }

    CMainStageBase* Menu() { return static_cast<CMainStageBase*>(manager->GetStage(3)); }

    static CCharInfo* AddCharacter(bool named)
    {
        g_userInfo.AddChar(0, 7, false);
        CCharInfo* character = g_userInfo.GetCharByIndex(g_userInfo.GetCharCount() - 1);
        character->m_created = named ? 1 : 0;
        wcscpy(character->m_name, L"Ace");
        character->m_level = 10;
        return character;
    }

    // The text of the open message box, or empty.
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

private:
    CClientConfig m_config;
};
