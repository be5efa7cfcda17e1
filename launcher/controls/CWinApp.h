#pragma once

#include "launcher/controls/CWnd.h"

#include <string>

// The program object: one exists; the program's entry runs its InitInstance and ends with its
// exit code.
class CWinApp
{
public:
    CWinApp();
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    void SetRegistryKey(const char* key) { m_registryKey = key; }
    int ExitCode() const { return m_exitCode; }

    CWnd* m_pMainWnd;

protected:
    int m_exitCode;
    std::string m_registryKey;
};

CWinApp* AfxGetApp();
// The program's entry: InitInstance, then the exit code.
int AfxWinMain();
