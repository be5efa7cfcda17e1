/*
 * Reads the mouse, keyboard and first game controller through DirectInput 8 and turns raw device
 * state into per-frame pressed, held and released flags. KepInput passes its settings and platform
 * to the three device objects, which each own a DirectInput object and a device. Create must come
 * before Update, and Update must run once a frame, because each edge is worked out from the flags
 * left by the call before. The mouse and keyboard can read either the current state or a queue of
 * events; the controller is polled. A failed read leads to an attempt to acquire the device again
 * rather than to an error for the caller.
 */
#include "client/input/KepInput.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <cstring>

namespace
{
const int kMouseBufferEvents = 16;
const int kKeyboardBufferEvents = 8;
// The inverse of kAxisRange: a raw reading of -1000 to 1000 becomes about -1 to 1, so 500 gives
// 0.5.
const float kAxisScale = 0.001f;
const LONG kAxisRange = 1000;

// DirectInput wants exactly one flag from each pair, so every combination of the two inputs yields
// one focus flag and one sharing flag.
DWORD CooperativeLevel(BYTE exclusive, BYTE foreground)
{
    return (foreground ? DISCL_FOREGROUND : DISCL_BACKGROUND) | (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE);
}

// Setting the pointer to null makes a second release harmless and lets the Update methods use it
// as the test for a live device.
template <typename T>
void ReleaseInterface(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

HRESULT CreateDirectInput(const KepInputPlatform& platform, IDirectInput8A** directInput)
{
    return platform.createDirectInput(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                      reinterpret_cast<LPVOID*>(directInput), nullptr);
}

// DirectInput refuses a new buffer size on an acquired device, so the Create methods call this
// before Acquire. Without a buffer, GetDeviceData has no events to deliver.
bool SetBufferSize(IDirectInputDevice8A* device, DWORD events)
{
    DIPROPDWORD property = {};
    property.diph.dwSize = sizeof(property);
    property.diph.dwHeaderSize = sizeof(property.diph);
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = events;
    return SUCCEEDED(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph));
}

// Down now: pressed on the first frame, held from the second. Up now: released once.
void ApplyEdge(bool down, BYTE& pressed, BYTE& held, BYTE& released)
{
    // Both flags must be looked at, since a key that went down last frame has pressed set and held
    // clear. Down, down, up therefore gives pressed, held, released, and one more frame up clears
    // all three.
    bool wasDown = pressed != 0 || held != 0;
    if (down)
    {
        held = wasDown ? 1 : 0;
        pressed = wasDown ? 0 : 1;
        released = 0;
    }
    else
    {
        released = wasDown ? 1 : 0;
        pressed = 0;
        held = 0;
    }
}
}

KepInputPlatform KepInputPlatform::Default()
{
    KepInputPlatform platform;
    platform.createDirectInput = DirectInput8Create;
    platform.clock = timeGetTime;
    return platform;
}

// The position starts in the middle of the default 640 by 480 area, and the clock is usable even
// before Create supplies another one.
KepMouse::KepMouse()
    : m_directInput(nullptr), m_device(nullptr), m_width(640), m_height(480), m_buttons(), m_x(320.0f), m_y(240.0f),
      m_wheel(0.0f), m_dx(0.0f), m_dy(0.0f), m_dz(0.0f), m_doubleClickTime(0), m_lastPressTime(), m_exclusive(1),
      m_foreground(1), m_immediate(1), m_clock(timeGetTime)
{
}

KepMouse::~KepMouse()
{
    Release();
}

void KepMouse::Release()
{
    // The device is given up before it is released, and released before the DirectInput object
    // that made it. Either pointer may be null here, as after a Create that stopped halfway.
    if (m_device != nullptr)
        m_device->Unacquire();
    ReleaseInterface(m_device);
    ReleaseInterface(m_directInput);
}

// Can be called again: the old device is released first. The exclusive, foreground and immediate
// flags are read here, so they must be set beforehand. A null window fails before anything is
// touched, while a later failure releases whatever was made.
bool KepMouse::Create(const KepInputPlatform& platform, HWND window, int width, int height)
{
    if (window == nullptr)
        return false;
    Release();
    m_clock = platform.clock;
    m_width = width;
    m_height = height;
    m_doubleClickTime = GetDoubleClickTime();

    // The order matters: each && step needs the object made by the one before, and the data
    // format, cooperative level and buffer size must be in place before Acquire. The buffer is
    // only asked for in buffered mode.
    bool created = SUCCEEDED(CreateDirectInput(platform, &m_directInput)) &&
                   SUCCEEDED(m_directInput->CreateDevice(GUID_SysMouse, &m_device, nullptr)) &&
                   SUCCEEDED(m_device->SetDataFormat(&c_dfDIMouse2)) &&
                   SUCCEEDED(m_device->SetCooperativeLevel(window, CooperativeLevel(m_exclusive, m_foreground))) &&
                   (m_immediate || SetBufferSize(m_device, kMouseBufferEvents));
    if (!created)
    {
        Release();
        return false;
    }
    m_device->Acquire();
    // The system cursor and the tracked position are both put at the top left corner so that they
    // start from the same point.
    SetCursorPos(0, 0);
    m_x = 0.0f;
    m_y = 0.0f;
    return true;
}

bool KepMouse::Update()
{
    if (m_device == nullptr)
        return false;
    return m_immediate ? UpdateImmediate() : UpdateBuffered();
}

// Keeps the coordinate from 0 to limit, both ends included. With a width of 640, x at 630 and a
// delta of 25 gives 655, which is cut to 640.
void KepMouse::MoveBy(float& coordinate, float delta, int limit)
{
    coordinate += delta;
    if (coordinate < 0.0f)
        coordinate = 0.0f;
    if (coordinate > static_cast<float>(limit))
        coordinate = static_cast<float>(limit);
}

void KepMouse::PressButton(int button, DWORD time)
{
    ButtonState& state = m_buttons[button];
    state.released = 0;
    // The unsigned difference stays right when the millisecond clock wraps to zero. With a limit
    // of 500, presses at 1000 and 1300 differ by 300 and count as a double click; a press at 1900
    // is 600 after the last one and does not.
    state.doubleClicked = (time - m_lastPressTime[button] <= m_doubleClickTime) ? 1 : 0;
    state.pressed = 1;
    state.held = 0;
    m_lastPressTime[button] = time;
}

bool KepMouse::UpdateImmediate()
{
    // The state read below holds motion since the previous read, so the deltas belong to one frame
    // and start at zero in case the read fails.
    m_dx = m_dy = m_dz = 0.0f;
    m_wheel = 0.0f;
    DWORD now = m_clock();
    DIMOUSESTATE2 state = {};
    if (FAILED(m_device->GetDeviceState(sizeof(state), &state)))
    {
        // A failed read only tries to get the device back; the buttons keep their flags and the
        // next frame reads again.
        m_device->Acquire();
        return true;
    }
    m_dx = static_cast<float>(state.lX);
    m_dy = static_cast<float>(state.lY);
    m_dz = static_cast<float>(state.lZ);
    MoveBy(m_x, m_dx, m_width);
    MoveBy(m_y, m_dy, m_height);
    m_wheel = m_dz;
    for (int button = 0; button < kMouseButtonCount; ++button)
    {
        ButtonState& current = m_buttons[button];
        bool wasDown = current.pressed != 0 || current.held != 0;
        // DirectInput marks a button as down with the high bit of its byte. Only the change from
        // up to down goes through PressButton, so holding a button does not move the time of its
        // last press.
        if (state.rgbButtons[button] & 0x80)
        {
            if (!wasDown)
                PressButton(button, now);
            else
                current = ButtonState{ 0, 0, 1, 0 };
        }
        else
        {
            // The first field is released, so this reports the release for one frame and then
            // clears all four flags.
            current = ButtonState{ static_cast<BYTE>(wasDown ? 1 : 0), 0, 0, 0 };
        }
    }
    return true;
}

bool KepMouse::UpdateBuffered()
{
    DIDEVICEOBJECTDATA events[kMouseBufferEvents] = {};
    // Goes in as the room in the array and comes back as the number of events delivered. The zero
    // flags argument removes those events from the device's queue.
    DWORD count = kMouseBufferEvents;
    if (m_device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0) != DI_OK)
    {
        m_device->Acquire();
        return true;
    }
    // Last frame's presses become held before the events are applied, so a button without an event
    // stays held and a release lasts one frame.
    for (ButtonState& state : m_buttons)
        state = ButtonState{ 0, 0, static_cast<BYTE>(state.pressed || state.held ? 1 : 0), 0 };
    if (count > kMouseBufferEvents)
        count = kMouseBufferEvents;
    for (DWORD index = 0; index < count; ++index)
    {
        const DIDEVICEOBJECTDATA& event = events[index];
        // Motion is signed but arrives in an unsigned field; 0xFFFFFFFB must become -5, not a huge
        // positive step.
        float value = static_cast<float>(static_cast<LONG>(event.dwData));
        switch (event.dwOfs)
        {
        case DIMOFS_X:
            MoveBy(m_x, value, m_width);
            m_dx = value;
            break;
        case DIMOFS_Y:
            MoveBy(m_y, value, m_height);
            m_dy = value;
            break;
        case DIMOFS_Z:
            m_dz = value;
            m_wheel = value;
            break;
        case DIMOFS_BUTTON0:
        case DIMOFS_BUTTON1:
        case DIMOFS_BUTTON2:
        {
            // The button offsets are consecutive bytes, so the difference is the index:
            // DIMOFS_BUTTON2 gives 2. Further buttons fall to the default case and cannot index
            // past m_buttons.
            int button = static_cast<int>(event.dwOfs - DIMOFS_BUTTON0);
            // The double-click test uses the event's own time stamp, so two presses read in the
            // same frame are still told apart by when they happened.
            if (event.dwData & 0x80)
                PressButton(button, event.dwTimeStamp);
            else
                m_buttons[button] = ButtonState{ 1, 0, 0, 0 };
            break;
        }
        default:
            break;
        }
    }
    return true;
}

KepKeyboard::KepKeyboard()
    : m_directInput(nullptr), m_device(nullptr), m_pressed(), m_held(), m_released(), m_exclusive(1), m_foreground(1),
      m_immediate(1)
{
}

KepKeyboard::~KepKeyboard()
{
    Release();
}

void KepKeyboard::Release()
{
    if (m_device != nullptr)
        m_device->Unacquire();
    ReleaseInterface(m_device);
    ReleaseInterface(m_directInput);
}

// Follows the same order as the mouse: format, cooperative level and optional buffer come before
// Acquire, and any failure undoes the earlier steps.
bool KepKeyboard::Create(const KepInputPlatform& platform, HWND window)
{
    if (window == nullptr)
        return false;
    Release();
    bool created = SUCCEEDED(CreateDirectInput(platform, &m_directInput)) &&
                   SUCCEEDED(m_directInput->CreateDevice(GUID_SysKeyboard, &m_device, nullptr)) &&
                   SUCCEEDED(m_device->SetDataFormat(&c_dfDIKeyboard)) &&
                   SUCCEEDED(m_device->SetCooperativeLevel(window, CooperativeLevel(m_exclusive, m_foreground))) &&
                   (m_immediate || SetBufferSize(m_device, kKeyboardBufferEvents));
    if (!created)
    {
        Release();
        return false;
    }
    m_device->Acquire();
    return true;
}

void KepKeyboard::ClearAll()
{
    std::memset(m_pressed, 0, sizeof(m_pressed));
    std::memset(m_held, 0, sizeof(m_held));
    std::memset(m_released, 0, sizeof(m_released));
}

// Other results of Acquire leave the three tables as they were, so a key that was down still
// counts as down for the next successful read.
void KepKeyboard::ReacquireAfterFailure()
{
    HRESULT result = m_device->Acquire();
    // While another application owns the keyboard, nothing reads as down.
    if (result == DIERR_OTHERAPPHASPRIO || result == DIERR_NOTACQUIRED)
        ClearAll();
}

bool KepKeyboard::Update()
{
    if (m_device == nullptr)
        return false;
    if (m_immediate)
    {
        BYTE keys[kKeyCount] = {};
        if (FAILED(m_device->GetDeviceState(sizeof(keys), keys)))
        {
            ReacquireAfterFailure();
            return true;
        }
        // The keyboard format gives one byte per key code with the high bit set while the key is
        // down, so the index is the code callers pass to IsKeyPressed.
        for (int key = 0; key < kKeyCount; ++key)
            ApplyEdge((keys[key] & 0x80) != 0, m_pressed[key], m_held[key], m_released[key]);
        return true;
    }

    DIDEVICEOBJECTDATA events[kKeyboardBufferEvents] = {};
    DWORD count = kKeyboardBufferEvents;
    if (m_device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0) != DI_OK)
    {
        ReacquireAfterFailure();
        return true;
    }
    // Ages every key before the events are applied: pressed turns into held, held stays, and an
    // old release is dropped. A key held without new events therefore stays held.
    for (int key = 0; key < kKeyCount; ++key)
    {
        m_held[key] = (m_pressed[key] || m_held[key]) ? 1 : 0;
        m_pressed[key] = 0;
        m_released[key] = 0;
    }
    if (count > kKeyboardBufferEvents)
        count = kKeyboardBufferEvents;
    for (DWORD index = 0; index < count; ++index)
    {
        DWORD key = events[index].dwOfs;
        // The offset comes from the event and is used as an index into the three tables, hence the
        // range check.
        if (key >= kKeyCount)
            continue;
        bool down = (events[index].dwData & 0x80) != 0;
        // The last event for a key decides its flags: down then up within one frame leaves only
        // released set, and up then down leaves only pressed.
        m_pressed[key] = down ? 1 : 0;
        m_released[key] = down ? 0 : 1;
        m_held[key] = 0;
    }
    return true;
}

KepJoystick::KepJoystick()
    : m_exclusive(1), m_foreground(1), m_x(0.0f), m_y(0.0f), m_pressed(), m_held(), m_released(),
      m_directInput(nullptr), m_device(nullptr)
{
    InitCommonControls();
}

KepJoystick::~KepJoystick()
{
    Release();
}

void KepJoystick::Release()
{
    ReleaseInterface(m_device);
    ReleaseInterface(m_directInput);
}

// DirectInput calls this for each attached controller while EnumDevices runs. A controller that
// cannot be opened is passed over, and the first that can ends the search.
BOOL CALLBACK KepJoystick::EnumDeviceCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context)
{
    KepJoystick* joystick = static_cast<KepJoystick*>(context);
    if (FAILED(joystick->m_directInput->CreateDevice(instance->guidInstance, &joystick->m_device, nullptr)))
    {
        joystick->m_device = nullptr;
        return DIENUM_CONTINUE;
    }
    return DIENUM_STOP;
}

BOOL CALLBACK KepJoystick::EnumObjectCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context)
{
    KepJoystick* joystick = static_cast<KepJoystick*>(context);
    // Buttons and hats have no range to set. For an axis, DIPH_BYID with the object's own dwType
    // aims the property at that axis alone.
    if (!(object->dwType & DIDFT_AXIS))
        return DIENUM_CONTINUE;
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(range.diph);
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -kAxisRange;
    range.lMax = kAxisRange;
    if (FAILED(joystick->m_device->SetProperty(DIPROP_RANGE, &range.diph)))
        return DIENUM_STOP;
    return DIENUM_CONTINUE;
}

// EnumDevices succeeds even when it finds no controller, so the test of m_device is what makes
// that case fail. The cooperative level and axis ranges set afterwards do not affect the result.
// The controller is not acquired here; the first Update does that when its Poll fails.
bool KepJoystick::Create(const KepInputPlatform& platform, HWND window)
{
    Release();
    bool created =
        SUCCEEDED(CreateDirectInput(platform, &m_directInput)) &&
        SUCCEEDED(m_directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumDeviceCallback, this, DIEDFL_ATTACHEDONLY)) &&
        m_device != nullptr && SUCCEEDED(m_device->SetDataFormat(&c_dfDIJoystick2));
    if (!created)
    {
        Release();
        return false;
    }
    m_device->SetCooperativeLevel(window, CooperativeLevel(m_exclusive, m_foreground));
    m_device->EnumObjects(EnumObjectCallback, this, DIDFT_ALL);
    return true;
}

bool KepJoystick::Update()
{
    // The stick reads as centred whenever the device is missing or cannot be read. A missing
    // controller still returns true, so it does not make KepInput::Update fail.
    m_x = 0.0f;
    m_y = 0.0f;
    if (m_device == nullptr)
        return true;
    if (FAILED(m_device->Poll()))
    {
        for (int attempt = 0; attempt < kMaxAcquireAttempts; ++attempt)
        {
            // Only DIERR_INPUTLOST is worth another try in the same frame; success or any other
            // error ends the loop. Reading resumes on the next Update.
            if (m_device->Acquire() != DIERR_INPUTLOST)
                break;
        }
        return true;
    }
    DIJOYSTATE2 state = {};
    if (FAILED(m_device->GetDeviceState(sizeof(state), &state)))
        return true;
    m_x = static_cast<float>(state.lX) * kAxisScale;
    m_y = static_cast<float>(state.lY) * kAxisScale;
    for (int button = 0; button < kJoystickButtonCount; ++button)
        ApplyEdge((state.rgbButtons[button] & 0x80) != 0, m_pressed[button], m_held[button], m_released[button]);
    return true;
}

KepInput::KepInput() : m_platform(KepInputPlatform::Default())
{
}

KepInput::~KepInput()
{
    Release();
}

KepInput* KepInput::GetInstance()
{
    static KepInput instance;
    return &instance;
}

void KepInput::Release()
{
    m_mouse.Release();
    m_keyboard.Release();
    m_joystick.Release();
}

// The flags are copied before the device Create calls, which read them. The devices are made in
// order and the first failure ends the chain: without a controller this returns false, but the
// mouse and keyboard already made stay open and Update still serves them.
bool KepInput::Create(HWND window, int width, int height, bool exclusive, bool foreground, bool immediate)
{
    // Background access to the mouse and keyboard cannot be exclusive.
    BYTE sharedExclusive = (exclusive && foreground) ? 1 : 0;
    m_mouse.m_exclusive = sharedExclusive;
    m_keyboard.m_exclusive = sharedExclusive;
    m_joystick.m_exclusive = exclusive ? 1 : 0;
    m_mouse.m_foreground = foreground ? 1 : 0;
    m_keyboard.m_foreground = foreground ? 1 : 0;
    m_joystick.m_foreground = foreground ? 1 : 0;
    m_mouse.m_immediate = immediate ? 1 : 0;
    m_keyboard.m_immediate = immediate ? 1 : 0;
    return m_mouse.Create(m_platform, window, width, height) && m_keyboard.Create(m_platform, window) &&
           m_joystick.Create(m_platform, window);
}

bool KepInput::Update()
{
    // A mouse or keyboard without a device stops the chain, so the devices after it keep their
    // earlier flags for that frame.
    return m_mouse.Update() && m_keyboard.Update() && m_joystick.Update();
}

// All three pointers are required; if one is null, none of the outputs is written.
void KepInput::GetMousePosition(float* x, float* y, float* wheel)
{
    if (x == nullptr || y == nullptr || wheel == nullptr)
        return;
    *x = m_mouse.m_x;
    *y = m_mouse.m_y;
    *wheel = m_mouse.m_wheel;
}

void KepInput::GetMouseDelta(float* dx, float* dy, float* dz)
{
    if (dx == nullptr || dy == nullptr || dz == nullptr)
        return;
    *dx = m_mouse.m_dx;
    *dy = m_mouse.m_dy;
    *dz = m_mouse.m_dz;
}

// The caller must supply room for four floats. Only the first two carry stick values, and the
// device number is ignored because there is one controller.
void KepInput::GetJoystickAxes(int, float* axes)
{
    if (axes == nullptr)
        return;
    axes[0] = m_joystick.m_x;
    axes[1] = m_joystick.m_y;
    axes[2] = 0.0f;
    axes[3] = 0.0f;
}
