/*
 * Keeps the player's friends, pending notices, memos and parcels in step with the server.
 * HandlePacket sends each command to a handler that reads records into local copies, stores them
 * in the lists and calls Changed, which recomputes the unread flags before it notifies the stage
 * host. In the other direction, OnNotify turns the player's choices into packets, and the
 * SetMemoPage and SetParcelPage calls ask for more records when the wanted page is not held. The
 * boxes must stay sorted newest first, because a page request uses the last record's id as its
 * key. House invitations go to the handed-down house visit.
 */
#include "client/data/CMessenger.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/HandDown.h"
#include "client/config/IClientSound.h"
#include "client/config/IMainSession.h"
#include "client/data/IFriendHouseVisit.h"
#include "client/data/IStageHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/KepExports.h"

#include <algorithm>
#include <cwchar>

using namespace GameProtocol;

namespace
{
// The records hold 13 and 201 units for these 12 and 200 characters, one more each for the
// terminator.
const int16_t kNameChars = 12;
const int16_t kTextChars = 200;
const int kSoundMemo = 201;
const int kSoundGift = 202;
const size_t kInviteTextChars = 1023;
// Main menu, lobby, chat room and house room: the only screens a house invitation may open on.
const SceneKind kInviteStages[] = { SceneKind::MainMenu, SceneKind::Lobby, SceneKind::ChatRoom, SceneKind::HouseRoom };

// The packet hands the value over as two halves. The high half is widened before the shift, since
// shifting a 32-bit value by 32 is undefined; low 5 and high 1 give 4294967301.
uint64_t ReadTime(CReceivePacket* packet)
{
    uint32_t low = 0;
    uint32_t high = 0;
    packet->GetInt64(&low, &high);
    return (uint64_t(high) << 32) | low;
}

// Each reader fills a whole copy; the caller adds it only when nothing was cut short.
bool ReadFriend(CReceivePacket* packet, CFriendInfo* out)
{
    CFriendInfo record = {};
    record.m_charId = packet->GetInt();
    packet->GetWString(record.m_name, kNameChars);
    record.m_charType = packet->GetByte();
    record.m_channel = packet->GetShort();
    // The caller's record is written only past this check, so a failed read leaves it as it was.
    // The other readers keep the same rule.
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

// Received memos and gifts, and the memos of a page answer.
bool ReadMemo(CReceivePacket* packet, bool withProduct, CMemoInfo* out)
{
    CMemoInfo record = {};
    record.m_memoId = packet->GetInt();
    packet->GetWString(record.m_name, kNameChars);
    record.m_read = packet->GetByte();
    packet->GetWString(record.m_text, kTextChars);
    record.m_time = ReadTime(packet);
    // A page answer carries the product fields for every box, a single received memo does not.
    // Without them the zeroed record keeps product 0.
    if (withProduct)
    {
        record.m_product = packet->GetInt();
        record.m_productOption = packet->GetByte();
    }
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

bool ReadSentMemo(CReceivePacket* packet, CMemoInfo* out)
{
    CMemoInfo record = {};
    record.m_memoId = packet->GetInt();
    packet->GetWString(record.m_name, kNameChars);
    packet->GetWString(record.m_text, kTextChars);
    record.m_time = ReadTime(packet);
    // This layout has no read flag, so the player's own memo is marked as read.
    record.m_read = 1;
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

// The product comes before the time here, while ReadMemo takes the time first; the two layouts
// cannot share one reader without reordering the reads.
bool ReadSentGift(CReceivePacket* packet, CMemoInfo* out)
{
    CMemoInfo record = {};
    record.m_memoId = packet->GetInt();
    packet->GetWString(record.m_name, kNameChars);
    packet->GetWString(record.m_text, kTextChars);
    record.m_product = packet->GetInt();
    record.m_productOption = packet->GetByte();
    record.m_time = ReadTime(packet);
    record.m_read = 1;
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

// Used for received and sent parcels alike. The time comes before the text, the reverse of the
// memo layouts.
bool ReadParcel(CReceivePacket* packet, CParcelInfo* out)
{
    CParcelInfo record = {};
    record.m_parcelId = packet->GetInt();
    packet->GetWString(record.m_name, kNameChars);
    record.m_time = ReadTime(packet);
    packet->GetWString(record.m_text, kTextChars);
    record.m_content1 = packet->GetByte();
    record.m_content2 = packet->GetInt();
    record.m_content3 = packet->GetInt();
    record.m_content4 = packet->GetByte();
    record.m_content5 = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

// Times 30, 10, 20 become 30, 20, 10, and records of equal time keep the order they had. The last
// element is then the oldest, which the page requests rely on.
template <typename Record>
void SortNewestFirst(std::vector<Record>* box)
{
    std::stable_sort(box->begin(), box->end(), [](const Record& a, const Record& b) { return a.m_time > b.m_time; });
}

bool SendMain(CSendPacket* packet)
{
    return GetMainSession()->SendTCP(packet);
}

void SendCharId(int16_t command, int32_t charId)
{
    CSendPacket packet(command);
    packet.AddInt(charId);
    SendMain(&packet);
}

// A missing text becomes an empty one, so callers can build a std::wstring from the answer without
// a null check.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void ShowOkBox(const char* key)
{
    GetStageHost()->ShowMessageBox(TextOf(key), 1, 0, 0);
}

struct ResultText
{
    int16_t result;
    const char* key;
};

// The key for a result, or the fallback when the table does not name it.
const char* KeyOf(const ResultText* table, size_t count, int16_t result, const char* fallback)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (table[i].result == result)
            return table[i].key;
    }
    return fallback;
}

// Until the house visit is handed down no walk is active and none starts; the first call traces.
class NoHouseVisit : public IFriendHouseVisit
{
public:
    bool IsActive() const override
    {
        Trace();
        return false;
    }
    void RequestFriendHouse(const wchar_t*, int16_t, int32_t) override { Trace(); }
    void CheckChannelGrade(bool) override { Trace(); }

private:
    // The flag is shared by the three methods, so whichever is called first writes the one trace
    // line.
    static void Trace()
    {
        static bool traced = false;
        if (!traced)
            KepTraceA("A friend's house invitation before the house visit was handed down: no walk.\n");
        traced = true;
    }
};

NoHouseVisit g_noHouseVisit;

bool IsInviteStage(SceneKind stage)
{
    return std::find(std::begin(kInviteStages), std::end(kInviteStages), stage) != std::end(kInviteStages);
}

// Both bounds matter: the index can come from a packet as a signed byte, and it goes straight into
// the box arrays.
bool IsMemoBox(int box)
{
    return box >= 0 && box < CMessenger::MemoBoxCount;
}

bool IsParcelBox(int box)
{
    return box >= 0 && box < CMessenger::ParcelBoxCount;
}

// Rounds up to whole pages: 5 records give 4 / 5 + 1 = 1 page, 6 give 5 / 5 + 1 = 2. Zero is
// answered apart because records - 1 would wrap around in the unsigned type.
int PageCount(size_t records)
{
    return records == 0 ? 0 : int(records - 1) / CMessenger::PageSize + 1;
}
}

CMessenger* CMessenger::GetInstance()
{
    static CMessenger s_messenger;
    return &s_messenger;
}

// The unread flags and the four page-flag arrays have no initialisers of their own, so Reset gives
// them their first values.
CMessenger::CMessenger() : m_houseVisit("the messenger's house visit", &g_noHouseVisit)
{
    Reset();
}

CMessenger::~CMessenger() = default;

void CMessenger::Reset()
{
    m_newMemo = false;
    m_newGift = false;
    m_friends.clear();
    m_friendRequests.clear();
    m_requestAnswers.clear();
    m_deletedNotices.clear();
    for (int box = 0; box < MemoBoxCount; ++box)
    {
        m_memoBoxes[box].clear();
        // The page flags must go with the records: a box emptied while still marked as all loaded
        // would never be asked for again by SetMemoPage.
        m_memoFirstPage[box] = false;
        m_memoAllLoaded[box] = false;
    }
    for (int box = 0; box < ParcelBoxCount; ++box)
    {
        m_parcelBoxes[box].clear();
        m_parcelFirstPage[box] = false;
        m_parcelAllLoaded[box] = false;
    }
}

// True means the command belongs to the messenger, even when its packet was cut short and changed
// nothing. False means a null packet or a command for someone else.
bool CMessenger::HandlePacket(CReceivePacket* packet)
{
    // Result -3 shows MSG_REQ_FRIEND_ERR_2; -2 is not in the table and shows the fallback,
    // MSG_REQ_FRIEND_ERR_0.
    static const ResultText kFriendResults[] = { { 0, "MSG_REQ_FRIEND_RESULT" },
                                                 { -1, "MSG_REQ_FRIEND_ERR_1" },
                                                 { -3, "MSG_REQ_FRIEND_ERR_2" },
                                                 { -4, "MSG_REQ_FRIEND_ERR_3" },
                                                 { -5, "MSG_REQ_FRIEND_ERR_4" } };
    static const ResultText kInviteResults[] = { { 0, "MSG_INVITE_FRIEND_RESULT_SUCC" },
                                                 { -1, "MSG_INVITE_FRIEND_RESULT_ALDY" },
                                                 { -3, "MSG_INVITE_FRIEND_RESULT_CANT" },
                                                 { -4, "MSG_INVITE_FRIEND_RESULT_FULL" },
                                                 { -5, "MSG_ALDY_JOIN" } };
    if (packet == nullptr)
        return false;
    switch (packet->GetCommand())
    {
    case kFriendRequestResult:
    {
        const int16_t result = packet->GetShort();
        if (!packet->HasReadError())
            ShowOkBox(KeyOf(kFriendResults, std::size(kFriendResults), result, "MSG_REQ_FRIEND_ERR_0"));
        return true;
    }
    case kHouseInviteResult:
    {
        const int16_t result = packet->GetShort();
        if (!packet->HasReadError())
            ShowOkBox(KeyOf(kInviteResults, std::size(kInviteResults), result, "MSG_INVITE_FRIEND_RESULT_NONE"));
        return true;
    }
    case kFriendRequests:
        OnFriendRequests(packet);
        return true;
    case kFriendList:
        OnFriendList(packet);
        return true;
    case kFriendAdded:
        OnFriendAdded(packet);
        return true;
    case kFriendChannel:
        OnFriendChannel(packet);
        return true;
    case kFriendDeleted:
        OnFriendDeleted(packet);
        return true;
    case kFriendDeletedNotices:
        OnDeletedNotices(packet);
        return true;
    case kMemoSent:
        OnMemoSent(packet);
        return true;
    case kMemoReceived:
        // Received memos go to box 0 and carry no product; gifts below go to box 2 and do.
        OnMemoArrived(packet, 0, false, kSoundMemo);
        return true;
    case kGiftReceived:
        OnMemoArrived(packet, 2, true, kSoundGift);
        return true;
    case kMemoPage:
        OnMemoPage(packet);
        return true;
    case kParcelReceived:
        OnParcelArrived(packet);
        return true;
    case kParcelPage:
        OnParcelPage(packet);
        return true;
    case kHouseInvite:
        OnHouseInvite(packet);
        return true;
    case kHouseInviteAnswer:
        OnHouseInviteAnswer(packet);
        return true;
    default:
        return false;
    }
}

IFriendHouseVisit* CMessenger::SetHouseVisit(IFriendHouseVisit* visit)
{
    return m_houseVisit.Set(visit);
}

// The code decides what object points to: a name for NotifyRequestAnswered, otherwise the record
// type cast in that branch. The pointer is untyped, so a caller that pairs them wrongly has its
// memory misread. True means the code was handled, also when a null record left nothing to do.
bool CMessenger::OnNotify(int code, void* object, int value)
{
    if (code == NotifyRequestAnswered)
    {
        const wchar_t* name = static_cast<const wchar_t*>(object);
        // A copy: the name may be the very request that is removed below.
        const std::wstring requester = name != nullptr ? name : L"";
        CSendPacket answer(kFriendRequestAnswer);
        answer.AddByte(value != 0 ? 1 : 0);
        answer.AddWString(requester.c_str(), kNameChars);
        SendMain(&answer);
        // Only the first match is removed. OnFriendRequests does not filter duplicates, so a
        // second request under the same name stays pending.
        auto found = std::find(m_friendRequests.begin(), m_friendRequests.end(), requester);
        if (found != m_friendRequests.end())
            m_friendRequests.erase(found);
        Changed();
        return true;
    }
    if (code == NotifyAnswerSeen)
    {
        // The record is the window's copy: the answer it shows leaves the list, nothing is sent.
        const CFriendRequestAnswer* shown = static_cast<const CFriendRequestAnswer*>(object);
        if (shown == nullptr)
            return true;
        auto found = std::find_if(m_requestAnswers.begin(), m_requestAnswers.end(),
                                  [shown](const CFriendRequestAnswer& held)
                                  {
                                      return held.m_value == shown->m_value && held.m_accepted == shown->m_accepted &&
                                             std::wcscmp(held.m_name, shown->m_name) == 0;
                                  });
        if (found != m_requestAnswers.end())
            m_requestAnswers.erase(found);
        return true;
    }
    if (code == NotifyDeletedNoticeSeen)
    {
        const CFriendDeletedNotice* notice = static_cast<const CFriendDeletedNotice*>(object);
        if (notice == nullptr)
            return true;
        // The id serves both the server message and the search. The object may be the very entry
        // PeekPendingListB returned, so the caller must not use it after this call.
        const int32_t charId = notice->m_charId;
        SendCharId(kFriendDeletedSeen, charId);
        auto found = std::find_if(m_deletedNotices.begin(), m_deletedNotices.end(),
                                  [charId](const CFriendDeletedNotice& held) { return held.m_charId == charId; });
        if (found != m_deletedNotices.end())
            m_deletedNotices.erase(found);
        return true;
    }
    if (code == NotifyDeleteFriend)
    {
        // Only the request is sent here. The friend stays in the list until the server's
        // kFriendDeleted reaches OnFriendDeleted.
        const CFriendInfo* record = static_cast<const CFriendInfo*>(object);
        if (record != nullptr)
            SendCharId(kFriendDelete, record->m_charId);
        return true;
    }
    return false;
}

// The pointer leads into the vector, so it must not be kept across a packet that adds, removes or
// replaces friends.
CFriendInfo* CMessenger::GetFriend(int index)
{
    if (index < 0 || index >= int(m_friends.size()))
        return nullptr;
    return &m_friends[size_t(index)];
}

int CMessenger::GetMemoCount(int box) const
{
    return IsMemoBox(box) ? int(m_memoBoxes[box].size()) : 0;
}

// The pointer leads into the box. A later insertion can invalidate it, and a sort can put another
// memo in its place, so fetch it again after a change.
CMemoInfo* CMessenger::GetMemo(int box, int index)
{
    if (!IsMemoBox(box) || index < 0 || index >= int(m_memoBoxes[box].size()))
        return nullptr;
    return &m_memoBoxes[box][size_t(index)];
}

int CMessenger::GetParcelCount(int box) const
{
    return IsParcelBox(box) ? int(m_parcelBoxes[box].size()) : 0;
}

// As with GetMemo, the pointer holds only until the parcel box next changes.
CParcelInfo* CMessenger::GetParcel(int box, int index)
{
    if (!IsParcelBox(box) || index < 0 || index >= int(m_parcelBoxes[box].size()))
        return nullptr;
    return &m_parcelBoxes[box][size_t(index)];
}

int CMessenger::GetMemoPageCount(int box) const
{
    return IsMemoBox(box) ? PageCount(m_memoBoxes[box].size()) : 0;
}

int CMessenger::GetParcelPageCount(int box) const
{
    return IsParcelBox(box) ? PageCount(m_parcelBoxes[box].size()) : 0;
}

// Asks the server for records only when the zero-based page lies beyond those held. With 12 memos
// there are 3 pages: pages 1 and 2 return at once, and page 3 asks with the id of the last memo.
// Once an empty answer has marked the box as all loaded, no page is asked for.
void CMessenger::SetMemoPage(int box, int page)
{
    if (!IsMemoBox(box) || m_memoAllLoaded[box])
        return;
    if (page <= 0)
    {
        // The flag decides here, not the record count: a memo that arrived on its own may already
        // be in the box before the first page was ever asked for.
        if (!m_memoFirstPage[box])
            RequestPage(kMemoPageRequest, kMemoPage, box, 0);
        return;
    }
    if (page < GetMemoPageCount(box))
        return;
    const std::vector<CMemoInfo>& memos = m_memoBoxes[box];
    // The box is sorted newest first, so the back holds the oldest memo. An empty box falls back
    // to key 0, the same key as for the first page.
    RequestPage(kMemoPageRequest, kMemoPage, box, memos.empty() ? 0 : memos.back().m_memoId);
}

// The same steps as SetMemoPage, with the parcel boxes' own flags and commands. With 5 parcels
// held there is 1 page, so page 1 already sends a request keyed by the fifth parcel's id.
void CMessenger::SetParcelPage(int box, int page)
{
    if (!IsParcelBox(box) || m_parcelAllLoaded[box])
        return;
    if (page <= 0)
    {
        if (!m_parcelFirstPage[box])
            RequestPage(kParcelPageRequest, kParcelPage, box, 0);
        return;
    }
    if (page < GetParcelPageCount(box))
        return;
    const std::vector<CParcelInfo>& parcels = m_parcelBoxes[box];
    RequestPage(kParcelPageRequest, kParcelPage, box, parcels.empty() ? 0 : parcels.back().m_parcelId);
}

// Command is the request to send and answer the command to wait for, up to 10 seconds. The key is
// 0 for the first page, or the id of the oldest record held.
void CMessenger::RequestPage(int16_t command, int16_t answer, int box, int32_t key)
{
    CSendPacket request(command);
    request.AddByte(uint8_t(box));
    request.AddInt(key);
    // A request that could not go out has no answer to wait for.
    if (!SendMain(&request))
        return;
    CGameNet* main = GetGameNet();
    if (main != nullptr)
        main->WaitForPacket(answer, PageWaitMilliseconds);
}

// Works on the local box alone: nothing is sent to the server and the stage is not notified. False
// means an unknown box or an id that is not held.
bool CMessenger::RemoveMemo(int box, int memoId)
{
    if (!IsMemoBox(box))
        return false;
    std::vector<CMemoInfo>& memos = m_memoBoxes[box];
    auto found =
        std::find_if(memos.begin(), memos.end(), [memoId](const CMemoInfo& memo) { return memo.m_memoId == memoId; });
    if (found == memos.end())
        return false;
    memos.erase(found);
    SortNewestFirst(&memos);
    // The removed memo may have been the last unread one, so the flags have to be worked out
    // again.
    UpdateNewFlags();
    return true;
}

// Reads the sent-gift layout and files the record in box 3, the sent gifts; memos sent by the
// player reach box 1 through OnMemoSent. A gift already held is not added twice, but the stage is
// notified all the same.
void CMessenger::AddSentMemo(CReceivePacket* packet)
{
    CMemoInfo gift;
    if (packet == nullptr || !ReadSentGift(packet, &gift))
        return;
    AddMemo(3, gift);
    SortNewestFirst(&m_memoBoxes[3]);
    Changed();
}

// Files the parcel in box 1, the sent ones. A null or cut-short packet changes nothing and
// notifies no one.
void CMessenger::AddSentParcel(CReceivePacket* packet)
{
    CParcelInfo parcel;
    if (packet == nullptr || !ReadParcel(packet, &parcel))
        return;
    AddParcel(1, parcel);
    SortNewestFirst(&m_parcelBoxes[1]);
    Changed();
}

// Null when no request waits. The text belongs to the list entry, so it is valid only until the
// list changes; OnNotify copies the name for that reason.
const wchar_t* CMessenger::GetFirstFriendRequest() const
{
    return m_friendRequests.empty() ? nullptr : m_friendRequests.front().c_str();
}

CFriendRequestAnswer* CMessenger::PeekPendingListA()
{
    return m_requestAnswers.empty() ? nullptr : &m_requestAnswers.front();
}

// Shows the oldest notice without removing it. It stays at the front until OnNotify gets
// NotifyDeletedNoticeSeen for it.
CFriendDeletedNotice* CMessenger::PeekPendingListB()
{
    return m_deletedNotices.empty() ? nullptr : &m_deletedNotices.front();
}

// Parcels do not count here: their records have no read flag.
bool CMessenger::HasPendingRequest() const
{
    return m_newMemo || m_newGift || !m_friendRequests.empty() || !m_requestAnswers.empty() ||
           !m_deletedNotices.empty();
}

// Lets a caller that changed a record through a pointer, such as a memo's m_read, bring the flags
// up to date and notify the stage.
void CMessenger::Refresh()
{
    Changed();
}

// Looks at the received boxes alone, 0 for memos and 2 for gifts, and only at records already
// held; an unread memo on a page not yet fetched does not raise the flag.
void CMessenger::UpdateNewFlags()
{
    auto unread = [](const CMemoInfo& memo) { return memo.m_read == 0; };
    m_newMemo = std::any_of(m_memoBoxes[0].begin(), m_memoBoxes[0].end(), unread);
    m_newGift = std::any_of(m_memoBoxes[2].begin(), m_memoBoxes[2].end(), unread);
}

// The flags come first, so a listener that asks HasNewMemo or HasNewGift during the notification
// gets the current answer.
void CMessenger::Changed()
{
    UpdateNewFlags();
    GetStageHost()->OnNotify(NotifyMessengerChanged, nullptr, 0);
}

// Adds to the requests already waiting instead of replacing them. If the packet ends early, the
// names read before the break are kept.
void CMessenger::OnFriendRequests(CReceivePacket* packet)
{
    const int8_t count = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return;
    for (int i = 0; i < count; ++i)
    {
        wchar_t name[CFriendInfo::NameUnits] = {};
        packet->GetWString(name, kNameChars);
        if (packet->HasReadError())
            break;
        m_friendRequests.push_back(name);
    }
    Changed();
}

// Replaces the whole list. The new one is built aside and swapped in after the loop; a record cut
// short ends the loop, and the friends read up to there still take the old list's place.
void CMessenger::OnFriendList(CReceivePacket* packet)
{
    const int8_t count = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return;
    std::vector<CFriendInfo> friends;
    CFriendInfo record;
    for (int i = 0; i < count && ReadFriend(packet, &record); ++i)
        friends.push_back(record);
    m_friends.swap(friends);
    Changed();
}

void CMessenger::OnFriendAdded(CReceivePacket* packet)
{
    CFriendInfo record;
    if (!ReadFriend(packet, &record))
        return;
    const int32_t charId = record.m_charId;
    // A friend whose id is already held is not added again, and the held record keeps its old
    // values.
    if (std::none_of(m_friends.begin(), m_friends.end(),
                     [charId](const CFriendInfo& held) { return held.m_charId == charId; }))
        m_friends.push_back(record);
    Changed();
}

// An id that is not in the list changes no record, yet the stage is still notified.
void CMessenger::OnFriendChannel(CReceivePacket* packet)
{
    const int32_t charId = packet->GetInt();
    const int16_t channel = packet->GetShort();
    if (packet->HasReadError())
        return;
    for (CFriendInfo& held : m_friends)
    {
        if (held.m_charId == charId)
            held.m_channel = channel;
    }
    Changed();
}

void CMessenger::RemoveFriendById(int32_t charId)
{
    m_friends.erase(std::remove_if(m_friends.begin(), m_friends.end(),
                                   [charId](const CFriendInfo& held) { return held.m_charId == charId; }),
                    m_friends.end());
}

void CMessenger::OnFriendDeleted(CReceivePacket* packet)
{
    const int32_t charId = packet->GetInt();
    if (packet->HasReadError())
        return;
    RemoveFriendById(charId);
    Changed();
}

// Handles friendships ended by the other side: each notice removes the friend and is queued until
// the player has seen it. A cut-short entry stops the loop, and the earlier ones stay in effect.
void CMessenger::OnDeletedNotices(CReceivePacket* packet)
{
    const int8_t count = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return;
    for (int i = 0; i < count; ++i)
    {
        CFriendDeletedNotice notice = {};
        notice.m_charId = packet->GetInt();
        packet->GetWString(notice.m_name, kNameChars);
        if (packet->HasReadError())
            break;
        // The match is by exact name here, whereas OnFriendDeleted goes by character id.
        m_friends.erase(std::remove_if(m_friends.begin(), m_friends.end(),
                                       [&notice](const CFriendInfo& held)
                                       { return std::wcscmp(held.m_name, notice.m_name) == 0; }),
                        m_friends.end());
        m_deletedNotices.push_back(notice);
    }
    Changed();
}

// The box index is not checked, so callers pass a constant or one that passed IsMemoBox. A memo
// can come both on its own and within a page; the id check keeps the first copy and answers false
// for the second. New memos go to the back, so the caller has to sort afterwards.
bool CMessenger::AddMemo(int box, const CMemoInfo& memo)
{
    std::vector<CMemoInfo>& memos = m_memoBoxes[box];
    const int32_t memoId = memo.m_memoId;
    if (std::any_of(memos.begin(), memos.end(), [memoId](const CMemoInfo& held) { return held.m_memoId == memoId; }))
        return false;
    memos.push_back(memo);
    return true;
}

// The same contract as AddMemo: a valid box, no second copy of an id, and a sort left to the
// caller.
bool CMessenger::AddParcel(int box, const CParcelInfo& parcel)
{
    std::vector<CParcelInfo>& parcels = m_parcelBoxes[box];
    const int32_t parcelId = parcel.m_parcelId;
    if (std::any_of(parcels.begin(), parcels.end(),
                    [parcelId](const CParcelInfo& held) { return held.m_parcelId == parcelId; }))
        return false;
    parcels.push_back(parcel);
    return true;
}

void CMessenger::OnMemoSent(CReceivePacket* packet)
{
    const int16_t result = packet->GetShort();
    CMemoInfo memo;
    // The order of the tests matters: the memo is read only after a result of 0. On any other
    // result the box stays as it is and no message is shown.
    if (packet->HasReadError() || result != 0 || !ReadSentMemo(packet, &memo))
        return;
    if (!AddMemo(1, memo))
        return;
    SortNewestFirst(&m_memoBoxes[1]);
    Changed();
}

// Shared by memos and gifts, which differ in box, layout and sound. A memo already held ends here,
// so a repeat neither plays the sound nor notifies the stage.
void CMessenger::OnMemoArrived(CReceivePacket* packet, int box, bool gift, int sound)
{
    CMemoInfo memo;
    if (!ReadMemo(packet, gift, &memo) || !AddMemo(box, memo))
        return;
    SortNewestFirst(&m_memoBoxes[box]);
    GetClientSound()->PlayEffectSound(sound, false);
    Changed();
}

void CMessenger::OnMemoPage(CReceivePacket* packet)
{
    const int8_t box = int8_t(packet->GetByte());
    const int8_t count = int8_t(packet->GetByte());
    // A box the client does not have: the whole answer is ignored.
    if (packet->HasReadError() || !IsMemoBox(box))
        return;
    CMemoInfo memo;
    // Product fields are read for every box, as page answers carry them for plain memos too.
    // Reading stops at the first cut-short record, and the ones before it are kept.
    for (int i = 0; i < count && ReadMemo(packet, true, &memo); ++i)
        AddMemo(box, memo);
    SortNewestFirst(&m_memoBoxes[box]);
    // Set for an empty answer as well, so page 0 is not requested again. A count of 0 also marks
    // the end of the box, after which SetMemoPage sends nothing more for it.
    m_memoFirstPage[box] = true;
    if (count == 0)
        m_memoAllLoaded[box] = true;
    Changed();
}

// Goes to box 0 and plays the gift sound, as parcels have none of their own. A parcel already held
// is dropped silently.
void CMessenger::OnParcelArrived(CReceivePacket* packet)
{
    CParcelInfo parcel;
    if (!ReadParcel(packet, &parcel) || !AddParcel(0, parcel))
        return;
    SortNewestFirst(&m_parcelBoxes[0]);
    GetClientSound()->PlayEffectSound(kSoundGift, false);
    Changed();
}

void CMessenger::OnParcelPage(CReceivePacket* packet)
{
    const int8_t box = int8_t(packet->GetByte());
    // Unsigned here, so one answer may announce up to 255 parcels, while OnMemoPage takes its
    // count as a signed byte.
    const uint8_t count = packet->GetByte();
    if (packet->HasReadError() || !IsParcelBox(box))
        return;
    CParcelInfo parcel;
    for (int i = 0; i < count && ReadParcel(packet, &parcel); ++i)
        AddParcel(box, parcel);
    SortNewestFirst(&m_parcelBoxes[box]);
    // The flags work as in OnMemoPage: any answer settles the first page, and a count of 0 closes
    // the box to further requests.
    m_parcelFirstPage[box] = true;
    if (count == 0)
        m_parcelAllLoaded[box] = true;
    Changed();
}

// An invitation is dropped without a reply when a message box is open, a visit is already active
// or the current screen is not an invite stage. These tests come before any field is read.
void CMessenger::OnHouseInvite(CReceivePacket* packet)
{
    IStageHost* stage = GetStageHost();
    if (stage->IsMessageBoxOpen() || m_houseVisit.Get()->IsActive() || !IsInviteStage(stage->GetCurrentScene()))
        return;
    wchar_t name[CFriendInfo::NameUnits] = {};
    packet->GetWString(name, kNameChars);
    const int16_t channel = packet->GetShort();
    const int32_t value = packet->GetInt();
    if (packet->HasReadError())
        return;
    // The visit gets its target before the question opens, because the box carries only the
    // NotifyHouseVisit code and not the name, channel or value.
    m_houseVisit.Get()->RequestFriendHouse(name, channel, value);
    // The question comes first, then a blank line and the inviter's name. As the name stands last,
    // an overlong text loses characters from it first.
    std::wstring text = std::wstring(TextOf("MSG_ASK_ACCEPT_INVITE_FRIEND")) + L"\n\n" + name;
    if (text.size() > kInviteTextChars)
        text.resize(kInviteTextChars);
    stage->ShowMessageBox(text.c_str(), 3, NotifyHouseVisit, 0);
}

void CMessenger::OnHouseInviteAnswer(CReceivePacket* packet)
{
    static const ResultText kAnswerResults[] = { { -2, "MSG_TOPLAY_CANT" },
                                                 { -3, "MSG_NO_GAME_ROOM" },
                                                 { -4, "MSG_INVITE_FRIEND_RESULT_FULL" },
                                                 { -5, "MSG_ALDY_JOIN" } };
    const int16_t result = packet->GetShort();
    wchar_t name[CFriendInfo::NameUnits] = {};
    packet->GetWString(name, kNameChars);
    const int16_t channel = packet->GetShort();
    const int32_t value = packet->GetInt();
    if (packet->HasReadError())
        return;
    // The target is handed over before the result is looked at, since CheckChannelGrade receives
    // nothing but a flag.
    m_houseVisit.Get()->RequestFriendHouse(name, channel, value);
    // Results 0 and 1 both carry on with the visit and differ only in the flag, false for 0 and
    // true for 1. Any other result ends in a message: -3 shows MSG_NO_GAME_ROOM, and -1, which the
    // table lacks, shows the fallback.
    if (result == 0 || result == 1)
    {
        m_houseVisit.Get()->CheckChannelGrade(result == 1);
        return;
    }
    ShowOkBox(KeyOf(kAnswerResults, std::size(kAnswerResults), result, "MSG_INVITE_FRIEND_RESULT_NONE"));
}
