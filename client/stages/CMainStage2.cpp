/*
 * Gives the second main menu layout its mode buttons on top of CMainStageBase. The single mode
 * switch decides both how the single player button looks, set once after loading, and which stage
 * it opens.
 */
#include "client/stages/CMainStage2.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/ContextPackets.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/stages/CHouseVisit.h"
#include "client/stages/CStageManager.h"

namespace
{

// Only rows 4, 5 and 8 differ from the first layout's table.
const GuiControlBinding Bindings[CMainStageBase::ControlCount] = {
    { 0, "stGold", 0 },
    { 1, "stNotice", 0 },
    { 2, "stCopyRight", 0 },
    { 3, "cMainAd", 13 },
    { 4, "btMyHome", 1 },
    { 5, "btSingleplayer", 1 },
    { 6, "btMultiplayer", 1 },
    { 7, "btQuest", 1 },
    { 8, "btTournament", 1 },
    { 9, "btAd", 1 },
    { 10, "btOption", 1 },
    { 11, "btMessenger", 1 },
    { 12, "stMessengerNotify", 0 },
    { 13, "btInfo", 1 },
    { 14, "stMyInfoNotify", 0 },
    { 15, "btGuildSystem", 1 },
    { 16, "btMint", 1 },
    { 17, "btExit", 1 },
};
const int SingleplayerImageElement = 1;

}

CMainStage2::CMainStage2() : CMainStageBase("Gui_Main_2.xml", Bindings)
{
}

void CMainStage2::OnLayoutLoaded()
{
    // With single mode off the button leads to the tutorial, so it keeps the picture and tooltip
    // it has from the layout.
    if (g_clientConfig.m_enableSingleMode == 0)
        return;
    KepGuiControl* button = GetControl(IdSingleplayer);
    if (button == nullptr)
        return;
    button->SetTooltip(g_clientContext.GetText("TIP_MAIN_SINGLEPLAYER"));
    button->SetElementImage("txtSingleplayer", SingleplayerImageElement);
}

void CMainStage2::OnModeButton(int id)
{
    switch (id)
    {
    case IdMyHome:
        // Straight to the house: this layout never asks the tutorial question for it.
        if (g_clientConfig.m_enableHousing != 0)
            OnNotify(NotifyModeChoice, nullptr, ModeHouse);
        else
            ShowWorkInProgress();
        break;
    case IdSingleplayer:
        // The tutorial's game mode is set for both targets; the switch only picks the stage.
        ChooseGameMode(GameModeTutorial);
        ::ChangeStage(g_clientConfig.m_enableSingleMode != 0 ? StageSingleMode : StageTutorial);
        break;
    case IdMultiplayer:
        ChooseModeAfterTutorial(ModeMatch);
        break;
    default:
        // Kept: the quest and tournament buttons were never opened.
        ShowWorkInProgress();
        break;
    }
}

void CMainStage2::ChooseExtraMode()
{
    // Reached when a mode choice carries ModeExtra. Unlike the first layout's version, this one
    // sets no game mode and asks for no stage change itself.
    CHouseVisit::GetInstance()->RequestOwnHouse();
}
