/*
 * Passes the position to the bar and returns the previous one, or 0 without a window.
 */
#include "launcher/controls/CProgressCtrl.h"

#include <commctrl.h>

int CProgressCtrl::SetPos(int position)
{
    if (m_hWnd == nullptr)
        return 0;
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)));
}
