#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // An error box must never wait for a click in an unattended run.
    _putenv("KORVEL_NO_MODAL_BOXES=1");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
