/*
 * Checks which stored chat line a number key sends and what is left in the chat line afterwards.
 * The two recording doubles share state: the stage holds a pointer to the edit line and reads its
 * text at the moment of a notification. The fixture fills the macro table, and the cases then set
 * focus and pressed keys before a single key pass runs over table, stage, edit line and input.
 */
#include "client/data/ChatMacros.h"
#include "tests/support/platform/ScriptedInput.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

class RecordingEditLine : public IChatMacroEditLine
{
public:
    bool HasFocusAndIsActive() override { return m_focus; }
    void GetTextCopy(wchar_t* out, int units) override
    {
        // wcsncpy writes no terminator when the text fills the whole count, so the last unit is
        // set by hand.
        wcsncpy(out, m_text.c_str(), size_t(units - 1));
        out[units - 1] = L'\0';
    }
    void SetText(const wchar_t* text) override { m_text = text; }

    bool m_focus = false;
    std::wstring m_text = L"half typed";
};

class RecordingStage : public IChatMacroStage
{
public:
    explicit RecordingStage(RecordingEditLine* line) : m_line(line) {}
    void OnNotify(int code, void*, int) override { m_sent.push_back(std::to_wstring(code) + L":" + m_line->m_text); }

    RecordingEditLine* m_line;
    std::vector<std::wstring> m_sent;
};

class ChatMacros : public testing::Test
{
protected:
    void SetUp() override
    {
        m_table = {};
        for (int i = 0; i < ChatMacroTable::LineCount; ++i)
            SetChatMacro(&m_table, i, (L"line " + std::to_wstring(i)).c_str());
        SetChatMacro(&m_table, 5, L"");
    }

    ChatMacroTable m_table;
    RecordingEditLine m_line;
    RecordingStage m_stage{ &m_line };
    ScriptedInput m_input;
};

TEST_F(ChatMacros, NumberKeysSendTheirLineAndRestoreTheChatLine)
{
    struct Case
    {
        const char* name;
        std::set<int> keys;
        bool focus;
        std::vector<std::wstring> sent;
    };
    const Case cases[] = {
        { "key 3", { 4 }, false, { L"39:line 2" } },
        { "key 0", { 11 }, false, { L"39:line 9" } },
        { "1 and 2 in one frame", { 3, 2 }, false, { L"39:line 0" } },
        { "chat line focused", { 4 }, true, {} },
        { "empty line", { 7 }, false, {} },
        { "no key", {}, false, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_stage.m_sent.clear();
        m_line.m_focus = c.focus;
        m_input.m_pressed = c.keys;
        HandleChatMacroKeys(&m_table, &m_stage, &m_line, &m_input);
        EXPECT_EQ(c.sent, m_stage.m_sent);
        EXPECT_EQ(L"half typed", m_line.m_text);
    }
}

TEST_F(ChatMacros, LinesAreCutTo127Characters)
{
    const std::wstring longLine(300, L'x');
    SetChatMacro(&m_table, 0, longLine.c_str());
    EXPECT_EQ(std::wstring(127, L'x'), m_table.m_lines[0]);
    SetChatMacro(&m_table, 10, L"ignored");
    SetChatMacro(&m_table, -1, L"ignored");
}

}
