/*
 * Gives the messenger popups their shared text and control helpers. The lookups turn a missing
 * text or character into an empty string, and the setters skip a null control, so callers can pass
 * results on unchecked.
 */
#include "client/popups/messenger/MessengerTexts.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

#include <string>

const wchar_t* MessengerText(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

const wchar_t* CurrentCharName()
{
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    return character != nullptr ? character->m_name : L"";
}

size_t JoinMemoLines(KepGuiEditBox* const* lines, wchar_t* out, size_t outUnits)
{
    if (out == nullptr || outUnits == 0)
        return 0;
    std::wstring joined;
    for (int line = 0; line < MemoLineCount; ++line)
    {
        // A null box still adds its line feed, so the lines after it keep their place.
        if (lines[line] != nullptr)
            joined += lines[line]->GetText();
        joined += L'\n';
    }
    if (joined.size() > outUnits - 1)
        joined.resize(outUnits - 1);
    // Trimming after the cut also drops line feeds the cut left at the end. The lines a, empty, b
    // give 4 characters; with outUnits 3 the cut leaves a and a line feed, and the result is 1.
    while (!joined.empty() && joined.back() == L'\n')
        joined.pop_back();
    // copy writes no terminator; the cut above kept one unit free for it.
    joined.copy(out, joined.size());
    out[joined.size()] = L'\0';
    return joined.size();
}

void ClearMemoLines(KepGuiEditBox* const* lines)
{
    for (int line = 0; line < MemoLineCount; ++line)
    {
        if (lines[line] != nullptr)
            lines[line]->ClearText();
    }
}

void SetStaticText(KepGuiStatic* label, const wchar_t* text)
{
    if (label != nullptr)
        label->SetText(text != nullptr ? text : L"");
}

void ShowControl(KepGuiControl* control, bool shown)
{
    if (control != nullptr)
        control->Show(shown);
}

void EnableControl(KepGuiControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

void SetNumberText(KepGuiStatic* label, int value)
{
    SetStaticText(label, std::to_wstring(value).c_str());
}
