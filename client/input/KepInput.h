/*
 * Declares the input object the game polls each frame and the three device classes it is built
 * from. KepInput implements the engine's input interface by forwarding each query to its mouse,
 * keyboard or joystick member, so the answers change only when Update runs. The device classes
 * keep their settings and results in public members, which KepInput sets before Create and reads
 * after Update. The creation function and the clock are passed in through KepInputPlatform, so the
 * devices can run without real hardware.
 */
#pragma once

#ifndef DIRECTINPUT_VERSION
// Must be defined before dinput.h is included, since that header picks its interfaces by it;
// CreateDirectInput passes the same value on.
#define DIRECTINPUT_VERSION 0x0800
#endif

#include "engine/include/IKepInput.h"

#include <dinput.h>

// Has the signature of DirectInput8Create, so the real function or a replacement fits the same
// pointer.
typedef HRESULT(WINAPI* KepDirectInputCreateFunction)(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                                                      LPUNKNOWN outer);
// Returns milliseconds like timeGetTime; only differences between two values are used.
typedef DWORD(WINAPI* KepInputClockFunction)();

// Where the devices come from and what time it is; tests put scripted ones here.
struct KepInputPlatform
{
    KepDirectInputCreateFunction createDirectInput;
    KepInputClockFunction clock;

    static KepInputPlatform Default();
};

const int kMouseButtonCount = 3;
// One slot for each possible byte-sized key code, matching the 256 bytes of DirectInput's keyboard
// format.
const int kKeyCount = 256;
// The controller format has room for more buttons; those from index 10 on are not read.
const int kJoystickButtonCount = 10;

// A cursor position built up from relative motion, with three buttons. It owns its COM pointers
// and releases them in the destructor, so an object must not be copied.
class KepMouse
{
public:
    KepMouse();
    ~KepMouse();

    bool Create(const KepInputPlatform& platform, HWND window, int width, int height);
    bool Update();
    void Release();

    // A button number out of range answers false in all four queries instead of reading past the
    // array.
    bool IsPressed(int button) const { return IsButton(button) && m_buttons[button].pressed != 0; }
    bool IsHeld(int button) const { return IsButton(button) && m_buttons[button].held != 0; }
    bool IsReleased(int button) const { return IsButton(button) && m_buttons[button].released != 0; }
    bool IsDoubleClicked(int button) const { return IsButton(button) && m_buttons[button].doubleClicked != 0; }

    // At most one of released, pressed and held is set, and doubleClicked comes only together with
    // pressed. The .cpp fills this by position, so the order of the fields must not change.
    struct ButtonState
    {
        BYTE released;
        BYTE pressed;
        BYTE held;
        BYTE doubleClicked;
    };

    IDirectInput8A* m_directInput;
    IDirectInputDevice8A* m_device;
    int m_width;
    int m_height;
    ButtonState m_buttons[kMouseButtonCount];
    float m_x;
    float m_y;
    float m_wheel;
    float m_dx;
    float m_dy;
    float m_dz;
    // In milliseconds, taken from the Windows user setting at Create.
    DWORD m_doubleClickTime;
    DWORD m_lastPressTime[kMouseButtonCount];
    // Create reads these flags, so a change to m_exclusive or m_foreground takes effect only with
    // the next Create. m_immediate also picks the read path in each Update, and buffered reading
    // needs the buffer that Create sets up.
    BYTE m_exclusive;
    BYTE m_foreground;
    BYTE m_immediate;

private:
    static bool IsButton(int button) { return button >= 0 && button < kMouseButtonCount; }
    bool UpdateImmediate();
    bool UpdateBuffered();
    void MoveBy(float& coordinate, float delta, int limit);
    void PressButton(int button, DWORD time);

    KepInputClockFunction m_clock;
};

// Key state indexed by DirectInput key code. Like the mouse, it owns its two COM pointers.
class KepKeyboard
{
public:
    KepKeyboard();
    ~KepKeyboard();

    bool Create(const KepInputPlatform& platform, HWND window);
    bool Update();
    void Release();

    bool IsPressed(int key) const { return IsKey(key) && m_pressed[key] != 0; }
    // False on the frame the key goes down and true from the next one, so code that asks whether a
    // key is down at all must test IsPressed as well.
    bool IsHeld(int key) const { return IsKey(key) && m_held[key] != 0; }
    bool IsReleased(int key) const { return IsKey(key) && m_released[key] != 0; }

    IDirectInput8A* m_directInput;
    IDirectInputDevice8A* m_device;
    BYTE m_pressed[kKeyCount];
    BYTE m_held[kKeyCount];
    BYTE m_released[kKeyCount];
    BYTE m_exclusive;
    BYTE m_foreground;
    BYTE m_immediate;

private:
    static bool IsKey(int key) { return key >= 0 && key < kKeyCount; }
    void ClearAll();
    void ReacquireAfterFailure();
};

// The first attached game controller; there is one at most.
class KepJoystick
{
public:
    KepJoystick();
    ~KepJoystick();

    bool Create(const KepInputPlatform& platform, HWND window);
    bool Update();
    void Release();

    bool IsPressed(int button) const { return IsButton(button) && m_pressed[button] != 0; }
    bool IsHeld(int button) const { return IsButton(button) && m_held[button] != 0; }
    bool IsReleased(int button) const { return IsButton(button) && m_released[button] != 0; }

    // A lost controller is re-acquired at most this many times a frame.
    static constexpr int kMaxAcquireAttempts = 4;

    BYTE m_exclusive;
    BYTE m_foreground;
    // Stick position from about -1 to 1, set back to zero at the start of each Update.
    float m_x;
    float m_y;
    BYTE m_pressed[kJoystickButtonCount];
    BYTE m_held[kJoystickButtonCount];
    BYTE m_released[kJoystickButtonCount];
    IDirectInput8A* m_directInput;
    IDirectInputDevice8A* m_device;

private:
    static bool IsButton(int button) { return button >= 0 && button < kJoystickButtonCount; }
    static BOOL CALLBACK EnumDeviceCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context);
    static BOOL CALLBACK EnumObjectCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context);
};

// Holds the devices by value, so they live and die with this object.
class KepInput : public IKepInput
{
public:
    // Public so tests can make fresh objects; the game uses GetInstance only.
    KepInput();
    ~KepInput() override;

    static KepInput* GetInstance();

    // Tests put scripted DirectInput and clocks here before Create.
    void SetPlatform(const KepInputPlatform& platform) { m_platform = platform; }

    void Release() override;
    bool Create(HWND window, int width, int height, bool exclusive, bool foreground, bool immediate) override;
    bool Update() override;
    bool IsMouseButtonPressed(int button) override { return m_mouse.IsPressed(button); }
    bool IsMouseButtonHeld(int button) override { return m_mouse.IsHeld(button); }
    bool IsMouseButtonReleased(int button) override { return m_mouse.IsReleased(button); }
    bool IsMouseButtonDoubleClicked(int button) override { return m_mouse.IsDoubleClicked(button); }
    void GetMousePosition(float* x, float* y, float* wheel) override;
    void GetMouseDelta(float* dx, float* dy, float* dz) override;
    int ReservedMouseQuery(int) override { return 0; }
    bool IsKeyPressed(int keyCode) override { return m_keyboard.IsPressed(keyCode); }
    bool IsKeyHeld(int keyCode) override { return m_keyboard.IsHeld(keyCode); }
    bool IsKeyReleased(int keyCode) override { return m_keyboard.IsReleased(keyCode); }
    bool ReservedJoystickQuery(int) override { return false; }
    bool ReservedJoystickSetting(int, float, float) override { return true; }
    // The first argument is a device number, which is ignored here and in the other joystick
    // queries.
    bool IsJoystickButtonPressed(int, int button) override { return m_joystick.IsPressed(button); }
    bool IsJoystickButtonHeld(int, int button) override { return m_joystick.IsHeld(button); }
    bool IsJoystickButtonReleased(int, int button) override { return m_joystick.IsReleased(button); }
    void GetJoystickAxes(int device, float* axes) override;

    const KepMouse& Mouse() const { return m_mouse; }
    const KepKeyboard& Keyboard() const { return m_keyboard; }
    const KepJoystick& Joystick() const { return m_joystick; }

private:
    KepMouse m_mouse;
    KepKeyboard m_keyboard;
    KepJoystick m_joystick;
    KepInputPlatform m_platform;
};
