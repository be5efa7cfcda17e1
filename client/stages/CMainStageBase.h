#pragma once

#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/popups/options/CGuiPopExit.h"
#include "client/stages/CStage.h"

class CGuiCtrlMainAd;

// What the two main menus (stage 3) share: the 18 controls of their layouts, the advert panel
// and the exit menu, the visit's opening with 9081, the refresh, the mode choice for the lobby
// and the house with the tutorial question before it, and the buttons and notifications both
// layouts have. Packets go to the open popup, as in every dialog window. The two classes differ in buttons 4-8 and in value 2 of the mode choice.
class CMainStageBase : public CStage
{
public:
    enum
    {
        ControlCount = 18,
        IdGold = 0,
        IdNotice = 1,
        IdCopyRight = 2,
        IdMainAd = 3,
        IdMultiplayer = 6,
        IdAd = 9,
        IdOption = 10,
        IdMessenger = 11,
        IdMessengerNotify = 12,
        IdInfo = 13,
        IdMyInfoNotify = 14,
        IdGuildSystem = 15,
        IdMint = 16,
        IdExit = 17,
        NotifyModeChoice = 8,
        NotifyAdClosed = 11,
        NotifyBackToCharSelect = 62,
        NotifyToLobby = 67,
        ModeHouse = 0,
        ModeMatch = 1,
        ModeExtra = 2,
        GameModeMatch = 0,
        GameModePet = 2,
        GameModeHouse = 3,
        GameModeTutorial = 5,
        StageCharSelect = 2,
        StageLobby = 5,
        StageTutorial = 11,
        StageHouse = 15,
        StageSingleMode = 17,
        CommandMainMenuVisit = 9081,
        BasicTutorialLessons = 4,
    };

    ~CMainStageBase() override;

    void CreateWithId(CGuiWindow* parent, int id) override;
    void Destroy() override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    void Render() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    CGuiPopExit& GetExitPopup() { return m_exitPopup; }
    CGuiCtrlMainAd* GetAdControl() const { return m_adControl; }

protected:
    CMainStageBase(const char* layoutName, const GuiControlBinding* bindings);

    // Buttons 4-8 of the class's layout.
    virtual void OnModeButton(int id) = 0;
    // Value 2 of the mode choice.
    virtual void ChooseExtraMode() = 0;
    virtual void RefreshModeButtons() {}
    virtual void OnLayoutLoaded() {}

    void ChooseMode(int value);
    // The basic tutorial first: before its last lesson a Yes/No box offers it, and No goes on.
    void ChooseModeAfterTutorial(int value);
    void ShowWorkInProgress();
    void SetControlActive(int id, bool active);

private:
    const char* m_layoutName;
    const GuiControlBinding* m_bindings;
    CGuiPopMyInfo* m_myInfoPopup;
    CGuiPopExit m_exitPopup;
    CGuiCtrlMainAd* m_adControl;
};
