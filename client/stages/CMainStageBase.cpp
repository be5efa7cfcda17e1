/*
 * Runs what both main menu layouts have in common: loading, the labels, the shared popups, the
 * exit menu and the way into a mode. Clicks arrive in OnCommand and popup answers in OnNotify. A
 * mode button goes to the layout's OnModeButton, which can pass its choice to
 * ChooseModeAfterTutorial; that sends NotifyModeChoice at once or through the question's No
 * answer, and ChooseMode then enters the mode.
 */
#include "client/stages/CMainStageBase.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/config/WebPages.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/quest/CGuiCtrlMainAd.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"

namespace
{

const int BgmLobby = 0;

}

CMainStageBase::CMainStageBase(const char* layoutName, const GuiControlBinding* bindings)
    : m_layoutName(layoutName), m_bindings(bindings), m_myInfoPopup(nullptr), m_adControl(nullptr)
{
}

CMainStageBase::~CMainStageBase()
{
    // A virtual call in a destructor stops at this class, so an override in a derived layout would
    // not run here.
    Destroy();
    // The exit menu goes before the window tree that lists it.
    RemoveChild(&m_exitPopup);
}

void CMainStageBase::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    if (!LoadLayout(m_layoutName, m_bindings, ControlCount, nullptr, false))
        return;
    // The cast is not checked at run time, so row 3 of both layout tables must keep the kind that
    // creates a CGuiCtrlMainAd.
    m_adControl = static_cast<CGuiCtrlMainAd*>(GetControl(IdMainAd));
    KepGuiStatic* copyRight = GetStatic(IdCopyRight);
    if (copyRight != nullptr)
        copyRight->SetText(g_clientContext.GetLegalText());
    // Asked for here so that the my-info popup can be found just below; the results themselves are
    // not used.
    for (int type : { PopupOption, PopupMessenger, PopupGuildSystem, PopupMyInfo })
        GetSharedPopup(type);
    m_myInfoPopup = static_cast<CGuiPopMyInfo*>(FindSharedPopup(PopupMyInfo));
    if (m_myInfoPopup != nullptr)
        m_myInfoPopup->SetCardAnimate(true);
    // Comes only after a successful load, so a layout can look up its controls in it.
    OnLayoutLoaded();
    m_exitPopup.CreateInParent(this);
}

void CMainStageBase::Destroy()
{
    m_exitPopup.Destroy();
    m_adControl = nullptr;
    // The my-info popup is shared, so it is only forgotten here, not destroyed.
    m_myInfoPopup = nullptr;
    CStage::Destroy();
}

bool CMainStageBase::OnOpen()
{
    if (m_adControl != nullptr)
        m_adControl->OnInit();
    Refresh();
    CSoundManager::GetInstance()->PlayBGM(BgmLobby, TRUE);
    CSendPacket visit(CommandMainMenuVisit);
    SendPopupRequest(&visit);
    return true;
}

void CMainStageBase::OnClose()
{
    // Takes back the character that Refresh put on show through ShowMyCharacter.
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

// Runs on opening and again on NotifyPlayerChanged, so it sets each label and marker from the
// current data rather than adding to the old state.
void CMainStageBase::Refresh()
{
    KepGuiStatic* gold = GetStatic(IdGold);
    if (gold != nullptr)
        gold->SetTextNumber(g_userInfo.GetGold());
    KepGuiStatic* notice = GetStatic(IdNotice);
    if (notice != nullptr)
        notice->SetText(g_clientContext.GetNotice());
    SetControlActive(IdMessengerNotify, g_clientContext.GetMessengerFirstEntry());
    CCharInfo* character = g_userInfo.GetCurrentChar();
    SetControlActive(IdMyInfoNotify, character != nullptr && character->m_statPoints > 0);
    TennisGameMgr* match = GetMatch();
    // A character whose type is still -1 is not put on show.
    if (character != nullptr && character->m_charType != -1 && match != nullptr)
        match->ShowMyCharacter();
    RefreshModeButtons();
}

void CMainStageBase::Render()
{
    CGuiDialogWindow::Render();
    // Leaves the 2D render states set for whatever is drawn after this stage.
    if (GetGuiRoot() != nullptr)
        GetGuiRoot()->SetRenderStates2D();
}

void CMainStageBase::OnCommand(int id)
{
    switch (id)
    {
    // Plain numbers, because each layout gives ids 4 to 8 its own names.
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        OnModeButton(id);
        break;
    case IdAd:
        if (m_adControl != nullptr)
            m_adControl->SetActive(true);
        // The button hides while the ad is open; NotifyAdClosed brings it back.
        SetControlActive(IdAd, false);
        break;
    case IdOption:
    case IdMessenger:
    case IdInfo:
    case IdGuildSystem:
        // The last arm stands for the guild button, so a new case label above needs its own test
        // here or it would open the guild popup.
        OpenSharedPopup(id == IdOption      ? PopupOption
                        : id == IdMessenger ? PopupMessenger
                        : id == IdInfo      ? PopupMyInfo
                                            : PopupGuildSystem);
        break;
    case IdMint:
        OpenChargePage();
        break;
    case IdExit:
        OpenPopup(&m_exitPopup, true);
        break;
    default:
        break;
    }
}

void CMainStageBase::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyModeChoice:
        ChooseMode(value);
        break;
    case CStageManager::NotifyNotice:
    {
        KepGuiStatic* notice = GetStatic(IdNotice);
        // The sender must pass a wide string as the object, since the cast cannot check it; null
        // leaves the old notice in place.
        if (notice != nullptr && object != nullptr)
            notice->SetText(static_cast<const wchar_t*>(object));
        break;
    }
    case NotifyAdClosed:
        if (m_adControl != nullptr)
            m_adControl->SetActive(false);
        SetControlActive(IdAd, true);
        break;
    case NotifyPlayerChanged:
        Refresh();
        break;
    case NotifyBackToCharSelect:
    {
        CGameNet* main = GetGameNet();
        // The stage changes only when the login server has been reached again; otherwise the
        // player stays in the menu.
        if (main != nullptr && main->ReconnectLoginServer())
            ::ChangeStage(StageCharSelect);
        break;
    }
    case NotifyToLobby:
        // Takes the same path as a click, so the tutorial question applies here too.
        OnCommand(IdMultiplayer);
        break;
    default:
        break;
    }
    // Every code goes on to CStage, including those handled above.
    CStage::OnNotify(code, object, value);
}

void CMainStageBase::ChooseMode(int value)
{
    switch (value)
    {
    case ModeHouse:
        ChooseGameMode(GameModeHouse);
        ::ChangeStage(StageHouse);
        break;
    case ModeMatch:
        // The match choice sets the selected mode as well as the game mode; the house choice sets
        // only the game mode.
        g_clientContext.SetSelectedMode(GameModeMatch);
        ChooseGameMode(GameModeMatch);
        ::ChangeStage(StageLobby);
        break;
    case ModeExtra:
        ChooseExtraMode();
        break;
    default:
        break;
    }
}

void CMainStageBase::ChooseModeAfterTutorial(int value)
{
    if (g_userInfo.GetTutorialProgress() >= BasicTutorialLessons)
    {
        OnNotify(NotifyModeChoice, nullptr, value);
        return;
    }
    // Yes goes to the tutorial without the tutorial's game mode, as it always has.
    const GuiNotifyRecord yes = { CStageManager::NotifyChangeStage, nullptr, StageTutorial };
    // No is not a cancel: it sends the choice back through OnNotify, so with ModeMatch the player
    // still goes to the lobby.
    const GuiNotifyRecord no = { NotifyModeChoice, nullptr, value };
    ShowPopupMessageRecords(g_clientContext.GetText("MSG_NEED_FINISH_BASIC_TUTO"), CGuiPopMessageBox::ModeYesNo, &yes,
                            &no);
}

void CMainStageBase::ShowWorkInProgress()
{
    ShowPopupMessageKey("MSG_WORK_IN_PROGRESS", CGuiPopMessageBox::ModeOk);
}

// A control that is not found is passed over, so callers need no test of their own.
void CMainStageBase::SetControlActive(int id, bool active)
{
    KepGuiControl* control = GetControl(id);
    if (control != nullptr)
        control->SetActive(active);
}
