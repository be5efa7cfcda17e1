/*
 * Checks KepInput against a scripted DirectInput: the states of keys and buttons, the mouse
 * position, the buffered mode, the cooperative levels, lost devices and the release of what was
 * created. A test queues device states or events, calls Create, and then calls Update once per
 * frame before it asks for results. The platform has to be set before Create, because that is
 * where the scripted DirectInput and clock come in. Set answers on the scripted devices make
 * single calls fail, which shows what KepInput keeps or clears.
 */
#include "client/input/KepInput.h"

#include "tests/support/platform/ScriptedDirectInput.h"

#include <gtest/gtest.h>

namespace
{
// Never used as a real window; it only has to be non-null, because Create refuses a null window.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

// DirectInput marks a button that is down by the high bit of its byte, hence 0x80 rather than 1.
// The three movements are relative to the state before.
DIMOUSESTATE2 MouseState(LONG dx, LONG dy, LONG dz, bool left = false, bool right = false)
{
    DIMOUSESTATE2 state = {};
    state.lX = dx;
    state.lY = dy;
    state.lZ = dz;
    state.rgbButtons[0] = left ? 0x80 : 0;
    state.rgbButtons[1] = right ? 0x80 : 0;
    return state;
}

// Wraps the array so that Keys can return it by value, which a bare C array does not allow.
struct KeyFrame
{
    BYTE keys[256];
};

// Each key is used directly as an index into the 256 bytes, so it must lie in 0..255.
KeyFrame Keys(std::initializer_list<int> down)
{
    KeyFrame frame = {};
    for (int key : down)
        frame.keys[key] = 0x80;
    return frame;
}

// The axes are in the raw range -1000..1000 that Create sets on the controller; GetJoystickAxes
// reports them divided by 1000.
DIJOYSTATE2 JoyState(LONG x, LONG y, std::initializer_list<int> down)
{
    DIJOYSTATE2 state = {};
    state.lX = x;
    state.lY = y;
    for (int button : down)
        state.rgbButtons[button] = 0x80;
    return state;
}

// The type field joins the kind of object and its instance number, and this id is how an axis is
// addressed when its range is set.
DIDEVICEOBJECTINSTANCEA AxisObject(DWORD instance)
{
    DIDEVICEOBJECTINSTANCEA object = {};
    object.dwSize = sizeof(object);
    object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(instance);
    return object;
}

// Gives the enumeration an object that is not an axis, so that a test can see it passed over.
DIDEVICEOBJECTINSTANCEA ButtonObject(DWORD instance)
{
    DIDEVICEOBJECTINSTANCEA object = {};
    object.dwSize = sizeof(object);
    object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(instance);
    return object;
}

class KepInputTest : public testing::Test
{
protected:
    // The controller exists from the start but is not listed as attached, so tests see none until
    // they call AttachController.
    KepInputTest() : controller(GUID{ 0x11111111, 0x2222, 0x3333, { 4, 5, 6, 7, 8, 9, 10, 11 } })
    {
        KepInputPlatform platform = { ScriptedDirectInput::Create, ScriptedDirectInput::Clock };
        input.SetPlatform(platform);
        // The clock is static and shared by the tests, so each one sets it back to a known time.
        ScriptedDirectInput::s_now = 100000;
    }

    // Must run before Create, which is when controllers are looked for. The button stands between
    // the two axes, so skipping it must not end the enumeration.
    void AttachController()
    {
        controller.objects = { AxisObject(0), ButtonObject(0), AxisObject(1) };
        directInput.controllers.push_back(&controller);
    }

    // The input is declared last and so destroyed first, while the scripted devices it may still
    // hold are alive.
    ScriptedDirectInput directInput;
    ScriptedDirectInputDevice controller;
    KepInput input;
};
}

TEST_F(KepInputTest, KeyEdgesFollowTheFrames)
{
    struct Frame
    {
        bool down;
        bool pressed;
        bool held;
        bool released;
    };
    // The columns are down, pressed, held, released. A key is pressed in its first frame down and
    // held from the second on, never both at once. The last two rows show a key down for one frame
    // only: it goes from pressed straight to released and is never held.
    const Frame frames[] = {
        { false, false, false, false }, { true, true, false, false },  { true, false, true, false },
        { true, false, true, false },   { false, false, false, true }, { false, false, false, false },
        { true, true, false, false },   { false, false, false, true },
    };
    // The frames are queued before Create, and each Update below takes the next one.
    for (const Frame& frame : frames)
        directInput.keyboard.PushState(frame.down ? Keys({ DIK_A }) : Keys({}));
    input.Create(kWindow, 1024, 768, false, true, true);

    int index = 0;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(index++);
        ASSERT_TRUE(input.Update());
        EXPECT_EQ(frame.pressed, input.IsKeyPressed(DIK_A));
        EXPECT_EQ(frame.held, input.IsKeyHeld(DIK_A));
        EXPECT_EQ(frame.released, input.IsKeyReleased(DIK_A));
        EXPECT_FALSE(input.IsKeyHeld(DIK_S));
    }
    // Indexes just outside 0..255 answer false.
    EXPECT_FALSE(input.IsKeyPressed(-1));
    EXPECT_FALSE(input.IsKeyPressed(256));
}

TEST_F(KepInputTest, KeyboardClearsOnlyWhileAnotherApplicationOwnsIt)
{
    directInput.keyboard.PushState(Keys({ DIK_SPACE }));
    input.Create(kWindow, 1024, 768, false, true, true);
    ASSERT_TRUE(input.Update());
    ASSERT_TRUE(input.IsKeyPressed(DIK_SPACE));

    // Both reading the state and acquiring the keyboard again fail now. With this answer the last
    // state stays as it is, so the key does not even move on from pressed to held, and Update
    // still returns true.
    directInput.keyboard.stateAnswer = DIERR_INPUTLOST;
    directInput.keyboard.acquireAnswer = DIERR_INPUTLOST;
    EXPECT_TRUE(input.Update());
    EXPECT_TRUE(input.IsKeyPressed(DIK_SPACE));

    // Only the answer to Acquire changes, and that is what makes the keyboard clear its keys.
    directInput.keyboard.acquireAnswer = DIERR_OTHERAPPHASPRIO;
    EXPECT_TRUE(input.Update());
    EXPECT_FALSE(input.IsKeyPressed(DIK_SPACE));
    EXPECT_FALSE(input.IsKeyHeld(DIK_SPACE));
}

TEST_F(KepInputTest, MouseButtonsMoveThroughPressedHeldReleased)
{
    directInput.mouse.PushState(MouseState(0, 0, 0, true));
    directInput.mouse.PushState(MouseState(0, 0, 0, true));
    directInput.mouse.PushState(MouseState(0, 0, 0, false));
    directInput.mouse.PushState(MouseState(0, 0, 0, false));
    input.Create(kWindow, 1024, 768, false, true, true);

    // One row per frame, with the columns pressed, held and released.
    const bool expected[4][3] = {
        { true, false, false }, { false, true, false }, { false, false, true }, { false, false, false }
    };
    for (const auto& frame : expected)
    {
        ASSERT_TRUE(input.Update());
        EXPECT_EQ(frame[0], input.IsMouseButtonPressed(0));
        EXPECT_EQ(frame[1], input.IsMouseButtonHeld(0));
        EXPECT_EQ(frame[2], input.IsMouseButtonReleased(0));
        // The right button is never down here, so it must not follow the left one.
        EXPECT_FALSE(input.IsMouseButtonPressed(1));
    }
}

TEST_F(KepInputTest, SecondPressWithinTheDoubleClickTimeIsADoubleClick)
{
    // Taken from the system, so the gaps in the table fit whatever time is set on the machine.
    const DWORD doubleClickTime = GetDoubleClickTime();
    struct Case
    {
        DWORD gap;
        bool doubleClicked;
    };
    // The limit itself still counts as a double click; one millisecond more does not.
    const Case cases[] = { { doubleClickTime / 2, true }, { doubleClickTime, true }, { doubleClickTime + 1, false } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.gap);
        // New objects for each gap, so that a press from one case cannot pair with the first press
        // of the next.
        ScriptedDirectInput scripted;
        KepInput mouseInput;
        mouseInput.SetPlatform(KepInputPlatform{ ScriptedDirectInput::Create, ScriptedDirectInput::Clock });
        scripted.mouse.PushState(MouseState(0, 0, 0, true));
        scripted.mouse.PushState(MouseState(0, 0, 0, false));
        scripted.mouse.PushState(MouseState(0, 0, 0, true));
        mouseInput.Create(kWindow, 1024, 768, false, true, true);

        ScriptedDirectInput::s_now = 500000;
        mouseInput.Update();
        EXPECT_FALSE(mouseInput.IsMouseButtonDoubleClicked(0));
        mouseInput.Update();
        // The gap runs from the first press to the second, not from the release, and the clock is
        // moved before the Update that reads the second press.
        ScriptedDirectInput::s_now = 500000 + test.gap;
        mouseInput.Update();
        EXPECT_TRUE(mouseInput.IsMouseButtonPressed(0));
        EXPECT_EQ(test.doubleClicked, mouseInput.IsMouseButtonDoubleClicked(0));
    }
}

TEST_F(KepInputTest, MousePositionSumsMovesWithinTheArea)
{
    // In the 800 by 600 area, x goes 0 + 30 = 30, then 30 - 100 = -70 held at 0, then 2000 held at
    // 800. For y it is 40, 45 and then 2045 held at 600.
    directInput.mouse.PushState(MouseState(30, 40, 120));
    directInput.mouse.PushState(MouseState(-100, 5, 0));
    directInput.mouse.PushState(MouseState(2000, 2000, 0));
    input.Create(kWindow, 800, 600, false, true, true);

    float x = -1.0f;
    float y = -1.0f;
    float wheel = -1.0f;
    input.GetMousePosition(&x, &y, &wheel);
    // Before the first Update the position is 0, 0, written over the -1 the variables start with.
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.0f, y);

    input.Update();
    input.GetMousePosition(&x, &y, &wheel);
    EXPECT_EQ(30.0f, x);
    EXPECT_EQ(40.0f, y);
    EXPECT_EQ(120.0f, wheel);
    input.Update();
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
    input.GetMouseDelta(&dx, &dy, &dz);
    // The delta is the raw movement, -100, although the position moved by no more than 30 before
    // it met the edge.
    EXPECT_EQ(-100.0f, dx);
    input.GetMousePosition(&x, &y, &wheel);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(45.0f, y);
    // The wheel value belongs to one frame and is not summed: 120 in the first, 0 in this one.
    EXPECT_EQ(0.0f, wheel);
    input.Update();
    input.GetMousePosition(&x, &y, &wheel);
    EXPECT_EQ(800.0f, x);
    EXPECT_EQ(600.0f, y);
    // A caller that does not want x may pass null for it.
    input.GetMousePosition(nullptr, &y, &wheel);
}

TEST_F(KepInputTest, BufferedDevicesReadEvents)
{
    // The last argument chooses the way of reading: false sets up event buffers, true in the other
    // tests reads whole states.
    input.Create(kWindow, 1024, 768, false, true, false);
    ASSERT_EQ(1u, directInput.mouse.properties.size());
    // Each buffer size is set once on its device: 16 events for the mouse and 8 for the keyboard.
    EXPECT_EQ(16u, directInput.mouse.properties[0].value);
    ASSERT_EQ(1u, directInput.keyboard.properties.size());
    EXPECT_EQ(8u, directInput.keyboard.properties[0].value);

    const DWORD doubleClickTime = GetDoubleClickTime();
    // Four mouse events arrive in one frame. The button ends down, so it counts as pressed, and
    // the two presses, at 1000 and 1000 + doubleClickTime, are exactly the longest gap apart that
    // still makes a double click.
    directInput.mouse.QueueEvent(DIMOFS_X, static_cast<DWORD>(25), 1000);
    directInput.mouse.QueueEvent(DIMOFS_BUTTON0, 0x80, 1000);
    directInput.mouse.QueueEvent(DIMOFS_BUTTON0, 0x00, 1010);
    directInput.mouse.QueueEvent(DIMOFS_BUTTON0, 0x80, 1000 + doubleClickTime);
    directInput.keyboard.QueueEvent(DIK_W, 0x80, 1000);
    ASSERT_TRUE(input.Update());
    float x = 0.0f;
    float y = 0.0f;
    float wheel = 0.0f;
    input.GetMousePosition(&x, &y, &wheel);
    EXPECT_EQ(25.0f, x);
    EXPECT_TRUE(input.IsMouseButtonPressed(0));
    EXPECT_TRUE(input.IsMouseButtonDoubleClicked(0));
    EXPECT_TRUE(input.IsKeyPressed(DIK_W));

    // No event comes for W or the mouse button in this frame. No event means no change, so both
    // move from pressed to held while E is newly pressed.
    directInput.keyboard.QueueEvent(DIK_E, 0x80, 1100);
    ASSERT_TRUE(input.Update());
    EXPECT_TRUE(input.IsMouseButtonHeld(0));
    EXPECT_FALSE(input.IsMouseButtonPressed(0));
    EXPECT_TRUE(input.IsKeyHeld(DIK_W));
    EXPECT_TRUE(input.IsKeyPressed(DIK_E));

    // The key counts as held until its release event is read, then it is released in that same
    // frame.
    directInput.keyboard.QueueEvent(DIK_W, 0x00, 1200);
    ASSERT_TRUE(input.Update());
    EXPECT_TRUE(input.IsKeyReleased(DIK_W));
    EXPECT_FALSE(input.IsKeyHeld(DIK_W));
}

TEST_F(KepInputTest, CooperativeLevelsFollowTheFlags)
{
    AttachController();
    struct Case
    {
        bool exclusive;
        bool foreground;
        // The level for both mouse and keyboard; the controller has its own, because the two
        // differ in one case.
        DWORD shared;
        DWORD controllerLevel;
    };
    // In the background the mouse and keyboard stay nonexclusive even when exclusive use is asked
    // for, while the controller still gets it.
    const Case cases[] = {
        { false, true, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE },
        { true, true, DISCL_FOREGROUND | DISCL_EXCLUSIVE, DISCL_FOREGROUND | DISCL_EXCLUSIVE },
        { true, false, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE, DISCL_BACKGROUND | DISCL_EXCLUSIVE },
    };
    for (const Case& test : cases)
    {
        // Create runs again on the same input without a Release between, and the new levels must
        // reach the devices each time.
        EXPECT_TRUE(input.Create(kWindow, 1024, 768, test.exclusive, test.foreground, true));
        EXPECT_EQ(test.shared, directInput.mouse.cooperativeFlags);
        EXPECT_EQ(test.shared, directInput.keyboard.cooperativeFlags);
        EXPECT_EQ(test.controllerLevel, controller.cooperativeFlags);
    }
    EXPECT_EQ(&c_dfDIMouse2, directInput.mouse.dataFormat);
    EXPECT_EQ(&c_dfDIKeyboard, directInput.keyboard.dataFormat);
    EXPECT_EQ(&c_dfDIJoystick2, controller.dataFormat);
}

TEST_F(KepInputTest, WithoutAControllerCreateFailsButMouseAndKeyboardWork)
{
    EXPECT_FALSE(input.Create(kWindow, 1024, 768, false, true, true));
    EXPECT_EQ(static_cast<DWORD>(DI8DEVCLASS_GAMECTRL), directInput.enumType);
    // The enumeration asks for attached controllers alone, so an installed but unplugged one is
    // not offered.
    EXPECT_EQ(static_cast<DWORD>(DIEDFL_ATTACHEDONLY), directInput.enumFlags);

    directInput.keyboard.PushState(Keys({ DIK_Q }));
    directInput.mouse.PushState(MouseState(0, 0, 0, false, true));
    // False from Create does not mean the input is unusable: here Update succeeds and both devices
    // deliver.
    EXPECT_TRUE(input.Update());
    EXPECT_TRUE(input.IsKeyPressed(DIK_Q));
    EXPECT_TRUE(input.IsMouseButtonPressed(1));
    // Filled with 9 first, so the zeros below must have been written by the call, in all four
    // places.
    float axes[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    input.GetJoystickAxes(0, axes);
    for (float axis : axes)
        EXPECT_EQ(0.0f, axis);
    for (int button = 0; button < kJoystickButtonCount; ++button)
        EXPECT_FALSE(input.IsJoystickButtonPressed(0, button));
}

TEST_F(KepInputTest, CreateStopsAtTheFirstDeviceThatFails)
{
    EXPECT_FALSE(input.Create(nullptr, 1024, 768, false, true, true));
    // The null window is refused before DirectInput is even created.
    EXPECT_EQ(0, directInput.createCalls);
    EXPECT_FALSE(input.Update());

    // Unlike a missing controller, a mouse that fails ends Create for good: DirectInput was
    // created once, the counts show that it and the mouse were given back, and Update returns
    // false.
    directInput.mouse.cooperativeAnswer = E_NOTIMPL;
    EXPECT_FALSE(input.Create(kWindow, 1024, 768, false, true, true));
    EXPECT_EQ(1, directInput.createCalls);
    EXPECT_EQ(0u, directInput.RefCount());
    EXPECT_EQ(0u, directInput.mouse.RefCount());
    EXPECT_FALSE(input.Update());
}

TEST_F(KepInputTest, ControllerAxesAndButtons)
{
    AttachController();
    // The raw values 500, -1000 and -250 come out as 0.5, -1.0 and -0.25. Button 0 is down for two
    // frames and button 3 for one, so by the third frame both are released, though button 3 was
    // never held.
    controller.PushState(JoyState(500, -1000, { 0 }));
    controller.PushState(JoyState(-250, 0, { 0, 3 }));
    controller.PushState(JoyState(0, 0, {}));
    ASSERT_TRUE(input.Create(kWindow, 1024, 768, false, true, true));

    // Both axes get the -1000..1000 range, and the enumeration skips the button.
    ASSERT_EQ(2u, controller.properties.size());
    for (const auto& call : controller.properties)
    {
        EXPECT_EQ(&DIPROP_RANGE, call.property);
        // Each range is set on one object by its id, so there is one call per axis rather than one
        // for the whole device.
        EXPECT_EQ(static_cast<DWORD>(DIPH_BYID), call.how);
        EXPECT_EQ(-1000, call.minimum);
        EXPECT_EQ(1000, call.maximum);
    }

    float axes[4] = {};
    ASSERT_TRUE(input.Update());
    input.GetJoystickAxes(0, axes);
    EXPECT_FLOAT_EQ(0.5f, axes[0]);
    EXPECT_FLOAT_EQ(-1.0f, axes[1]);
    EXPECT_TRUE(input.IsJoystickButtonPressed(0, 0));

    ASSERT_TRUE(input.Update());
    // Index 3 is answered from the one attached controller just as index 0 was.
    input.GetJoystickAxes(3, axes);
    EXPECT_FLOAT_EQ(-0.25f, axes[0]);
    EXPECT_TRUE(input.IsJoystickButtonHeld(0, 0));
    EXPECT_TRUE(input.IsJoystickButtonPressed(0, 3));

    ASSERT_TRUE(input.Update());
    EXPECT_TRUE(input.IsJoystickButtonReleased(0, 0));
    EXPECT_TRUE(input.IsJoystickButtonReleased(0, 3));
    EXPECT_FALSE(input.IsJoystickButtonPressed(0, 10));
}

TEST_F(KepInputTest, LostControllerIsReacquiredAFewTimesAFrameAtMost)
{
    AttachController();
    controller.PushState(JoyState(900, 0, { 1 }));
    ASSERT_TRUE(input.Create(kWindow, 1024, 768, false, true, true));
    ASSERT_TRUE(input.Update());
    ASSERT_TRUE(input.IsJoystickButtonPressed(0, 1));

    // Polling fails and so does each attempt to acquire the device again, so the frame has to give
    // up at some point.
    controller.pollAnswer = DIERR_INPUTLOST;
    controller.acquireAnswer = DIERR_INPUTLOST;
    int acquiresBefore = controller.acquireCalls;
    EXPECT_TRUE(input.Update());
    // The attempts are bounded, so a controller that stays lost cannot hold up the frame, and
    // Update still returns true for the other devices.
    EXPECT_EQ(KepJoystick::kMaxAcquireAttempts, controller.acquireCalls - acquiresBefore);
    float axes[4] = {};
    input.GetJoystickAxes(0, axes);
    // The axes go to 0, so the 0.9 deflection of the frame before does not keep steering.
    EXPECT_EQ(0.0f, axes[0]);
    // Buttons keep their last state while the controller is lost.
    EXPECT_TRUE(input.IsJoystickButtonPressed(0, 1));
}

TEST_F(KepInputTest, ReleaseGivesEveryDeviceBack)
{
    AttachController();
    ASSERT_TRUE(input.Create(kWindow, 1024, 768, false, true, true));
    input.Release();
    // A count of 0 means each reference taken during Create was given back, for DirectInput itself
    // and for the three devices.
    EXPECT_EQ(0u, directInput.RefCount());
    EXPECT_EQ(0u, directInput.mouse.RefCount());
    EXPECT_EQ(0u, directInput.keyboard.RefCount());
    EXPECT_EQ(0u, controller.RefCount());
    EXPECT_EQ(1, directInput.mouse.unacquireCalls);
    // After Release the input has no devices to read, so Update reports false.
    EXPECT_FALSE(input.Update());
}
