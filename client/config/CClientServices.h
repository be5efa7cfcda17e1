#pragma once

#include "KepPlatform.h"

class CSendPacket;
class CRoomUserList;
struct CChannelInfo;

// The operations of the neighbouring subsystems (engine start-up, network sessions, player data,
// match set-up) that the shell's context calls. Each subsystem installs its functions when it is
// created; until then a missing function does nothing and answers the neutral value noted, so
// the shell works (and is tested) on its own. The engine functions are there from the start:
// they go through GetKepEngine and do nothing before the engine exists.
struct CClientServices
{
    // Engine (start-up): the engine window or null; IKepEngine::SetFullScreen (nonzero: failed).
    HWND (*GetEngineWindow)();
    int (*SetEngineFullScreen)(bool fullScreen);
    // Start-up's ClipCursorToWindow (null releases the clip).
    BOOL (*ClipCursorToWindow)(HWND window);

    // Main network session: its mode (-1 when there is none), sending over its TCP connection,
    // waiting for a reply (CGameNet::WaitForPacket: the connectors are pumped and the reply
    // dispatched on the normal packet road; true when it came within timeoutMs), and the least
    // loaded channel of a type (null: none).
    int (*GetMainSessionMode)();
    bool (*SendMainPacket)(CSendPacket* packet);
    bool (*WaitForPacket)(unsigned short replyCommand, DWORD timeoutMs);
    const CChannelInfo* (*FindBestChannel)(int channelType);

    // Player data: the current character's level, or -1 without a current character; whether
    // the messenger has a pending request; the room user list's creation and deletion.
    int (*GetCurrentCharLevel)();
    bool (*HasPendingMessengerRequest)();
    CRoomUserList* (*CreateRoomUserList)();
    void (*DeleteRoomUserList)(CRoomUserList* list);
    // The current character: its id (-1 without one), whether it has been created (the byte
    // behind its level) and its observer flag; the messenger's Reset and SetMemoPage (box, page).
    int (*GetCurrentCharId)();
    bool (*IsCurrentCharCreated)();
    bool (*IsCurrentCharObserver)();
    void (*ResetMessenger)();
    // Whether a room id belongs to another user (player or observer) of the current room: only
    // those may greet the match's UDP port. Without it every peer is admitted.
    bool (*IsOtherRoomUser)(int roomId);
    // The inventory's SetEquippedByIndex (category 1 parts, 4 cards, item index, true): false
    // when the account owns no such item. Without an inventory nothing is marked and every
    // item counts as owned.
    bool (*MarkItemEquipped)(int category, int itemIndex);
    void (*SetMessengerMemoPage)(int box, int page);

    // Match: TennisGameMgr::ReloadHitScripts, and the match setup's singles flag.
    void (*ReloadHitScripts)(int loginOption);
    bool (*IsMatchSetupSingles)();

    // The shell's web-page opener (ShellExecuteA "open" by default; tests replace it).
    bool (*OpenWebAddress)(const char* address);
};

// The one instance; every member starts null except the engine functions and OpenWebAddress.
CClientServices& GetClientServices();
// Back to the start state (tests).
void ResetClientServices();
