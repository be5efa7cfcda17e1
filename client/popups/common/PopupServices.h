#pragma once

#include "client/config/SceneKind.h"
#include "client/gui/windows/GuiNotifyRecord.h"
#include "engine/include/KepPlatform.h"

class CSendPacket;

// What popups and custom controls call of the stage manager and of the main session, in one
// place over the message-box host and stage host client/app hands down, and the main session
// handed down (GetMainSession).

// Waits of a request: 10 seconds, 5 for the friend request of the personal information.
const DWORD PopupReplyTimeout = 10000;
const DWORD FriendRequestTimeout = 5000;
const int FriendRequestCommand = 8001;
DWORD GetPopupWaitTimeout(int requestCommand);

// Requests go out only while the main session's connection mode is 0 or 2.
bool CanSendPopupRequest();
// Sends without waiting; false when the request was not sent.
bool SendPopupRequest(CSendPacket* packet);
// Sends and waits for the reply, which the normal packet road hands to the popup before this
// returns; true when it came. A reply that did not come in time shows
// "MSG_NO_RESPONSE_FROM_SERVER" (OK, no answer) and answers false; a request the session did not
// send is waited for the same way, so its box comes after the time-out too.
bool SendPopupRequestAndWait(CSendPacket* packet, int replyCommand);

// The stage manager's message box: CStageManager::MessageBox (an OK/Yes record {code, object,
// value}; code 0 notifies nobody) and ShowMessageBox (caller-built records, null for none).
// False when it was not shown (a message is already open).
bool ShowPopupMessage(const wchar_t* text, int mode, int code = 0, void* object = nullptr, int value = 0);
bool ShowPopupMessageKey(const char* textKey, int mode, int code = 0, void* object = nullptr, int value = 0);
bool ShowPopupMessageRecords(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no);
bool IsPopupMessageOpen();
void ClosePopupMessage();

// The kind of the stage manager's current stage (None while there is none) and its OnNotify.
SceneKind GetCurrentScene();
void NotifyStageManager(int code, void* object, int value);
