/*
 * Gives the first main menu layout its mode buttons on top of CMainStageBase. The base's OnCommand
 * passes clicks on ids 4 to 8 to OnModeButton; house, match and pet then go through the base's
 * tutorial check, and the pet choice returns through ChooseMode to ChooseExtraMode. The base's
 * Refresh calls RefreshModeButtons.
 */
#include "client/stages/CMainStage.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/stages/CStageManager.h"

namespace
{

// Rows 4 to 8 are this layout's own mode buttons; the others must agree with the ids the base
// class looks up.
const GuiControlBinding Bindings[CMainStageBase::ControlCount] = {
    { 0, "stGold", 0 },
    { 1, "stNotice", 0 },
    { 2, "stCopyRight", 0 },
    { 3, "cMainAd", 13 },
    { 4, "btTutorial", 1 },
    { 5, "btHousing", 1 },
    { 6, "btMultiplayer", 1 },
    { 7, "btQuest", 1 },
    { 8, "btPet", 1 },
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

}

CMainStage::CMainStage() : CMainStageBase("Gui_Main.xml", Bindings)
{
}

void CMainStage::OnModeButton(int id)
{
    switch (id)
    {
    case IdTutorial:
        ChooseGameMode(GameModeTutorial);
        ::ChangeStage(StageTutorial);
        break;
    case IdHousing:
        if (g_clientConfig.m_enableHousing != 0)
            ChooseModeAfterTutorial(ModeHouse);
        else
            ShowWorkInProgress();
        break;
    case IdMultiplayer:
        ChooseModeAfterTutorial(ModeMatch);
        break;
    case IdPet:
        if (g_clientConfig.m_enablePet != 0)
            ChooseModeAfterTutorial(ModeExtra);
        else
            ShowWorkInProgress();
        break;
    default:
        // Kept: the quest entry's switch is off in every configuration.
        ShowWorkInProgress();
        break;
    }
}

void CMainStage::ChooseExtraMode()
{
    // This runs only once the mode is chosen, so a player without a pet may be asked about the
    // tutorial first.
    if (g_userInfo.GetPetCount() <= 0)
    {
        ShowPopupMessageKey("MSG_NO_PET", CGuiPopMessageBox::ModeOk);
        return;
    }
    g_clientContext.SetSelectedMode(GameModePet);
    ChooseGameMode(GameModePet);
    ::ChangeStage(StageLobby);
}

void CMainStage::RefreshModeButtons()
{
    CCharInfo* character = g_userInfo.GetCurrentChar();
    const bool named = character != nullptr && character->m_created != 0;
    // Covers ids 5 to 8, so these four buttons must keep neighbouring ids; the tutorial button at
    // 4 is left alone.
    for (int id = IdHousing; id <= IdPet; ++id)
    {
        KepGuiControl* button = GetControl(id);
        if (button != nullptr)
            button->SetEnabled(named);
    }
}
