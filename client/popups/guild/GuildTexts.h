#pragma once

#include <cstdint>
#include <string>

class KepGuiEditBox;

// Texts the guild window, its popups and its rows build alike.
namespace GuildTexts
{
// Every joined text of line boxes is built in a buffer of this many characters, terminator included.
const int JoinBufferUnits = 256;

// The text of a key, empty when the tables lack it.
std::wstring Text(const char* key);
// "key : value".
std::wstring Labelled(const char* key, const std::wstring& value);
std::wstring Labelled(const char* key, int value);
// W x 100 / (W + L); 0 when W + L is not positive (both come signed from the wire).
int WinPercent(int32_t wins, int32_t losses);
// "key : no record" without games, else "key : P%(W/L)".
std::wstring WarRecord(const char* key, int32_t wins, int32_t losses);
// A time of the wire as the numeric local date.
std::wstring Date(uint64_t time);
// "%02d".
std::wstring TwoDigits(int value);
// The boxes' texts, each followed by "\n", trailing "\n" removed. False when the lines would not
// fit the join buffer; then the text is left empty.
bool JoinLines(KepGuiEditBox* const* lines, int count, std::wstring* joined);
}
