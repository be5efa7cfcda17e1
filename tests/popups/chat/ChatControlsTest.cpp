/*
 * Drives the chat list and the chat box as loaded controls, and checks what their child controls
 * show after messages, scrolling and commands. A message passes through AddLine into the list's
 * message store, and from there into a row of static controls whose first one shows the newest
 * line. Scrolling shifts which stored line that first control shows.
 */
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/popups/chat/CGuiCtrlChatBox.h"
#include "client/popups/chat/CGuiCtrlChatListBox.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{
class ChatControlsTest : public PopupsTest
{
protected:
    // The line controls have consecutive ids from IdFirstLine, so the index is the row on screen
    // and not the index of a message.
    std::wstring Line(const CGuiCtrlChatListBox& list, int index)
    {
        return list.GetChildStatic(CGuiCtrlChatListBox::IdFirstLine + index)->GetText();
    }
};
}

TEST_F(ChatControlsTest, AThreeLineMessageFillsTheFirstLinesBackwards)
{
    LoadedControl<CGuiCtrlChatListBox> list;
    ASSERT_TRUE(list.Load(nullptr));
    list.AddLine(L"", L"older", 0xFF00FF00);
    list.AddLine(L"", L"one\ntwo\nthree", 0xFFFF0000);
    EXPECT_EQ(L"three", Line(list, 0));
    EXPECT_EQ(L"two", Line(list, 1));
    EXPECT_EQ(L"one", Line(list, 2));
    EXPECT_EQ(L"older", Line(list, 3));
    EXPECT_EQ(L"", Line(list, 4));
    // The track end follows the number of stored lines: three from the new message and one from
    // the older one.
    EXPECT_EQ(4, list.GetChild(CGuiCtrlChatListBox::IdScrollBar)->AsScrollBar()->GetTrackEnd());
}

TEST_F(ChatControlsTest, ChatListKeepsTwentyOneMessagesAndSixLinesOfEach)
{
    LoadedControl<CGuiCtrlChatListBox> list;
    ASSERT_TRUE(list.Load(nullptr));
    list.AddLine(L"", L"1\n2\n3\n4\n5\n6\n7", 0);
    EXPECT_EQ(6, list.GetMessages().GetLineCount());
    EXPECT_EQ(L"6", Line(list, 0));
    // These 21 messages fill the store on their own and push out the long one. Its six lines go
    // with it, which leaves 21 messages of one line each.
    for (int index = 0; index < 21; ++index)
        list.AddLine(L"Bob", std::to_wstring(index).c_str(), 0);
    EXPECT_EQ(21, list.GetMessages().GetMessageCount());
    EXPECT_EQ(L"Bob : 20", Line(list, 0));
    EXPECT_EQ(21, list.GetMessages().GetLineCount()) << "the seven-line message was the oldest";

    std::wstring longText(3000, L'x');
    list.AddLine(L"", longText.c_str(), 0);
    // Adds up the characters over the message's lines, because the limit of 1024 applies to the
    // whole message however it was wrapped.
    size_t kept = 0;
    for (int line = 0; line < list.GetMessages().GetMessage(0).m_lineCount; ++line)
        kept += list.GetMessages().GetMessage(0).m_lines[line].size();
    EXPECT_LE(kept, 1024u);

    // Running OnInit again empties both the store and the visible rows, so no old text stays on
    // screen.
    list.OnInit();
    EXPECT_EQ(0, list.GetMessages().GetMessageCount());
    EXPECT_EQ(L"", Line(list, 0));
}

TEST_F(ChatControlsTest, ScrollingShowsOlderLines)
{
    LoadedControl<CGuiCtrlChatListBox> list;
    ASSERT_TRUE(list.Load(nullptr));
    for (int index = 0; index < 8; ++index)
        list.AddLine(L"", std::to_wstring(index).c_str(), 0);
    KepGuiScrollBar* bar = list.GetChild(CGuiCtrlChatListBox::IdScrollBar)->AsScrollBar();
    // The newest line is "7", so position 2 skips "7" and "6" and puts "5" in the first row. The
    // event is passed to the list by hand, and the list then takes its first line from the bar.
    bar->SetTrackPos(2, true, false);
    list.OnGuiEvent(0x901, CGuiCtrlChatListBox::IdScrollBar, bar);
    EXPECT_EQ(2, list.GetFirstLine());
    EXPECT_EQ(L"5", Line(list, 0));
    list.ScrollToTop();
    EXPECT_EQ(L"7", Line(list, 0));
}

TEST_F(ChatControlsTest, ChatToButtonFlipsOnlyInRoomsOfMoreThanTwo)
{
    LoadedControl<CGuiCtrlChatBox> box;
    ASSERT_TRUE(box.Load(&bed.Owner()));
    KepGuiButton* chatTo = box.GetChildButton(CGuiCtrlChatBox::IdChatTo);
    EXPECT_STREQ(g_clientContext.GetText("GUI_CHAT_ALL"), chatTo->GetText());
    // With two players the command leaves the label on the all-players text; with four the same
    // command switches it to the team text.
    g_clientContext.SetPlayerCount(2);
    box.OnCommand(CGuiCtrlChatBox::IdChatTo);
    EXPECT_STREQ(g_clientContext.GetText("GUI_CHAT_ALL"), chatTo->GetText());
    g_clientContext.SetPlayerCount(4);
    box.OnCommand(CGuiCtrlChatBox::IdChatTo);
    EXPECT_STREQ(g_clientContext.GetText("GUI_CHAT_TEAM"), chatTo->GetText());
    EXPECT_TRUE(box.GetEditBox()->GetShowIndicator());
}
