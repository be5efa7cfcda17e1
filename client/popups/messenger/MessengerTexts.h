#pragma once

#include <cstddef>

class KepGuiControl;
class KepGuiEditBox;
class KepGuiStatic;

// What the messenger's popups share: text-table texts, the memo lines joined into one text, and
// the plain control steps they all take.

const int MemoLineCount = 5;

// The text of a key, empty when the table lacks it.
const wchar_t* MessengerText(const char* key);
// The current character's name, empty without one.
const wchar_t* CurrentCharName();
// The lines joined, each followed by a line feed, cut to outUnits - 1 characters, with the trailing
// line feeds taken off; the length left.
size_t JoinMemoLines(KepGuiEditBox* const* lines, wchar_t* out, size_t outUnits);
void ClearMemoLines(KepGuiEditBox* const* lines);
void SetStaticText(KepGuiStatic* label, const wchar_t* text);
void ShowControl(KepGuiControl* control, bool shown);
void EnableControl(KepGuiControl* control, bool enabled);
void SetNumberText(KepGuiStatic* label, int value);
