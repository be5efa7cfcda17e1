/*
 * Stands in for DirectInput 8 with in-memory data, so input code can run against chosen states,
 * events and error codes. Constructing a ScriptedDirectInput makes it the current object; Create
 * then hands it to the caller, EnumDevices offers its controllers, and CreateDevice returns the
 * device that matches a GUID. Device calls take their results from what the test set or queued
 * beforehand, and several record their arguments for the test to inspect afterwards.
 */
#include "tests/support/platform/ScriptedDirectInput.h"

#include <cstring>

ScriptedDirectInput* ScriptedDirectInput::s_current = nullptr;
DWORD ScriptedDirectInput::s_now = 0;

ScriptedDirectInputDevice::ScriptedDirectInputDevice(const GUID& instanceGuid) : instance(instanceGuid)
{
}

void ScriptedDirectInputDevice::PushState(const void* bytes, size_t size)
{
    const BYTE* begin = static_cast<const BYTE*>(bytes);
    m_states.emplace_back(begin, begin + size);
}

void ScriptedDirectInputDevice::QueueEvent(DWORD offset, DWORD data, DWORD timeStamp)
{
    DIDEVICEOBJECTDATA event = {};
    event.dwOfs = offset;
    event.dwData = data;
    event.dwTimeStamp = timeStamp;
    event.dwSequence = static_cast<DWORD>(m_events.size());
    m_events.push_back(event);
}

// The flags are ignored, so the callback sees the listed objects whatever filter was asked for.
HRESULT ScriptedDirectInputDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID reference, DWORD)
{
    for (const DIDEVICEOBJECTINSTANCEA& object : objects)
    {
        if (callback(&object, reference) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

HRESULT ScriptedDirectInputDevice::SetProperty(REFGUID property, LPCDIPROPHEADER header)
{
    PropertyCall call = { &property, header->dwHow, header->dwObj, 0, 0, 0 };
    // DIPROP_RANGE is a small integer dressed as a reference, so the addresses are compared;
    // comparing GUID values would read through an invalid pointer.
    if (&property == &DIPROP_RANGE)
    {
        const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
        call.minimum = range->lMin;
        call.maximum = range->lMax;
    }
    else if (header->dwSize == sizeof(DIPROPDWORD))
    {
        call.value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    }
    // Recorded whatever the answer is, so a refused property still shows up in the list.
    properties.push_back(call);
    return propertyAnswer;
}

HRESULT ScriptedDirectInputDevice::Acquire()
{
    ++acquireCalls;
    // With DIERR_INPUTLOST and DI_OK queued, two calls return those in turn and later ones return
    // acquireAnswer.
    if (!acquireAnswers.empty())
    {
        HRESULT answer = acquireAnswers.front();
        acquireAnswers.pop_front();
        return answer;
    }
    return acquireAnswer;
}

HRESULT ScriptedDirectInputDevice::Poll()
{
    ++pollCalls;
    if (!pollAnswers.empty())
    {
        HRESULT answer = pollAnswers.front();
        pollAnswers.pop_front();
        return answer;
    }
    return pollAnswer;
}

HRESULT ScriptedDirectInputDevice::GetDeviceState(DWORD size, LPVOID data)
{
    // A failure leaves the buffer untouched and does not use up a frame.
    if (FAILED(stateAnswer))
        return stateAnswer;
    std::memset(data, 0, size);
    if (m_states.empty())
        return DI_OK;
    // With frames A and B the calls return A, B, B. The index then rests at 2, so a frame C pushed
    // later is returned next.
    const std::vector<BYTE>& state = m_states[m_nextState < m_states.size() ? m_nextState : m_states.size() - 1];
    if (m_nextState < m_states.size())
        ++m_nextState;
    // A short frame leaves the zeroed tail in place; a long one is cut to the caller's size.
    std::memcpy(data, state.data(), state.size() < size ? state.size() : size);
    return DI_OK;
}

HRESULT ScriptedDirectInputDevice::GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD)
{
    // Unlike GetDeviceState, this also returns early for success codes other than DI_OK, leaving
    // count and the queue as they were.
    if (dataAnswer != DI_OK)
        return dataAnswer;
    if (objectSize != sizeof(DIDEVICEOBJECTDATA))
        return DIERR_INVALIDPARAM;
    DWORD given = 0;
    while (given < *count && given < m_events.size())
    {
        data[given] = m_events[given];
        ++given;
    }
    // With five events queued and room for three, the caller gets three and the last two move to
    // the front for the next call.
    m_events.erase(m_events.begin(), m_events.begin() + given);
    *count = given;
    return DI_OK;
}

HRESULT ScriptedDirectInputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    cooperativeWindow = window;
    cooperativeFlags = flags;
    return cooperativeAnswer;
}

ScriptedDirectInput::ScriptedDirectInput() : m_previous(s_current)
{
    s_current = this;
}

ScriptedDirectInput::~ScriptedDirectInput()
{
    // Restores the object that was current before, so nested instances must be destroyed in
    // reverse order of construction.
    s_current = m_previous;
}

HRESULT WINAPI ScriptedDirectInput::Create(HINSTANCE, DWORD, REFIID, LPVOID* out, LPUNKNOWN)
{
    *out = nullptr;
    if (s_current == nullptr)
        return DIERR_NOTINITIALIZED;
    ++s_current->createCalls;
    if (FAILED(s_current->createAnswer))
        return s_current->createAnswer;
    // The caller receives its own reference, as COM expects, and releases it when done.
    s_current->AddRef();
    *out = static_cast<IDirectInput8A*>(s_current);
    return DI_OK;
}

DWORD WINAPI ScriptedDirectInput::Clock()
{
    return s_now;
}

HRESULT ScriptedDirectInput::CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN)
{
    *device = nullptr;
    if (FAILED(createDeviceAnswer))
        return createDeviceAnswer;
    ScriptedDirectInputDevice* found = nullptr;
    if (guid == GUID_SysMouse)
        found = &mouse;
    else if (guid == GUID_SysKeyboard)
        found = &keyboard;
    for (ScriptedDirectInputDevice* controller : controllers)
    {
        // The first match wins, and the system mouse and keyboard GUIDs take precedence over
        // controllers.
        if (found == nullptr && controller->instance == guid)
            found = controller;
    }
    if (found == nullptr)
        return DIERR_DEVICENOTREG;
    found->AddRef();
    *device = found;
    return DI_OK;
}

HRESULT ScriptedDirectInput::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference, DWORD flags)
{
    enumType = type;
    enumFlags = flags;
    for (ScriptedDirectInputDevice* controller : controllers)
    {
        DIDEVICEINSTANCEA instance = {};
        instance.dwSize = sizeof(instance);
        instance.guidInstance = controller->instance;
        instance.dwDevType = DI8DEVTYPE_GAMEPAD;
        if (callback(&instance, reference) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}
