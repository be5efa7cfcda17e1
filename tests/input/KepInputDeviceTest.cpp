// The real DirectInput of the test machine on the Xvfb display. This proves the calls work
// against real devices, not the decision logic.
#include "client/input/KepInput.h"

#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>

TEST(InputDevice, CreatesMouseAndKeyboardWithoutAGameController)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Handle());
    KepInput input;
    // No controller is attached here: Create reports it, mouse and keyboard still work.
    EXPECT_FALSE(input.Create(window.Handle(), 1024, 768, false, true, true));
    EXPECT_NE(nullptr, input.Mouse().m_device);
    EXPECT_NE(nullptr, input.Keyboard().m_device);
    EXPECT_EQ(nullptr, input.Joystick().m_device);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(input.Update());
    float axes[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    input.GetJoystickAxes(0, axes);
    EXPECT_EQ(0.0f, axes[0]);
    EXPECT_EQ(0.0f, axes[1]);
    input.Release();
    EXPECT_FALSE(input.Update());
}
