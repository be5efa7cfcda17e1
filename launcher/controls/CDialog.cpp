/*
 * Runs a modal dialog and routes its messages to a C++ object. DoModal passes the object as the
 * creation parameter, DialogProc binds it to the window at WM_INITDIALOG, and later messages find
 * it by handle until WM_NCDESTROY ends the binding. Dispatch turns a handler's result into the
 * form the dialog manager expects.
 */
#include "launcher/controls/CDialog.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent)
{
}

INT_PTR CDialog::DoModal()
{
    HWND parent = m_parent != nullptr ? m_parent->m_hWnd : nullptr;
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_templateId), parent, &CDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

HWND CDialog::GetDlgItem(int id) const
{
    return ::GetDlgItem(m_hWnd, id);
}

BOOL CDialog::OnInitDialog()
{
    DoDataExchange();
    return TRUE;
}

void CDialog::DoDataExchange()
{
}

// Nothing to call here: a dialog procedure gets default handling by returning FALSE, as Dispatch
// does.
LRESULT CDialog::DefaultProcessing(UINT, WPARAM, LPARAM)
{
    return 0;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = window;
        Register(window, dialog);
        return dialog->OnInitDialog();
    }
    CDialog* dialog = static_cast<CDialog*>(FromHandle(window));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is bound yet.
    if (dialog == nullptr)
        return FALSE;
    if (message == WM_NCDESTROY)
    {
        Unregister(window);
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    return dialog->Dispatch(message, wParam, lParam);
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM)
    {
        DRAWITEMSTRUCT* drawItem = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        CWnd* control = FromHandle(drawItem->hwndItem);
        if (control == nullptr)
            return FALSE;
        control->DrawItem(drawItem);
        return TRUE;
    }
    AfxMessageHandler handler = FindHandler(message, wParam);
    if (handler == nullptr)
        return FALSE;
    // Cleared first, so that a flag left from an earlier message does not count.
    m_defaultCalled = false;
    LRESULT result = RunHandler(handler, message, wParam, lParam);
    if (m_defaultCalled)
        return FALSE;
    // For these messages the return value itself is the answer, for example the brush for
    // WM_CTLCOLORSTATIC; for others the dialog manager reads DWLP_MSGRESULT once TRUE is returned.
    bool directResult = (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_QUERYDRAGICON;
    if (directResult)
        return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}
