/*
 * Holds one shared table of chat macros and sends the line whose number key is pressed. The key
 * handler borrows the stage's chat line for this: it saves the typed text, puts the macro in, has
 * the stage send it and restores the text.
 */
#include "client/data/ChatMacros.h"

#include "client/config/CClientContext.h"
#include "engine/include/IKepInput.h"

#include <cwchar>

namespace
{
// DirectInput codes of the keys 1..9 and 0, in that order.
const int kFirstNumberKey = 2;
const int kNotifySendChat = 39;
const int kSavedTextUnits = 257;
}

ChatMacroTable* GetChatMacros()
{
    static ChatMacroTable s_table = {};
    return &s_table;
}

void SetChatMacro(ChatMacroTable* table, int index, const wchar_t* text)
{
    if (table == nullptr || index < 0 || index >= ChatMacroTable::LineCount)
        return;
    wchar_t* line = table->m_lines[index];
    // Clearing the whole line first guarantees a terminator, since wcsncpy adds none when the text
    // fills its 127 units. A null text leaves the line empty.
    std::wmemset(line, 0, ChatMacroTable::LineUnits);
    if (text != nullptr)
        std::wcsncpy(line, text, ChatMacroTable::LineUnits - 1);
}

void LoadDefaultChatMacros()
{
    for (int i = 0; i < ChatMacroTable::LineCount; ++i)
        SetChatMacro(GetChatMacros(), i, g_clientContext.GetChatMacro(i));
}

void HandleChatMacroKeys(ChatMacroTable* table, IChatMacroStage* stage, IChatMacroEditLine* editLine, IKepInput* input)
{
    if (table == nullptr || stage == nullptr || editLine == nullptr || input == nullptr)
        return;
    // While the player is typing in the chat line, digits are text and not macro keys.
    if (editLine->HasFocusAndIsActive())
        return;
    int line = -1;
    for (int i = 0; i < ChatMacroTable::LineCount && line < 0; ++i)
    {
        if (input->IsKeyPressed(kFirstNumberKey + i))
            line = i;
    }
    if (line < 0 || table->m_lines[line][0] == L'\0')
        return;
    wchar_t saved[kSavedTextUnits] = {};
    editLine->GetTextCopy(saved, kSavedTextUnits);
    editLine->SetText(table->m_lines[line]);
    // The stage has to take the text during this call, because the saved text replaces it right
    // after.
    stage->OnNotify(kNotifySendChat, nullptr, 0);
    editLine->SetText(saved);
}
