/*
 * Reads the system's sticky-keys and filter-keys records, keeps untouched copies, then writes them
 * back with the hot-key bits cleared. An interlocked flag links saving to restoring.
 */
#include "client/app/AccessibilityKeys.h"

namespace
{

STICKYKEYS g_savedStickyKeys = { sizeof(STICKYKEYS), 0 };
FILTERKEYS g_savedFilterKeys = { sizeof(FILTERKEYS), 0 };
// Set only when both records were read, so a failed read never writes zeros back.
volatile LONG g_settingsSaved = 0;

const DWORD kHotkeyFlags = 0x2 | 0x4; // ..._AVAILABLE and ..._HOTKEYACTIVE

}

void DisableAccessibilityHotkeys()
{
    STICKYKEYS stickyKeys = { sizeof(STICKYKEYS), 0 };
    FILTERKEYS filterKeys = { sizeof(FILTERKEYS), 0 };
    if (!SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof(stickyKeys), &stickyKeys, 0) ||
        !SystemParametersInfoA(SPI_GETFILTERKEYS, sizeof(filterKeys), &filterKeys, 0))
        return;
    g_savedStickyKeys = stickyKeys;
    g_savedFilterKeys = filterKeys;
    // Raised before the first system write, so a restore after an interruption between the two
    // writes below still has both records.
    InterlockedExchange(&g_settingsSaved, 1);

    // Only these two bits go: flags 0x1F become 0x19, leaving the user's other choices.
    stickyKeys.dwFlags &= ~kHotkeyFlags;
    filterKeys.dwFlags &= ~kHotkeyFlags;
    SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(stickyKeys), &stickyKeys, 0);
    SystemParametersInfoA(SPI_SETFILTERKEYS, sizeof(filterKeys), &filterKeys, 0);
}

void RestoreAccessibilityHotkeys()
{
    // Reading and clearing in one step lets only one of two competing callers write back.
    if (InterlockedExchange(&g_settingsSaved, 0) == 0)
        return;
    SystemParametersInfoA(SPI_SETSTICKYKEYS, sizeof(g_savedStickyKeys), &g_savedStickyKeys, 0);
    SystemParametersInfoA(SPI_SETFILTERKEYS, sizeof(g_savedFilterKeys), &g_savedFilterKeys, 0);
}
