/*
 * Passes messages on to the tooltip control while a window is attached.
 */
#include "launcher/controls/CToolTipCtrl.h"

#include <commctrl.h>

void CToolTipCtrl::RelayEvent(MSG* msg)
{
    if (m_hWnd != nullptr)
        SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
