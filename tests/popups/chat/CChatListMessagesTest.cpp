/*
 * Checks the message store behind the chat list, without any controls. Add splits a text at its
 * newlines and puts the message in front, and GetLine then numbers the lines of all kept messages
 * in one run, starting with the last line of the newest message.
 */
#include "client/popups/chat/CChatListMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Dereferencing is fine here because the index stays below GetLineCount; outside that range
// GetLine returns null. The colour pointer may be null when only the text is wanted.
std::vector<std::wstring> Shown(const CChatListMessages& messages)
{
    std::vector<std::wstring> lines;
    for (int index = 0; index < messages.GetLineCount(); ++index)
        lines.push_back(*messages.GetLine(index, nullptr));
    return lines;
}
}

TEST(ChatListMessages, KeepsEachMessagesLinesLastFirstAndTheNewestMessageFirst)
{
    CChatListMessages messages;
    messages.Add(L"one", 0xFF000001);
    messages.Add(L"first\nsecond\nthird", 0xFF000002);
    EXPECT_EQ((std::vector<std::wstring>{ L"third", L"second", L"first", L"one" }), Shown(messages));
    uint32_t colour = 0;
    ASSERT_NE(nullptr, messages.GetLine(3, &colour));
    EXPECT_EQ(0xFF000001u, colour);
    EXPECT_EQ(nullptr, messages.GetLine(4, &colour));
    EXPECT_EQ(nullptr, messages.GetLine(-1, &colour));
}

TEST(ChatListMessages, KeepsTheFirstSixLinesOfALongMessage)
{
    CChatListMessages messages;
    messages.Add(L"1\n2\n3\n4\n5\n6\n7", 0);
    ASSERT_EQ(1, messages.GetMessageCount());
    EXPECT_EQ(6, messages.GetMessage(0).m_lineCount);
    EXPECT_EQ((std::vector<std::wstring>{ L"6", L"5", L"4", L"3", L"2", L"1" }), Shown(messages));
}

TEST(ChatListMessages, TheTwentySecondMessageDropsTheOldest)
{
    CChatListMessages messages;
    // Adds "0" to "21", one more than the store keeps, so "0" goes and "1" ends up last at index
    // 20.
    for (int index = 0; index < 22; ++index)
        messages.Add(std::to_wstring(index), 0);
    ASSERT_EQ(21, messages.GetMessageCount());
    EXPECT_EQ(L"21", messages.GetMessage(0).m_lines[0]);
    EXPECT_EQ(L"1", messages.GetMessage(20).m_lines[0]);
    EXPECT_EQ(21, messages.GetLineCount());

    messages.Clear();
    EXPECT_EQ(0, messages.GetMessageCount());
    EXPECT_EQ(0, messages.GetLineCount());
}
