#include "client/Tennis/TennisGameMgr.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/character/CGuiCtrlCharInfoPreview.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/stages/shop/CPocketStage.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/stages/shop/ShopStageFixture.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The sample one-piece suit of Tavi: HP +10, STR +2, STA +2, DEX +1, WIL +0.
const int kSuit = 1103;
const int kBodySlot = 2;

// HP, STR, STA, DEX, WIL as a stat panel shows them.
std::vector<std::wstring> Shown(CGuiCtrlCharStats* panel)
{
    if (panel == nullptr)
        return { L"<no panel>" };
    std::vector<std::wstring> shown = { panel->GetChildStatic(CGuiCtrlCharStats::IdHpText)->GetText() };
    for (int stat = 0; stat < CGuiCtrlCharStats::StatCount; ++stat)
        shown.push_back(panel->GetChildStatic(CGuiCtrlCharStats::IdFirstStatText + stat)->GetText());
    return shown;
}

CGuiCtrlCharStats* StatsOf(CGuiDialogWindow* window, int id)
{
    return window != nullptr ? dynamic_cast<CGuiCtrlCharStats*>(window->GetControl(id)) : nullptr;
}

}

// The shop and the pocket in their slots (9 and 12) over fake stages, entered from the lobby; the
// current character is Tavi "Me" wearing the suit.
class LocalPlayerBonusTest : public ShopStageFixture
{
protected:
    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[9] = { MakeStage<CShopStage>, nullptr };
        table[12] = { MakeStage<CPocketStage>, nullptr };
        return table;
    }

    // Every place that shows the current character's numbers with the local player's bonus, as
    // {place, HP, STR, STA, DEX, WIL}.
    std::vector<std::pair<std::string, std::vector<std::wstring>>> ShownEverywhere()
    {
        std::vector<std::pair<std::string, std::vector<std::wstring>>> places;
        manager->ChangeStage(5);
        manager->ChangeStage(9);
        places.emplace_back("the shop", Shown(StatsOf(manager->GetStage(9), CShopStage::IdStats)));
        manager->ChangeStage(12);
        CStage* pocket = manager->GetStage(12);
        places.emplace_back("the pocket", Shown(StatsOf(pocket, CPocketStage::IdStats)));
        CGuiDialogWindow* myInfo = pocket->GetSharedPopup(CStage::PopupMyInfo);
        EXPECT_TRUE(pocket->OpenSharedPopup(CStage::PopupMyInfo));
        places.emplace_back("my info", Shown(StatsOf(myInfo, CGuiPopMyInfo::IdStats)));
        LoadedControl<CGuiCtrlCharInfoPreview> preview;
        EXPECT_TRUE(preview.Load(&bed.Owner()));
        places.emplace_back("the character preview", Shown(dynamic_cast<CGuiCtrlCharStats*>(
                                                         preview.GetChild(CGuiCtrlCharInfoPreview::IdStats))));
        LoadedControl<CGuiCtrlCharStats> panel(24);
        EXPECT_TRUE(panel.Load(&bed.Owner()));
        places.emplace_back("the stat panel's OnInit", Shown(&panel));
        // The screens leave before a match of the case goes.
        manager->ChangeStage(5);
        return places;
    }

    RecordingMatchEngine matchEngine;
};

TEST_F(LocalPlayerBonusTest, EveryScreenShowsTheCharacterWithItsLocalPlayersWornBonus)
{
    struct Case
    {
        const char* what;
        bool match;
        std::vector<std::wstring> shown; // HP, STR, STA, DEX, WIL
    };
    // The character's own: HP 400 and 20 of each stat.
    const Case cases[] = {
        { "the match's local player wears the suit", true, { L"410", L"22", L"22", L"21", L"20" } },
        { "no match, no local player: no bonus", false, { L"400", L"20", L"20", L"20", L"20" } },
    };
    current->m_hp = 400;
    for (uint8_t& stat : current->m_stats)
        stat = 20;
    current->m_partItems[kBodySlot] = kSuit;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TennisGameMgr> match(c.match ? new TennisGameMgr(&matchEngine) : nullptr);
        for (const auto& place : ShownEverywhere())
            EXPECT_EQ(c.shown, place.second) << place.first;
        EXPECT_TRUE(Boxes().empty()) << "the suit is a known part of its slot";
    }
}
