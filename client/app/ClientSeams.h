#pragma once

#include "KepPlatform.h"

class IKepEngine;

// The steps of start-up, frame, message hook and shutdown that belong to subsystems not built
// yet (GUI, item and product tables, map data, effect sequences, player data,
// floating numbers). Each does nothing and answers success until the
// subsystem that owns it fills it in.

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

// Town maps, floating numbers and quests; match effect sequences.
bool LoadMapData(IKepEngine* engine);
bool LoadEffectSequences(const char* listPath);
void InitFloatingNumbers(IKepEngine* engine);
void ReleaseMapAndEffectData();
