#pragma once

#include "launcher/controls/CWinApp.h"

#include <string>
#include <vector>

// The launcher program: one instance at a time, running its dialog modally.
class CKorvelLauncherApp : public CWinApp
{
public:
    BOOL InitInstance() override;

    // The command-line arguments after the program's name.
    static std::vector<std::string> ProgramArguments();
};
