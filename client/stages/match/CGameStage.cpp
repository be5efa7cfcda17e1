/*
 * Builds the match screen's controls once in CreateWithId, readies camera, panels and music in
 * OnOpen, then advances and draws the match through FrameMove and Render until OnClose undoes the
 * opening. Controls are looked up by id and may be absent, so the methods test the pointers they
 * keep. Two countdowns run in FrameMove: one empties the chat history, the other walks the result
 * screens from ranking to detail to none. Chat leaves through SendChat and is shown through
 * AddChatLine, while OnNotify turns notification codes into chat lines or a phase change.
 * SetResultState is the one place where the result screens, their timer and their sounds change
 * together.
 */
#include "client/stages/match/CGameStage.h"

#include "client/MapMgr/MapMgr.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/camera/CFrustum.h"
#include "client/camera/CLensFlare.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/CWordFilter.h"
#include "client/config/ClientLinks.h"
#include "client/config/HandDown.h"
#include "client/config/RunTrace.h"
#include "client/data/CEmotionList.h"
#include "client/data/CRoomUserList.h"
#include "client/data/ChatMacros.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "client/popups/chat/CGuiCtrlChatBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/results/CGuiCtrlGameRecord.h"
#include "client/popups/results/CGuiCtrlGameResultDetail.h"
#include "client/popups/results/CGuiCtrlGameResultRank.h"
#include "client/popups/results/CGuiCtrlGuardianGameItem.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <string>

namespace
{

const int kGameTypeOnline = 0;
const int kGameTypePet = 2;
const int kControlComputer = 2;
const int kChatTypeTeam = 1;
const int kChatTypeSpecial = 6;
const uint32_t kNoticeColour = 0xFFFF0000;
// Two panels stand at the left edge and two at the right, each 110 wide and 109 high. The index
// matters: UpdatePanelCharacters puts team 0 in panels 0 and 1 and the other side in 2 and 3, so
// reordering these rectangles would mix the sides on screen.
const CGuiRect kPanelRects[CGameStage::PanelCount] = { CGuiRect(30, 4, 140, 113), CGuiRect(160, 4, 270, 113),
                                                       CGuiRect(760, 4, 870, 113), CGuiRect(890, 4, 1000, 113) };

// A do-nothing receiver, so SetResultState can call SaveScreenShot on whatever g_screenShots
// answers without a null test. It is defined before g_screenShots because that object takes its
// address.
class NoResultScreenShots : public IResultScreenShots
{
public:
    void SaveScreenShot() override {}
};
NoResultScreenShots g_noScreenShots;
HandedDown<IResultScreenShots> g_screenShots("the result screen shots", &g_noScreenShots);

// The chat box's edit line as the macro keys see it.
class ChatBoxMacroLine : public IChatMacroEditLine
{
public:
    // Borrows the edit box without owning it. FrameMove builds one on the stack for a single
    // HandleChatMacroKeys call, after testing that the edit box exists.
    explicit ChatBoxMacroLine(KepGuiEditBox* edit) : m_edit(edit) {}
    bool HasFocusAndIsActive() override { return m_edit->HasFocus() && m_edit->IsActive(); }
    void GetTextCopy(wchar_t* out, int units) override { m_edit->GetTextCopy(out, units); }
    void SetText(const wchar_t* text) override { m_edit->SetText(text, false); }

private:
    KepGuiEditBox* m_edit;
};

// The stage as the chat macro keys notify it.
class MacroStage : public IChatMacroStage
{
public:
    explicit MacroStage(CGameStage* stage) : m_stage(stage) {}
    void OnNotify(int code, void* object, int value) override { m_stage->OnNotify(code, object, value); }

private:
    CGameStage* m_stage;
};

// Tells SendChat which motions not to play: the text is still sent, but PlayFunEmote is not
// called. The comparison ignores case.
bool IsQuietEmotion(const char* motion)
{
    return _stricmp(motion, "MT_QVM_EMO_TAI_BOW") == 0 || _stricmp(motion, "MT_QVM_EMO_LOVE") == 0;
}

// A missing text becomes an empty string, so the result can be passed on as a wide string without
// a null test.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// Answers null when there is no chat box, and passes on a null from the box itself, so callers
// need one test for both cases.
KepGuiEditBox* ChatEditOf(CGuiCtrlChatBox* box)
{
    return box != nullptr ? box->GetEditBox() : nullptr;
}

}

IResultScreenShots* SetResultScreenShots(IResultScreenShots* shots)
{
    return g_screenShots.Set(shots);
}

// The clear countdown starts armed, so the first 5 seconds of frames end in one clearing of the
// history even if no line was added. The team table starts as 0, 1, 2, 3 and keeps those values
// for players that SetupPanels does not find.
CGameStage::CGameStage()
    : m_records(), m_resultRank(nullptr), m_resultDetail(nullptr), m_guardianItem(nullptr), m_chatBox(nullptr),
      m_panelChars(), m_roomUsers(nullptr), m_teams{ 0, 1, 2, 3 }, m_chatClearPending(1), m_chatClearTimer(0.0f),
      m_teamsAssigned(0), m_roundPlaced(0), m_resultTimer(0.0f), m_resultState(ResultNone), m_madeMatch(nullptr),
      m_panelsMade(false)
{
    // Zeroing by bytes holds only while GameResultValues stays a plain value type; a member with
    // its own constructor, such as a string, would be corrupted by it.
    std::memset(&m_result, 0, sizeof m_result);
}

CGameStage::~CGameStage()
{
    // The qualified name spells out what the language does anyway: inside a destructor a derived
    // screen's override is no longer reached, so such a screen must do its own cleanup in its own
    // destructor.
    CGameStage::Destroy();
}

// Runs on an explicit call and again from the destructor, so the pointers are nulled as they are
// dropped. The made manager is deleted only while it is still the client-wide instance; if that
// pointer has since changed or been cleared, it is merely forgotten, which avoids deleting it
// twice.
void CGameStage::Destroy()
{
    // Only the manager this stage made goes: a screen that borrowed one never frees it.
    if (m_madeMatch != nullptr && TennisGameMgr::GetInstance() == m_madeMatch)
        delete m_madeMatch;
    m_madeMatch = nullptr;
    m_lensFlare.reset();
    CStage::Destroy();
    // These pointers were borrowed from the dialog's control table in CreateWithId, so they are
    // cleared after the base has been torn down and are not deleted here.
    for (CGuiCtrlGameRecord*& record : m_records)
        record = nullptr;
    m_resultRank = nullptr;
    m_resultDetail = nullptr;
    m_guardianItem = nullptr;
    m_chatBox = nullptr;
}

CGuiCtrlGameRecord* CGameStage::GetRecord(int id) const
{
    return id >= 0 && id < PanelCount ? m_records[id] : nullptr;
}

// An id without a control is ignored, which lets callers switch controls that a layout does not
// contain.
void CGameStage::SetControlActive(int id, bool active)
{
    if (KepGuiControl* control = GetControl(id))
        control->SetActive(active);
}

// Type 0, which SendChat uses for ordinary chat, has no case of its own and gets the default
// white, as does any type outside 1 to 6.
uint32_t CGameStage::ChatColour(int type)
{
    switch (type)
    {
    case 1:
        return 0xFF00FFFF;
    case 2:
    case 3:
        return 0xFF64FFFF;
    case 4:
    case 5:
        return 0xFFFF64FF;
    case 6:
        return 0xFFFFA500;
    default:
        return 0xFFFFFFFF;
    }
}

// The steps depend on each other: the base is created first, the layout then fills the control
// table, and the typed pointers are taken from that table. The match manager comes next and the
// panels last, so both early returns leave m_panelsMade false and SetupPanels then does nothing.
void CGameStage::CreateWithId(CGuiWindow* parent, int id)
{
    // The record ids must stay consecutive, because loops here and in OnMatchPhase reach them as
    // IdFirstRecord plus 0 to 3, that is 1001 to 1004. BindingCount must equal the number of rows:
    // a larger count would leave zeroed rows with a null name for LoadLayout to read.
    static const GuiControlBinding kBindings[BindingCount] = {
        { IdChatBox, "cChatBox", 34 },
        { IdFirstRecord + 0, "cGameRecord0", CGuiCtrlGameRecord::TypeId },
        { IdFirstRecord + 1, "cGameRecord1", CGuiCtrlGameRecord::TypeId },
        { IdFirstRecord + 2, "cGameRecord2", CGuiCtrlGameRecord::TypeId },
        { IdFirstRecord + 3, "cGameRecord3", CGuiCtrlGameRecord::TypeId },
        { IdResultRank, "cGameResultRank", CGuiCtrlGameResultRank::TypeId },
        { IdResultDetail, "cGameResultDetail", CGuiCtrlGameResultDetail::TypeId },
        { IdGuardianItem, "cGameResultGuardianItem", CGuiCtrlGuardianGameItem::TypeId },
    };
    CStage::CreateWithId(parent, id);
    SetName("GAME");
    m_roomUsers = g_clientContext.GetRoomUserList();
    LoadLayout("Gui_InGame.xml", kBindings, BindingCount, nullptr, false);
    // The cast gives null both when the control is missing and when it has another type, so one
    // later null test covers both.
    m_chatBox = dynamic_cast<CGuiCtrlChatBox*>(GetControl(IdChatBox));
    // The chat line stays inactive until OnEnterKey opens it, and OnEditEnter closes it again.
    if (m_chatBox != nullptr)
        m_chatBox->SetActive(false);
    for (int index = 0; index < PanelCount; ++index)
        m_records[index] = dynamic_cast<CGuiCtrlGameRecord*>(GetControl(IdFirstRecord + index));
    m_resultRank = dynamic_cast<CGuiCtrlGameResultRank*>(GetControl(IdResultRank));
    m_resultDetail = dynamic_cast<CGuiCtrlGameResultDetail*>(GetControl(IdResultDetail));
    m_guardianItem = dynamic_cast<CGuiCtrlGuardianGameItem*>(GetControl(IdGuardianItem));
    // The result screens wait for the match's end (result state 0).
    SetControlActive(IdResultRank, false);
    SetControlActive(IdResultDetail, false);
    // The match's owner: it makes the match unless one already lives (a tool's or a test's), which
    // it borrows; the other screens ask their host for it. Asked of the client-wide pointer, as
    // the stage host may not be wired yet while the stages are made.
    if (TennisGameMgr::GetInstance() == nullptr)
    {
        if (GetDisplayEngine() == nullptr)
        {
            KepTraceA("No display engine: the match screen makes no match manager.\n");
            return;
        }
        // The pointer is stored before Init runs, so a manager whose Init fails is still owned by
        // this stage and freed in Destroy.
        m_madeMatch = new TennisGameMgr(GetDisplayEngine());
        if (!m_madeMatch->Init())
        {
            KepTraceA("The match manager did not load all its scripts; the match screen has no panels.\n");
            return;
        }
    }
    for (int index = 0; index < PanelCount; ++index)
        m_panels[index].Create(this, kPanelRects[index], -1);
    m_panelsMade = true;
    if (g_clientConfig.m_enableGuardianGame != 0)
        SetControlActive(IdGuardianItem, true);
    m_chatHistory.CreateWithFont(this, CGuiRect(8, 450, 440, 578), ChatHistoryId,
                                 g_clientContext.GetDefaultFontFace().c_str(), g_clientContext.GetDefaultFontHeight());
}

// Lays a derived screen's controls over the existing ones. The table is copied before the load so
// that the merge works from the ids as they stood then. Map insertion does not overwrite: if both
// layouts use id 1000, the newly loaded control keeps it and the older one is left out of the
// table.
bool CGameStage::LoadOverlayLayout(const char* xmlName, const GuiControlBinding* table, int count)
{
    const std::map<int, KepGuiControl*> matchControls = m_controls;
    if (!LoadLayout(xmlName, table, count, nullptr, true))
        return false;
    for (const auto& control : matchControls)
        m_controls.insert(control);
    return true;
}

// Sets a fixed opening view: the eye is 80 up and 70 back, looking at a point 50 up, so it tilts
// down by about 23 degrees. The field of view, 0.5235988 radians, is 30 degrees, with a 4:3
// aspect. The frustum is built from the same two matrices, even without an engine, so that
// visibility tests agree with what is drawn.
void CGameStage::SetupCamera()
{
    IKepEngine* engine = GetDisplayEngine();
    D3DXMATRIX view;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(0.0f, 80.0f, -70.0f);
    const D3DXVECTOR3 at(0.0f, 50.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.5235988f, 1.3333334f, 1.0f, 50000.0f);
    if (engine != nullptr)
    {
        engine->SetTransform(2, &view);
        engine->SetTransform(3, &projection);
    }
    CFrustum::GetInstance()->Build(&view, &projection);
}

// The engine's shadow pass calls back with nothing to ask: the client-wide pointer answers.
void DrawMatchShadowCasters()
{
    // OnClose does not withdraw this callback, so the manager is looked up and tested at each call
    // instead of being remembered.
    if (TennisGameMgr* match = TennisGameMgr::GetInstance())
        match->DrawShadowCasters();
}

// Without a match it answers false before changing anything. A failed BeginMatch also answers
// false, but by then the cursor, clear colour, camera and shadow settings have been changed.
bool CGameStage::OnOpen()
{
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return false;
    CStageManager::GetInstance()->SetClearColour(CStageManager::MatchClearColour);
    // Cleared for each opening, as DrawPlayerPlates passes it to the players' plates and a value
    // from the previous match would be wrong there.
    m_teamsAssigned = 0;
    if (KepGuiEditBox* edit = ChatEditOf(m_chatBox))
        edit->ClearText();
    CStageManager::GetInstance()->SetCursorMode(2);
    SetupCamera();
    IKepEngine* engine = GetDisplayEngine();
    if (engine != nullptr)
    {
        engine->SetShadowCasterCallback(DrawMatchShadowCasters);
        engine->ShowFps(false);
        // Blob shadows follow the engine's answer to the requested mode: on for a non-zero answer,
        // off for zero. OnClose switches them back on.
        match->SetBlobShadows(engine->SetShadowMode(3) != 0);
        int width = 0;
        int height = 0;
        engine->GetScreenSize(&width, &height);
        // Resetting also frees a flare left from an earlier opening. Without an engine there is
        // none, which is why FrameMove tests for it.
        m_lensFlare.reset(new CLensFlare(engine));
        m_lensFlare->Create(width, height);
        const D3DXVECTOR3 light(-250.0f, 1500.0f, -1000.0f);
        m_lensFlare->SetLightPosition(&light);
    }
    if (!match->BeginMatch())
        return false;
    // Panels and music come after a successful BeginMatch because they read the match's players
    // and its stage information.
    SetupPanels(match);
    CSoundManager* sound = CSoundManager::GetInstance();
    sound->StopBGM();
    const int matchType = g_clientContext.GetMatchType();
    const CStageInfo& info = match->GetStage().GetInfo();
    // Match types 1 and 2 take the battle music, the rest the stage's ordinary one. The previous
    // music has already been stopped, so an empty file name leaves the match silent.
    const std::string& music = matchType == 1 || matchType == 2 ? info.m_bgmBattle : info.m_bgm;
    if (!music.empty())
        sound->PlayBGMFile(music.c_str(), TRUE);
    LoadDefaultChatMacros();
    if (engine != nullptr)
    {
        engine->SetEffectGroupRunning(0, true);
        engine->SetEffectGroupRunning(1, true);
    }
    if (g_clientConfig.m_enableGuardianGame != 0 && m_guardianItem != nullptr)
        m_guardianItem->Show(false);
    return true;
}

void CGameStage::ShowPanel(int index)
{
    m_panels[index].SetOpen(true);
    m_panels[index].BringToFront();
}

// Chooses the open panels and fills m_teams, which is indexed by player id and not by panel.
// Singles uses the two outer panels, 0 and 3, for players 0 and 1; the other online matches open
// all four; the pet type opens 0 and 1. For any other game type both panels and teams stay as they
// were.
void CGameStage::SetupPanels(TennisGameMgr* match)
{
    if (!m_panelsMade)
        return;
    const int gameType = g_clientContext.GetGameMode();
    // Writes only when the player exists, so the slot of an absent player keeps its earlier value.
    auto teamOf = [match](int id, int32_t* team)
    {
        if (const CTennisPlayer* player = match->FindPlayerById(id))
            *team = player->GetTeam();
    };
    if (gameType == kGameTypeOnline && g_clientContext.IsSinglesMatch())
    {
        teamOf(0, &m_teams[0]);
        teamOf(1, &m_teams[1]);
        ShowPanel(0);
        ShowPanel(3);
        m_panels[1].SetOpen(false);
        m_panels[2].SetOpen(false);
    }
    else if (gameType == kGameTypeOnline)
    {
        for (int id = 0; id < PanelCount; ++id)
        {
            ShowPanel(id);
            teamOf(id, &m_teams[id]);
        }
    }
    else if (gameType == kGameTypePet)
    {
        // Two players cover four team slots here: player 0 gives its team to slots 0 and 2, player
        // 1 to slots 1 and 3.
        teamOf(0, &m_teams[0]);
        teamOf(0, &m_teams[2]);
        teamOf(1, &m_teams[1]);
        teamOf(1, &m_teams[3]);
        ShowPanel(0);
        ShowPanel(1);
        m_panels[2].SetOpen(false);
        m_panels[3].SetOpen(false);
    }
}

// Gives back what OnOpen took: cursor mode, clear colour, chat text, flare and blob shadows. The
// match manager itself lives on and is only told to return to the room.
void CGameStage::OnClose()
{
    CStageManager::GetInstance()->SetCursorMode(0);
    CStageManager::GetInstance()->SetClearColour(CStageManager::RoomClearColour);
    if (KepGuiEditBox* edit = ChatEditOf(m_chatBox))
        edit->ClearText();
    m_chatHistory.Clear();
    if (TennisGameMgr* match = GetMatch())
    {
        match->ReturnToRoom();
        match->SetBlobShadows(true);
    }
    m_lensFlare.reset();
    if (g_clientConfig.m_enableGuardianGame != 0 && m_guardianItem != nullptr)
        m_guardianItem->Show(false);
    // The next match must start unplaced, or FrameMove would free the players' movement before its
    // first round is placed.
    m_roundPlaced = 0;
    // The result screens go with their match: the server's way back comes 10 s into the detail's
    // 60, whose rest would otherwise run on over the next match.
    SetResultState(ResultNone);
    // What the match's peers sent each other reliably and what arrived, by command: late copies
    // have had the result screen's time to come.
    if (CGameNet* main = GetGameNet())
        main->TraceReliableCounts();
}

// Looks the users up again on each frame, so a panel follows changes in the room list instead of
// holding an old pointer. Local game types show just the current character, in panel 0.
void CGameStage::UpdatePanelCharacters()
{
    auto user = [this](int id) -> const CCharInfo*
    { return m_roomUsers != nullptr ? m_roomUsers->FindById(id) : nullptr; };
    const int gameType = g_clientContext.GetGameMode();
    if (TennisGameMgr::IsLocalGameType(gameType))
    {
        m_panelChars[0] = g_userInfo.GetCurrentChar();
    }
    else if (gameType == kGameTypeOnline && g_clientContext.IsSinglesMatch())
    {
        m_panelChars[0] = user(0);
        m_panelChars[3] = user(1);
    }
    else if (gameType == kGameTypeOnline)
    {
        // Team 0 fills panels 0 and 1, the other team 2 and 3; a third player of a team has none.
        int next[2] = { 0, 2 };
        for (const CCharInfo*& shown : m_panelChars)
            shown = nullptr;
        for (int id = 0; id < PanelCount; ++id)
        {
            const int side = m_teams[id] == 0 ? 0 : 1;
            if (next[side] < 2 * (side + 1))
                m_panelChars[next[side]++] = user(id);
        }
    }
    else if (gameType == kGameTypePet)
    {
        m_panelChars[0] = user(0);
        m_panelChars[1] = user(1);
    }
}

// Computer-controlled players get no plate, and an empty player slot is skipped.
void CGameStage::DrawPlayerPlates(TennisGameMgr* match)
{
    if (g_clientConfig.m_unkeyedScreenSwitch1 == 0)
        return;
    for (int index = 0; index < match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = match->GetPlayer(index);
        if (player != nullptr && player->GetControlType() != kControlComputer)
            player->DrawInfoHud(m_teamsAssigned != 0);
    }
}

// The elapsed time is in milliseconds. The order matters: locks are set before the match updates,
// so they hold for that same frame, and the flare and plates come after it, so they use the
// updated camera and players. The base runs last and its answer is returned.
bool CGameStage::FrameMove(float elapsed)
{
    TennisGameMgr* match = GetMatch();
    IKepInput* input = CStageManager::GetInstance()->GetInput();
    if (input != nullptr && (input->IsKeyPressed(KeyLeftCtrl) || input->IsKeyPressed(KeyRightCtrl)))
    {
        ToggleTeamChat();
        if (m_chatBox != nullptr)
            m_chatBox->UpdateChatModeLabel();
    }
    if (match != nullptr)
    {
        // Outside local games nobody may move or act until a round has been placed, and both locks
        // are renewed on each frame until then. Afterwards this code lifts the movement lock and
        // leaves the input lock alone.
        if (m_roundPlaced == 0 && !TennisGameMgr::IsLocalGameType(g_clientContext.GetGameMode()))
        {
            match->SetAllMovementLocked(true);
            match->SetAllInputLocked(true);
        }
        else
        {
            match->SetAllMovementLocked(false);
        }
        match->Update(elapsed);
    }
    UpdatePanelCharacters();
    // One clearing per arming: once the time passes 5000 ms the flag drops, and nothing more is
    // cleared until RestartChatClear raises it again.
    if (m_chatClearPending != 0)
    {
        m_chatClearTimer += elapsed;
        if (m_chatClearTimer > float(ChatClearMs))
        {
            m_chatClearPending = 0;
            m_chatHistory.Clear();
        }
    }
    IKepEngine* engine = GetDisplayEngine();
    if (m_lensFlare != nullptr && engine != nullptr)
    {
        // The matrices are read back from the engine, not kept from SetupCamera, so the flare
        // follows any camera change made since the opening.
        D3DXMATRIX view;
        D3DXMATRIX projection;
        engine->GetTransform(2, &view);
        engine->GetTransform(3, &projection);
        m_lensFlare->Render(&view, &projection);
    }
    if (match != nullptr)
        DrawPlayerPlates(match);
    if (input != nullptr && input->IsKeyPressed(KeyF4))
        ToggleAllChatBlock();
    if (KepGuiEditBox* edit = ChatEditOf(m_chatBox))
    {
        ChatBoxMacroLine line(edit);
        MacroStage stage(this);
        HandleChatMacroKeys(GetChatMacros(), &stage, &line, input);
    }
    AdvanceResultTimer(elapsed);
    if (g_clientConfig.m_enableGuardianGame != 0 && m_guardianItem != nullptr)
        m_guardianItem->Update(elapsed);
    return CStage::FrameMove(elapsed);
}

// Converts the frame's milliseconds to seconds and moves on at zero or below. Overshoot is not
// carried over: with 0.010 s left, a 16 ms frame reaches -0.006, and the detail screen still
// starts with its full 60 seconds.
void CGameStage::AdvanceResultTimer(float elapsedMs)
{
    if (m_resultState == ResultNone)
        return;
    m_resultTimer -= elapsedMs * 0.001f;
    if (m_resultTimer > 0.0f)
        return;
    SetResultState(m_resultState == ResultRanking ? ResultDetail : ResultNone);
}

// While the chat line has focus, the match and the map ignore input, so typed letters do not also
// steer the player. The state is sent on each drawn frame, so losing focus releases both on the
// next one. With the screen switch off, neither drawing nor this update happens.
void CGameStage::Render()
{
    if (g_clientConfig.m_unkeyedScreenSwitch1 == 0)
        return;
    KepGuiEditBox* edit = ChatEditOf(m_chatBox);
    const bool typing = edit != nullptr && edit->HasFocus();
    if (TennisGameMgr* match = GetMatch())
        match->SetInputBlocked(typing);
    if (MapMgr* maps = MapMgr::GetInstance())
        maps->SetInputLock(typing);
    CStage::Render();
}

void CGameStage::OnEnterKey()
{
    if (m_chatBox == nullptr)
        return;
    m_chatBox->SetActive(true);
    KepGuiDialog::RequestFocus(m_chatBox);
    m_chatBox->SetFocus();
}

// Enter on an empty line sends nothing but still closes the chat line and gives up the focus. The
// length is tested here because SendChat does not test it.
void CGameStage::OnEditEnter(int controlId)
{
    if (controlId != IdChatBox || m_chatBox == nullptr)
        return;
    KepGuiEditBox* edit = ChatEditOf(m_chatBox);
    if (edit != nullptr && edit->GetTextLength() > 0)
        SendChat();
    m_chatBox->SetActive(false);
    KepGuiDialog::ClearFocus();
}

// Team mode wins over the character's chat mark, which wins over plain type 0. The text is copied
// out of the edit box first, since the packet and the emotion lookup need it before the box is
// cleared. The line is not added to the history here.
void CGameStage::SendChat()
{
    KepGuiEditBox* edit = ChatEditOf(m_chatBox);
    if (edit == nullptr)
        return;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    int type = 0;
    if (GetChatBlockList().m_teamChat)
        type = kChatTypeTeam;
    else if (current != nullptr && current->m_chatMark != 0)
        type = kChatTypeSpecial;
    const std::wstring text = edit->GetText();
    CSendPacket packet(GameProtocol::kRoomChat);
    packet.AddByte(uint8_t(type));
    packet.AddWString(text.c_str(), int16_t(text.size()));
    SendPopupRequest(&packet);
    TennisGameMgr* match = GetMatch();
    // A text with an emotion motion also moves the local player, after it has been sent as
    // ordinary chat.
    const char* motion = CEmotionList::GetInstance()->GetEmotionMotion(text.c_str());
    if (match != nullptr && motion != nullptr && !IsQuietEmotion(motion))
        PlayFunEmote(match, motion);
    edit->ClearText();
}

// Does nothing during a swing, or while a motion other than 0 or 89 is requested, so an emote
// cannot interrupt play. The gauge bonus is limited to MT_Fun, outside game types 1 and 3, and
// needs at least one of the two racket stats to be non-zero. When the bonus count reaches 2 it
// restarts and the gauge gains 1.
void CGameStage::PlayFunEmote(TennisGameMgr* match, const char* motion)
{
    CTennisPlayer* player = match->GetLocalPlayer();
    if (player == nullptr || player->IsSwinging())
        return;
    const int action = player->GetRequestedMotion();
    if (action != 0 && action != 89)
        return;
    player->PlayMotion(motion, 0.0f, 0, 0);
    const int gameType = g_clientContext.GetGameMode();
    if (_stricmp(motion, "MT_Fun") != 0 || gameType == 1 || gameType == 3)
        return;
    if (player->GetRacketStatA() == 0 && player->GetRacketStatB() == 0)
        return;
    if (player->AddRacketBonusCount() >= 2)
    {
        player->ResetRacketBonusCount();
        player->GetSpecialGauge()->Add(1);
    }
}

// The countdown covers the whole history, not single lines: with lines at 0 s and 3 s that both
// restart it, everything goes together just after 8 s.
void CGameStage::RestartChatClear()
{
    m_chatClearPending = 1;
    m_chatClearTimer = 0.0f;
}

// Sorts a line by type before showing it. Nameless kinds are added directly, while a named line
// must pass the block list, the word filter and a check that its sender is in the match.
void CGameStage::AddChatLine(const wchar_t* name, const wchar_t* text, int type)
{
    if (text == nullptr)
        return;
    // Types 2 to 5 are shown without their name and skip blocking and filtering. They do not
    // restart the countdown, so one already running may clear them sooner than 5 seconds.
    if (type >= 2 && type <= 5)
    {
        m_chatHistory.AddLine(L"", text, ChatColour(type));
        return;
    }
    if (type == kChatTypeSpecial && (name == nullptr || name[0] == L'\0'))
    {
        m_chatHistory.AddLine(L"", text, ChatColour(type));
        return;
    }
    if (name == nullptr)
        return;
    // Type 6 with a name passes the block list, even when all chat is blocked, but is still
    // filtered and still needs a sender in the match.
    if (type != kChatTypeSpecial)
    {
        CChatBlockList& blocks = GetChatBlockList();
        if (blocks.m_allChatBlocked || blocks.m_users.HasName(name))
            return;
    }
    std::wstring filtered;
    CWordFilter::GetInstance()->FilterChatText(&filtered, text);
    TennisGameMgr* match = GetMatch();
    // A name not found among the match's players gives a negative index and the line is dropped.
    if (match == nullptr || match->FindPlayerIndexByName(name) < 0)
        return;
    m_chatHistory.AddLine(name, filtered.c_str(), ChatColour(type));
    RestartChatClear();
}

// The four record controls are hidden on any phase but the entrance. The ranking opens only if the
// match itself is also in the result phase, so a notification that no longer fits its state opens
// nothing.
void CGameStage::OnMatchPhase(int phase)
{
    if (phase != TennisGameMgr::kPhaseEntrance)
    {
        for (int index = 0; index < PanelCount; ++index)
            SetControlActive(IdFirstRecord + index, false);
    }
    TennisGameMgr* match = GetMatch();
    if (phase == TennisGameMgr::kPhaseResult && match != nullptr && match->GetPhase() == TennisGameMgr::kPhaseResult)
        SetResultState(ResultRanking);
}

void CGameStage::SetResultState(int state)
{
    // Asking for the current state again must change nothing, or the timer would restart and the
    // detail screen's sounds would play twice.
    if (state == m_resultState)
        return;
    // Asked before the match has its result, the screens are hidden instead.
    TennisGameMgr* match = GetMatch();
    if (state != ResultNone && (match == nullptr || match->GetPhase() != TennisGameMgr::kPhaseResult))
        state = ResultNone;
    // Taken while the screen being left is still active; after the switch below it would already
    // be hidden. This also applies when OnClose ends a result screen early.
    if ((m_resultState == ResultRanking || m_resultState == ResultDetail) &&
        g_clientConfig.m_autoCaptureResultScreen != 0)
        g_screenShots.Get()->SaveScreenShot();
    m_resultState = state;
    // The road tests look at the display only once the screen they wait for is up.
    TraceRunLine("match result screen %d\n", state);
    switch (state)
    {
    case ResultNone:
        m_resultTimer = 0.0f;
        SetControlActive(IdResultRank, false);
        SetControlActive(IdResultDetail, false);
        break;
    case ResultRanking:
        m_resultTimer = RankingSeconds;
        SetControlActive(IdResultRank, true);
        SetControlActive(IdResultDetail, false);
        break;
    case ResultDetail:
    {
        m_resultTimer = DetailSeconds;
        SetControlActive(IdResultRank, false);
        SetControlActive(IdResultDetail, true);
        CSoundManager* sound = CSoundManager::GetInstance();
        sound->StopBGM();
        // The low byte alone carries the outcome, so 0x0101 counts as 1, a win. A value above 2
        // leaves the music stopped and plays nothing. The record starts zeroed and 0 means lost,
        // so it must be filled in before the detail screen opens.
        const int result = m_result.m_resultWord & 0xFF;
        if (result == 0 || result == 1 || result == 2)
        {
            sound->PlaySound(result == 0 ? SoundLost : (result == 1 ? SoundWon : SoundNoRecord), FALSE);
            // Outcome 2 has its own sound but shares the music of a loss.
            sound->PlayBGM(result == 1 ? BgmWon : BgmLost, TRUE);
        }
        break;
    }
    default:
        break;
    }
}

// The meaning of object depends on the code: the notice and event text codes read it as a wide
// string, while the phase code uses value instead. The base receives the notification afterwards
// in all cases, handled here or not.
void CGameStage::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyNotice:
    {
        const wchar_t* notice = static_cast<const wchar_t*>(object);
        // A null or empty notice is ignored and does not extend the life of the lines already
        // shown.
        if (notice != nullptr && notice[0] != L'\0')
        {
            m_chatHistory.AddLine(TextOf("GUI_NOTICE"), notice, kNoticeColour);
            RestartChatClear();
        }
        break;
    }
    case NotifyEventText:
        AddChatLine(nullptr, static_cast<const wchar_t*>(object), kChatTypeSpecial);
        break;
    case NotifySendChat:
        SendChat();
        break;
    case NotifyMatchPhase:
        OnMatchPhase(value);
        break;
    default:
        break;
    }
    CStage::OnNotify(code, object, value);
}

// Does nothing without a network session or on a client that is not the host. The cast also covers
// a host whose virtual server is absent or of another kind.
void CGameStage::UnpauseLocalRelay(int serverId)
{
    CGameNet* main = GetGameNet();
    if (main == nullptr || !main->IsHost())
        return;
    if (CGameVirtualServer* relay = dynamic_cast<CGameVirtualServer*>(main->GetVirtualServer()))
        relay->ResumeRound(serverId);
}
