#pragma once

#include "engine/include/KepPlatform.h"

class CStageManager;

// The client's one wiring place: the steps of start-up, frame, message hook and shutdown that
// make and connect the subsystems, and the hand-down of the interfaces through which lower
// folders call up.

// The stage manager handed down as the dialog windows' and popups' message box (gui), the data
// models' and popups' stage host (data), the match's (Tennis, with the maps' stand-in, the
// context's hit-script reload and the popups' match players: CMatchLinks.h) and both sessions'
// events (net); the house visit to the messenger; the map quest manager to the single-mode
// popups; the quest list and the dungeon gate to the quest popups; the command table to the main session. Sessions made later get nothing; TakeBack
// returns every one to its stand-in.
void HandDownStageManager(CStageManager* stages);
void TakeBackStageManager();

// The quest map's local mini-game server (FakeServer) answering the map mode's fishing and tree
// managers; TakeBack stops it and leaves its answers to the stand-in. The quest map's screen
// starts and stops the server itself on entering and leaving.
void HandDownMiniGameReceiver();
void TakeBackMiniGameReceiver();

// Network sessions (CreateGameNets, CGameNet): the steps of start-up, frame and shutdown.
void CreateGameNetSessions();
bool StartGameNetSessions();
// Logs in at start-up unless the built-in login screen is on; false ends start-up.
bool ConnectGameNetLogin();
void PumpGameNetSessions();
void DeleteGameNetSessions();

// GUI (KepGuiResManager, KepGuiDialog, CGuiFontCache). A failed device ends start-up like a
// failed font list.
bool LoadGuiFontLists();
bool LoadSharedGui();
bool GuiMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void NotifyGuiDeviceLost();
int NotifyGuiDeviceReset();
void ShutdownGui();

// Player, item and community data.
bool CreateItemLists();
bool LoadProductList();
bool LoadEmotionList(const char* languageSuffix);
bool LoadPetSettings();
void ClearItemAndProductLists();
