/*
 * Tests the server list popup against a main session that got its channels from a channel list
 * packet. The popup keeps the channels that its filter and the player's level allow, shows them
 * five to a page with a word for their load, and reports a chosen one to its owner. The fixture
 * feeds the packet to the session and builds the popup but does not open it. Each test opens it
 * after setting level and filter, because the list is made at opening.
 */
#include "client/popups/options/CGuiPopServerList.h"
#include "client/app/CSessionSettingsAdapter.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/net/CChannelInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/ScriptedContextPlayerData.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

struct ListedChannel
{
    int16_t id;
    uint8_t type;
    // 74 is still listed as Normal, 75 as Busy.
    int16_t load;
};

// The channel list answer as the login server sends it.
CReceivePacket ChannelList(const std::vector<ListedChannel>& channels)
{
    CSendPacket sent(GameProtocol::kChannelList);
    // The count goes out as one byte, so a list may hold at most 255 channels.
    sent.AddByte(uint8_t(channels.size()));
    for (const ListedChannel& channel : channels)
    {
        // The order and width of these fields are the packet's layout; the session reads them back
        // in the same sequence.
        sent.AddShort(channel.id);
        sent.AddByte(channel.type);
        // Address and port are the same for all channels, as no test here looks at them.
        sent.AddWString(L"127.0.0.1", 256);
        sent.AddShort(9000);
        sent.AddShort(channel.load);
    }
    CReceivePacket received;
    // Copies as many bytes as the sent packet's own length gives, so the session reads the same
    // content that was written.
    std::memcpy(received.GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    return received;
}

// The main session holds nine channels, named by type and number: Free #1 to #4 (#2 busy), Open
// #1, Beginner #1, Intermediate #1 and #2 (#2 one short of busy) and Expert #1. A level-10
// character may use channel types 0 (Free), 1 (Open) and 3 (Intermediate), not 2 (below 6) or
// 4 (above 30).
class ServerListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        player.level = 10;
        // A channel's number counts the channels of its type in list order and is not its id: Free
        // #1 to #4 are the ids 1, 2, 6 and 8, and Intermediate #2 is id 9.
        CReceivePacket list = ChannelList({ { 1, 0, 10 },
                                            { 2, 0, 75 },
                                            { 3, 2, 0 },
                                            { 4, 1, 0 },
                                            { 5, 3, 0 },
                                            { 6, 0, 0 },
                                            { 7, 4, 0 },
                                            { 8, 0, 0 },
                                            { 9, 3, 74 } });
        sessions.Main()->OnReceivePacket(&list);
        // Stops here if the packet was not read in full, since the later counts and names would
        // fail for a less obvious reason.
        ASSERT_EQ(9, sessions.Main()->GetChannelCount());
        popup = bed.Build<CGuiPopServerList>();
        ASSERT_NE(nullptr, popup->GetLayout());
    }

    std::vector<std::wstring> Shown() const
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < CGuiPopServerList::ButtonCount; ++i)
        {
            KepGuiButton* button = popup->GetButton(i);
            // An inactive button is written as "-", so the result has ButtonCount entries even on
            // a partly filled page.
            texts.push_back(button->IsActive() ? button->GetText() : L"-");
        }
        return texts;
    }

    // Made before the bed, so the bed's recording of requests and boxes stands over the sessions'.
    ManualClock clock;
    GameNetHarness sessions{ clock };
    // The channels named from the bed's texts, by the client's own settings.
    CSessionSettingsAdapter settings;
    // Declared after settings, whose address it holds, and before the bed, so the settings are in
    // place when the popup is built.
    ScopedSessionSettings handedSettings{ &settings };
    PopupTestBed bed;
    ScriptedContextPlayerData player;
    CGuiPopServerList* popup = nullptr;
};

}

TEST_F(ServerListTest, ListsTheAllowedChannelsFiveAPageWithTheirLoad)
{
    ASSERT_TRUE(bed.Open(popup));
    // Four Free, one Open and two Intermediate channels make 7; at five a page that takes 2 pages.
    // The list is ordered by type, so Open #1 (id 4) comes after Free #4 (id 8).
    EXPECT_EQ(7, popup->GetEntryCount());
    EXPECT_EQ(2, popup->GetPageCount());
    EXPECT_EQ((std::vector<std::wstring>{ L"Free #1 (Normal)", L"Free #2 (Busy)", L"Free #3 (Normal)",
                                          L"Free #4 (Normal)", L"Open #1 (Normal)" }),
              Shown());
    EXPECT_FALSE(bed.Find("btPrevPage")->IsActive());
    EXPECT_TRUE(bed.Find("btNextPage")->IsActive());
    ASSERT_TRUE(bed.Click("btNextPage"));
    EXPECT_EQ((std::vector<std::wstring>{ L"Intermediate #1 (Normal)", L"Intermediate #2 (Normal)", L"-", L"-", L"-" }),
              Shown());
    EXPECT_TRUE(bed.Find("btPrevPage")->IsActive());
    EXPECT_FALSE(bed.Find("btNextPage")->IsActive());
    // The button is inactive on the last page, yet the click itself still reports success. What
    // counts is that the page stays at index 1, the second of two.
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
    // Type 2 exists but is not allowed at level 10, so asking for it gives an empty list. The
    // level of -1 in the last case allows no channel either.
    const Case cases[] = {
        { 3, 10, { L"Intermediate #1 (Normal)", L"Intermediate #2 (Normal)", L"-", L"-", L"-" } },
        { 2, 10, { L"-", L"-", L"-", L"-", L"-" } },
        { -1, -1, { L"-", L"-", L"-", L"-", L"-" } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.filter);
        player.level = test.level;
        popup->SetServerFilter(test.filter);
        // Closes and opens again so the new filter and level are taken up. On the first pass the
        // popup has not been opened yet.
        popup->SetOpen(false);
        bed.Frames(1, 16.0f);
        ASSERT_TRUE(bed.Open(popup));
        // An empty list still counts as one page, with both page buttons inactive.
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
    // The buttons count from 0: button 1 on page 1 is entry 5 + 1 = 6, Intermediate #2, which is
    // channel id 9.
    ASSERT_TRUE(bed.Click("btServer01"));
    EXPECT_FALSE(popup->IsOpen());
    const CChannelInfo* chosen = sessions.Main()->FindChannel(9);
    // The owner gets the session's own channel object, compared by address. The const_cast only
    // makes the pointer fit the notification's field.
    EXPECT_EQ((std::vector<PopupNotification>{ { 53, const_cast<CChannelInfo*>(chosen), 0 } }), bed.Notifications());

    bed.Frames(1, 16.0f);
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Click("btCancel"));
    EXPECT_FALSE(popup->IsOpen());
    // Still the one notification from the choice above, so the cancel added none.
    EXPECT_EQ(1u, bed.Notifications().size());
}
