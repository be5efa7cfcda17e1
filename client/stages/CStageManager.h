#pragma once

#include "client/Tennis/ILiveMatch.h"
#include "client/Tennis/court/CScreenFade.h"
#include "client/data/IStageHost.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/GuiNotifyRecord.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/sessions/ISessionEvents.h"
#include "client/popups/common/CGuiPopMessageBox.h"

#include <vector>

class CReceivePacket;
class CStage;
class IKepInput;

typedef CStage* (*StageFactory)();

// One stage number: the class made, and the one made instead when UseNewGUI is on (null: the
// same class). A null slot (a test's table may leave one) makes no stage.
struct StageTableRow
{
    StageFactory m_classic;
    StageFactory m_newGui;
};

// The one screen manager and root of the window tree: makes the nineteen stages, keeps one
// current, switches between them with a short fade (its end traced as "stage N shown"), runs and
// draws the current one every frame, owns the client's message box and routes notifications. client/app hands it down as what the
// lower folders call up through: the dialog windows' message box, the data models' and popups'
// stage host, the sessions' events. It is its stages' host for the match too, answering what
// client/app hands it.
class CStageManager : public CGuiRoot,
                      public IMessageBoxHost,
                      public IStageHost,
                      public ISessionEvents,
                      public ILiveMatch
{
public:
    static constexpr int StageCount = 19;
    static constexpr int StageLogin = 1;
    static constexpr int StageCharSelect = 2;
    static constexpr int StageLogo = 4;
    static constexpr int NotifyNotice = 9;
    static constexpr int NotifyBuddyEvent = 10;
    static constexpr int NotifyChangeStage = 5;
    static constexpr int NotifyQuit = 7;
    static constexpr int NotifyCharge = 19;
    static constexpr int NotifyChannelGrade = 66;
    static constexpr float SwitchFadeSeconds = 0.5f;
    static constexpr float FadeRed = 0.605f;
    static constexpr float FadeGreen = 0.801f;
    static constexpr float FadeBlue = 0.594f;
    // Clear colours: behind a match, behind the house and house room maps, and the pale green
    // the screens go back to when those close.
    static constexpr D3DCOLOR MatchClearColour = 0x00000000;
    static constexpr D3DCOLOR TownClearColour = 0xFF000000;
    static constexpr D3DCOLOR RoomClearColour = 0xFFB4E6B1;

    static CStageManager* GetInstance();
    // The built-in table, or the one a test gives (null: the built-in again); read by Init.
    static void SetStageTable(const StageTableRow* table);
    static const StageTableRow* GetStageTable();
    // The one place a stage number becomes what the layers below the screens are told: its kind
    // (None outside 0..18), and back (-1 for a kind that is no one stage's).
    static SceneKind SceneOfStage(int index);
    static int StageOfScene(SceneKind scene);

    CStageManager();
    ~CStageManager() override;

    // Makes the stages and the message box.
    bool Init(HWND window, int guiParameter, IKepEngine* engine, IKepInput* input);
    void Destroy() override;

    // Refused with a trace for an index outside 0..18 or a slot without a stage.
    void ChangeStage(int index);
    void BackToPrevious();
    void SwitchTo(int index);
    CStage* GetStage(int index) const;

    // Milliseconds (the mean frame time); the current stage's FrameMove result, true when
    // drawing was skipped.
    bool Frame(float milliseconds);
    void Render() override;
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The commands the manager reads itself: 4006 notice, 7009 money, 8501 event; false for others.
    bool HandlePacket(CReceivePacket* packet);
    void OnNotify(int code, void* object, int value) override;

    // The OK or Yes answer sends {code, object, value}; No sends nothing.
    void ShowMessageBox(const wchar_t* text, int mode, int code, void* object, int value);
    void ShowMessageBox(const wchar_t* text, int mode, GuiNotifyRecord notifyOk, GuiNotifyRecord notifyNo);
    bool ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no) override;
    void ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue) override;
    bool IsMessageBoxOpen() const override;
    void CloseMessageBox() override;
    // -1 while there is no current stage.
    int GetCurrentStageIndex() const;
    SceneKind GetCurrentScene() const override;
    void ShowDisconnectReason(bool forced, int reason) override;
    bool ShowNetworkError(const wchar_t* text, bool quit) override;
    // The text key of a disconnect message.
    static const char* GetDisconnectReasonKey(bool forced, int reason);

    int GetCurrentIndex() const { return m_currentIndex; }
    int GetPreviousIndex() const { return m_previousIndex; }
    int GetPendingIndex() const { return m_pendingIndex; }
    CStage* GetCurrentStage() const { return m_currentStage; }
    CScreenFade& GetSwitchFade() { return m_fade; }
    CGuiPopMessageBox& GetMessageBox() { return m_messageBox; }
    bool IsVersionShown() const { return m_versionShown; }
    IKepInput* GetInput() const { return m_input; }
    // Where the match the stages ask for comes from; null takes it back (no match then).
    void SetLiveMatch(const ILiveMatch* live) { m_liveMatch = live; }
    TennisGameMgr* GetMatch() const override;
    // The colour each frame clears to before the stage draws; the match and town screens set it.
    void SetClearColour(D3DCOLOR colour) { m_clearColour = colour; }
    D3DCOLOR GetClearColour() const { return m_clearColour; }

private:
    bool IsSwitchable(int index, const char* request) const;
    void RunPendingSwitch();
    void DrawFrame(float milliseconds, bool* result);
    void SetKeepAlive(bool enabled);
    void DrawVersion();
    void ReadDebugKeys();
    void ApplyDisplaySwitches();
    void OnNoticePacket(CReceivePacket* packet);
    void OnMoneyPacket(CReceivePacket* packet);
    void OnEventPacket(CReceivePacket* packet);

    std::vector<CStage*> m_stages;
    int m_previousIndex;
    int m_pendingIndex;
    int m_currentIndex;
    CStage* m_currentStage;
    CGuiPopMessageBox m_messageBox;
    CScreenFade m_fade;
    bool m_inFrame;
    HWND m_mainWindow;
    IKepInput* m_input;
    bool m_versionShown;
    D3DCOLOR m_clearColour;
    const ILiveMatch* m_liveMatch;
};

// The stage manager's switches for code that only knows the stage number.
void ChangeStage(int index);
void BackToPreviousStage();
