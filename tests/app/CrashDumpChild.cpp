#include "client/app/CrashDump.h"

#include <cstring>

// Installs the crash handler as the client does, then dies of an access violation.
int main(int argc, char** argv)
{
    InstallCrashHandler();
    if (argc > 1 && std::strcmp(argv[1], "crash") == 0)
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    return 0;
}
