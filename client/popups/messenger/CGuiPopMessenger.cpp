/*
 * Runs the messenger window: friends, memos, gifts and parcels on four tabs, shown a page at a
 * time from lists that CMessenger holds. A command changes the tab, box or page, and Refresh then
 * redraws the rows by page and row number. The chosen tab and boxes are static, so they outlive
 * closing and are shared between instances, while page numbers belong to the object and return to
 * 0 on opening. Rows report presses through OnNotify, which opens the child popups, and FrameMove
 * brings up waiting friend prompts one at a time.
 */
#include "client/popups/messenger/CGuiPopMessenger.h"

#include "client/config/CClientConfig.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/messenger/CGuiCtrlMemoInfo.h"
#include "client/popups/messenger/CGuiCtrlParcelInfo.h"
#include "client/popups/messenger/MessengerTexts.h"
#include "client/popups/messenger/ParcelReplies.h"

#include <cwchar>
#include <vector>

namespace
{
// Many ids form blocks that the code walks by adding an index to the first id: tabs from 2, boxes
// from 42, the ten friend rows from 12, 22 and 32, the five memo rows from 48 and 53, the parcel
// rows from 60. Reordering entries inside a block breaks that arithmetic. Types 40 and 41 are the
// TypeId values of the memo and parcel rows.
const GuiControlBinding kBindings[CGuiPopMessenger::BindingCount] = {
    { 0, "stMark", 0 },          { 1, "stName", 0 },          { 2, "btTabFriend", 3 },      { 3, "btTabMemo", 3 },
    { 4, "btTabGift", 3 },       { 5, "btTabParcel", 3 },     { 6, "stNewMemo", 0 },        { 7, "stNewGift", 0 },
    { 8, "btAddFriend", 1 },     { 9, "cmFriend", 11 },       { 10, "btPrevPage", 1 },      { 11, "btNextPage", 1 },
    { 12, "stCharIcon00", 0 },   { 13, "stCharIcon01", 0 },   { 14, "stCharIcon02", 0 },    { 15, "stCharIcon03", 0 },
    { 16, "stCharIcon04", 0 },   { 17, "stCharIcon05", 0 },   { 18, "stCharIcon06", 0 },    { 19, "stCharIcon07", 0 },
    { 20, "stCharIcon08", 0 },   { 21, "stCharIcon09", 0 },   { 22, "stStatus00", 0 },      { 23, "stStatus01", 0 },
    { 24, "stStatus02", 0 },     { 25, "stStatus03", 0 },     { 26, "stStatus04", 0 },      { 27, "stStatus05", 0 },
    { 28, "stStatus06", 0 },     { 29, "stStatus07", 0 },     { 30, "stStatus08", 0 },      { 31, "stStatus09", 0 },
    { 32, "stFriend00", 3 },     { 33, "stFriend01", 3 },     { 34, "stFriend02", 3 },      { 35, "stFriend03", 3 },
    { 36, "stFriend04", 3 },     { 37, "stFriend05", 3 },     { 38, "stFriend06", 3 },      { 39, "stFriend07", 3 },
    { 40, "stFriend08", 3 },     { 41, "stFriend09", 3 },     { 42, "btReceiveMsg", 3 },    { 43, "btSentMsg", 3 },
    { 44, "btReceiveGift", 3 },  { 45, "btSentGIft", 3 },     { 46, "btReceiveParcel", 3 }, { 47, "btSentParcel", 3 },
    { 48, "stCheck00", 2 },      { 49, "stCheck01", 2 },      { 50, "stCheck02", 2 },       { 51, "stCheck03", 2 },
    { 52, "stCheck04", 2 },      { 53, "cMemoInfo00", 40 },   { 54, "cMemoInfo01", 40 },    { 55, "cMemoInfo02", 40 },
    { 56, "cMemoInfo03", 40 },   { 57, "cMemoInfo04", 40 },   { 58, "btSelectAll", 1 },     { 59, "btDelete", 1 },
    { 60, "cParcelInfo01", 41 }, { 61, "cParcelInfo02", 41 }, { 62, "cParcelInfo03", 41 },  { 63, "cParcelInfo04", 41 },
    { 64, "cParcelInfo05", 41 }, { 65, "btClose", 1 },
};

// Prompt receives a bare pointer and assumes this size, so each buffer given to it must have this
// many units.
const int kPromptUnits = 256;
const int kNameChars = 12;
// Stages a friend can be invited to (game, chat and house rooms) and from which one can go to a
// friend (main menu, lobby, game and chat rooms).
const SceneKind kInviteStages[] = { SceneKind::GameRoom, SceneKind::ChatRoom, SceneKind::HouseRoom };
const SceneKind kGoToStages[] = { SceneKind::MainMenu, SceneKind::Lobby, SceneKind::GameRoom, SceneKind::ChatRoom };

// The array's length is deduced, so a stage can be added to a list without touching a count.
template <size_t N>
bool IsOneOf(const SceneKind (&stages)[N], SceneKind stage)
{
    for (SceneKind allowed : stages)
    {
        if (allowed == stage)
            return true;
    }
    return false;
}

KepGuiRadioButton* RadioOf(KepGuiControl* control)
{
    return control != nullptr ? control->AsRadioButton() : nullptr;
}

// Puts the text of the key above the name with an empty line between them.
void Prompt(wchar_t* out, const char* key, const wchar_t* name)
{
    FormatPopupText(out, kPromptUnits, L"%s\n\n%s", { MessengerText(key), name });
}
}

// The memo tab starts on box 0, the gift tab on box 2 and the parcel tab on parcel box 0.
// ResetSharedState repeats these values, so both places must change together.
CGuiPopMessenger::SharedState CGuiPopMessenger::s_shared = { TabFriends, { 0, 2 }, 0 };

void CGuiPopMessenger::ResetSharedState()
{
    s_shared = { TabFriends, { 0, 2 }, 0 };
}

CGuiPopMessenger::CGuiPopMessenger()
    : m_friendPage(0), m_friendPageCount(1), m_memoPages(), m_parcelPages(), m_tabs(), m_boxes(), m_checks(),
      m_memoRows(), m_parcelRows(), m_messenger(CMessenger::GetInstance()), m_shownRequester(), m_shownAnswer(),
      m_shownNotice(), m_friendToDelete()
{
}

CGuiPopMessenger::~CGuiPopMessenger()
{
    Destroy();
}

void CGuiPopMessenger::Destroy()
{
    // The popups were created with this window as their parent, so they go before the window
    // itself.
    m_reqFriend.Destroy();
    m_sendMemo.Destroy();
    m_showMemo.Destroy();
    m_showGift.Destroy();
    m_showParcel.Destroy();
    CGuiDialogWindow::Destroy();
}

void CGuiPopMessenger::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_Messenger.xml", kBindings, BindingCount, nullptr, false))
        return;
    for (int tab = 0; tab < 4; ++tab)
        m_tabs[tab] = RadioOf(GetControl(IdTabFriend + tab));
    // The six box buttons share one array: 0 and 1 are the memo boxes, 2 and 3 the gift boxes, 4
    // and 5 the parcel boxes. A parcel box number therefore needs 4 added to index it.
    for (int box = 0; box < 6; ++box)
        m_boxes[box] = RadioOf(GetControl(IdReceiveMsg + box));
    for (int row = 0; row < MemoRows; ++row)
    {
        // Parcel rows use the same row count as memo rows, so one loop gathers both kinds.
        m_checks[row] = GetControl(IdFirstCheck + row)->AsCheckBox();
        m_memoRows[row] = dynamic_cast<CGuiCtrlMemoInfo*>(GetControl(IdFirstMemoRow + row));
        m_parcelRows[row] = dynamic_cast<CGuiCtrlParcelInfo*>(GetControl(IdFirstParcelRow + row));
    }
    // A right click on a name selects it as a left click does, and opens the friend menu.
    for (int row = 0; row < FriendRows; ++row)
    {
        if (KepGuiRadioButton* name = RadioOf(GetControl(IdFirstFriend + row)))
            name->SetAnyButton(true);
    }
    // The gift and parcel tabs are offered only when the configuration enables them.
    ShowControl(m_tabs[TabGifts], g_clientConfig.m_enableGift != 0);
    ShowControl(m_tabs[TabParcels], g_clientConfig.m_enableParcel != 0);
    m_reqFriend.CreateInParent(this);
    m_sendMemo.CreateInParent(this);
    m_showMemo.CreateInParent(this);
    m_showGift.CreateInParent(this);
    m_showParcel.CreateInParent(this);
    SetOpen(false);
}

int CGuiPopMessenger::CurrentMemoBox() const
{
    // Gifts are kept as memos in boxes of their own. The answer depends on the current tab, so the
    // tab must be set before this is called; any tab but the gift tab gives the memo tab's box.
    return s_shared.m_tab == TabGifts ? s_shared.m_memoTabBoxes[1] : s_shared.m_memoTabBoxes[0];
}

bool CGuiPopMessenger::OnOpen()
{
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    if (KepGuiControl* mark = GetControl(IdMark))
    {
        // Mark sets are counted from 0 and grades from 1, so grade 3 shows set 2. A character with
        // a chat mark shows the special set whatever its grade. Without a character the mark is
        // left as it was.
        if (character != nullptr)
            SetElementSetChecked(mark, character->m_chatMark != 0 ? SpecialMarkSet : character->GetGrade() - 1);
    }
    SetStaticText(GetStatic(IdName), character != nullptr ? character->m_name : L"");
    ClearChecks();
    m_friendPage = 0;
    for (int& page : m_memoPages)
        page = 0;
    for (int& page : m_parcelPages)
        page = 0;
    // Rows start hidden, and Refresh shows those that have a record.
    for (int row = 0; row < MemoRows; ++row)
    {
        ShowControl(m_memoRows[row], false);
        ShowControl(m_parcelRows[row], false);
    }
    // The messenger is told page 0 only for the list about to be shown. Friends need no such call.
    if (s_shared.m_tab == TabMemos || s_shared.m_tab == TabGifts)
        m_messenger->SetMemoPage(CurrentMemoBox(), 0);
    else if (s_shared.m_tab == TabParcels)
        m_messenger->SetParcelPage(s_shared.m_parcelBox, 0);
    // The buttons are set to match the remembered state, which may come from an earlier opening or
    // another instance.
    if (KepGuiRadioButton* tab = m_tabs[s_shared.m_tab])
        tab->SetCheckedInGroup(true, true, false);
    if (KepGuiRadioButton* box = m_boxes[CurrentMemoBox()])
        box->SetCheckedInGroup(true, true, false);
    if (KepGuiRadioButton* box = m_boxes[4 + s_shared.m_parcelBox])
        box->SetCheckedInGroup(true, true, false);
    Refresh();
    return true;
}

void CGuiPopMessenger::ClearChecks()
{
    for (KepGuiCheckBox* check : m_checks)
    {
        if (check != nullptr)
            check->SetChecked(false, false);
    }
}

void CGuiPopMessenger::ShowTabControls()
{
    // Each tab's controls show on their tab only; the rows then hide what they have nothing for.
    const int tab = s_shared.m_tab;
    ShowControl(GetControl(IdAddFriend), tab == TabFriends);
    for (int row = 0; row < FriendRows; ++row)
    {
        ShowControl(GetControl(IdFirstCharIcon + row), tab == TabFriends);
        ShowControl(GetControl(IdFirstStatus + row), tab == TabFriends);
        ShowControl(GetControl(IdFirstFriend + row), tab == TabFriends);
    }
    ShowControl(GetControl(IdReceiveMsg), tab == TabMemos);
    ShowControl(GetControl(IdSentMsg), tab == TabMemos);
    ShowControl(GetControl(IdReceiveGift), tab == TabGifts);
    ShowControl(GetControl(IdSentGift), tab == TabGifts);
    ShowControl(GetControl(IdReceiveParcel), tab == TabParcels);
    ShowControl(GetControl(IdSentParcel), tab == TabParcels);
    // Selecting all and deleting exist for memos and gifts only; parcels and friends have no check
    // boxes.
    const bool memoTab = tab == TabMemos || tab == TabGifts;
    ShowControl(GetControl(IdSelectAll), memoTab);
    ShowControl(GetControl(IdDelete), memoTab);
    for (int row = 0; row < MemoRows; ++row)
    {
        ShowControl(m_checks[row], memoTab);
        ShowControl(m_memoRows[row], memoTab);
        ShowControl(m_parcelRows[row], tab == TabParcels);
    }
}

void CGuiPopMessenger::Refresh()
{
    // Without a layout there are no controls to fill.
    if (GetLayout() == nullptr)
        return;
    const int friends = m_messenger->GetFriendCount();
    // Rounds up, and an empty list still counts as one page. With ten rows, 10 friends give 9 / 10
    // + 1 = 1 page and 11 give 10 / 10 + 1 = 2.
    m_friendPageCount = friends > 0 ? (friends - 1) / FriendRows + 1 : 1;
    ShowControl(GetControl(IdNewMemo), m_messenger->HasNewMemo());
    ShowControl(GetControl(IdNewGift), m_messenger->HasNewGift());
    // This must come before the lists are filled: it shows each row of the current tab, and the
    // refresh below then hides the rows without a record. The other way round, empty rows would
    // reappear.
    ShowTabControls();
    switch (s_shared.m_tab)
    {
    case TabFriends:
        RefreshFriends();
        break;
    case TabMemos:
    case TabGifts:
        RefreshMemos();
        break;
    case TabParcels:
        RefreshParcels();
        break;
    default:
        break;
    }
}

void CGuiPopMessenger::RefreshFriends()
{
    for (int row = 0; row < FriendRows; ++row)
    {
        // A row past the end of the list gets null and is hidden.
        const CFriendInfo* friendRecord = m_messenger->GetFriend(row + FriendRows * m_friendPage);
        KepGuiControl* icon = GetControl(IdFirstCharIcon + row);
        KepGuiControl* status = GetControl(IdFirstStatus + row);
        KepGuiStatic* name = GetStatic(IdFirstFriend + row);
        ShowControl(icon, friendRecord != nullptr);
        ShowControl(status, friendRecord != nullptr);
        ShowControl(name, friendRecord != nullptr);
        if (friendRecord == nullptr)
            continue;
        if (icon != nullptr)
            SetElementSetChecked(icon, friendRecord->m_charType);
        // A negative channel means the friend is offline, as OnMenuCommand also takes it.
        EnableControl(status, friendRecord->m_channel >= 0);
        SetStaticText(name, friendRecord->m_name);
    }
}

void CGuiPopMessenger::RefreshMemos()
{
    const int box = CurrentMemoBox();
    for (int row = 0; row < MemoRows; ++row)
    {
        // Each box has its own page number. Row 3 on page 2, with five rows to a page, is entry 3
        // + 5 * 2 = 13.
        CMemoInfo* memo = m_messenger->GetMemo(box, row + MemoRows * m_memoPages[box]);
        ShowControl(m_memoRows[row], memo != nullptr);
        // The check box appears only beside a read memo, so an unread one cannot be ticked for
        // deletion until it has been opened.
        ShowControl(m_checks[row], memo != nullptr && memo->m_read != 0);
        if (memo != nullptr && m_memoRows[row] != nullptr)
            m_memoRows[row]->SetMemo(memo);
    }
}

void CGuiPopMessenger::RefreshParcels()
{
    const int box = s_shared.m_parcelBox;
    for (int row = 0; row < MemoRows; ++row)
    {
        // Parcels are paged like memos, with a separate page number for each box.
        CParcelInfo* parcel = m_messenger->GetParcel(box, row + MemoRows * m_parcelPages[box]);
        ShowControl(m_parcelRows[row], parcel != nullptr);
        if (parcel != nullptr && m_parcelRows[row] != nullptr)
            m_parcelRows[row]->SetParcel(parcel);
    }
}

void CGuiPopMessenger::SelectMemoBox(int box)
{
    // The box is remembered for the tab it belongs to, so returning to that tab finds it again.
    // Its page is kept too, and the ticks are cleared because they belong to rows that now show
    // other memos.
    s_shared.m_memoTabBoxes[s_shared.m_tab == TabGifts ? 1 : 0] = box;
    m_messenger->SetMemoPage(box, m_memoPages[box]);
    ClearChecks();
}

void CGuiPopMessenger::SelectParcelBox(int box)
{
    s_shared.m_parcelBox = box;
    m_messenger->SetParcelPage(box, m_parcelPages[box]);
    ClearChecks();
}

void CGuiPopMessenger::PreviousPage()
{
    ClearChecks();
    // Picks the page number of the list in view. Going back only lowers that number, and the
    // messenger is not told; Refresh then reads the earlier entries.
    int* page = s_shared.m_tab == TabFriends   ? &m_friendPage
                : s_shared.m_tab == TabParcels ? &m_parcelPages[s_shared.m_parcelBox]
                                               : &m_memoPages[CurrentMemoBox()];
    if (*page > 0)
        --*page;
}

void CGuiPopMessenger::NextPage()
{
    ClearChecks();
    if (s_shared.m_tab == TabFriends)
    {
        // Pages count from 0, so the last one is the count less one. The count is the one Refresh
        // last worked out.
        if (m_friendPage < m_friendPageCount - 1)
            ++m_friendPage;
        return;
    }
    if (s_shared.m_tab == TabParcels)
    {
        const int box = s_shared.m_parcelBox;
        // The messenger is told of the following page before its page count is read, so the test
        // uses the count as it stands after that call. With 3 pages, page 1 moves to 2, while page
        // 2 fails 2 < 2 and stays.
        m_messenger->SetParcelPage(box, m_parcelPages[box] + 1);
        if (m_parcelPages[box] < m_messenger->GetParcelPageCount(box) - 1)
            ++m_parcelPages[box];
        return;
    }
    const int box = CurrentMemoBox();
    // Memos and gifts follow the same order as parcels: announce the next page, then advance if
    // the count allows it.
    m_messenger->SetMemoPage(box, m_memoPages[box] + 1);
    if (m_memoPages[box] < m_messenger->GetMemoPageCount(box) - 1)
        ++m_memoPages[box];
}

void CGuiPopMessenger::ToggleAllChecks()
{
    bool anyUnchecked = false;
    // One visible box without a tick is enough to tick them all; only when all are ticked does the
    // button clear them. With 3 of 5 ticked the first press gives 5 and the second gives 0. Hidden
    // boxes neither count nor change.
    for (KepGuiCheckBox* check : m_checks)
        anyUnchecked = anyUnchecked || (check != nullptr && check->IsVisible() && !check->GetChecked());
    for (KepGuiCheckBox* check : m_checks)
    {
        if (check != nullptr && check->IsVisible())
            check->SetChecked(anyUnchecked, false);
    }
}

void CGuiPopMessenger::DeleteCheckedMemos()
{
    const int box = CurrentMemoBox();
    // The ids are gathered before anything is removed, since rows are found by position and a
    // removal could move the entries behind them.
    std::vector<int32_t> ids;
    for (int row = 0; row < MemoRows; ++row)
    {
        if (m_checks[row] == nullptr || !m_checks[row]->GetChecked())
            continue;
        const CMemoInfo* memo = m_messenger->GetMemo(box, row + MemoRows * m_memoPages[box]);
        if (memo != nullptr)
            ids.push_back(memo->m_memoId);
    }
    // The request holds the box as a byte, the number of ids as a byte and then each id as an int.
    // The count fits a byte because at most one page of rows can be ticked.
    CSendPacket request(GameProtocol::kMemoDelete);
    request.AddByte(uint8_t(box));
    request.AddByte(uint8_t(ids.size()));
    for (int32_t id : ids)
        request.AddInt(id);
    SendPopupRequest(&request);
    // Kept: the list drops them at once, as no answer comes.
    for (int32_t id : ids)
        m_messenger->RemoveMemo(box, id);
    // The next page refills the view.
    m_messenger->SetMemoPage(box, m_memoPages[box] + 1);
    ClearChecks();
}

void CGuiPopMessenger::OnCommand(int id)
{
    switch (id)
    {
    case IdTabFriend:
        s_shared.m_tab = TabFriends;
        ClearChecks();
        break;
    case IdTabMemo:
    case IdTabGift:
        // The tab value is the button's distance from the first tab button. It must be stored
        // before CurrentMemoBox is asked, which would otherwise answer for the tab being left.
        s_shared.m_tab = id - IdTabFriend;
        m_messenger->SetMemoPage(CurrentMemoBox(), m_memoPages[CurrentMemoBox()]);
        ClearChecks();
        break;
    case IdTabParcel:
        s_shared.m_tab = TabParcels;
        m_messenger->SetParcelPage(s_shared.m_parcelBox, m_parcelPages[s_shared.m_parcelBox]);
        ClearChecks();
        break;
    case IdAddFriend:
        OpenPopup(&m_reqFriend, true);
        break;
    case IdPrevPage:
        PreviousPage();
        break;
    case IdNextPage:
        NextPage();
        break;
    case IdReceiveMsg:
    case IdSentMsg:
    case IdReceiveGift:
    case IdSentGift:
        // Box numbers follow the order of the buttons: the first gift button is two past the first
        // memo button and so selects box 2.
        SelectMemoBox(id - IdReceiveMsg);
        break;
    case IdReceiveParcel:
    case IdSentParcel:
        SelectParcelBox(id - IdReceiveParcel);
        break;
    case IdSelectAll:
        ToggleAllChecks();
        break;
    case IdDelete:
        DeleteCheckedMemos();
        break;
    case IdClose:
        SetOpen(false);
        // Closing skips the refresh that the other commands end with.
        return;
    default:
        break;
    }
    Refresh();
}

void CGuiPopMessenger::OpenMemo(CMemoInfo* memo)
{
    int box = -1;
    // The notification carries only the memo, so its box is found by comparing pointers through
    // the boxes. The memo is not read until it is found, so a pointer no longer in the lists is
    // dropped without being followed.
    for (int candidate = 0; candidate < CMessenger::MemoBoxCount && box < 0; ++candidate)
    {
        for (int index = 0; index < m_messenger->GetMemoCount(candidate); ++index)
        {
            if (m_messenger->GetMemo(candidate, index) == memo)
                box = candidate;
        }
    }
    if (memo == nullptr || box < 0)
        return;
    // Only the first opening reports the memo as read. The local mark is set at once without
    // waiting for an answer, and from the next refresh the row offers its check box.
    if (memo->m_read == 0)
    {
        memo->m_read = 1;
        m_messenger->Refresh();
        CSendPacket read(GameProtocol::kMemoRead);
        read.AddByte(uint8_t(box));
        read.AddInt(memo->m_memoId);
        SendPopupRequest(&read);
    }
    // Boxes 2 and up hold gifts, which have a popup of their own.
    if (box >= 2)
    {
        if (OpenPopup(&m_showGift, false))
            m_showGift.SetGift(box, memo);
        return;
    }
    if (OpenPopup(&m_showMemo, false))
        m_showMemo.SetMemo(box, memo);
}

void CGuiPopMessenger::OpenSendMemo(const wchar_t* receiver)
{
    // The receiver is set only once the popup has opened.
    if (OpenPopup(&m_sendMemo, false))
        m_sendMemo.SetReceiver(receiver);
}

void CGuiPopMessenger::OnNotify(int code, void* object, int value)
{
    switch (code)
    {
    case CMessenger::NotifyMessengerChanged:
        Refresh();
        break;
    case NotifyMemoOpen:
        // This is handled here completely and, unlike the other codes, is not passed on to the
        // base class.
        OpenMemo(static_cast<CMemoInfo*>(object));
        return;
    case NotifyReply:
        // For a reply the object is the receiver's name, not a record.
        if (object != nullptr)
            OpenSendMemo(static_cast<const wchar_t*>(object));
        Refresh();
        break;
    case NotifyParcelOpen:
        // The shared box number fits the parcel because parcel rows are filled from that box
        // alone.
        if (object != nullptr && OpenPopup(&m_showParcel, true))
            m_showParcel.SetParcel(s_shared.m_parcelBox, static_cast<const CParcelInfo*>(object));
        break;
    default:
        break;
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopMessenger::ShowParcelResult(CReceivePacket* packet, const char* successKey, const char* failureKey)
{
    int16_t result = 0;
    // An answer shorter than its result shows nothing.
    if (!ReadParcelReplyResult(packet, &result))
        return;
    // Result 0 is success; any other value shows the one failure text.
    ShowPopupMessageKey(result == 0 ? successKey : failureKey, 1);
}

bool CGuiPopMessenger::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case GameProtocol::kParcelCancelResult:
        ShowParcelResult(packet, "MSG_CANCEL_SENT_PARCEL_SUCCESS", "MSG_CANCEL_SENT_PARCEL_FAILED");
        break;
    case GameProtocol::kParcelReturnResult:
        ShowParcelResult(packet, "MSG_RETURN_PARCEL_SUCCESS", "MSG_RETURN_PARCEL_FAILED");
        break;
    case GameProtocol::kParcelAcceptResult:
        ShowParcelResult(packet, "MSG_ACCEPT_PARCEL_SUCCESS", "MSG_ACCEPT_PARCEL_FAILED");
        break;
    default:
        return CGuiDialogWindow::OnPacket(packet);
    }
    // The three parcel answers end here: the base class still gets the packet after the message,
    // then the lists are redrawn. Other commands are left to the base class, whose return value is
    // passed back.
    CGuiDialogWindow::OnPacket(packet);
    Refresh();
    return true;
}

void CGuiPopMessenger::SendFriendCommand(int16_t command, const CFriendInfo& friendRecord)
{
    // Inviting and going to a friend send the same body, the name and then the channel; only the
    // command differs.
    CSendPacket request(command);
    request.AddWString(friendRecord.m_name, kNameChars);
    request.AddShort(friendRecord.m_channel);
    SendPopupRequest(&request);
}

void CGuiPopMessenger::OnMenuCommand(int controlId, int itemIndex, KepGuiContextMenu*, KepGuiControl* owner)
{
    if (controlId != IdFriendMenu || owner == nullptr)
        return;
    // The menu's owner is the friend's name control, so its id gives the row and the page gives
    // the rest. Id 35 on page 2 is friend 35 - 32 + 10 * 2 = 23.
    const CFriendInfo* friendRecord =
        m_messenger->GetFriend(owner->GetID() - IdFirstFriend + FriendRows * m_friendPage);
    if (friendRecord == nullptr)
        return;
    const bool online = friendRecord->m_channel >= 0;
    const SceneKind stage = GetCurrentScene();
    switch (itemIndex)
    {
    case MenuMemo:
        OpenSendMemo(friendRecord->m_name);
        break;
    case MenuInvite:
        // The offline test comes first, so an offline friend gives that message on any stage. The
        // stage is the player's own, and nothing is sent from one outside the list.
        if (!online)
            ShowPopupMessageKey("MSG_FRIEND_DONOT_LOGIN", 1);
        else if (IsOneOf(kInviteStages, stage))
            SendFriendCommand(GameProtocol::kFriendInvite, *friendRecord);
        else
            ShowPopupMessageKey("MSG_INVITE_FRIEND_RESULT_CANT", 1);
        break;
    case MenuGoTo:
        // Same order of tests as for an invitation, but with the stages from which the player can
        // leave to join a friend.
        if (!online)
            ShowPopupMessageKey("MSG_FRIEND_DONOT_LOGIN", 1);
        else if (IsOneOf(kGoToStages, stage))
            SendFriendCommand(GameProtocol::kFriendGoTo, *friendRecord);
        else
            ShowPopupMessageKey("MSG_TOPLAY_CANT", 1);
        break;
    case MenuDelete:
    {
        wchar_t text[kPromptUnits] = {};
        // The message gets a pointer that is used after this method has returned. It points at a
        // copy in the window because the list entry may change or go before the player answers.
        m_friendToDelete = *friendRecord;
        Prompt(text, "MSG_CONFIRM_DELETE_FRIEND", m_friendToDelete.m_name);
        ShowPopupMessage(text, 2, CMessenger::NotifyDeleteFriend, &m_friendToDelete);
        break;
    }
    default:
        break;
    }
}

void CGuiPopMessenger::AskNextPrompt()
{
    wchar_t text[kPromptUnits] = {};
    // Friend requests come first, then answers to the player's own requests, then notices of
    // deletion. Each entry is only looked at here, not removed.
    if (const wchar_t* requester = m_messenger->GetFirstFriendRequest())
    {
        std::wcsncpy(m_shownRequester, requester, CFriendInfo::NameUnits - 1);
        // wcsncpy adds no terminator when the name fills the buffer.
        m_shownRequester[CFriendInfo::NameUnits - 1] = L'\0';
        Prompt(text, "MSG_ASK_REQ_FRIEND", m_shownRequester);
        // Both buttons send the same code and name; the value tells them apart, 1 for yes and 0
        // for no.
        const GuiNotifyRecord yes = { CMessenger::NotifyRequestAnswered, m_shownRequester, 1 };
        const GuiNotifyRecord no = { CMessenger::NotifyRequestAnswered, m_shownRequester, 0 };
        ShowPopupMessageRecords(text, 2, &yes, &no);
    }
    // Stops once the request's message is up, so a later prompt cannot replace it. The same test
    // follows the answer below.
    if (IsPopupMessageOpen())
        return;
    if (const CFriendRequestAnswer* answer = m_messenger->PeekPendingListA())
    {
        // Copied into the window because the message keeps a pointer to it until the player closes
        // it.
        m_shownAnswer = *answer;
        Prompt(text, m_shownAnswer.m_accepted != 0 ? "MSG_ANS_FRIEND_REQ_YES" : "MSG_ANS_FRIEND_REQ_NO",
               m_shownAnswer.m_name);
        ShowPopupMessage(text, 1, CMessenger::NotifyAnswerSeen, &m_shownAnswer);
    }
    if (IsPopupMessageOpen())
        return;
    if (const CFriendDeletedNotice* notice = m_messenger->PeekPendingListB())
    {
        m_shownNotice = *notice;
        Prompt(text, "MSG_FRIEND_DELETED", m_shownNotice.m_name);
        ShowPopupMessage(text, 1, CMessenger::NotifyDeletedNoticeSeen, &m_shownNotice);
    }
}

bool CGuiPopMessenger::FrameMove(float elapsed)
{
    // While a message is open nothing new is asked. This also keeps the shown copies unchanged
    // while that message still points at them.
    if (!IsPopupMessageOpen())
        AskNextPrompt();
    return CGuiDialogWindow::FrameMove(elapsed);
}
