/*
 * Answers the window tree's questions about cursor, keys and time with Win32 calls, and plays its
 * sounds once, unlooped.
 */
#include "client/app/CGuiSystemAdapter.h"

#include "client/sound/CSoundManager.h"

CGuiPoint CGuiSystemAdapter::CursorInClient(HWND window)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    RECT client = {};
    GetClientRect(window, &client);
    // With the client area starting at screen (100, 50), a cursor at screen (500, 300) gives (400,
    // 250); GetClientRect's left and top are zero.
    return CGuiPoint(cursor.x - client.left, cursor.y - client.top);
}

SHORT CGuiSystemAdapter::KeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

DWORD CGuiSystemAdapter::TickCount()
{
    return GetTickCount();
}

void CGuiSystemAdapter::SetCursorPosition(int x, int y)
{
    SetCursorPos(x, y);
}

void CGuiSystemAdapter::PlayEffectSound(int index)
{
    CSoundManager::GetInstance()->PlaySound(index, FALSE);
}
