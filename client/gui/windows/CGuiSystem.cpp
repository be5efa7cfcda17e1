/*
 * Fills a table of function pointers with the Win32 and sound manager calls, keeps one live copy
 * that callers reach by reference and can change entry by entry, and picks the engine for 2D
 * drawing. The engine is looked up anew on each request, so a change of table or root counts from
 * the next request on.
 */
#include "client/gui/windows/CGuiSystem.h"

#include "client/gui/windows/CGuiRoot.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/KepExports.h"

namespace
{

CGuiPoint SystemCursorInClient(HWND window)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    RECT client = {};
    GetClientRect(window, &client);
    return CGuiPoint(cursor.x - client.left, cursor.y - client.top);
}

SHORT SystemKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

DWORD SystemTickCount()
{
    return GetTickCount();
}

void SystemSetCursorPos(int x, int y)
{
    SetCursorPos(x, y);
}

void SystemPlaySound(int index)
{
    CSoundManager::GetInstance()->PlaySound(index, FALSE);
}

CGuiSystem SystemCalls()
{
    CGuiSystem calls = {&SystemCursorInClient, &SystemKeyState, &SystemTickCount, &SystemSetCursorPos,
                        &SystemPlaySound, nullptr};
    return calls;
}

CGuiSystem g_system = SystemCalls();

}

CGuiSystem& GetGuiSystem()
{
    return g_system;
}

void ResetGuiSystem()
{
    // The whole table is replaced, so an engine set by a caller goes back to null as well.
    g_system = SystemCalls();
}

IKepEngine* GetGuiEngine()
{
    if (g_system.engine != nullptr)
        return g_system.engine;
    CGuiRoot* root = GetGuiRoot();
    if (root != nullptr && root->GetEngine() != nullptr)
        return root->GetEngine();
    return GetKepEngine();
}
