/*
 * Lets input code run without real hardware by implementing the DirectInput 8 interfaces over
 * plain public fields. A test fills in the answers, frames, events and controllers, lets the code
 * under test obtain the object through Create and its devices through CreateDevice, then reads the
 * recorded arguments and counters. Acquisition is not modelled: state and events are served
 * whether or not Acquire was called. The current object and the clock are static, so tests in one
 * process share them.
 */
#pragma once

#ifndef DIRECTINPUT_VERSION
// Has to be set before dinput.h is included, because that header selects its interfaces by this
// macro. A value defined earlier is kept.
#define DIRECTINPUT_VERSION 0x0800
#endif

#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <dinput.h>

// The DirectInput headers give these interfaces no __uuidof.
__CRT_UUID_DECL(IDirectInput8A, 0xbf798030, 0x483a, 0x4da2, 0xaa, 0x99, 0x5d, 0x64, 0xed, 0x36, 0x97, 0x00)
__CRT_UUID_DECL(IDirectInputDevice8A, 0x54d41080, 0xdc15, 0x4833, 0xa4, 0x1b, 0x74, 0x8f, 0x73, 0xa3, 0x81, 0x79)

#include <deque>
#include <vector>

// A DirectInput device that answers from scripted frames. Owned by the test; Release never deletes it.
class ScriptedDirectInputDevice : public ScriptedUnknown<IDirectInputDevice8A>
{
public:
    // One SetProperty call. A range fills minimum and maximum, a DIPROPDWORD fills value, and the
    // fields that do not apply stay zero: a range of -1000 to 1000 is stored with value 0. Compare
    // property by address and do not dereference it.
    struct PropertyCall
    {
        const GUID* property; // DIPROP_ values are small integers cast to pointers
        DWORD how;
        DWORD object;
        DWORD value;  // DIPROPDWORD
        LONG minimum; // DIPROPRANGE
        LONG maximum;
    };

    // For a controller, this GUID is what EnumDevices reports and CreateDevice looks up, so each
    // listed controller needs its own.
    explicit ScriptedDirectInputDevice(const GUID& instance = GUID_NULL);

    // GetDeviceState answers the frames in order and repeats the last one.
    void PushState(const void* bytes, size_t size);
    // Copies the raw bytes of the object itself, so State should be a plain struct or array such
    // as DIMOUSESTATE. Passing a pointer or a vector would store its own representation, not the
    // data it refers to.
    template <typename State>
    void PushState(const State& state)
    {
        PushState(&state, sizeof(state));
    }
    // GetDeviceData hands out these events once.
    void QueueEvent(DWORD offset, DWORD data, DWORD timeStamp);

    // Methods that return E_NOTIMPL record nothing; code under test that relies on one sees a
    // failed call.
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID reference, DWORD flags) override;
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override;
    STDMETHOD(Acquire)() override;
    STDMETHOD(Unacquire)() override
    {
        ++unacquireCalls;
        return DI_OK;
    }
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override;
    STDMETHOD(GetDeviceData)(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD flags) override;
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT format) override
    {
        // Keeps the pointer and not a copy, so the format must still exist when a test reads
        // through dataFormat.
        dataFormat = format;
        return dataFormatAnswer;
    }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD flags) override;
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    STDMETHOD(Poll)() override;
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }

    GUID instance;
    // Answers; the queues are used first, then the defaults.
    HRESULT stateAnswer = DI_OK;
    HRESULT dataAnswer = DI_OK;
    HRESULT dataFormatAnswer = DI_OK;
    HRESULT cooperativeAnswer = DI_OK;
    // Given for every property; there is no queue to make one call fail and the next succeed.
    HRESULT propertyAnswer = DI_OK;
    std::deque<HRESULT> acquireAnswers;
    HRESULT acquireAnswer = DI_OK;
    std::deque<HRESULT> pollAnswers;
    HRESULT pollAnswer = DI_OK;
    // Objects EnumObjects lists.
    std::vector<DIDEVICEOBJECTINSTANCEA> objects;

    // What the code under test did.
    LPCDIDATAFORMAT dataFormat = nullptr;
    HWND cooperativeWindow = nullptr;
    DWORD cooperativeFlags = 0;
    // In call order, including calls that were answered with a failure.
    std::vector<PropertyCall> properties;
    // Counts attempts, so failed acquisitions are included; this lets a test check retries.
    int acquireCalls = 0;
    int unacquireCalls = 0;
    int pollCalls = 0;

private:
    std::vector<std::vector<BYTE>> m_states;
    // Index of the next frame to return. It stops at the number of frames, which is the sign to
    // repeat the last one.
    size_t m_nextState = 0;
    // Events not yet handed out, oldest first; GetDeviceData removes from the front.
    std::vector<DIDEVICEOBJECTDATA> m_events;
};

// An IDirectInput8A with a scripted mouse, keyboard and any number of game controllers.
class ScriptedDirectInput : public ScriptedUnknown<IDirectInput8A>
{
public:
    ScriptedDirectInput();
    ~ScriptedDirectInput();

    // Hands out the current scripted object; the signature of DirectInput8Create.
    static HRESULT WINAPI Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer);
    // A clock tests move by hand; the signature of timeGetTime.
    static DWORD WINAPI Clock();
    // No constructor or destructor resets this, so a test that depends on the time should set it
    // first.
    static DWORD s_now;

    STDMETHOD(CreateDevice)(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override;
    STDMETHOD(EnumDevices)(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID reference, DWORD flags) override;
    STDMETHOD(GetDeviceStatus)(REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(FindDevice)(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
    STDMETHOD(EnumDevicesBySemantics)(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID, DWORD) override
    {
        return E_NOTIMPL;
    }
    STDMETHOD(ConfigureDevices)(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD, LPVOID) override
    {
        return E_NOTIMPL;
    }

    // Found by GUID_SysMouse and GUID_SysKeyboard, not by their instance field, which stays
    // GUID_NULL. EnumDevices does not list them.
    ScriptedDirectInputDevice mouse;
    ScriptedDirectInputDevice keyboard;
    // Listed by EnumDevices in order; not owned.
    std::vector<ScriptedDirectInputDevice*> controllers;
    HRESULT createAnswer = DI_OK;
    HRESULT createDeviceAnswer = DI_OK;
    // Counts the Create calls that reached this object, including those refused through
    // createAnswer.
    int createCalls = 0;
    // The arguments of the latest EnumDevices call. They are only recorded; the controllers are
    // listed without filtering.
    DWORD enumType = 0;
    DWORD enumFlags = 0;

private:
    // The object Create hands out, or null when no instance exists, in which case Create returns
    // DIERR_NOTINITIALIZED.
    static ScriptedDirectInput* s_current;
    // Links nested instances like a stack: if B is constructed while A is current, B holds A here
    // and makes it current again on destruction.
    ScriptedDirectInput* m_previous;
};
