/*
 * Builds the wide strings shown for guild data: table texts, labelled values, win records, dates
 * and joined edit lines. Text supplies the labels, and the other label builders go through it.
 */
#include "client/popups/guild/GuildTexts.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"

#include <cstdio>

namespace GuildTexts
{

std::wstring Text(const char* key)
{
    // GetText may give null, which a std::wstring cannot be built from.
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

std::wstring Labelled(const char* key, const std::wstring& value)
{
    return Text(key) + L" : " + value;
}

std::wstring Labelled(const char* key, int value)
{
    return Labelled(key, std::to_wstring(value));
}

int WinPercent(int32_t wins, int32_t losses)
{
    // Both steps are widened to 64 bits so large counts cannot overflow. The division drops the
    // fraction: 2 wins and 1 loss give 200 / 3 = 66.
    const int64_t games = int64_t(wins) + losses;
    if (games <= 0)
        return 0;
    return int(int64_t(wins) * 100 / games);
}

std::wstring WarRecord(const char* key, int32_t wins, int32_t losses)
{
    if (int64_t(wins) + losses == 0)
        return Labelled(key, Text("GUIPOP_GUILD_NO_GUILD_RECORD"));
    const int percent = wins == 0 ? 0 : WinPercent(wins, losses);
    return Labelled(key,
                    std::to_wstring(percent) + L"%(" + std::to_wstring(wins) + L"/" + std::to_wstring(losses) + L")");
}

std::wstring Date(uint64_t time)
{
    wchar_t text[64] = L"";
    FormatDateTime(text, sizeof text / sizeof text[0], int64_t(time), DateTimeNumeric, true);
    return text;
}

std::wstring TwoDigits(int value)
{
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"%02d", value);
    return text;
}

bool JoinLines(KepGuiEditBox* const* lines, int count, std::wstring* joined)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
    {
        if (lines[i] != nullptr && lines[i]->GetText() != nullptr)
            text += lines[i]->GetText();
        // A missing box still adds its break, so inner blank lines keep their place.
        text += L'\n';
    }
    // The size is tested before trailing breaks go, so they count: 251 characters in five boxes
    // make 256 and are refused.
    joined->clear();
    // Kept within the buffer whatever the boxes hold: a longer join is no valid text.
    if (text.size() > size_t(JoinBufferUnits - 1))
        return false;
    while (!text.empty() && text.back() == L'\n')
        text.pop_back();
    *joined = text;
    return true;
}

}
