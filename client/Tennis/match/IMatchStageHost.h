#pragma once

// What the match asks of the stage manager: the phase notification (88), the current stage
// (the tutorial, quest-room and challenge screens change what the match draws), the one message
// box and the return to the game room. client/app hands the stage manager's down at start-up.
class IMatchStageHost
{
public:
    virtual ~IMatchStageHost() = default;

    virtual void OnNotify(int code, void* object, int value) = 0;
    // -1 while there is no current stage.
    virtual int GetCurrentStageIndex() const = 0;
    // Mode 1 OK, 2 Yes/No; notifyCode is sent on OK or Yes (0: nothing).
    virtual void ShowMessageBox(const wchar_t* text, int mode, int notifyCode) = 0;
    virtual void ChangeStage(int stageIndex) = 0;
};

// Until one is handed down a stand-in traces each kind of call once and answers no stage.
IMatchStageHost* GetMatchStageHost();
// Null takes it back; answers the one before (null: the stand-in).
IMatchStageHost* SetMatchStageHost(IMatchStageHost* host);
