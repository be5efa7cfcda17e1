/*
 * Ties C++ objects to Win32 windows by storing the object's pointer as a window property and
 * swapping the window's procedure for a shared static one. That procedure finds the owner from the
 * handle, searches its message map and runs the handler, with the message kept in members so that
 * Default() can pass it on. The tie ends at WM_NCDESTROY, through UnsubclassWindow or in the
 * destructor. The remaining methods are mostly thin wrappers over Win32 calls on m_hWnd.
 */
#include "launcher/controls/CWnd.h"

namespace
{

const char kOwnerProperty[] = "KorvelCWnd";

const AfxMessageEntry kNoMessages[] = { AFX_MAP_END };

}

CWnd::CWnd()
    : m_hWnd(nullptr), m_oldProc(nullptr), m_currentMessage(0), m_currentWParam(0), m_currentLParam(0),
      m_defaultCalled(false)
{
}

CWnd::~CWnd()
{
    // The property and the procedure must not outlive the object, or the next message would reach
    // a destroyed CWnd.
    UnsubclassWindow();
}

void CWnd::Register(HWND window, CWnd* owner)
{
    SetPropA(window, kOwnerProperty, owner);
}

void CWnd::Unregister(HWND window)
{
    RemovePropA(window, kOwnerProperty);
}

CWnd* CWnd::FromHandle(HWND window)
{
    if (window == nullptr)
        return nullptr;
    return static_cast<CWnd*>(GetPropA(window, kOwnerProperty));
}

bool CWnd::SubclassWindow(HWND window)
{
    if (window == nullptr || FromHandle(window) != nullptr)
        return false;
    m_hWnd = window;
    // Registered before the procedure is swapped: SubclassProc finds its object through this
    // property, and a message without an owner goes to DefWindowProcA.
    Register(window, this);
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return SubclassWindow(GetDlgItem(parent->m_hWnd, id));
}

void CWnd::UnsubclassWindow()
{
    if (m_hWnd == nullptr || m_oldProc == nullptr)
        return;
    // The window may be gone already; the members are cleared either way, so a second call returns
    // at once.
    if (IsWindow(m_hWnd))
    {
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        Unregister(m_hWnd);
    }
    m_oldProc = nullptr;
    m_hWnd = nullptr;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* owner = FromHandle(window);
    if (owner == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    // Copied first, because UnsubclassWindow clears m_oldProc and WM_NCDESTROY still has to reach
    // the original procedure.
    WNDPROC oldProc = owner->m_oldProc;
    if (message == WM_NCDESTROY)
    {
        owner->UnsubclassWindow();
        return CallWindowProcA(oldProc, window, message, wParam, lParam);
    }
    AfxMessageHandler handler = owner->FindHandler(message, wParam);
    if (handler == nullptr)
        return CallWindowProcA(oldProc, window, message, wParam, lParam);
    return owner->RunHandler(handler, message, wParam, lParam);
}

const AfxMessageEntry* CWnd::GetMessageMap() const
{
    return kNoMessages;
}

AfxMessageHandler CWnd::FindHandler(UINT message, WPARAM wParam) const
{
    for (const AfxMessageEntry* entry = GetMessageMap(); entry->message != 0; ++entry)
    {
        if (entry->message != message)
            continue;
        // The low word is the control id and the high word the notification code, so wParam
        // 0x000103E9 matches id 1001 whatever the code.
        if (message == WM_COMMAND && entry->id != LOWORD(wParam))
            continue;
        return entry->handler;
    }
    return nullptr;
}

LRESULT CWnd::RunHandler(AfxMessageHandler handler, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handler can cause another message to this window before it returns; restoring these values
    // lets the outer handler's later Default() still pass on its own message.
    UINT savedMessage = m_currentMessage;
    WPARAM savedWParam = m_currentWParam;
    LPARAM savedLParam = m_currentLParam;
    m_currentMessage = message;
    m_currentWParam = wParam;
    m_currentLParam = lParam;
    LRESULT result = (this->*handler)(wParam, lParam);
    m_currentMessage = savedMessage;
    m_currentWParam = savedWParam;
    m_currentLParam = savedLParam;
    return result;
}

LRESULT CWnd::Default()
{
    m_defaultCalled = true;
    return DefaultProcessing(m_currentMessage, m_currentWParam, m_currentLParam);
}

LRESULT CWnd::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_oldProc != nullptr)
        return CallWindowProcA(m_oldProc, m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CWnd::Invalidate(BOOL erase)
{
    if (m_hWnd != nullptr)
        ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (m_hWnd != nullptr)
        ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::GetClientRect(RECT* rect) const
{
    // Without a window the caller gets 0, 0, 0, 0 instead of an unset rectangle.
    SetRectEmpty(rect);
    if (m_hWnd != nullptr)
        ::GetClientRect(m_hWnd, rect);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    SetRectEmpty(rect);
    if (m_hWnd != nullptr)
        ::GetWindowRect(m_hWnd, rect);
}

CWnd* CWnd::GetParent() const
{
    // Null also when the parent window has no CWnd attached.
    return FromHandle(::GetParent(m_hWnd));
}

void CWnd::SetWindowText(const char* text)
{
    ::SetWindowTextA(m_hWnd, text);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    // With no callback given, ticks arrive as WM_TIMER and can be handled through the message map.
    return ::SetTimer(m_hWnd, id, elapse, nullptr);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}
