/*
 * Checks how chat text is cut into lines, how many lines are kept and which ones are in view. A
 * fake measurer with fixed widths replaces real font metrics, so each wrap point can be worked out
 * by hand. The fixture installs it in a static slot of CChatHistory before a test body runs, and
 * Create then sets up a window whose font is measured through it. AddLine wraps the text into
 * pieces, which the tests read back through GetLine.
 */
#include "client/popups/chat/CChatHistory.h"
#include "client/popups/chat/IChatTextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every character 10 pixels wide, 'W' 25; lines 17 high.
class FixedWidthMeasurer : public IChatTextMeasurer
{
public:
    int MeasureLineHeight(const wchar_t*, int) override { return lineHeight; }
    // Records the requested font and counts the session as open; End takes it off again, so open
    // returns to 0 only when the calls pair up.
    bool Begin(const wchar_t* face, int pointSize) override
    {
        faces.push_back(face);
        sizes.push_back(pointSize);
        ++open;
        return true;
    }
    int MeasureCharWidth(wchar_t character) override { return character == L'W' ? 25 : width; }
    void End() override { --open; }

    int lineHeight = 17;
    int width = 10;
    int open = 0;
    std::vector<std::wstring> faces;
    std::vector<int> sizes;
};

// Counts the change hook, to show that it fires once per AddLine or Clear and not once per wrapped
// piece or dropped line.
class CountingHistory : public CChatHistory
{
public:
    void OnLinesChanged() override { ++changes; }
    int changes = 0;
};

class ChatHistoryTest : public testing::Test
{
protected:
    // The slot is static and outlives the test, while m_measurer belongs to the fixture object.
    // TearDown therefore has to reset it, or the next test would start with a dangling pointer.
    void SetUp() override { CChatHistory::SetMeasurer(&m_measurer); }
    void TearDown() override { CChatHistory::SetMeasurer(nullptr); }

    // 150 wide: pieces end past 100 pixels, ten plain characters. 120 high: six lines of 17 + 3.
    void Create(CChatHistory* history) { history->CreateWithFont(nullptr, CGuiRect(0, 0, 150, 120), 3, L"Tahoma", 9); }

    static std::vector<std::wstring> Texts(const CChatHistory& history)
    {
        std::vector<std::wstring> texts;
        for (int index = 0; index < history.GetLineCount(); ++index)
            texts.push_back(history.GetLine(index).m_text);
        return texts;
    }

    FixedWidthMeasurer m_measurer;
};
}

TEST_F(ChatHistoryTest, VisibleLinesFollowTheMeasuredHeightOfTheFont)
{
    CChatHistory history;
    // Six is the count before Create has measured anything. With a height of 27 and the gap of 3,
    // each line takes 30, so 120 / 30 gives 4.
    EXPECT_EQ(6, history.GetVisibleLineCount());
    EXPECT_STREQ("Chat_History", history.GetName());
    m_measurer.lineHeight = 27;
    Create(&history);
    EXPECT_EQ(4, history.GetVisibleLineCount());
    EXPECT_EQ(27, history.GetLineHeight());
}

TEST_F(ChatHistoryTest, WrapsByTheSumOfCharacterWidths)
{
    // A piece may reach exactly 100 pixels but not pass it: four W make 100 and stay together,
    // while abcdefgh (80) plus W (25) would make 105. The name and " : " count towards the first
    // piece, so "Bob : " uses six of its ten characters.
    struct Case
    {
        const wchar_t* name;
        const wchar_t* text;
        std::vector<std::wstring> lines;
    } cases[] = {
        { L"", L"short", { L"short" } },
        { L"", L"0123456789", { L"0123456789" } },
        { L"", L"0123456789a", { L"0123456789", L"a" } },
        { L"Bob", L"abcdefghijklmnopqrst", { L"Bob : abcd", L"efghijklmn", L"opqrst" } },
        // The character that does not fit starts the next piece with its own width.
        { L"", L"abcdefghW", { L"abcdefgh", L"W" } },
        { L"", L"WWWWabc", { L"WWWW", L"abc" } },
        { L"Bob", L"", { L"Bob : " } },
        { L"", L"", {} },
    };
    for (const Case& test : cases)
    {
        CChatHistory history;
        Create(&history);
        history.AddLine(test.name, test.text, 0xFF112233);
        EXPECT_EQ(test.lines, Texts(history)) << test.text;
        for (int index = 0; index < history.GetLineCount(); ++index)
        {
            // The name is already merged into the text, so the stored name stays empty, and each
            // piece carries the colour of the whole message.
            EXPECT_TRUE(history.GetLine(index).m_name.empty());
            EXPECT_EQ(0xFF112233u, history.GetLine(index).m_colour);
        }
    }
    EXPECT_EQ(0, m_measurer.open);
    EXPECT_EQ(L"Tahoma", m_measurer.faces.back());
    EXPECT_EQ(9, m_measurer.sizes.back());
}

TEST_F(ChatHistoryTest, APieceEndsWhenItsBufferIsFull)
{
    m_measurer.width = 0;
    CChatHistory history;
    Create(&history);
    // With zero-width characters the pixel limit is never reached, so only the buffer ends a
    // piece: 511 + 511 + 178 = 1200.
    history.AddLine(nullptr, std::wstring(1200, L'x').c_str(), 0);
    ASSERT_EQ(3, history.GetLineCount());
    EXPECT_EQ(511u, history.GetLine(0).m_text.size());
    EXPECT_EQ(511u, history.GetLine(1).m_text.size());
    EXPECT_EQ(178u, history.GetLine(2).m_text.size());
}

TEST_F(ChatHistoryTest, KeepsTheNewestHundredLinesAndShowsTheNewest)
{
    CountingHistory history;
    Create(&history);
    // The 101st line pushes out "0", which leaves "1" to "100". With six lines visible the view
    // starts at 100 - 6 = 94.
    for (int index = 0; index < 101; ++index)
        history.AddLine(L"", std::to_wstring(index).c_str(), 0);
    EXPECT_EQ(101, history.changes);
    ASSERT_EQ(100, history.GetLineCount());
    EXPECT_EQ(L"1", history.GetLine(0).m_text);
    EXPECT_EQ(L"100", history.GetLine(99).m_text);
    EXPECT_EQ(94, history.GetFirstVisibleLine());

    history.Clear();
    EXPECT_EQ(102, history.changes);
    EXPECT_EQ(0, history.GetLineCount());
    EXPECT_EQ(0, history.GetFirstVisibleLine());
}

TEST_F(ChatHistoryTest, FirstVisibleLineMovesOnlyOnceTheLinesExceedTheWindow)
{
    CChatHistory history;
    Create(&history);
    for (int index = 0; index < 6; ++index)
        history.AddLine(L"", L"line", 0);
    // Six lines just fill the window, so the view stays at 0; the seventh moves it to 7 - 6 = 1.
    EXPECT_EQ(0, history.GetFirstVisibleLine());
    history.AddLine(L"", L"line", 0);
    EXPECT_EQ(1, history.GetFirstVisibleLine());
}
