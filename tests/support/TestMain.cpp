#include "tests/support/handdown/HandedDownCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // An error box must never wait for a click in an unattended run.
    _putenv("KORVEL_NO_MODAL_BOXES=1");

    // tools/wine-run names a file for the result: Wine's server kills a process whose Unix side
    // lingers after its last thread ended, so an exit status of SIGKILL alone cannot tell a
    // finished run from one cut short. Programs this one starts must not write it in its stead.
    std::string statusFile;
    if (const char* name = std::getenv("KORVEL_EXIT_STATUS_FILE"))
        statusFile = name;
    _putenv("KORVEL_EXIT_STATUS_FILE=");

    testing::InitGoogleTest(&argc, argv);
    // Owned and deleted by GoogleTest.
    testing::UnitTest::GetInstance()->listeners().Append(new HandedDownCheck);
    const int result = RUN_ALL_TESTS();

    if (!statusFile.empty())
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (FILE* file = std::fopen(statusFile.c_str(), "w"))
        {
            std::fprintf(file, "%d\n", result);
            std::fclose(file);
        }
    }
    return result;
}
