/*
 * Keeps the most recently constructed program object in one global, which the entry function
 * fetches, initialises and asks for the exit code.
 */
#include "launcher/controls/CWinApp.h"

namespace
{

CWinApp* g_app = nullptr;

}

CWinApp::CWinApp() : m_pMainWnd(nullptr), m_exitCode(0)
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // A later object may have taken the slot; it then stays registered.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    app->InitInstance();
    return app->ExitCode();
}
