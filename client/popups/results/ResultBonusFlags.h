#pragma once

#include <cstdint>

class CGuiCustomControl;

// The bonus flags of a match result, one static each in the result detail and the rank rows:
// bits 0-6 perfect, guard break, time, team, level, house, guardian; bits 16-19 experience, gold,
// event, internet cafe.
const int kResultBonusFlagCount = 11;

// The bit of the flag static at position i (0..10).
int32_t ResultBonusFlagBit(int position);
// Enables each of the eleven flag statics (child ids firstId ..) whose bit is set, disables the others.
void ShowResultBonusFlags(CGuiCustomControl* control, int firstId, int32_t flags);
// Hides the internet-cafe flag static (the last) unless the built-in switch is on.
void ApplyInternetCafeSwitch(CGuiCustomControl* control, int firstId);
