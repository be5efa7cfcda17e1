#pragma once

#include "client/config/HandDown.h"

#include <cstdint>
#include <string>
#include <vector>

class CReceivePacket;
class IFriendHouseVisit;

struct CFriendInfo
{
    enum
    {
        NameUnits = 13
    };

    wchar_t m_name[NameUnits];
    int32_t m_charId;
    int32_t m_charType;
    // -1 while the friend is offline.
    int16_t m_channel;
};

struct CMemoInfo
{
    enum
    {
        NameUnits = 13,
        TextUnits = 201
    };

    int32_t m_memoId;
    uint8_t m_read;
    // The sender of a received memo or gift, the receiver of a sent one.
    wchar_t m_name[NameUnits];
    wchar_t m_text[TextUnits];
    uint64_t m_time;
    // The shop product of a gift and its option; 0 for a memo.
    int32_t m_product;
    uint8_t m_productOption;
};

struct CParcelInfo
{
    enum
    {
        NameUnits = 13,
        TextUnits = 201
    };

    int32_t m_parcelId;
    wchar_t m_name[NameUnits];
    wchar_t m_text[TextUnits];
    uint64_t m_time;
    // Stored as received; the client shows none of them.
    uint8_t m_content1;
    int32_t m_content2;
    int32_t m_content3;
    uint8_t m_content4;
    int32_t m_content5;
};

struct CFriendRequestAnswer
{
    int32_t m_value;
    uint8_t m_accepted;
    wchar_t m_name[CFriendInfo::NameUnits];
};

struct CFriendDeletedNotice
{
    int32_t m_charId;
    wchar_t m_name[CFriendInfo::NameUnits];
};

static_assert(sizeof(CFriendInfo) == 40, "friend record");
static_assert(sizeof(CMemoInfo) == 456, "memo record");
static_assert(sizeof(CParcelInfo) == 464, "parcel record");
static_assert(sizeof(CFriendRequestAnswer) == 32, "request answer record");
static_assert(sizeof(CFriendDeletedNotice) == 32, "friend-deleted notice");

// The player's social data: friends, friend requests, friend-deleted notices, four memo boxes
// (0 received memos, 1 sent memos, 2 received gifts, 3 sent gifts) and two parcel boxes (0
// received, 1 sent), each box newest first. Filled from server packets; pages of the boxes are
// asked for on demand and waited for.
class CMessenger
{
public:
    enum
    {
        MemoBoxCount = 4,
        ParcelBoxCount = 2,
        PageSize = 5,
        NotifyMessengerChanged = 59,
        NotifyRequestAnswered = 54,
        NotifyAnswerSeen = 55,
        NotifyDeletedNoticeSeen = 56,
        NotifyDeleteFriend = 57,
        NotifyHouseVisit = 66,
        PageWaitMilliseconds = 10000,
    };

    static CMessenger* GetInstance();
    ~CMessenger();

    void Reset();
    bool HandlePacket(CReceivePacket* packet);
    bool OnNotify(int code, void* object, int value);
    // The house visit an invitation starts, handed down by client/app (null takes it back; Reset
    // keeps it); answers the one before.
    IFriendHouseVisit* SetHouseVisit(IFriendHouseVisit* visit);

    int GetFriendCount() const { return int(m_friends.size()); }
    CFriendInfo* GetFriend(int index);
    int GetMemoCount(int box) const;
    CMemoInfo* GetMemo(int box, int index);
    int GetParcelCount(int box) const;
    CParcelInfo* GetParcel(int box, int index);
    int GetMemoPageCount(int box) const;
    int GetParcelPageCount(int box) const;
    void SetMemoPage(int box, int page);
    void SetParcelPage(int box, int page);
    bool RemoveMemo(int box, int memoId);
    void AddSentMemo(CReceivePacket* packet);
    void AddSentParcel(CReceivePacket* packet);

    const wchar_t* GetFirstFriendRequest() const;
    int GetFriendRequestCount() const { return int(m_friendRequests.size()); }
    CFriendRequestAnswer* PeekPendingListA();
    CFriendDeletedNotice* PeekPendingListB();
    int GetDeletedNoticeCount() const { return int(m_deletedNotices.size()); }
    bool HasPendingRequest() const;
    bool HasNewMemo() const { return m_newMemo; }
    bool HasNewGift() const { return m_newGift; }
    void Refresh();

private:
    CMessenger();
    CMessenger(const CMessenger&) = delete;
    CMessenger& operator=(const CMessenger&) = delete;

    void UpdateNewFlags();
    void Changed();
    void OnFriendRequests(CReceivePacket* packet);
    void OnFriendList(CReceivePacket* packet);
    void OnFriendAdded(CReceivePacket* packet);
    void OnFriendChannel(CReceivePacket* packet);
    void OnFriendDeleted(CReceivePacket* packet);
    void OnDeletedNotices(CReceivePacket* packet);
    void OnMemoSent(CReceivePacket* packet);
    void OnMemoArrived(CReceivePacket* packet, int box, bool gift, int sound);
    void OnMemoPage(CReceivePacket* packet);
    void OnParcelArrived(CReceivePacket* packet);
    void OnParcelPage(CReceivePacket* packet);
    void OnHouseInvite(CReceivePacket* packet);
    void OnHouseInviteAnswer(CReceivePacket* packet);
    bool AddMemo(int box, const CMemoInfo& memo);
    bool AddParcel(int box, const CParcelInfo& parcel);
    void RequestPage(int16_t command, int16_t answer, int box, int32_t key);
    void RemoveFriendById(int32_t charId);

    bool m_newMemo;
    bool m_newGift;
    std::vector<CFriendInfo> m_friends;
    std::vector<CMemoInfo> m_memoBoxes[MemoBoxCount];
    std::vector<CParcelInfo> m_parcelBoxes[ParcelBoxCount];
    std::vector<std::wstring> m_friendRequests;
    std::vector<CFriendRequestAnswer> m_requestAnswers;
    std::vector<CFriendDeletedNotice> m_deletedNotices;
    bool m_memoFirstPage[MemoBoxCount];
    bool m_memoAllLoaded[MemoBoxCount];
    bool m_parcelFirstPage[ParcelBoxCount];
    bool m_parcelAllLoaded[ParcelBoxCount];
    HandedDown<IFriendHouseVisit> m_houseVisit;
};
