/*
 * Owns the stages, switches between them and drives each frame, and routes window messages,
 * packets and notifications to the stage in view. Init builds the stages up front, and ChangeStage
 * then only closes one and opens another. While a frame is being drawn a switch is put off,
 * because the stage asking for it is still running; Frame carries it out afterwards. One message
 * box, shared by the stages, lies above them and takes the input while it is open.
 */
#include "client/stages/CStageManager.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/RunTrace.h"
#include "client/config/WebPages.h"
#include "client/data/CMessenger.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CHouseVisit.h"
#include "client/stages/CStage.h"
#include "client/stages/StageManagerPackets.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepInput.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepResourceCounts.h"

#include <cstdlib>

namespace
{

// Until a screen sets its own.
const D3DCOLOR StartClearColour = 0xFF000000;
const D3DCOLOR White = 0xFFFFFFFF;
const D3DCOLOR Black = 0xFF000000;
const int KeyV = 0x2F;
const int KeyLeftControl = 0x1D;
const int KeyLeftAlt = 0x38;
const int KeyRightAlt = 0xB8;
const int KeyF11 = 0x57;
const int DrawShadowed = 1;
const GuiNotifyRecord NoNotify = { 0, nullptr, 0 };

// Null means the table from GetStageTable(). Init reads it once, so SetStageTable has an effect
// only before Init.
const StageTableRow* g_stageTable = nullptr;

// One "resources: ..." line of what the engine, the GUI's font cache and the sound manager hold,
// when the run asks for it (KORVEL_RESOURCE_COUNTS: the long-play runs; production sets nothing).
void TraceResourceCounts()
{
    if (std::getenv("KORVEL_RESOURCE_COUNTS") == nullptr)
        return;
    // After the stage left has let go and the new one has loaded: a long run compares these lines
    // at the same switch to find what only grows.
    KepResourceCounts engine;
    KepGetResourceCounts(&engine);
    CSoundManager* sound = CSoundManager::GetInstance();
    TraceRunLine("resources: files %d loaded %d held %d textures %d detached %d handles %d meshes %d objects %d "
                 "effects %d fonts %d emitters %d playing %d collision %d guifonts %d sounds %d delayed %d\n",
                 engine.files, engine.loadedFiles, engine.heldFiles, engine.textureRecords,
                 engine.detachedTextureRecords, engine.textureHandles, engine.meshes, engine.objects, engine.effects,
                 engine.fonts, engine.particleEmitters, engine.effectInstances, engine.collisionMeshes,
                 CGuiFontCache::GetInstance()->GetCount(), int(sound->GetSoundCount()),
                 int(sound->GetDelayedPlayCount()));
}

}

CStageManager* CStageManager::GetInstance()
{
    static CStageManager manager;
    return &manager;
}

void CStageManager::SetStageTable(const StageTableRow* table)
{
    g_stageTable = table;
}

// An index of -1 stands for no stage: none shown yet, none left before and no switch waiting.
CStageManager::CStageManager()
    : m_previousIndex(-1), m_pendingIndex(-1), m_currentIndex(-1), m_currentStage(nullptr), m_inFrame(false),
      m_mainWindow(nullptr), m_input(nullptr), m_versionShown(false), m_clearColour(StartClearColour),
      m_liveMatch(nullptr)
{
}

CStageManager::~CStageManager()
{
    CStageManager::Destroy();
    KepTraceA("~CStageManager()\r\n");
}

// Creates the root window first, since the stages become its children, then one stage for each
// table row and the message box. A table set through SetStageTable must have at least StageCount
// rows.
bool CStageManager::Init(HWND window, int guiParameter, IKepEngine* engine, IKepInput* input)
{
    Create(window, engine, guiParameter, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    m_mainWindow = window;
    m_input = input;
    m_fade.SetEngine(engine);
    const StageTableRow* table = g_stageTable != nullptr ? g_stageTable : GetStageTable();
    for (int index = 0; index < StageCount; ++index)
    {
        // The new layout is taken only when the setting is on and the row has one; otherwise the
        // classic factory is used, which may be null too.
        StageFactory factory = g_clientConfig.m_useNewGUI != 0 && table[index].m_newGui != nullptr
                                   ? table[index].m_newGui
                                   : table[index].m_classic;
        CStage* stage = factory != nullptr ? factory() : nullptr;
        if (stage != nullptr)
        {
            // Set before the window is created, so that GetMatch already has its host while the
            // stage builds its controls.
            stage->SetMatchHost(this);
            stage->CreateWithId(this, index);
            stage->SetOpen(false);
        }
        // A missing stage is stored as null and not skipped, so that the position in the vector
        // stays equal to the stage number.
        m_stages.push_back(stage);
    }
    m_messageBox.CreateInParent(this);
    m_messageBox.SetOpen(false);
    return true;
}

TennisGameMgr* CStageManager::GetMatch() const
{
    return m_liveMatch != nullptr ? m_liveMatch->GetMatch() : nullptr;
}

// Takes down the stages, then the message box, then the root. The destructor calls it again, which
// does no harm to the stages because the vector is empty by then.
void CStageManager::Destroy()
{
    m_currentStage = nullptr;
    // The root keeps its children by pointer: take every stage out of the tree before it goes.
    SetFocusWindow(this);
    for (CStage* stage : m_stages)
    {
        if (stage == nullptr)
            continue;
        RemoveChild(stage);
        delete stage;
    }
    m_stages.clear();
    m_messageBox.SetOpen(false);
    // The box is a member and not allocated, so it is taken down and removed from the tree but not
    // deleted.
    m_messageBox.Destroy();
    RemoveChild(&m_messageBox);
    m_previousIndex = -1;
    m_pendingIndex = -1;
    m_currentIndex = -1;
    m_inFrame = false;
    m_clearColour = StartClearColour;
    m_fade.Stop();
    CGuiRoot::Destroy();
}

// Checks that a stage exists at the index and traces the refusal if not. The request is a format
// string that must take two ints, the current index and then the wanted one.
bool CStageManager::IsSwitchable(int index, const char* request) const
{
    if (index >= 0 && index < static_cast<int>(m_stages.size()) && m_stages[index] != nullptr)
        return true;
    TraceRunLine(request, m_currentIndex, index);
    return false;
}

// During a frame the index is only remembered, since switching at once would close the stage in
// the middle of its own FrameMove. A later request in the same frame replaces the earlier one:
// after 5 and then 16, only 16 is opened.
void CStageManager::ChangeStage(int index)
{
    if (!IsSwitchable(index, "stage %d -> %d refused: no such stage\n"))
        return;
    if (m_inFrame)
    {
        m_pendingIndex = index;
        return;
    }
    SwitchTo(index);
}

// Before any stage has been left the index is -1, and the request is refused. Leaving a stage
// makes it the previous one, so two calls in a row go back and forth: from 16 to 5, then to 16
// again.
void CStageManager::BackToPrevious()
{
    ChangeStage(m_previousIndex);
}

CStage* CStageManager::GetStage(int index) const
{
    return index >= 0 && index < static_cast<int>(m_stages.size()) ? m_stages[index] : nullptr;
}

// Closes the old stage completely before the new one opens. Asking for the current stage closes it
// and opens it again.
void CStageManager::SwitchTo(int index)
{
    if (!IsSwitchable(index, "stage %d -> %d refused: no such stage\n"))
        return;
    TraceRunLine("stage %d -> %d\n", m_currentIndex, index);
    if (m_currentStage != nullptr)
    {
        m_currentStage->ClosePopup();
        // After ClosePopup, so that popups closed by the switch are traced while their stage is
        // still the current one.
        m_currentStage->TraceClosedPopups();
        m_currentStage->SetOpen(false);
        m_currentStage->OnClose();
        m_previousIndex = m_currentIndex;
    }
    // Index and pointer are both set before OnOpen, so code that runs inside it and asks for the
    // current stage gets the new one.
    m_currentIndex = index;
    m_currentStage = m_stages[index];
    m_currentStage->BringToFront();
    m_currentStage->OnOpen();
    // The logo stage fades by itself.
    if (index != StageLogo)
    {
        m_fade.SetDuration(SwitchFadeSeconds);
        m_fade.SetColor(FadeRed, FadeGreen, FadeBlue);
        m_fade.Start(CScreenFade::ModeIn);
    }
    // Brought to the front of the tree without opening it.
    const bool boxOpen = m_messageBox.IsOpen();
    m_messageBox.BringToFront();
    m_messageBox.SetOpen(boxOpen);
    TraceResourceCounts();
}

// The waiting index is cleared before the switch, so one request is carried out once.
void CStageManager::RunPendingSwitch()
{
    if (m_pendingIndex < 0)
        return;
    const int index = m_pendingIndex;
    m_pendingIndex = -1;
    SwitchTo(index);
}

// Updates the data that does not depend on a stage, draws, then carries out a switch asked for
// while drawing. The result stays true unless the stage's FrameMove says otherwise, so a frame
// that could not be drawn also gives true.
bool CStageManager::Frame(float milliseconds)
{
    // The data updates take seconds: 16 milliseconds become 0.016.
    const float seconds = milliseconds * 0.001f;
    CHouseVisit::GetInstance()->Update();
    g_userInfo.Update(seconds);
    CInventory::GetInstance()->Update(seconds);
    RunPendingSwitch();
    ApplyDisplaySwitches();
    m_inFrame = true;
    bool result = true;
    DrawFrame(milliseconds, &result);
    m_inFrame = false;
    RunPendingSwitch();
    // Read after drawing, so a key pressed now changes the match display from the next frame on.
    if (g_clientConfig.m_enableDebugKey != 0)
        ReadDebugKeys();
    return result;
}

// Moves the stage and draws in a fixed order: the windows, the screen effects over them, then the
// version text. When BeginFrame fails it returns before the stage moves, so the stage stands still
// and *result keeps the caller's value.
void CStageManager::DrawFrame(float milliseconds, bool* result)
{
    IKepEngine* engine = GetEngine();
    if (engine == nullptr)
    {
        // No device to lose.
        SetKeepAlive(true);
        return;
    }
    engine->ProfileBegin("begin frame");
    const int begun = engine->BeginFrame();
    engine->ProfileEnd("begin frame");
    // The main session's keep-alive pauses while the device is lost and resumes once it draws.
    SetKeepAlive(begun == 0);
    if (begun != 0)
        return;
    engine->Clear(m_clearColour);
    engine->ProfileBegin("stage update");
    if (m_currentStage != nullptr)
    {
        *result = m_currentStage->FrameMove(milliseconds);
        m_currentStage->TraceClosedPopups();
    }
    // Units differ between the calls here: the stage and the fade take milliseconds, the message
    // box and the screen effects take seconds.
    if (m_messageBox.IsOpen())
        m_messageBox.FrameMove(milliseconds * 0.001f);
    engine->ProfileEnd("stage update");
    engine->ProfileBegin("gui render");
    Render();
    engine->ProfileEnd("gui render");
    engine->ProfileBegin("screen effects");
    CScreenEffectMgr& screenEffects = CScreenEffectMgr::GetInstance();
    screenEffects.Update(milliseconds * 0.001f);
    screenEffects.Render();
    // Remembered before Update, because the end of the fade shows only as a change from active to
    // inactive within this frame.
    const bool fading = m_fade.IsActive();
    m_fade.Update(milliseconds);
    // The frame that ends the switch's fade draws the stage bare: from here on it shows as its
    // layout draws it.
    if (fading && !m_fade.IsActive())
        TraceRunLine("stage %d shown\n", m_currentIndex);
    // Ctrl+Alt+V toggles the text. Only V is tested as pressed, while the other two have to be
    // held.
    if (m_input != nullptr && m_input->IsKeyPressed(KeyV) && m_input->IsKeyHeld(KeyLeftControl) &&
        m_input->IsKeyHeld(KeyLeftAlt))
        m_versionShown = !m_versionShown;
    if (m_versionShown)
        DrawVersion();
    engine->ProfileEnd("screen effects");
    engine->ProfileBegin("end frame");
    engine->EndFrame();
    engine->ProfileEnd("end frame");
    engine->ProfileBegin("present");
    engine->Present(nullptr, nullptr);
    engine->ProfileEnd("present");
}

// Does nothing while there is no main session.
void CStageManager::SetKeepAlive(bool enabled)
{
    CGameNet* main = GetGameNet();
    if (main != nullptr)
        main->SetKeepAliveEnabled(enabled);
}

void CStageManager::DrawVersion()
{
    const wchar_t* face = g_clientContext.GetDefaultFontFace().c_str();
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(face, g_clientContext.GetDefaultFontHeight(),
                                                                 DT_RIGHT | DT_TOP | DT_NOCLIP);
    if (font == nullptr)
        return;
    // DT_RIGHT sets the text against x 1024. The box is 120 wide, and DT_NOCLIP lets a longer text
    // run past it.
    font->DrawTextInRect(CGuiRect(904, 12, 1024, 25), g_clientContext.GetVersionText(), DrawShadowed, White, Black);
}

// F11 alone flips the switch for the match's interface, and with either Alt key the one for its
// scene. Any value other than 0 counts as on and flips to 0.
void CStageManager::ReadDebugKeys()
{
    if (m_input == nullptr || !m_input->IsKeyPressed(KeyF11))
        return;
    if (m_input->IsKeyHeld(KeyLeftAlt) || m_input->IsKeyHeld(KeyRightAlt))
        g_clientConfig.m_unkeyedScreenSwitch2 = g_clientConfig.m_unkeyedScreenSwitch2 != 0 ? 0 : 1;
    else
        g_clientConfig.m_unkeyedScreenSwitch1 = g_clientConfig.m_unkeyedScreenSwitch1 != 0 ? 0 : 1;
}

void CStageManager::ApplyDisplaySwitches()
{
    // The match draws as the switches F11 and Alt+F11 left them when its frame begins.
    TennisGameMgr* match = GetMatch();
    if (match == nullptr)
        return;
    match->SetInterfaceShown(g_clientConfig.m_unkeyedScreenSwitch1 != 0);
    match->SetSceneShown(g_clientConfig.m_unkeyedScreenSwitch2 != 0);
}

void CStageManager::Render()
{
    CGuiRoot::Render();
}

// An open message box is modal: it gets the message alone, and its answer is returned even when it
// is false. Otherwise the current stage comes first, and the root sees only what the stage did not
// take.
bool CStageManager::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_messageBox.IsOpen())
        return m_messageBox.MsgProc(message, wParam, lParam);
    if (m_currentStage != nullptr && m_currentStage->MsgProc(message, wParam, lParam))
        return true;
    return CGuiRoot::MsgProc(message, wParam, lParam);
}

// False means that the command is not one of the three handled here. For those three it is true
// even when the body could not be read.
bool CStageManager::HandlePacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kNotice:
        OnNoticePacket(packet);
        return true;
    case GameProtocol::kMoneyUpdate:
        OnMoneyPacket(packet);
        return true;
    case GameProtocol::kEventNotice:
        OnEventPacket(packet);
        return true;
    default:
        return false;
    }
}

void CStageManager::OnNoticePacket(CReceivePacket* packet)
{
    // A body without even a terminator reads as an empty notice, like one with only the terminator.
    SetNoticeFromPacket(packet);
    // The cast is there only because OnNotify takes a void pointer; a receiver must treat the text
    // as read-only.
    if (m_currentStage != nullptr)
        m_currentStage->OnNotify(NotifyNotice, const_cast<wchar_t*>(g_clientContext.GetNotice()), 0);
}

void CStageManager::OnMoneyPacket(CReceivePacket* packet)
{
    StageMoney money = {};
    // An unreadable packet leaves both amounts as they were. The stage is refreshed only after
    // both are set, so it does not show one new and one old amount.
    if (!ReadStageMoney(packet, &money))
        return;
    g_userInfo.SetCash(money.m_cash);
    g_userInfo.SetGold(money.m_gold);
    if (m_currentStage != nullptr)
        m_currentStage->Refresh();
}

// Kinds other than the two known ones are ignored, as is a packet that cannot be read.
void CStageManager::OnEventPacket(CReceivePacket* packet)
{
    int kind = -1;
    if (!ReadStageEvent(packet, &kind))
        return;
    if (kind == StageEventGold)
    {
        // The gold message appears only once there is a current character.
        if (g_userInfo.GetCurrentChar() != nullptr)
            ShowMessageBox(g_clientContext.GetText("MSG_GOLD_EVENT"), CGuiPopMessageBox::ModeOk, 0, nullptr, 0);
        return;
    }
    if (kind != StageEventBuddy)
        return;
    const wchar_t* text = g_clientContext.GetText("BUDDY_EVENT_MSG_2");
    // Stages 7, 8 and 10 get the text as a notification and no box opens over them; on the others,
    // or without a stage, the message box shows it.
    if (m_currentStage != nullptr && (m_currentIndex == 7 || m_currentIndex == 8 || m_currentIndex == 10))
        m_currentStage->OnNotify(NotifyBuddyEvent, const_cast<wchar_t*>(text), 0);
    else
        ShowMessageBox(text, CGuiPopMessageBox::ModeOk, 0, nullptr, 0);
}

// Codes are offered in a fixed order: the manager's own first, then the messenger, then the
// current stage. A code handled earlier does not reach the later ones.
void CStageManager::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case NotifyChangeStage:
        // Only stage numbers: a negative value indexed the table.
        if (value >= 0 && value < StageCount)
            ChangeStage(value);
        return;
    case NotifyQuit:
        // Logs out first, then posts WM_CLOSE. PostMessageW returns at once, so the window closes
        // from the message loop and not in the middle of this call.
        if (GetGameNet() != nullptr)
            GetGameNet()->Logout(false);
        if (m_mainWindow != nullptr)
            PostMessageW(m_mainWindow, WM_CLOSE, 0, 0);
        return;
    case NotifyCharge:
        OpenChargePage();
        return;
    case NotifyChannelGrade:
        CHouseVisit::GetInstance()->CheckChannelGrade(false);
        return;
    default:
        break;
    }
    if (CMessenger::GetInstance()->OnNotify(code, object, value))
        return;
    if (m_currentStage != nullptr)
        m_currentStage->OnNotify(code, object, value);
}

// Only the OK answer carries a notification; the No answer gets the empty record.
void CStageManager::ShowMessageBox(const wchar_t* text, int mode, int code, void* object, int value)
{
    const GuiNotifyRecord notifyOk = { code, object, value };
    ShowMessageBox(text, mode, notifyOk, NoNotify);
}

void CStageManager::ShowMessageBox(const wchar_t* text, int mode, GuiNotifyRecord notifyOk, GuiNotifyRecord notifyNo)
{
    m_messageBox.ShowMessage(text, mode, &notifyOk, &notifyNo);
}

// Unlike the overload above, this one takes pointers and tells whether the box accepted the
// message.
bool CStageManager::ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no)
{
    return m_messageBox.ShowMessage(text, mode, yes, no) != 0;
}

void CStageManager::ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue)
{
    ShowMessageBox(text, mode, notifyCode, nullptr, notifyValue);
}

bool CStageManager::IsMessageBoxOpen() const
{
    return m_messageBox.IsOpen();
}

void CStageManager::CloseMessageBox()
{
    m_messageBox.SetOpen(false);
}

// Depends on the stage pointer, so it gives -1 whenever no stage is current.
int CStageManager::GetCurrentStageIndex() const
{
    return m_currentStage != nullptr ? m_currentIndex : -1;
}

SceneKind CStageManager::GetCurrentScene() const
{
    return SceneOfStage(GetCurrentStageIndex());
}

// The reason counts only for a forced disconnect. Forced with reason 1 gives the GM text, while a
// forced reason not listed falls back to the same key as an ordinary disconnect.
const char* CStageManager::GetDisconnectReasonKey(bool forced, int reason)
{
    if (!forced)
        return "MSG_SERVER_DISCONNECTED_QUIT_APP";
    switch (reason)
    {
    case 0:
        return "MSG_FORCE_DISCONNECTED_QUIT_APP_BY_ANOTHER_LOGIN";
    case 1:
        return "MSG_FORCE_DISCONNECTED_QUIT_APP_BY_GM";
    case 2:
        return "MSG_FORCE_DISCONNECTED_INVAILD_VER";
    case 3:
        return "MSG_FORCE_HACKING";
    case -10:
        return "MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR";
    default:
        return "MSG_SERVER_DISCONNECTED_QUIT_APP";
    }
}

void CStageManager::ShowDisconnectReason(bool forced, int reason)
{
    // This message replaces whatever box was open.
    CloseMessageBox();
    // OK sends NotifyQuit, which OnNotify answers by logging out and closing the window.
    ShowMessageBox(g_clientContext.GetText(GetDisconnectReasonKey(forced, reason)), CGuiPopMessageBox::ModeOk,
                   NotifyQuit, nullptr, 0);
}

// Without a current stage no box is opened, and false tells the caller that the text was not
// shown. With quit set, OK ends the program through NotifyQuit; otherwise the code is 0.
bool CStageManager::ShowNetworkError(const wchar_t* text, bool quit)
{
    if (m_currentStage == nullptr)
        return false;
    ShowMessageBox(text, CGuiPopMessageBox::ModeOk, quit ? NotifyQuit : 0, nullptr, 0);
    return true;
}

// Goes through the manager's method, so a call made during a frame is put off in the same way.
void ChangeStage(int index)
{
    CStageManager::GetInstance()->ChangeStage(index);
}

void BackToPreviousStage()
{
    CStageManager::GetInstance()->BackToPrevious();
}
