#pragma once

#include "client/config/SceneKind.h"

// What the match asks of the stage manager: the phase notification (88), the kind of the current
// stage (the tutorial, quest-room and challenge screens change what the match draws), the one
// message box and the return to the game room. client/app hands the stage manager's down at start-up.
class IMatchStageHost
{
public:
    virtual ~IMatchStageHost() = default;

    virtual void OnNotify(int code, void* object, int value) = 0;
    // None while there is no current stage.
    virtual SceneKind GetCurrentScene() const = 0;
    // Mode 1 OK, 2 Yes/No; notifyCode is sent on OK or Yes (0: nothing).
    virtual void ShowMessageBox(const wchar_t* text, int mode, int notifyCode) = 0;
    // The stage of that kind (one with a stage of its own).
    virtual void ChangeScene(SceneKind scene) = 0;
};

// Until one is handed down a stand-in traces each kind of call once and answers no stage.
IMatchStageHost* GetMatchStageHost();
// Null takes it back; answers the one before (null: the stand-in).
IMatchStageHost* SetMatchStageHost(IMatchStageHost* host);
