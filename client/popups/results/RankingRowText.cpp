/*
 * Formats a ranking row's win record; the 64-bit sum cannot overflow, and the division rounds
 * down: 2 and 1 give "2/1(66%)".
 */
#include "client/popups/results/RankingRowText.h"

#include "engine/include/KepText.h"

void FormatWinPercent(wchar_t* out, size_t units, int32_t wins, int32_t losses)
{
    const int64_t games = int64_t(wins) + int64_t(losses);
    int64_t percent = 0;
    if (wins > 0 && games > 0)
        percent = int64_t(wins) * 100 / games;
    KepFormatTextW(out, units, L"%d/%d(%d%%)", wins, losses, int(percent));
}
