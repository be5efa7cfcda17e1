/*
 * Declares a tabbed window that keeps its whole view state (open tab, sub-tabs, page state, rank,
 * vote state and four page counters) in plain integers which outsiders can read through getters
 * but not set. Six smaller popups live inside it by value, while widgets and rows are reached
 * through raw pointers. Server answers enter through OnPacket; the private handlers take the
 * decoded GuildReply, and those with more to read also take the packet it came from.
 */
#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/guild/CGuiPopCommonKnowledge.h"
#include "client/popups/guild/CGuiPopGuildGoldWithdrawl.h"
#include "client/popups/guild/CGuiPopGuildIntroduction.h"
#include "client/popups/guild/CGuiPopGuildMasterVote.h"
#include "client/popups/guild/CGuiPopGuildVoteProposal.h"
#include "client/popups/guild/CGuiPopGuildWaitTimeMessage.h"

#include <cstdint>

// Forward declarations are enough here because these types appear only as pointers and references.
// The popups included above are members by value, so their full definitions are needed.
class CGuildData;
class CGuiCtrlGuildApplicationUser;
class CGuiCtrlGuildGoldUseInfo;
class CGuiCtrlGuildUser;
class CGuiCtrlGuildVoteInfo;
class CGuiCtrlQVGuildInfo;
class CGuiCtrlQVGuildWarInfo;
class KepGuiCheckBox;
class KepGuiComboBox;
class KepGuiEditBox;
class KepGuiRadioButton;
class KepGuiSlider;
class KepGuiStatic;
struct GuildReply;

// The guild window: the player's own guild (information, members, applicants, guild gold, vote),
// the list of all guilds and the league. It sends the guild actions without waiting and reads
// their answers while it is the active popup; the lists themselves are CGuildData's.
class CGuiPopGuildSystem : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 174,
        // Sizes the six row arrays and both selection arrays, so a row index must stay within 0 to
        // 9.
        RowsPerPage = 10,
        MaxNameChars = 12,
        IntroductionChars = 50
    };
    enum
    {
        // Pages count from 1, so a page state of 0 matches none of them.
        PageNoGuild = 1,
        PageCreation = 2,
        PageApplication = 3,
        PageMember = 4
    };
    enum
    {
        // Master is 0, so a rank that was merely zeroed reads as master and not as "no rank".
        RankMaster = 0,
        RankSubMaster = 1,
        RankMember = 2
    };
    enum
    {
        // The codes run without a gap from 79 to 85; a new one must not reuse a value in that
        // range.
        NotifyCreate = 79,
        NotifyIntroduction = 80,
        NotifyApprove = 81,
        NotifyReject = 82,
        NotifyNominateSubMaster = 83,
        NotifyDismissSubMaster = 84,
        NotifyExpel = 85,
    };
    // Given their values in the class, these constants work wherever a plain value is read.
    // Binding one to a const reference, as std::min does, would also require a definition outside
    // the class.
    static const int CreationGold = 10000;
    static const int CreationLevel = 6;
    static const int WithdrawalFloor = 5000;

    CGuiPopGuildSystem();
    ~CGuiPopGuildSystem() override;

    void Destroy() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;
    void OnEditEnter(int id) override;
    void OnEditChange(int id) override;
    void OnEditEscape(int id) override;

    void SelectTab(int tab);
    void RefreshMyGuildTab();
    void ValidateCreationIntroduction();

    int GetCurrentTab() const { return m_currentTab; }
    // Tabs 0 to 2 have an entry; any other index, such as -1 or 3, yields -1 instead of reading
    // past the array.
    int GetSubTab(int tab) const { return tab >= 0 && tab < 3 ? m_subTabs[tab] : -1; }
    int GetPageState() const { return m_pageState; }
    int GetMyRank() const { return m_myRank; }
    int GetVoteState() const { return m_voteState; }
    int GetMemberPage() const { return m_memberPage; }
    int GetApplicantPage() const { return m_applicantPage; }
    int GetGuildPage() const { return m_guildPage; }
    int GetWarPage() const { return m_warPage; }
    // The flag is stored as a byte, and any nonzero value counts as pending.
    bool IsInfoChangePending() const { return m_infoChangePending != 0; }

    // These getters hand out references to members, so a caller must not keep one beyond the life
    // of this window.
    CGuiPopCommonKnowledge& GetNoticePopup() { return m_noticePopup; }
    CGuiPopGuildIntroduction& GetIntroductionPopup() { return m_introductionPopup; }
    CGuiPopGuildWaitTimeMessage& GetWaitTimePopup() { return m_waitTimePopup; }
    CGuiPopGuildVoteProposal& GetVoteProposalPopup() { return m_voteProposalPopup; }
    CGuiPopGuildMasterVote& GetMasterVotePopup() { return m_masterVotePopup; }
    CGuiPopGuildGoldWithdrawl& GetWithdrawalPopup() { return m_withdrawalPopup; }

private:
    void CacheControls();
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetText(int id, const std::wstring& text);
    void ShowMessage(const char* key);
    void Ask(const std::wstring& text, int code, int value);
    void SetGroupsActive(int first, int last, bool active);
    void CheckRadio(int id);
    void RefreshGroups();
    void RefreshRows();
    void RefreshCreationPage();
    void RefreshMemberPage();
    void RefreshGuildInformation();
    // The array's length is not passed. Both sets of entry checks hold five pointers, and an array
    // given here must match that.
    void ReadEntryChecks(KepGuiCheckBox* const* boxes);
    // The page counter comes in by address, so one routine can serve the member, applicant, guild
    // and war lists alike.
    bool FirstPage(int* page);
    void NextPage(int* page, int loaded, int list);
    // Takes either selection array without a length, so both must keep RowsPerPage entries.
    int SelectedRow(KepGuiRadioButton* const* radios) const;
    // Writing struct inside the declaration also introduces the type name, which is why
    // CGuildMember and CGuildApplicant have no forward declaration above.
    const struct CGuildMember* SelectedMember() const;
    const struct CGuildApplicant* SelectedApplicant() const;
    bool IsMasterName(const wchar_t* name) const;
    bool IsSubMasterName(const wchar_t* name) const;
    void AskAboutMember(const char* questionKey, const char* labelKey, const wchar_t* name, int code, int value);

    // Expects a reply already decoded by CGuildPackets::ReadReply, which leaves the packet
    // positioned behind the fields it has read, so records can be read on from there.
    bool HandleReply(CReceivePacket* packet, const GuildReply& reply);
    bool ShowFailure(const GuildReply& reply);
    void OnOwnGuild(CReceivePacket* packet, const GuildReply& reply);
    // Needs no packet, because the result and the 64-bit time of a join answer are already in the
    // reply.
    void OnJoin(const GuildReply& reply);
    void OnList(CReceivePacket* packet, const GuildReply& reply);
    void OnSuccess(const GuildReply& reply);

    CGuildData* m_guildData;
    // Held by value, the popups are constructed with the window and destroyed after its destructor
    // body has run, in reverse order of declaration.
    CGuiPopCommonKnowledge m_noticePopup;
    CGuiPopGuildIntroduction m_introductionPopup;
    CGuiPopGuildWaitTimeMessage m_waitTimePopup;
    CGuiPopGuildVoteProposal m_voteProposalPopup;
    CGuiPopGuildMasterVote m_masterVotePopup;
    CGuiPopGuildGoldWithdrawl m_withdrawalPopup;

    KepGuiSlider* m_entryLevelSlider;
    KepGuiSlider* m_entryLevelViewSlider;
    KepGuiEditBox* m_guildNameBox;
    KepGuiEditBox* m_introductionLines[3];
    KepGuiRadioButton* m_publicRadio;
    KepGuiRadioButton* m_privateRadio;
    KepGuiRadioButton* m_publicViewRadio;
    KepGuiRadioButton* m_privateViewRadio;
    KepGuiCheckBox* m_entryChecks[5];
    KepGuiCheckBox* m_entryViewChecks[5];
    KepGuiComboBox* m_searchKind;
    KepGuiEditBox* m_searchName;
    KepGuiStatic* m_notice;
    CGuiCtrlGuildUser* m_memberRows[RowsPerPage];
    CGuiCtrlGuildApplicationUser* m_applicantRows[RowsPerPage];
    CGuiCtrlGuildGoldUseInfo* m_goldRows[RowsPerPage];
    CGuiCtrlGuildVoteInfo* m_voteRows[RowsPerPage];
    CGuiCtrlQVGuildInfo* m_guildRows[RowsPerPage];
    CGuiCtrlQVGuildWarInfo* m_warRows[RowsPerPage];
    KepGuiRadioButton* m_memberSelect[RowsPerPage];
    KepGuiRadioButton* m_applicantSelect[RowsPerPage];

    int32_t m_currentTab;
    int32_t m_subTabs[3];
    int32_t m_pageState;
    int32_t m_myRank;
    int32_t m_voteState;
    int32_t m_memberPage;
    int32_t m_applicantPage;
    int32_t m_guildPage;
    int32_t m_warPage;
    uint8_t m_infoChangePending;
};
