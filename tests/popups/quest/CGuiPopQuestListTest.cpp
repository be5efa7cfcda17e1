/*
 * Checks how the quest list pages its quests, sets the state of its rows by the character's level
 * and answers a command on a row. The fixture fills a source double with eight quests, builds the
 * popup on a test bed and hands it the source and the character, so a test only has to open it.
 * Tests change the quests or the character while the popup is closed, or send commands, then read
 * the outcome back from the rows, the page text and the boxes the bed recorded.
 */
#include "client/popups/quest/CGuiPopQuestList.h"
#include "client/data/CCharInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/popups/quest/CGuiCtrlQuestInfo.h"
#include "client/popups/quest/IQuestListSource.h"
#include "tests/support/screens/PopupTestBed.h"

#include "tests/support/handdown/ScopedHandDown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The quests and the gate the list's owner hands in.
class QuestSourceDouble : public IQuestListSource
{
public:
    int GetQuestCount() override { return static_cast<int>(quests.size()); }
    // The pointer leads into the vector, so it holds only until quests is changed; tests compare
    // it by address with &source.quests[i]. An unknown index gives null.
    const QuestListRecord* FindQuestByIndex(int index) override
    {
        for (const QuestListRecord& quest : quests)
        {
            if (quest.m_index == index)
                return &quest;
        }
        return nullptr;
    }
    bool IsDungeonGateActive() override { return gateActive; }

    std::vector<QuestListRecord> quests;
    bool gateActive = false;
};

// Eight quests, Index 1 to 8, the fourth and the eighth above a level-10 character.
class QuestListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int index = 1; index <= 8; ++index)
        {
            QuestListRecord quest;
            quest.m_index = index;
            // Indexes 4 and 8 get 15, above the character's 10. The others require their own
            // index, at most 7, so a row's level text also tells which quest it shows.
            quest.m_requireLevel = index % 4 == 0 ? 15 : index;
            quest.m_desc = L"Quest " + std::to_wstring(index);
            source.quests.push_back(quest);
        }
        // The bed starts the layout loader afresh: the custom types are registered again.
        CGuiCustomControl::RegisterTypes();
        character.m_level = 10;
        popup = bed.Build<CGuiPopQuestList>();
        ASSERT_NE(nullptr, popup->GetLayout());
        EXPECT_STREQ("QuestList", popup->GetName());
        popup->SetSource(&source);
        popup->SetCharacter(&character);
    }

    // "-" for an inactive row, "x" for a disabled one, else its level text.
    std::vector<std::wstring> Rows() const
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < CGuiPopQuestList::QuestRows; ++i)
        {
            CGuiCtrlQuestInfo* row = popup->GetRow(i);
            // Tested first, so a row without a quest reads "-" whatever its enabled state.
            if (!row->IsActive())
                rows.push_back(L"-");
            else if (!row->GetEnabled())
                rows.push_back(L"x");
            else
                rows.push_back(row->GetChildStatic(2)->GetText());
        }
        return rows;
    }
    std::wstring Page() const { return popup->GetStatic(6)->GetText(); }

    PopupTestBed bed;
    QuestSourceDouble source;
    CCharInfo character;
    CGuiPopQuestList* popup = nullptr;
};

}

// Eight quests on six rows make two pages, the second with quests 7 and 8 and four inactive rows.
// Command 7 pages back and 8 pages forward: back from page 1 lands on 2, forward from 2 lands on
// 1.
TEST_F(QuestListTest, PagesWrapBothWaysAndRowsFollowTheLevel)
{
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(2, popup->GetPageCount());
    struct Step
    {
        int command;
        const wchar_t* page;
        std::vector<std::wstring> rows;
    };
    const Step steps[] = {
        { -1, L"01/02", { L"LV : 1", L"LV : 2", L"LV : 3", L"x", L"LV : 5", L"LV : 6" } },
        { 7, L"02/02", { L"LV : 7", L"x", L"-", L"-", L"-", L"-" } },
        { 8, L"01/02", { L"LV : 1", L"LV : 2", L"LV : 3", L"x", L"LV : 5", L"LV : 6" } },
        { 8, L"02/02", { L"LV : 7", L"x", L"-", L"-", L"-", L"-" } },
        { 8, L"01/02", { L"LV : 1", L"LV : 2", L"LV : 3", L"x", L"LV : 5", L"LV : 6" } },
    };
    for (const Step& step : steps)
    {
        // A command of -1 checks the list as it was opened, before any command is sent.
        if (step.command >= 0)
            popup->OnCommand(step.command);
        EXPECT_EQ(step.page, Page()) << step.command;
        EXPECT_EQ(step.rows, Rows());
    }
    // The steps end on page 1, where row 3 is quest 4. It is disabled for its level but still
    // holds its quest.
    EXPECT_EQ(&source.quests[3], popup->GetRow(3)->GetQuest());
    EXPECT_EQ(L"Quest 1", std::wstring(popup->GetRow(0)->GetChildStatic(1)->GetText()));
    popup->OnCommand(9);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(QuestListTest, WithoutACharacterOrQuestsNoRowIsShown)
{
    popup->SetCharacter(nullptr);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(std::vector<std::wstring>(6, L"-"), Rows());
    popup->SetOpen(false);
    bed.Frames(1, 16.0f);

    source.quests.clear();
    popup->SetCharacter(&character);
    ASSERT_TRUE(bed.Open(popup));
    // An empty list still counts as one page, so the text reads 01/01 and not 01/00.
    EXPECT_EQ(1, popup->GetPageCount());
    EXPECT_EQ(L"01/01", Page());
    EXPECT_EQ(std::vector<std::wstring>(6, L"-"), Rows());
}

TEST_F(QuestListTest, AQuestRowAsksBeforeStartingUnlessAGateIsOpen)
{
    ASSERT_TRUE(bed.Open(popup));
    CGuiCtrlQuestInfo* row = popup->GetRow(1);
    // Row 1 holds the quest with index 2, so the yes notification must carry the address of
    // quests[1] along with code 74.
    row->OnCommand(0);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("MSG_CHAR_SELECT_AGREE", bed.Boxes()[0].key);
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    EXPECT_EQ(74, bed.Boxes()[0].yes.m_code);
    EXPECT_EQ(&source.quests[1], bed.Boxes()[0].yes.m_object);
    EXPECT_EQ(0, bed.Boxes()[0].yes.m_value);
    bed.CloseBox();

    source.gateActive = true;
    row->OnCommand(0);
    // The bed still lists the closed question, so the refusal is the second entry. It carries code
    // 0, where the question carried 74.
    ASSERT_EQ(2u, bed.Boxes().size());
    EXPECT_EQ(L"이미 퀘스트 진행중입니다.", bed.Boxes()[1].text);
    EXPECT_EQ(1, bed.Boxes()[1].mode);
    EXPECT_EQ(0, bed.Boxes()[1].yes.m_code);
}

TEST_F(QuestListTest, WithoutAnOwnersSourceTheListAsksTheOneHandedDownAndKnowsNoneBefore)
{
    // SetSource is not called on this popup, unlike the fixture's own, so its quests can come only
    // from the handed-down source.
    CGuiPopQuestList* unowned = bed.Build<CGuiPopQuestList>();
    ASSERT_NE(nullptr, unowned->GetLayout());
    unowned->SetCharacter(&character);
    ASSERT_TRUE(bed.Open(unowned));
    EXPECT_EQ(1, unowned->GetPageCount()) << "the stand-in knows no quest";
    for (int i = 0; i < CGuiPopQuestList::QuestRows; ++i)
        EXPECT_FALSE(unowned->GetRow(i)->IsActive()) << i;
    unowned->SetOpen(false);

    ScopedHandDown<IQuestListSource, SetQuestListSource> handed(&source);
    // The popup was built before the hand-down and must show two pages once reopened, so the
    // source may not be fixed at build time.
    ASSERT_TRUE(bed.Open(unowned));
    EXPECT_EQ(2, unowned->GetPageCount());
    EXPECT_EQ(&source.quests[0], unowned->GetRow(0)->GetQuest());
    source.gateActive = true;
    unowned->GetRow(0)->OnCommand(0);
    ASSERT_FALSE(bed.Boxes().empty());
    EXPECT_EQ(L"이미 퀘스트 진행중입니다.", bed.Boxes().back().text) << "the handed-down gate is asked";
}
