/*
 * Creates the child window from a rectangle of corners, so {10, 20, 110, 50} gives a 100 x 30
 * button at (10, 20), then subclasses it.
 */
#include "launcher/controls/CButton.h"

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    HWND window = CreateWindowExA(
        0, "BUTTON", caption, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
        return FALSE;
    return SubclassWindow(window) ? TRUE : FALSE;
}
