#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/messenger/CGuiPopReqFriend.h"
#include "client/popups/messenger/CGuiPopSendMemo.h"
#include "client/popups/messenger/CGuiPopShowGift.h"
#include "client/popups/messenger/CGuiPopShowMemo.h"
#include "client/popups/messenger/CGuiPopShowParcel.h"

#include <cstdint>

class CGuiCtrlMemoInfo;
class CGuiCtrlParcelInfo;
class KepGuiCheckBox;
class KepGuiRadioButton;

// The messenger (shared popup 1): friends with their online state and a menu each (memo, invite,
// go to, delete), memos, gift memos and parcels five to a page in received and sent boxes, and,
// while it is up and no other box is, the friend requests, the answers to the player's own
// requests and the removal notices, each asked once. The tab and the boxes shown are one state
// for every messenger window of the run.
class CGuiPopMessenger : public CGuiDialogWindow
{
public:
    enum
    {
        IdMark = 0,
        IdName = 1,
        IdTabFriend = 2,
        IdTabMemo = 3,
        IdTabGift = 4,
        IdTabParcel = 5,
        IdNewMemo = 6,
        IdNewGift = 7,
        IdAddFriend = 8,
        IdFriendMenu = 9,
        IdPrevPage = 10,
        IdNextPage = 11,
        IdFirstCharIcon = 12,
        IdFirstStatus = 22,
        IdFirstFriend = 32,
        IdReceiveMsg = 42,
        IdSentMsg = 43,
        IdReceiveGift = 44,
        IdSentGift = 45,
        IdReceiveParcel = 46,
        IdSentParcel = 47,
        IdFirstCheck = 48,
        IdFirstMemoRow = 53,
        IdSelectAll = 58,
        IdDelete = 59,
        IdFirstParcelRow = 60,
        IdClose = 65,
        BindingCount = 66,
        FriendRows = 10,
        MemoRows = 5,
        TabFriends = 0,
        TabMemos = 1,
        TabGifts = 2,
        TabParcels = 3,
        MenuMemo = 0,
        MenuInvite = 2,
        MenuGoTo = 3,
        MenuDelete = 5,
        NotifyMemoOpen = 60,
        NotifyReply = 61,
        NotifyParcelOpen = 89,
        SpecialMarkSet = 11,
    };

    // The tab and boxes every messenger window shows.
    struct SharedState
    {
        int m_tab;
        // The memo box of the memo tab and of the gift tab.
        int m_memoTabBoxes[2];
        int m_parcelBox;
    };

    CGuiPopMessenger();
    ~CGuiPopMessenger() override;

    void Destroy() override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnMenuCommand(int controlId, int itemIndex, KepGuiContextMenu* menu, KepGuiControl* owner) override;

    void ClearChecks();

    static const SharedState& GetSharedState() { return s_shared; }
    // Back to the start of the run: friends tab, received boxes.
    static void ResetSharedState();

    int GetFriendPage() const { return m_friendPage; }
    int GetFriendPageCount() const { return m_friendPageCount; }
    int GetMemoPage(int box) const { return box >= 0 && box < CMessenger::MemoBoxCount ? m_memoPages[box] : 0; }
    int GetParcelPage(int box) const { return box >= 0 && box < CMessenger::ParcelBoxCount ? m_parcelPages[box] : 0; }
    CGuiPopReqFriend& GetReqFriend() { return m_reqFriend; }
    CGuiPopSendMemo& GetSendMemo() { return m_sendMemo; }
    CGuiPopShowMemo& GetShowMemo() { return m_showMemo; }
    CGuiPopShowGift& GetShowGift() { return m_showGift; }
    CGuiPopShowParcel& GetShowParcel() { return m_showParcel; }

private:
    int CurrentMemoBox() const;
    void SelectMemoBox(int box);
    void SelectParcelBox(int box);
    void ShowTabControls();
    void RefreshFriends();
    void RefreshMemos();
    void RefreshParcels();
    void PreviousPage();
    void NextPage();
    void ToggleAllChecks();
    void DeleteCheckedMemos();
    void OpenMemo(CMemoInfo* memo);
    void OpenSendMemo(const wchar_t* receiver);
    void AskNextPrompt();
    void ShowParcelResult(CReceivePacket* packet, const char* successKey, const char* failureKey);
    void SendFriendCommand(int16_t command, const CFriendInfo& friendRecord);

    static SharedState s_shared;

    int m_friendPage;
    int m_friendPageCount;
    int m_memoPages[CMessenger::MemoBoxCount];
    int m_parcelPages[CMessenger::ParcelBoxCount];
    KepGuiRadioButton* m_tabs[4];
    KepGuiRadioButton* m_boxes[6];
    KepGuiCheckBox* m_checks[MemoRows];
    CGuiCtrlMemoInfo* m_memoRows[MemoRows];
    CGuiCtrlParcelInfo* m_parcelRows[MemoRows];
    CMessenger* m_messenger;
    CGuiPopReqFriend m_reqFriend;
    CGuiPopSendMemo m_sendMemo;
    CGuiPopShowMemo m_showMemo;
    CGuiPopShowGift m_showGift;
    CGuiPopShowParcel m_showParcel;
    // The records the open box answers with: copies, since a packet may change the messenger's
    // lists while the box is up.
    wchar_t m_shownRequester[CFriendInfo::NameUnits];
    CFriendRequestAnswer m_shownAnswer;
    CFriendDeletedNotice m_shownNotice;
    CFriendInfo m_friendToDelete;
};
