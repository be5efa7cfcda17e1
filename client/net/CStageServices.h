#pragma once

class CReceivePacket;
struct GuiNotifyRecord;

// What the sessions and the data models call of the stage manager. The stage manager installs
// its functions when it is created; until then the defaults below stand in: packets go to the
// relay handlers of the main session, then to the data models; there is no current stage and no
// message box.
struct CStageServices
{
    // A packet no session handled; true when someone took it.
    bool (*OnPacket)(CReceivePacket* packet);
    // The data models' chain (the account first), offered what the relay handlers leave; null
    // until the data models exist.
    bool (*OnDataPacket)(CReceivePacket* packet);
    // The notification record {code, object, value}.
    void (*OnNotify)(int code, void* object, int value);
    // The stage manager's one message box: mode 1 OK, 2 Yes/No, 3 Yes/No with a countdown;
    // notifyCode is sent on OK or Yes (0: nothing).
    // (Named apart from the Windows MessageBox macro.)
    void (*ShowMessageBox)(const wchar_t* text, int mode, int notifyCode);
    bool (*IsMessageBoxOpen)();
    // The same box with caller-built records for OK/Yes and No (null: that answer notifies
    // nobody); false, with nothing shown, while a message is already open. The default shows the
    // text in the project's message box and sends no answer.
    bool (*ShowMessageBoxRecords)(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no);
    // Closes the open box without a notification (the way out of a box without buttons).
    void (*CloseMessageBox)();
    // -1 while there is no current stage.
    int (*GetCurrentStage)();
    void (*ShowDisconnectReason)(bool forced, int reason);
    // CSoundManager::PlaySound (index, not looped); silent until the shell installs it.
    void (*PlayEffectSound)(int index);
    // The house visit: whether one is active, and the two calls of a friend's invitation. They
    // do nothing until the stage manager installs the house visit's.
    bool (*IsHouseVisitActive)();
    void (*RequestFriendHouse)(const wchar_t* friendName, int channel, int value);
    void (*CheckChannelGrade)(bool sameGrade);
};

CStageServices& GetStageServices();
// Back to the defaults (tests).
void ResetStageServices();
