#pragma once

#include "launcher/controls/CWnd.h"

// A dialog from a template resource, run modally. Its map's handlers answer the dialog
// procedure; a handler that calls Default() leaves the message to the dialog manager.
class CDialog : public CWnd
{
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    void EndDialog(int result);
    HWND GetDlgItem(int id) const;

protected:
    virtual BOOL OnInitDialog();
    // Binds the template's controls to their members.
    virtual void DoDataExchange();
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_templateId;
    CWnd* m_parent;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
};
