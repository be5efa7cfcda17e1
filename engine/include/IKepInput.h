#pragma once

#include "engine/include/KepPlatform.h"

// Mouse, keyboard and first game controller, read once a frame into edge-detected states.
// Declared here and implemented by the client. Keys are DirectInput codes (DIK_).
class IKepInput
{
public:
    virtual ~IKepInput() {}

    virtual void Release() = 0;
    // False at the first device that cannot be made; the devices made before it stay usable.
    virtual bool Create(HWND window, int width, int height, bool exclusive, bool foreground, bool immediate) = 0;
    virtual bool Update() = 0;
    // Buttons: 0 left, 1 right, 2 middle.
    virtual bool IsMouseButtonPressed(int button) = 0;
    virtual bool IsMouseButtonHeld(int button) = 0;
    virtual bool IsMouseButtonReleased(int button) = 0;
    virtual bool IsMouseButtonDoubleClicked(int button) = 0;
    // The sum of the device's relative moves, not the Windows cursor position.
    virtual void GetMousePosition(float* x, float* y, float* wheel) = 0;
    virtual void GetMouseDelta(float* dx, float* dy, float* dz) = 0;
    virtual int ReservedMouseQuery(int value) = 0;
    // Pressed: went down this frame. Held: down since an earlier frame. Never both.
    virtual bool IsKeyPressed(int keyCode) = 0;
    virtual bool IsKeyHeld(int keyCode) = 0;
    virtual bool IsKeyReleased(int keyCode) = 0;
    virtual bool ReservedJoystickQuery(int device) = 0;
    virtual bool ReservedJoystickSetting(int device, float first, float second) = 0;
    // The device number is ignored: there is one controller at most.
    virtual bool IsJoystickButtonPressed(int device, int button) = 0;
    virtual bool IsJoystickButtonHeld(int device, int button) = 0;
    virtual bool IsJoystickButtonReleased(int device, int button) = 0;
    // Four floats: x, y, 0, 0.
    virtual void GetJoystickAxes(int device, float* axes) = 0;
};
