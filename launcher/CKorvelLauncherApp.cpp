/*
 * Runs the launcher's whole life inside InitInstance: it prepares the common controls and OLE,
 * takes the instance lock, then shows the dialog modally with the command-line arguments. A failed
 * lock sets exit code 1 and skips the dialog.
 */
#include "launcher/CKorvelLauncherApp.h"

#include "launcher/CKorvelLauncherDlg.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdlib>

BOOL CKorvelLauncherApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = { sizeof(controls), ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS };
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    // The notice panel's control needs OLE on this thread.
    HRESULT ole = OleInitialize(nullptr);
    SetRegistryKey("Korvel Launcher");
    if (!CKorvelLauncherDlg::AcquireInstanceMutex())
    {
        m_exitCode = 1;
        if (SUCCEEDED(ole))
            OleUninitialize();
        return FALSE;
    }
    {
        // The inner scope destroys the dialog and its controls before OLE is shut down.
        CKorvelLauncherDlg dialog;
        dialog.SetArguments(ProgramArguments());
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
    }
    if (SUCCEEDED(ole))
        OleUninitialize();
    return FALSE;
}

std::vector<std::string> CKorvelLauncherApp::ProgramArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
        arguments.push_back(__argv[i]);
    return arguments;
}
