/*
 * Forwards what popups ask for to the main session, the message-box host and the stage host, and
 * keeps no state itself. Sending goes through SendPopupRequest, which checks the session mode
 * first; the waiting form builds on it. The message calls lead from key to text to records, so
 * ShowPopupMessageRecords alone asks the host to show a box.
 */
#include "client/popups/common/PopupServices.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/IStageHost.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

DWORD GetPopupWaitTimeout(int requestCommand)
{
    return requestCommand == FriendRequestCommand ? FriendRequestTimeout : PopupReplyTimeout;
}

bool CanSendPopupRequest()
{
    const int mode = GetMainSession()->GetSessionMode();
    return mode == 0 || mode == 2;
}

bool SendPopupRequest(CSendPacket* packet)
{
    if (packet == nullptr || !CanSendPopupRequest())
        return false;
    return GetMainSession()->SendTCP(packet);
}

bool SendPopupRequestAndWait(CSendPacket* packet, int replyCommand)
{
    // Needed for the trace and to choose the time-out; a null packet counts as command 0 and gets
    // the 10-second wait.
    const int requestCommand = packet != nullptr ? packet->GetCommand() : 0;
    // A request the session refused is still waited for: its box comes after the same time-out.
    if (!SendPopupRequest(packet))
        KepTraceA("Request %d was not sent; its reply %d is waited for all the same.\n", requestCommand, replyCommand);
    const bool answered =
        GetMainSession()->WaitForPacket(static_cast<int16_t>(replyCommand), GetPopupWaitTimeout(requestCommand));
    // Mode 1 is the OK box, and the default code 0 means its answer notifies nobody.
    if (!answered)
        ShowPopupMessageKey("MSG_NO_RESPONSE_FROM_SERVER", 1);
    return answered;
}

bool ShowPopupMessage(const wchar_t* text, int mode, int code, void* object, int value)
{
    // This record ends with the call, so whoever shows the box has to copy it.
    const GuiNotifyRecord record = { code, object, value };
    return ShowPopupMessageRecords(text, mode, &record, nullptr);
}

bool ShowPopupMessageKey(const char* textKey, int mode, int code, void* object, int value)
{
    return ShowPopupMessage(g_clientContext.GetText(textKey), mode, code, object, value);
}

bool ShowPopupMessageRecords(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no)
{
    return GetMessageBoxHost()->ShowMessageBox(text, mode, yes, no);
}

bool IsPopupMessageOpen()
{
    return GetMessageBoxHost()->IsMessageBoxOpen();
}

void ClosePopupMessage()
{
    GetMessageBoxHost()->CloseMessageBox();
}

SceneKind GetCurrentScene()
{
    return GetStageHost()->GetCurrentScene();
}

void NotifyStageManager(int code, void* object, int value)
{
    GetStageHost()->OnNotify(code, object, value);
}
