#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "client/popups/messenger/CGuiPopMessenger.h"
#include "client/popups/options/CGuiPopOption.h"
#include "client/stages/CCharSelectStage.h"
#include "client/stages/CLobbyStage.h"
#include "client/stages/CLobbyStage2.h"
#include "client/stages/CMainStage.h"
#include "client/stages/CMainStage2.h"
#include "tests/stages/StageFixture.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace
{

// The character selection (2), the main menu (3) and the lobby (5) of the layouts UseNewGUI
// picks, fake stages elsewhere.
const StageTableRow* MenuStageTable()
{
    static StageTableRow table[CStageManager::StageCount];
    for (int index = 0; index < CStageManager::StageCount; ++index)
        table[index] = { MakeStage<FakeStage>, nullptr };
    table[2] = { MakeStage<CCharSelectStage>, nullptr };
    table[3] = { MakeStage<CMainStage>, MakeStage<CMainStage2> };
    table[5] = { MakeStage<CLobbyStage>, MakeStage<CLobbyStage2> };
    return table;
}

enum Opens
{
    OpensOptions,
    OpensGuild,
    OpensMessenger,
    OpensMyInfo,
};

struct ButtonCase
{
    int stage;
    const char* button;
    Opens opens;
};

// Every screen built so far with a button of a shared popup, in both layouts.
const ButtonCase kButtons[] = {
    { 2, "btOption", OpensOptions },      { 3, "btOption", OpensOptions },      { 3, "btGuildSystem", OpensGuild },
    { 3, "btMessenger", OpensMessenger }, { 3, "btInfo", OpensMyInfo },         { 5, "btOption", OpensOptions },
    { 5, "btClub", OpensGuild },          { 5, "btMessenger", OpensMessenger }, { 5, "btInfo", OpensMyInfo },
};

// The configuration as it was, put back when the test has gone (after the fixture's own restore).
struct SavedConfig
{
    ~SavedConfig() { g_clientConfig = saved; }
    CClientConfig saved = g_clientConfig;
};

class SharedPopupButtonsTest : public StageManagerFixture, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        g_clientConfig.m_useNewGUI = GetParam();
        g_clientConfig.m_enableGuildSystem = 1;
        // The messenger opens on its friends tab, which asks the server for nothing.
        CGuiPopMessenger::ResetSharedState();
        StageManagerFixture::SetUp();
        // The guild window asks for the guild of the current character.
        g_userInfo.AddChar(0, 7, false);
        ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    }
    void TearDown() override
    {
        CGuildData::GetInstance()->ResetForTests();
        CGuiPopMessenger::ResetSharedState();
        StageManagerFixture::TearDown();
    }

    const StageTableRow* StageTable() override { return MenuStageTable(); }

    // The layout's click on the named control: the stage's command of its id.
    void Press(CStage* stage, const char* button)
    {
        bed.SetTarget(stage);
        KepGuiControl* control = bed.Find(button);
        ASSERT_NE(nullptr, control) << button;
        ASSERT_EQ(control, stage->GetControl(control->GetID())) << button;
        stage->OnCommand(control->GetID());
    }

    std::vector<int> SentSince(size_t first) const
    {
        std::vector<int> commands;
        for (size_t i = first; i < bed.Packets().size(); ++i)
            commands.push_back(bed.Packets()[i].command);
        return commands;
    }

    SavedConfig m_config;
};

INSTANTIATE_TEST_SUITE_P(BothLayouts, SharedPopupButtonsTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "UseNewGUI" : "FirstGUI"; });

TEST_P(SharedPopupButtonsTest, EachButtonOpensItsSharedPopup)
{
    ASSERT_EQ(GetParam() != 0, dynamic_cast<CMainStage2*>(manager->GetStage(3)) != nullptr);
    ASSERT_EQ(GetParam() != 0, dynamic_cast<CLobbyStage2*>(manager->GetStage(5)) != nullptr);
    for (const ButtonCase& test : kButtons)
    {
        CStage* stage = manager->GetStage(test.stage);
        ASSERT_NE(nullptr, stage);
        SCOPED_TRACE(std::string(typeid(*stage).name()) + " " + test.button);
        stage->ClosePopup();
        const size_t sent = bed.Packets().size();

        ASSERT_NO_FATAL_FAILURE(Press(stage, test.button));

        // A closed popup stays the active one until the stage's next frame.
        CGuiDialogWindow* active = stage->GetActivePopup();
        if (active != nullptr && !active->IsOpen())
            active = nullptr;
        switch (test.opens)
        {
        case OpensOptions:
            ASSERT_NE(nullptr, dynamic_cast<CGuiPopOption*>(active));
            EXPECT_EQ(stage->FindSharedPopup(CStage::PopupOption), active);
            break;
        case OpensGuild:
            ASSERT_NE(nullptr, dynamic_cast<CGuiPopGuildSystem*>(active));
            EXPECT_EQ(stage->FindSharedPopup(CStage::PopupGuildSystem), active);
            // Opening asks for the own guild first, then the lists.
            ASSERT_FALSE(SentSince(sent).empty());
            EXPECT_EQ(GameProtocol::kGuildOwnRequest, SentSince(sent).front());
            break;
        case OpensMessenger:
            ASSERT_NE(nullptr, dynamic_cast<CGuiPopMessenger*>(active));
            EXPECT_EQ(stage->FindSharedPopup(CStage::PopupMessenger), active);
            EXPECT_TRUE(SentSince(sent).empty());
            break;
        case OpensMyInfo:
        {
            CGuiPopMyInfo* myInfo = dynamic_cast<CGuiPopMyInfo*>(active);
            ASSERT_NE(nullptr, myInfo);
            EXPECT_EQ(stage->FindSharedPopup(CStage::PopupMyInfo), active);
            EXPECT_EQ(7, myInfo->GetCharInfo().m_charId) << "the current character";
            EXPECT_TRUE(SentSince(sent).empty());
            break;
        }
        }
    }
}

}
