#include "ClientSeams.h"

#include "ItemLists.h"

namespace
{
bool g_houseVisitPending = false;
}

void CreateGameNetSessions() {}
bool StartGameNetSessions() { return true; }
void PumpGameNetSessions() {}
void DeleteGameNetSessions() {}

bool LoadGuiFontLists() { return true; }
bool LoadSharedGui() { return true; }
bool GuiMsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
void NotifyGuiDeviceLost() {}
int NotifyGuiDeviceReset() { return 0; }
void ShutdownGui() {}

bool LoadProductList() { return true; }
bool LoadEmotionList(const char*) { return true; }
bool LoadPetSettings() { return true; }
bool HasSpecialControlItem() { return false; }
void ClearItemAndProductLists() { ClearItemLists(); }

bool LoadMapData(IKepEngine*) { return true; }
bool LoadEffectSequences(const char*) { return true; }
void InitFloatingNumbers(IKepEngine*) {}
void ReleaseMapAndEffectData() {}

bool InitStageManager(HWND, HINSTANCE) { return true; }
void ChangeToFirstStage(int) {}
bool RunStageFrame(float) { return true; }
bool StageMsgProc(UINT, WPARAM, LPARAM) { return false; }
bool IsHouseVisitPending() { return g_houseVisitPending; }
void DestroyStageManager() {}

void SetHouseVisitPendingForTests(bool pending) { g_houseVisitPending = pending; }
