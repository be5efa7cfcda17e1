#pragma once

#include "client/config/SceneKind.h"

// What the data models and the popups ask of the stage manager: its notification road, the
// kind of the current stage and its one message box. client/app hands the stage manager down
// at start-up.
class IStageHost
{
public:
    virtual ~IStageHost() = default;

    // The notification record {code, object, value}, routed as the stage manager routes it.
    virtual void OnNotify(int code, void* object, int value) = 0;
    // None while there is no current stage.
    virtual SceneKind GetCurrentScene() const = 0;
    // Mode 1 OK, 2 Yes/No, 3 Yes/No with a countdown; {notifyCode, null, notifyValue} is sent on OK
    // or Yes (code 0: nothing).
    virtual void ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue) = 0;
    virtual bool IsMessageBoxOpen() const = 0;
};

// The host handed down; until then a stand-in that traces each kind of call once and answers no
// stage and no box open, showing and notifying nothing.
IStageHost* GetStageHost();
// Null takes the host back; answers the one before.
IStageHost* SetStageHost(IStageHost* host);
