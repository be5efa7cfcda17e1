/*
 * Drives the channel list popup against a fixed table of nine channels and checks which ones it
 * offers, how it pages them and what a choice sends to its owner. SetUp installs service callbacks
 * that read g_channels and gives the scripted player a level, so the popup's list follows from
 * those two. Shown turns the five row buttons into text, so that a whole page is compared in one
 * step.
 */
#include "CChannelInfo.h"
#include "CGuiPopServerList.h"
#include "CPopupServices.h"
#include "KepGuiButton.h"
#include "PopupTestBed.h"
#include "ScriptedContextPlayerData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<CChannelInfo> g_channels;

CChannelInfo Channel(const wchar_t* name, int type, int load)
{
    CChannelInfo channel = {};
    // Copies at most NameUnits - 1 units, so the zeroed last unit still ends a name that fills the
    // field.
    wcsncpy(channel.m_name, name, CChannelInfo::NameUnits - 1);
    channel.m_type = static_cast<uint8_t>(type);
    channel.m_load = static_cast<int16_t>(load);
    return channel;
}

// A level-10 character may use channel types 0, 1 and 3, not 2 (below 6) or 4 (above 30).
class ServerListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        player.level = 10;
        // Level 10 leaves indices 0, 1, 3, 4, 5, 7 and 8, which makes five rows and then two.
        // Loads 74 and 75 lie on either side of the step from Normal to Busy.
        g_channels = {Channel(L"A1", 0, 10), Channel(L"A2", 0, 75), Channel(L"Rookie", 2, 0), Channel(L"A3", 1, 0),
                      Channel(L"B1", 3, 0),  Channel(L"A4", 0, 0),  Channel(L"Pro", 4, 0),   Channel(L"A5", 0, 0),
                      Channel(L"B2", 3, 74)};
        CPopupServices& services = GetPopupServices();
        services.GetChannelCount = [] { return static_cast<int>(g_channels.size()); };
        services.GetChannel = [](int index) -> const CChannelInfo* {
            // The pointer leads into the vector itself, so g_channels must not be resized while a
            // popup or a notification still refers to it.
            return index >= 0 && index < static_cast<int>(g_channels.size()) ? &g_channels[index] : nullptr;
        };
        popup = bed.Build<CGuiPopServerList>();
        ASSERT_NE(nullptr, popup->GetLayout());
    }
    void TearDown() override { ResetPopupServices(); }

    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < CGuiPopServerList::ButtonCount; ++i)
        {
            KepGuiButton* button = popup->GetButton(i);
            // An inactive button reads as "-", whatever text an earlier page left on it.
            texts.push_back(button->IsActive() ? button->GetText() : L"-");
        }
        return texts;
    }

    PopupTestBed bed;
    ScriptedContextPlayerData player;
    CGuiPopServerList* popup = nullptr;
};

}

TEST_F(ServerListTest, ListsTheAllowedChannelsFiveAPageWithTheirLoad)
{
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(7, popup->GetEntryCount());
    EXPECT_EQ(2, popup->GetPageCount());
    EXPECT_EQ((std::vector<std::wstring>{L"A1 (Normal)", L"A2 (Busy)", L"A3 (Normal)", L"B1 (Normal)", L"A4 (Normal)"}),
              Shown());
    EXPECT_FALSE(bed.Find("btPrevPage")->IsActive());
    EXPECT_TRUE(bed.Find("btNextPage")->IsActive());
    ASSERT_TRUE(bed.Click("btNextPage"));
    EXPECT_EQ((std::vector<std::wstring>{L"A5 (Normal)", L"B2 (Normal)", L"-", L"-", L"-"}), Shown());
    EXPECT_TRUE(bed.Find("btPrevPage")->IsActive());
    EXPECT_FALSE(bed.Find("btNextPage")->IsActive());
    // Page 1 is the last, counted from 0, so this click leaves the page as it is.
    ASSERT_TRUE(bed.Click("btNextPage"));
    EXPECT_EQ(1, popup->GetPage());
}

TEST_F(ServerListTest, TheFilterAndTheCharacterDecideWhatIsListed)
{
    struct Case
    {
        int filter;
        int level;
        std::vector<std::wstring> shown;
    };
    // Filter 2 matches just Rookie, which level 10 may not use, and level -1 gets no channel at
    // all. An empty list still counts as one page.
    const Case cases[] = {
        {3, 10, {L"B1 (Normal)", L"B2 (Normal)", L"-", L"-", L"-"}},
        {2, 10, {L"-", L"-", L"-", L"-", L"-"}},
        {-1, -1, {L"-", L"-", L"-", L"-", L"-"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.filter);
        player.level = test.level;
        popup->SetServerFilter(test.filter);
        // The popup is closed and given a frame so that the new filter and level are judged on a
        // fresh opening.
        popup->SetOpen(false);
        bed.Frames(1, 16.0f);
        ASSERT_TRUE(bed.Open(popup));
        EXPECT_EQ(1, popup->GetPageCount());
        EXPECT_EQ(test.shown, Shown());
        EXPECT_FALSE(bed.Find("btPrevPage")->IsActive());
        EXPECT_FALSE(bed.Find("btNextPage")->IsActive());
    }
}

TEST_F(ServerListTest, AChosenChannelGoesToTheOwnerAndCancelSendsNothing)
{
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btNextPage"));
    ASSERT_TRUE(bed.Click("btServer01"));
    EXPECT_FALSE(popup->IsOpen());
    // Button names count from 0: on the second page btServer01 is the second row, B2, which is
    // index 8 of the table.
    EXPECT_EQ((std::vector<PopupNotification>{{53, &g_channels[8], 0}}), bed.Notifications());

    bed.Frames(1, 16.0f);
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btCancel"));
    EXPECT_FALSE(popup->IsOpen());
    // The one notification is still that of the earlier choice.
    EXPECT_EQ(1u, bed.Notifications().size());
}
