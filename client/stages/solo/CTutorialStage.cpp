/*
 * Runs the lessons on top of the match that CGameStage provides. A lesson button, or the first
 * entry of a new account, starts a talk; OnTalkOk steps through its lines and, after the last one,
 * starts the lesson and unpauses the match. FrameMove then polls CInGameTutorial until the lesson
 * is done, waits a moment and starts the success talk, whose end leads to a finished box, the next
 * lesson or the menu. The guide holds the current lesson and the progress, while the stage holds
 * the timers and the pending-success flag. Free play leaves for the quest room with a match setup
 * filled in here.
 */
#include "client/stages/solo/CTutorialStage.h"

#include "client/MapMgr/talk/TalkScriptMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tutorial/CInGameTutorial.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/input/CPlayerControlInput.h"
#include "client/popups/common/CGuiPopMessageBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"

#include <algorithm>

namespace
{

const int kButton = 1;
const int kStatic = 0;

// Button ids double as lesson numbers and are compared with the account's progress, so the lesson
// buttons must keep their order from 0. The key pictures are bound as statics although their names
// begin with bt; ShowKeyHints merely colours them.
const GuiControlBinding kBindings[CTutorialStage::BindingCount] = {
    { 0, "btTutoMove", kButton },     { 1, "btTutoStrok", kButton },     { 2, "btTutoChar", kButton },
    { 3, "btTutoRob", kButton },      { 4, "btTutoVolley", kButton },    { 5, "btTutoSlice", kButton },
    { 6, "btTutoSmash", kButton },    { 7, "btTutoServe", kButton },     { 8, "btTutoReceive", kButton },
    { 9, "btTutoSkill", kButton },    { 10, "btTutoBattle", kButton },   { 11, "btTutoFree", kButton },
    { 12, "btTutoFree_BT", kButton }, { 13, "btTutoFree_Pet", kButton }, { 14, "btTutoFree_Pet_BT", kButton },
    { 15, "btTutoExit", kButton },    { 16, "stNum", kStatic },          { 17, "btKeyA", kStatic },
    { 18, "btKeyS", kStatic },        { 19, "btKeyD", kStatic },         { 20, "btKeySpaceBar", kStatic },
    { 21, "btKeyLeft", kStatic },     { 22, "btKeyDown", kStatic },      { 23, "btKeyRight", kStatic },
    { 24, "btKeyUp", kStatic },       { 25, "stTutoWarning", kStatic },
};

// Indexed by lesson number: the eleven lessons in button order, then the failure and the success
// talk.
const char* const kTalkLabels[] = { "TK_Tuto_Move",    "TK_Tuto_Strok", "TK_Tuto_Charge", "TK_Tuto_Rob",
                                    "TK_Tuto_Volley",  "TK_Tuto_Slice", "TK_Tuto_Smash",  "TK_Tuto_Serve",
                                    "TK_Tuto_Receive", "TK_Tuto_Skill", "TK_Tuto_Battle", "TK_Tuto_faile",
                                    "TK_Tuto_success" };

// The talk script manager's current talk.
class TalkScriptTalk : public ITutorialTalk
{
public:
    bool SelectTalk(const char* label) override { return TalkScriptMgr::GetInstance()->SelectTalk(label); }
    void NextLine() override { TalkScriptMgr::GetInstance()->NextLine(); }
    bool IsActive() override { return TalkScriptMgr::GetInstance()->IsActive(); }
    const char* GetLineText() override { return TalkScriptMgr::GetInstance()->GetLineText(0); }
    void GetLinePictures(int* left, int* middle, int* right) override
    {
        TalkScriptMgr::GetInstance()->GetLinePictures(left, middle, right);
    }
};

TalkScriptTalk g_talkScripts;

// A null key or a key without text gives an empty string, so the widgets get a valid pointer.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = key != nullptr ? g_clientContext.GetText(key) : nullptr;
    return text != nullptr ? text : L"";
}

bool IsPetEnabled()
{
    return g_clientConfig.m_enablePet != 0;
}

}

CTutorialStage::CTutorialStage()
    : m_successPending(0), m_successMs(0.0f), m_warningShown(0), m_warningSeconds(0.0f), m_talk(&g_talkScripts)
{
}

CTutorialStage::~CTutorialStage()
{
    CTutorialStage::Destroy();
}

void CTutorialStage::Destroy()
{
    CGameStage::Destroy();
    m_dialogue.Destroy();
    m_debugStats.Destroy();
}

// Null restores the talk scripts, so m_talk can be used without a check elsewhere. The stage does
// not own the object, which must outlive its use here.
void CTutorialStage::SetTalk(ITutorialTalk* talk)
{
    m_talk = talk != nullptr ? talk : &g_talkScripts;
}

const char* CTutorialStage::TalkLabel(int lesson)
{
    return lesson >= 0 && lesson <= LessonSuccess ? kTalkLabels[lesson] : nullptr;
}

void CTutorialStage::CreateWithId(CGuiWindow* parent, int id)
{
    CGameStage::CreateWithId(parent, id);
    SetName("Tutorial");
    LoadOverlayLayout("Gui_Tutorial.xml", kBindings, BindingCount);
    m_dialogue.CreateInParent(this);
    m_debugStats.CreateInParent(this);
}

int CTutorialStage::GetProgress() const
{
    // The account's byte may hold more than the eleven lessons; the buttons count up to 11.
    const CInGameTutorial* guide = CInGameTutorial::GetInstance();
    const int progress = guide != nullptr ? guide->GetTutorialProgress() : 0;
    // A stored 14 becomes 11 and a negative value 0; the cast gives std::min two arguments of type
    // int.
    return std::max(0, std::min(progress, int(MaxProgress)));
}

void CTutorialStage::SetControlActive(int id, bool active)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetActive(active);
}

void CTutorialStage::SetControlEnabled(int id, bool enabled)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetEnabled(enabled);
}

void CTutorialStage::SetLayoutActive(bool active)
{
    if (m_layout != nullptr)
        m_layout->SetActive(active);
}

// Sets each group explicitly, so whatever the talk or lesson view had switched on goes off again.
void CTutorialStage::SetMenuGroups()
{
    if (m_layout == nullptr)
        return;
    for (int group = 0; group < GroupCount; ++group)
        m_layout->SetGroupActive(group, group == GroupMenu || group == GroupButtons);
}

void CTutorialStage::SetTalkGroups()
{
    if (m_layout == nullptr)
        return;
    for (int group = 0; group < GroupCount; ++group)
        m_layout->SetGroupActive(group, group == GroupTalk);
}

// Shows the common lesson groups plus the one key group at GroupFirstLessonKeys + lesson. The
// lesson must lie below LessonCount, which OnTalkOk checks before calling.
void CTutorialStage::SetLessonGroups(int lesson)
{
    if (m_layout == nullptr)
        return;
    for (int group = 0; group < GroupCount; ++group)
    {
        const bool base = group == GroupLesson || group == GroupButtons || group == GroupKeys;
        m_layout->SetGroupActive(group, base || group == GroupFirstLessonKeys + lesson);
    }
}

// Has to run after a change of groups or button states, so that the pet buttons stay hidden while
// pets are disabled in the configuration.
void CTutorialStage::HidePetButtons()
{
    if (IsPetEnabled())
        return;
    SetControlActive(IdFreePet, false);
    SetControlActive(IdFreePetBattle, false);
}

// Puts the players back in their tutorial positions and holds the match behind the menu; OnTalkOk
// lets it run again when a lesson starts.
void CTutorialStage::ShowMenu()
{
    SetMenuGroups();
    HidePetButtons();
    if (TennisGameMgr* match = GetMatch())
    {
        match->LineUpForTutorial(0);
        match->SetPaused(true);
    }
}

void CTutorialStage::UpdateLessonButtons()
{
    // With progress 3 the ids 0 to 3 are enabled: the three finished lessons and the next one.
    const int progress = GetProgress();
    for (int id = IdMove; id <= IdFree; ++id)
        SetControlEnabled(id, id <= progress);
    // Free play in its four forms opens once all eleven lessons are done.
    for (int id = IdFree; id <= IdFreePetBattle; ++id)
        SetControlEnabled(id, progress == MaxProgress);
    HidePetButtons();
}

void CTutorialStage::StartTalk(int lesson)
{
    SetTalkGroups();
    // The guide must know the lesson before the talk ends, because OnTalkOk reads it back to
    // decide what follows. The failure and success talks are stored the same way, as lesson
    // numbers past the real ones.
    if (CInGameTutorial* guide = CInGameTutorial::GetInstance())
        guide->SetLesson(lesson);
    m_talk->SelectTalk(TalkLabel(lesson));
    ShowLine();
}

void CTutorialStage::ShowLine()
{
    if (!m_talk->IsActive())
        return;
    // The dialogue is opened for the first line and reused for the following ones.
    if (!m_dialogue.IsOpen())
        OpenPopup(&m_dialogue, true);
    int left = -1;
    int middle = -1;
    int right = -1;
    m_talk->GetLinePictures(&left, &middle, &right);
    // Acknowledging the line comes back as NotifyTalkOk, which moves the talk on through OnTalkOk.
    m_dialogue.SetMessage(left, middle, right, TextOf(m_talk->GetLineText()), NotifyTalkOk);
}

void CTutorialStage::ShowLessonText(const char* textKey)
{
    if (KepGuiStatic* warning = GetStatic(IdWarning))
    {
        warning->SetText(TextOf(textKey));
        warning->SetActive(true);
    }
    // Restarting the clock gives a text that replaces another its full display time.
    m_warningSeconds = 0.0f;
    m_warningShown = 1;
}

void CTutorialStage::HideLessonText()
{
    SetControlActive(IdWarning, false);
    m_warningSeconds = 0.0f;
    m_warningShown = 0;
}

bool CTutorialStage::OnOpen()
{
    // The mode is chosen before the base stage opens, so that it opens with the tutorial mode
    // already set.
    ChooseGameMode(GameTypeTutorial);
    if (!CGameStage::OnOpen())
        return false;
    CInGameTutorial* guide = CInGameTutorial::GetInstance();
    guide->LoadTalk();
    for (int panel = 0; panel < PanelCount; ++panel)
        EditPanel(panel).SetOpen(false);
    EditPanel(0).BringToFront();
    // The match stands still until the first lesson's talk is finished.
    GetMatch()->SetPaused(true);
    guide->SetActive(true);
    UpdateLessonButtons();
    SetLayoutActive(true);
    m_successPending = 0;
    m_successMs = 0.0f;
    // An account without progress goes straight into the first lesson's talk; others get the menu.
    if (GetProgress() == 0)
        StartTalk(IdMove);
    else
        SetMenuGroups();
    HidePetButtons();
    if (m_layout != nullptr)
    {
        m_layout->SetGroupActive(GroupKeys, false);
        for (int lesson = 0; lesson < LessonCount; ++lesson)
            m_layout->SetGroupActive(GroupFirstLessonKeys + lesson, false);
    }
    HideLessonText();
    if (KepGuiStatic* count = GetStatic(IdNum))
        count->SetText(L"0/0");
    return true;
}

// The pause and the guide's state are undone before the base stage closes. The dialogue may still
// be open here if the stage is left in the middle of a talk.
void CTutorialStage::OnClose()
{
    if (TennisGameMgr* match = GetMatch())
        match->SetPaused(false);
    if (CInGameTutorial* guide = CInGameTutorial::GetInstance())
        guide->Reset();
    if (m_dialogue.IsOpen())
        m_dialogue.SetOpen(false);
    CGameStage::OnClose();
}

void CTutorialStage::LeaveTutorial()
{
    ::ChangeStage(g_clientConfig.m_enableSingleMode != 0 ? StageSingleMode : StageMainMenu);
}

// Besides button clicks this takes calls from AfterFinishedBox, which passes the progress as a
// button id. Apart from exit, commands are ignored while the guide is inactive.
void CTutorialStage::OnCommand(int id)
{
    CInGameTutorial* guide = CInGameTutorial::GetInstance();
    const bool active = guide != nullptr && guide->IsActive();
    if (id == IdExit)
    {
        if (g_clientContext.GetGameMode() != GameTypeTutorial)
            return;
        // Without a running guide there is nothing to end: the screen is left at once.
        if (!active)
        {
            LeaveTutorial();
            return;
        }
        // Exit during a lesson, or in the short wait before the success talk, ends that lesson
        // with the failure talk and stays on the stage.
        if (guide->IsLessonRunning() || m_successPending != 0)
        {
            HideLessonText();
            // Without clearing the flag FrameMove would start the success talk over the failure
            // talk.
            m_successPending = 0;
            m_successMs = 0.0f;
            guide->StartFinalStep();
            StartTalk(LessonFailure);
            guide->ResetMatchState();
            return;
        }
        // With no lesson running the user is asked first; the stage is left when NotifyExitYes
        // arrives.
        ShowPopupMessageKey("TXT_MSG_TUTO_EXIT", CGuiPopMessageBox::ModeYesNo, NotifyExitYes);
        return;
    }
    if (!active)
        return;
    if (id >= IdMove && id <= IdBattle && id != IdSkill)
    {
        StartTalk(id);
        return;
    }
    if (id == IdSkill)
    {
        const TennisGameMgr* match = GetMatch();
        const CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
        if (local == nullptr)
            return;
        // One racket stat above zero is enough for the skill lesson; with both at zero the user is
        // told to buy a racket instead.
        if (local->GetRacketStatA() == 0 && local->GetRacketStatB() == 0)
            ShowPopupMessageKey("MSG_BUY_RACKET", CGuiPopMessageBox::ModeOk);
        else
            StartTalk(IdSkill);
        return;
    }
    if (id >= IdFree && id <= IdFreePetBattle)
        StartFreePlay(id);
}

// The four buttons combine two choices: with or without a pet decides between doubles and singles,
// and the plain or battle form gives match type 0 or 1. IdFreePetBattle, for example, sets
// m_singles to 0 and the match type to 1.
void CTutorialStage::StartFreePlay(int id)
{
    const bool withPet = id == IdFreePet || id == IdFreePetBattle;
    // The pet forms need a current pet. The message tells a user who owns none from one who owns
    // some but has none current.
    if (withPet && g_userInfo.GetCurrentPet() == nullptr)
    {
        ShowPopupMessageKey(g_userInfo.GetPetCount() == 0 ? "MSG_NO_PET" : "MSG_NO_PET_PICKUP",
                            CGuiPopMessageBox::ModeOk);
        return;
    }
    CMatchSetup* setup = CMatchSetup::GetInstance();
    CMatchSide opponent;
    opponent.m_kind = CMatchSide::KindCharacter;
    opponent.SetName(GetCharacterName(1));
    opponent.SetCharacterModel(1);
    opponent.SetLevel(1);
    opponent.SetStats(15, 15, 15, 15);
    opponent.m_aiLevel = AiLevel;
    setup->SetSide(0, opponent);
    if (withPet)
    {
        const int petType = id == IdFreePet ? 1 : 0;
        CMatchSide pet;
        pet.m_kind = CMatchSide::KindPet;
        pet.SetLevel(1);
        pet.SetStats(15, 15, 15, 15);
        pet.m_aiLevel = AiLevel;
        pet.SetCharacterModel(petType);
        pet.SetName(GetPetName(petType));
        setup->SetSide(1, pet);
    }
    setup->m_singles = withPet ? 0 : 1;
    g_clientContext.SetMatchType(id == IdFree || id == IdFreePet ? 0 : 1);
    ::ChangeStage(StageQuestRoom);
}

void CTutorialStage::ShowKeyHints()
{
    const CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
    // The lights follow the held state of the action slots, whose order differs from the control
    // ids: slot 0 is shown as S, 1 as A, 2 as Space and 3 as D.
    const struct
    {
        int id;
        bool held;
    } hints[] = {
        { IdKeyUp, keys->m_upHeld != 0 },           { IdKeyDown, keys->m_downHeld != 0 },
        { IdKeyLeft, keys->m_leftHeld != 0 },       { IdKeyRight, keys->m_rightHeld != 0 },
        { IdKeyS, keys->m_actionHeld[0] != 0 },     { IdKeyA, keys->m_actionHeld[1] != 0 },
        { IdKeySpace, keys->m_actionHeld[2] != 0 }, { IdKeyD, keys->m_actionHeld[3] != 0 },
    };
    for (const auto& hint : hints)
    {
        if (KepGuiControl* control = GetControl(hint.id))
            control->SetElementColor(hint.held ? KeyHeldColour : KeyFreeColour, -1, 0);
    }
}

bool CTutorialStage::FrameMove(float elapsed)
{
    CInGameTutorial* guide = CInGameTutorial::GetInstance();
    if (guide != nullptr && guide->IsActive())
    {
        ShowKeyHints();
        // The frame time is in milliseconds while the guide counts seconds, so 20 becomes 0.02.
        guide->Update(elapsed * 0.001f);
        if (guide->IsLessonRunning())
        {
            int count = 0;
            int target = 0;
            guide->GetProgress(&count, &target);
            if (KepGuiStatic* shown = GetStatic(IdNum))
                shown->SetTextFormat(L"%d/%d", count, target);
            // The success talk is not started here but after SuccessTalkMs. The buttons are
            // refreshed at once because the finished lesson may have raised the progress.
            if (guide->CheckLessonDone())
            {
                m_successPending = 1;
                m_successMs = 0.0f;
                UpdateLessonButtons();
            }
            // The text's clock runs only while a lesson is running.
            if (m_warningShown != 0)
            {
                m_warningSeconds += elapsed * 0.001f;
                if (m_warningSeconds >= WarningSeconds)
                    HideLessonText();
            }
        }
        // Stands outside the running-lesson block, so the wait goes on even when the guide no
        // longer reports a running lesson.
        if (m_successPending != 0)
        {
            m_successMs += elapsed;
            if (m_successMs >= SuccessTalkMs)
            {
                HideLessonText();
                // The flag is cleared before the talk starts, so one success gives one talk.
                m_successPending = 0;
                m_successMs = 0.0f;
                StartTalk(LessonSuccess);
                CSoundManager::GetInstance()->PlaySound(SoundSuccess, FALSE);
            }
        }
    }
    return CGameStage::FrameMove(elapsed);
}

// Called for each acknowledged line. While lines remain it just shows the next one; after the
// last, the guide's lesson number decides between starting a lesson and following up a failure or
// success talk.
void CTutorialStage::OnTalkOk()
{
    CInGameTutorial* guide = CInGameTutorial::GetInstance();
    m_talk->NextLine();
    ShowLine();
    if (m_talk->IsActive())
        return;
    const int lesson = guide->GetLesson();
    if (lesson >= 0 && lesson < LessonCount)
    {
        SetLessonGroups(lesson);
        guide->StartLesson();
        // Ends the pause set by OnOpen or ShowMenu, now that the lesson can be played.
        GetMatch()->SetPaused(false);
        return;
    }
    if (lesson != LessonFailure && lesson != LessonSuccess)
        return;
    // A requested exit goes back to the menu without looking at milestones or moving on to a next
    // lesson.
    if (guide->IsExitRequested())
    {
        ShowMenu();
        return;
    }
    switch (guide->GetMilestone())
    {
    case 1:
        // The layout is hidden while the finished box is up; OnNotify shows it again once the box
        // is acknowledged.
        SetLayoutActive(false);
        ShowPopupMessageKey("MSG_BASIC_TUTO_FINISHED", CGuiPopMessageBox::ModeOk, NotifyBasicFinished);
        break;
    case 2:
        SetLayoutActive(false);
        ShowPopupMessageKey("MSG_ALL_TUTO_FINISHED", CGuiPopMessageBox::ModeOk, NotifyAllFinished);
        break;
    default:
        AfterFinishedBox();
        break;
    }
}

void CTutorialStage::AfterFinishedBox()
{
    const CInGameTutorial* guide = CInGameTutorial::GetInstance();
    // New progress is also the id of the next button: finishing lesson 2 for the first time gives
    // progress 3, which starts lesson 3 as if clicked. Progress 11 is the first free-play button.
    // A repeated lesson brings no new progress and returns to the menu.
    if (guide != nullptr && guide->HasNewProgress())
        OnCommand(GetProgress());
    else
        ShowMenu();
}

void CTutorialStage::OnNotify(int code, void* object, int value)
{
    const CInGameTutorial* guide = CInGameTutorial::GetInstance();
    switch (code)
    {
    case NotifyExitYes:
        LeaveTutorial();
        break;
    case NotifyTalkOk:
        // OnTalkOk uses the guide without a check of its own, so a missing or inactive guide is
        // filtered out here.
        if (guide != nullptr && guide->IsActive())
            OnTalkOk();
        break;
    case NotifyBasicFinished:
    case NotifyAllFinished:
        SetLayoutActive(true);
        AfterFinishedBox();
        break;
    default:
        break;
    }
    // The base stage receives the notification too, including the codes handled above.
    CGameStage::OnNotify(code, object, value);
}
