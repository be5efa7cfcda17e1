/*
 * Keeps the character screen in step with the account data in g_userInfo. Clicks arrive in
 * OnCommand, results from popups in OnNotify and server replies in OnPacket, and changes to the
 * characters or the channel end in Refresh. Refresh does more than draw: it may ask the server for
 * the current character's details and open a creation popup. The channel pick lives apart from the
 * character data in m_selectedChannel, and while it is null FrameMove keeps asking for the channel
 * list.
 */
#include "client/stages/CCharSelectStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/config/WebPages.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/CChannelInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharSlot.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/common/PopupServices.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CStageManager.h"
#include "client/stages/CharSelectPackets.h"

namespace
{
// The ids must match the enum of the stage, and ids 3 to 12 must stay consecutive because the
// slots are fetched as IdFirstSlot + index.
const GuiControlBinding kBindings[CCharSelectStage::BindingCount] = {
    { 0, "stNotice", KEPGUI_CONTROL_STATIC },
    { 1, "btChannel", KEPGUI_CONTROL_BUTTON },
    { 2, "cCharacter", 18 },
    { 3, "cCharacter00", 38 },
    { 4, "cCharacter01", 38 },
    { 5, "cCharacter02", 38 },
    { 6, "cCharacter03", 38 },
    { 7, "cCharacter04", 38 },
    { 8, "cCharacter05", 38 },
    { 9, "cCharacter06", 38 },
    { 10, "cCharacter07", 38 },
    { 11, "cCharacter08", 38 },
    { 12, "cCharacter09", 38 },
    { 13, "btCreate", KEPGUI_CONTROL_BUTTON },
    { 14, "btDelete", KEPGUI_CONTROL_BUTTON },
    { 15, "btOption", KEPGUI_CONTROL_BUTTON },
    { 16, "btMint", KEPGUI_CONTROL_BUTTON },
    { 17, "btExit", KEPGUI_CONTROL_BUTTON },
    { 18, "btConnect", KEPGUI_CONTROL_BUTTON },
};

const int BgmQuestMap = 2;
// Counted in wchar_t units, not bytes; it sizes the buffer and is also the limit passed to
// FormatChannelState.
const int ChannelTextUnits = 256;
}

CCharSelectStage::CCharSelectStage()
    : m_view(nullptr), m_slots(), m_selectedChannel(nullptr), m_channelCopy(), m_retryTimer(0.0f)
{
}

CCharSelectStage::~CCharSelectStage()
{
    // Inside a destructor this runs the stage's own Destroy, while the popup members still exist.
    Destroy();
}

void CCharSelectStage::Destroy()
{
    // The popups were created with this stage as their parent, so they are taken down before the
    // base part of the stage.
    m_createChar.Destroy();
    m_charSelection.Destroy();
    m_charDelete.Destroy();
    m_serverList.Destroy();
    CStage::Destroy();
}

void CCharSelectStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    // When the layout fails to load, the view and slot pointers stay null and no popup is created;
    // Refresh returns early on a null m_layout for that reason.
    if (!LoadLayout("Gui_CharSelect.xml", kBindings, BindingCount, nullptr, false))
        return;
    // The casts here and in the loop are unchecked, so they rely on the control types given for
    // ids 2 to 12 in kBindings.
    m_view = static_cast<CGuiCtrlCharacter*>(GetControl(IdCharacter));
    for (int index = 0; index < SlotCount; ++index)
    {
        m_slots[index] = static_cast<CGuiCtrlCharSlot*>(GetControl(IdFirstSlot + index));
        // The slot index is the position in the account's character list: control id 3 gets index
        // 0 and id 12 gets index 9.
        m_slots[index]->SetCharIndex(index);
    }
    m_createChar.CreateInParent(this);
    m_charSelection.CreateInParent(this);
    m_charDelete.CreateInParent(this);
    m_serverList.CreateInParent(this);
    GetSharedPopup(PopupOption);
}

// GuideCreation also calls this with IdCreate, so the guided path and the click open the same
// popup.
void CCharSelectStage::OnCommand(int id)
{
    CCharInfo* current = g_userInfo.GetCurrentChar();
    switch (id)
    {
    case IdChannel:
        OpenPopup(&m_serverList, true);
        break;
    case IdCreate:
        OpenPopup(&m_createChar, true);
        break;
    case IdDelete:
        // Only a current character with a non-empty name gets the popup; whether it may be deleted
        // is checked in DeleteCurrentChar before sending.
        if (current != nullptr && current->m_name[0] != L'\0')
            OpenPopup(&m_charDelete, true);
        break;
    case IdOption:
        OpenSharedPopup(PopupOption);
        break;
    case IdMint:
        OpenChargePage();
        break;
    case IdExit:
        ShowPopupMessageKey("MSG_WANNA_QUIT_GAME", 2, CStageManager::NotifyQuit);
        break;
    case IdConnect:
        ConnectToChannel();
        break;
    default:
        break;
    }
}

void CCharSelectStage::ConnectToChannel()
{
    if (m_selectedChannel == nullptr)
        return;
    CGameNet* session = GetGameNet();
    // A missing session and a failed connection end in the same message below; only a successful
    // connection changes the stage.
    if (session != nullptr &&
        session->ConnectGameServer(m_selectedChannel->m_host, uint16_t(m_selectedChannel->m_port), true))
    {
        ::ChangeStage(StageMainMenu);
        return;
    }
    ShowPopupMessageKey("NETERR_CHAR_LOGIN_FAILED", 1);
}

void CCharSelectStage::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case CStageManager::NotifyNotice:
        if (object != nullptr && m_layout != nullptr)
            GetStatic(IdNotice)->SetText(static_cast<const wchar_t*>(object));
        break;
    case NotifyCharSlot:
        // The value is a slot index. An index without a character, or a selection that is refused,
        // leaves the screen as it was.
        if (g_userInfo.GetCharByIndex(value) != nullptr && g_userInfo.SelectChar(value))
        {
            // The pick comes before Refresh because UpdateButtons reads m_selectedChannel for the
            // channel text and the connect button.
            PickQuickJoinChannel();
            Refresh();
        }
        break;
    case NotifyDelete:
        // Deletion takes two rounds under one code: value 0 shows the question, which is given
        // NotifyDelete and 1, and the notification with a non-zero value then sends the request.
        if (value == 0)
            ShowPopupMessageKey("GUI_POPCHARDELETE_CONFIRM", 3, NotifyDelete, nullptr, 1);
        else
            DeleteCurrentChar();
        break;
    case NotifyPlayerChanged:
        // Here the value is the command of the packet that changed the account; only the character
        // list also triggers a request for channels.
        if (value == GameProtocol::kCharacterList)
            RequestChannelList();
        PickQuickJoinChannel();
        Refresh();
        break;
    case NotifyCharSelected:
        OpenPopup(&m_createChar, true);
        break;
    case NotifyChannelChosen:
        if (object != nullptr)
        {
            // SelectChannel copies the channel, so the object has to live only for the length of
            // this call.
            SelectChannel(static_cast<const CChannelInfo*>(object));
            Refresh();
        }
        break;
    default:
        break;
    }
    // Codes handled above are passed on as well, so the base stage sees every notification.
    CStage::OnNotify(code, object, value);
}

void CCharSelectStage::DeleteCurrentChar()
{
    CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr || current->m_deletable == 0)
        return;
    CSendPacket request(GameProtocol::kDeleteCharacter);
    request.AddInt(current->m_charId);
    // The reply is handled by OnPacket while the wait pumps the connection.
    SendPopupRequestAndWait(&request, GameProtocol::kDeleteCharacterReply);
}

bool CCharSelectStage::OnOpen()
{
    m_retryTimer = FirstRetrySeconds;
    // A pick from an earlier visit is dropped. The list is requested at once below, and the
    // five-second timer covers the case that no channel comes of it.
    m_selectedChannel = nullptr;
    if (m_view != nullptr)
        m_view->OnInit();
    RequestChannelList();
    Refresh();
    CSoundManager::GetInstance()->PlayBGM(BgmQuestMap, TRUE);
    return true;
}

void CCharSelectStage::OnClose()
{
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

bool CCharSelectStage::FrameMove(float elapsed)
{
    // The countdown stands still while a channel is picked and goes on from where it stopped once
    // the pick is cleared.
    if (m_selectedChannel == nullptr && m_retryTimer > 0.0f)
    {
        // The elapsed time is in milliseconds and the timer in seconds, so a frame of 20 takes off
        // 0.02.
        m_retryTimer -= elapsed * 0.001f;
        if (m_retryTimer < 0.0f)
        {
            m_retryTimer = RetrySeconds;
            RequestChannelList();
        }
    }
    return CStage::FrameMove(elapsed);
}

bool CCharSelectStage::OnPacket(CReceivePacket* packet)
{
    switch (packet->GetCommand())
    {
    case GameProtocol::kCharDetails:
        OnCharDetails(packet);
        return true;
    case GameProtocol::kDeleteCharacterReply:
        OnCharDeleted(packet);
        return true;
    // Unlike the two replies above, this one does not return: the dialog base still gets the
    // packet and decides whether it counts as taken.
    case GameProtocol::kChannelList:
        PickQuickJoinChannel();
        break;
    default:
        break;
    }
    // The result is held back so that Refresh runs after the base has processed the packet.
    const bool taken = CGuiDialogWindow::OnPacket(packet);
    Refresh();
    return taken;
}

void CCharSelectStage::OnCharDetails(CReceivePacket* packet)
{
    if (ReadCharDetails(packet) != nullptr)
        Refresh();
}

void CCharSelectStage::OnCharDeleted(CReceivePacket* packet)
{
    int16_t result = 0;
    int32_t charId = 0;
    if (!ReadCharDeletedReply(packet, &result, &charId))
        return;
    // Any non-zero result is a refusal, and the account's list is left untouched.
    if (result != 0)
    {
        ShowPopupMessageKey("MSG_FAILED_DELETE_CHAR", 1);
        return;
    }
    // The character leaves the account data before Refresh, which counts and draws the slots from
    // it.
    g_userInfo.DeleteChar(charId);
    ShowPopupMessageKey("MSG_CHAR_DELETED", 1);
    PickQuickJoinChannel();
    Refresh();
}

void CCharSelectStage::PickQuickJoinChannel()
{
    SelectChannel(g_clientContext.FindQuickJoinChannel());
}

void CCharSelectStage::SelectChannel(const CChannelInfo* channel)
{
    if (channel == nullptr)
    {
        // Without a pick, UpdateButtons disables the connect button and FrameMove resumes its
        // retries.
        m_selectedChannel = nullptr;
        return;
    }
    m_channelCopy = *channel;
    m_selectedChannel = &m_channelCopy;
}

void CCharSelectStage::RequestCharDetails(CCharInfo* character)
{
    if (character == nullptr)
        return;
    // Refresh calls this for any negative type, but only -1 sends a request; other values just
    // renew the channel pick.
    if (character->m_charType != -1)
    {
        PickQuickJoinChannel();
        return;
    }
    CSendPacket request(GameProtocol::kCharDetailsRequest);
    request.AddInt(character->m_charId);
    SendPopupRequest(&request);
}

// A request that cannot be sent now is dropped, not queued; the retry in FrameMove makes up for it
// while no channel is picked.
void CCharSelectStage::RequestChannelList()
{
    CGameNet* session = GetGameNet();
    if (session != nullptr && CanSendPopupRequest())
        session->RequestChannelList(false);
}

void CCharSelectStage::Refresh()
{
    if (m_layout == nullptr)
        return;
    GetStatic(IdNotice)->SetText(g_clientContext.GetNotice());
    const int count = g_userInfo.GetCharCount();
    for (int index = 0; index < SlotCount; ++index)
    {
        // With three characters, slots 0 to 2 are active and 3 to 9 are not; the inactive ones are
        // still updated.
        m_slots[index]->SetActive(index < count);
        m_slots[index]->UpdateView();
    }
    CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr)
    {
        if (current->m_charType >= 0)
        {
            m_view->SetCharacter(*current, CGuiCtrlCharacter::ModeCharacter);
            if (TennisGameMgr* match = GetMatch())
                match->ShowMyCharacter();
        }
        else
        {
            // The view keeps its previous content until the reply arrives and OnCharDetails
            // refreshes again.
            RequestCharDetails(current);
        }
    }
    // This follows the details step, which may have changed the channel pick.
    UpdateButtons(current);
    GuideCreation(current);
}

void CCharSelectStage::UpdateButtons(CCharInfo* current)
{
    // All three start disabled, and the character's state then enables what fits: a created one
    // can connect and perhaps be deleted, an uncreated one can only be created.
    SetButtonEnabled(IdCreate, false);
    SetButtonEnabled(IdDelete, false);
    SetButtonEnabled(IdConnect, false);
    if (current != nullptr && current->m_created != 0)
    {
        SetButtonEnabled(IdConnect, true);
        SetButtonEnabled(IdDelete, current->m_deletable != 0);
    }
    else if (current != nullptr)
    {
        SetButtonEnabled(IdCreate, true);
    }
    KepGuiButton* channel = GetButton(IdChannel);
    // The missing channel overrides the character's state, so connecting needs both a created
    // character and a pick.
    if (m_selectedChannel == nullptr)
    {
        channel->SetText(L"");
        SetButtonEnabled(IdConnect, false);
        return;
    }
    wchar_t text[ChannelTextUnits];
    FormatChannelState(text, ChannelTextUnits, m_selectedChannel->m_name, m_selectedChannel->m_load);
    channel->SetText(text);
}

void CCharSelectStage::GuideCreation(CCharInfo* current)
{
    // Before the list arrives, a count of zero does not mean an empty account. An open popup must
    // also stop this, since every Refresh comes through here.
    if (!g_userInfo.IsListReceived() || IsPopupOpen())
        return;
    // An empty account gets the model choice; one with a single character that is neither created
    // nor deletable goes straight to the creation popup.
    const int count = g_userInfo.GetCharCount();
    if (count == 0)
        OpenPopup(&m_charSelection, true);
    else if (count == 1 && current != nullptr && current->m_deletable == 0 && current->m_created == 0)
        OnCommand(IdCreate);
}

bool CCharSelectStage::IsPopupOpen() const
{
    return m_activePopup != nullptr && m_activePopup->IsOpen();
}

void CCharSelectStage::SetButtonEnabled(int id, bool enabled)
{
    KepGuiControl* control = GetControl(id);
    if (control != nullptr)
        control->SetEnabled(enabled);
}
