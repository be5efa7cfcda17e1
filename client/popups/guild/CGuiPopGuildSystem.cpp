/*
 * Runs the guild window: three main tabs with sub-tabs, the creation and application pages, and
 * the lists of members, applicants, gold records and guilds. Button clicks reach OnCommand, which
 * changes the window's state, asks CGuildData for records, sends a packet or puts a question whose
 * answer returns through OnNotify. Server answers enter at OnPacket, go through HandleReply to a
 * handler per kind, and update the guild data, the page state and the player's rank. The handlers
 * share the own guild record held by CGuildData, which the input controls write and the
 * information page reads. State has to be set before Refresh runs, because Refresh redraws the
 * window from it.
 */
#include "client/popups/guild/CGuiPopGuildSystem.h"

#include "client/config/CWordFilter.h"
#include "client/data/CGuildData.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/guild/CGuiCtrlGuildApplicationUser.h"
#include "client/popups/guild/CGuiCtrlGuildGoldUseInfo.h"
#include "client/popups/guild/CGuiCtrlGuildUser.h"
#include "client/popups/guild/CGuiCtrlGuildVoteInfo.h"
#include "client/popups/guild/CGuiCtrlQVGuildInfo.h"
#include "client/popups/guild/CGuiCtrlQVGuildWarInfo.h"
#include "client/popups/guild/CGuildPackets.h"
#include "client/popups/guild/GuildTexts.h"
#include "engine/include/KepExports.h"

#include <cstdio>
#include <cstring>

using namespace GameProtocol;
using GuildTexts::Labelled;
using GuildTexts::Text;

namespace
{
// Each row starts with the id used for that control throughout this class. The code reaches
// repeated controls by adding an index to the first id, so their ids must stay consecutive: 65 + 3
// is 68, cGuildUserInfo_03. Inserting a row in the middle shifts the ids after it and breaks the
// numbers in OnCommand, CacheControls and the refresh methods.
const GuiControlBinding kBindings[] = {
    { 0, "btClose", 1 },
    { 1, "btMyGuild", 3 },
    { 2, "btQVGuild", 3 },
    { 3, "btQVleague", 3 },
    { 4, "btTabMyGuild00", 3 },
    { 5, "btTabMyGuild01", 3 },
    { 6, "btTabMyGuild02", 3 },
    { 7, "btTabMyGuild03", 3 },
    { 8, "btTabMyGuild04", 3 },
    { 9, "btTabQVGuild00", 3 },
    { 10, "btTabQVGuild01", 3 },
    { 11, "btTabLeague00", 3 },
    { 12, "btTabLeague01", 3 },
    { 13, "btTabLeague02", 3 },
    { 14, "stMyGuildMark", 0 },
    { 15, "stMyGuildName", 0 },
    { 16, "stGuildCreationInfo", 0 },
    { 17, "btGuildCreation", 1 },
    { 18, "btGuildEntry", 1 },
    { 19, "imeGuildName", 8 },
    { 20, "btOverlapSearch", 1 },
    { 21, "radGuildPublic", 3 },
    { 22, "radGuildPrivate", 3 },
    { 23, "sldEntryLevel", 5 },
    { 24, "stGuildEntryLevel", 0 },
    { 25, "stEntryCheck00", 2 },
    { 26, "stEntryCheck01", 2 },
    { 27, "stEntryCheck02", 2 },
    { 28, "stEntryCheck03", 2 },
    { 29, "stEntryCheck04", 2 },
    { 30, "edIntroduceMemo00", 8 },
    { 31, "edIntroduceMemo01", 8 },
    { 32, "edIntroduceMemo02", 8 },
    { 33, "btGuildCreationFinal", 1 },
    { 34, "btGuildCreationBack", 1 },
    { 35, "stGuildEntryRequest", 0 },
    { 36, "btGuildEntryCancel", 1 },
    { 37, "stCommonKnowledge", 0 },
    { 38, "btCommonKnowledgeChange", 1 },
    { 39, "stGuildMaster", 0 },
    { 40, "stGuildSubMaster", 0 },
    { 41, "stGuildLevel", 0 },
    { 42, "stGuildPoint", 0 },
    { 43, "stLeaguePoint", 0 },
    { 44, "stGuildGold", 0 },
    { 45, "stGuildCreateDay", 0 },
    { 46, "stGuildWarRecord", 0 },
    { 47, "stLeagueWarRecord", 0 },
    { 48, "stGuildPublicORPrivate", 0 },
    { 49, "radGuildPublicView", 3 },
    { 50, "radGuildPrivateView", 3 },
    { 51, "sldEntryLevelView", 5 },
    { 52, "stGuildEntryLevelView", 0 },
    { 53, "stEntryCheckView00", 2 },
    { 54, "stEntryCheckView01", 2 },
    { 55, "stEntryCheckView02", 2 },
    { 56, "stEntryCheckView03", 2 },
    { 57, "stEntryCheckView04", 2 },
    { 58, "stIntroduceView", 0 },
    { 59, "btGuildIntroductionChange", 1 },
    { 60, "btGuildInfoChange", 1 },
    { 61, "stMyGuildLevelView", 0 },
    { 62, "stMyGuildPoint", 0 },
    { 63, "stMyGuildMemberCount", 0 },
    { 64, "stCommonKnowledgeView", 0 },
    { 65, "cGuildUserInfo_00", 46 },
    { 66, "cGuildUserInfo_01", 46 },
    { 67, "cGuildUserInfo_02", 46 },
    { 68, "cGuildUserInfo_03", 46 },
    { 69, "cGuildUserInfo_04", 46 },
    { 70, "cGuildUserInfo_05", 46 },
    { 71, "cGuildUserInfo_06", 46 },
    { 72, "cGuildUserInfo_07", 46 },
    { 73, "cGuildUserInfo_08", 46 },
    { 74, "cGuildUserInfo_09", 46 },
    { 75, "btMemberListPrevPage", 1 },
    { 76, "btMemberListNextPage", 1 },
    { 77, "radGuildUserSelect_00", 3 },
    { 78, "radGuildUserSelect_01", 3 },
    { 79, "radGuildUserSelect_02", 3 },
    { 80, "radGuildUserSelect_03", 3 },
    { 81, "radGuildUserSelect_04", 3 },
    { 82, "radGuildUserSelect_05", 3 },
    { 83, "radGuildUserSelect_06", 3 },
    { 84, "radGuildUserSelect_07", 3 },
    { 85, "radGuildUserSelect_08", 3 },
    { 86, "radGuildUserSelect_09", 3 },
    { 87, "btSecession", 1 },
    { 88, "btMasterNomination", 1 },
    { 89, "btSubMasterNomiDismi", 1 },
    { 90, "btCompulsionSecession", 1 },
    { 91, "btGuildShutup", 1 },
    { 92, "stAppMyGuildMemberCount", 0 },
    { 93, "stApplicationMemberCount", 0 },
    { 94, "cGuildApplicationUser_00", 47 },
    { 95, "cGuildApplicationUser_01", 47 },
    { 96, "cGuildApplicationUser_02", 47 },
    { 97, "cGuildApplicationUser_03", 47 },
    { 98, "cGuildApplicationUser_04", 47 },
    { 99, "cGuildApplicationUser_05", 47 },
    { 100, "cGuildApplicationUser_06", 47 },
    { 101, "cGuildApplicationUser_07", 47 },
    { 102, "cGuildApplicationUser_08", 47 },
    { 103, "cGuildApplicationUser_09", 47 },
    { 104, "btApplicationListPrevPage", 1 },
    { 105, "btApplicationListNextPage", 1 },
    { 106, "radApplicationUserSelect_00", 3 },
    { 107, "radApplicationUserSelect_01", 3 },
    { 108, "radApplicationUserSelect_02", 3 },
    { 109, "radApplicationUserSelect_03", 3 },
    { 110, "radApplicationUserSelect_04", 3 },
    { 111, "radApplicationUserSelect_05", 3 },
    { 112, "radApplicationUserSelect_06", 3 },
    { 113, "radApplicationUserSelect_07", 3 },
    { 114, "radApplicationUserSelect_08", 3 },
    { 115, "radApplicationUserSelect_09", 3 },
    { 116, "btGuildMemberApproval", 1 },
    { 117, "btGuildMemberRejection", 1 },
    { 118, "stCurrentGuildGold", 0 },
    { 119, "cGuildGoldUseInfo_00", 48 },
    { 120, "cGuildGoldUseInfo_01", 48 },
    { 121, "cGuildGoldUseInfo_02", 48 },
    { 122, "cGuildGoldUseInfo_03", 48 },
    { 123, "cGuildGoldUseInfo_04", 48 },
    { 124, "cGuildGoldUseInfo_05", 48 },
    { 125, "cGuildGoldUseInfo_06", 48 },
    { 126, "cGuildGoldUseInfo_07", 48 },
    { 127, "cGuildGoldUseInfo_08", 48 },
    { 128, "cGuildGoldUseInfo_09", 48 },
    { 129, "btGuildGoldWithdrawal", 1 },
    { 130, "stGuildMasterName", 0 },
    { 131, "stGuildMasterLevel", 0 },
    { 132, "stGuildMasterLastEntryDay", 0 },
    { 133, "stGuildMasterAppointmentDay", 0 },
    { 134, "cGuildVoteInfo_00", 49 },
    { 135, "cGuildVoteInfo_01", 49 },
    { 136, "cGuildVoteInfo_02", 49 },
    { 137, "cGuildVoteInfo_03", 49 },
    { 138, "cGuildVoteInfo_04", 49 },
    { 139, "cGuildVoteInfo_05", 49 },
    { 140, "cGuildVoteInfo_06", 49 },
    { 141, "cGuildVoteInfo_07", 49 },
    { 142, "cGuildVoteInfo_08", 49 },
    { 143, "cGuildVoteInfo_09", 49 },
    { 144, "btGuildMasterDismissalProposal", 1 },
    { 145, "btGuildMasterVoteParticipate", 1 },
    { 146, "cQVGuildInfo_00", 50 },
    { 147, "cQVGuildInfo_01", 50 },
    { 148, "cQVGuildInfo_02", 50 },
    { 149, "cQVGuildInfo_03", 50 },
    { 150, "cQVGuildInfo_04", 50 },
    { 151, "cQVGuildInfo_05", 50 },
    { 152, "cQVGuildInfo_06", 50 },
    { 153, "cQVGuildInfo_07", 50 },
    { 154, "cQVGuildInfo_08", 50 },
    { 155, "cQVGuildInfo_09", 50 },
    { 156, "btQVGuildListPrevPage", 1 },
    { 157, "btQVGuildListNextPage", 1 },
    { 158, "btQVGuildCreation", 1 },
    { 159, "combQVGuildSearchKind", 4 },
    { 160, "imeQVGuildSearchName", 8 },
    { 161, "btQVGuildSearch", 1 },
    { 162, "cQVGuildWarInfo_00", 52 },
    { 163, "cQVGuildWarInfo_01", 52 },
    { 164, "cQVGuildWarInfo_02", 52 },
    { 165, "cQVGuildWarInfo_03", 52 },
    { 166, "cQVGuildWarInfo_04", 52 },
    { 167, "cQVGuildWarInfo_05", 52 },
    { 168, "cQVGuildWarInfo_06", 52 },
    { 169, "cQVGuildWarInfo_07", 52 },
    { 170, "cQVGuildWarInfo_08", 52 },
    { 171, "cQVGuildWarInfo_09", 52 },
    { 172, "btQVGuildWarListPrevPage", 1 },
    { 173, "btQVGuildWarListNextPage", 1 },
};
// LoadLayout is told to read RowCount rows, so a shorter table would be read past its end and a
// longer one would lose its last controls.
static_assert(sizeof kBindings / sizeof kBindings[0] == CGuiPopGuildSystem::RowCount, "one row per control");

// The id of the first sub-tab button of each main tab. SelectTab adds the remembered sub-tab: main
// tab 1 with sub-tab 1 gives 9 + 1 = 10, btTabQVGuild01.
const int kTabButtons[3] = { 4, 9, 11 };
const int kEntryLevelMin = 1;
// With the minimum, this bounds both level sliders and the clamps in the refresh methods. The
// level is stored as uint8_t, so a limit above 255 would not fit the record.
const int kEntryLevelMax = 50;
// The number of entry check boxes in a set, ids 25 to 29 on the creation page and 53 to 57 on the
// information page. A box's index within its set is the value kept in the guild record.
const int kTypeCount = 5;
const int kDatabaseFailure = -10;

// One failure message, found by command and result together, because the same number can mean
// different things: -5 gives MSG_GUILD_MEMBER_FAILED_5 for the sub-master answer but
// MSG_GUILD_MEMBER_FAILED_6 for expulsion. Join result -6 has no row, as OnJoin builds that text
// with a date.
struct FailureText
{
    int16_t command;
    int16_t result;
    const char* key;
};

// The numbered failure texts of the actions' answers; -10 is the database failure of them all.
const FailureText kFailures[] = {
    { kGuildNameCheckReply, -1, "MSG_GUILD_INVALID_NAME" },
    { kGuildCreateReply, -1, "MSG_GUILD_INVALID_NAME" },
    { kGuildCreateReply, -2, "MSG_GUILD_CREATION_FAILED_2" },
    { kGuildCreateReply, -3, "MSG_GUILD_CREATION_FAILED_3" },
    { kGuildCreateReply, -4, "MSG_GUILD_CREATION_FAILED_4" },
    { kGuildJoinReply, -1, "MSG_GUILD_JOIN_FAILED_1" },
    { kGuildJoinReply, -2, "MSG_GUILD_JOIN_FAILED_2" },
    { kGuildJoinReply, -3, "MSG_GUILD_JOIN_FAILED_3" },
    { kGuildJoinReply, -4, "MSG_GUILD_JOIN_FAILED_4" },
    { kGuildJoinReply, -5, "MSG_GUILD_JOIN_FAILED_5" },
    { kGuildJoinReply, -7, "MSG_GUILD_JOIN_FAILED_7" },
    { kGuildLeaveReply, -1, "MSG_GUILD_SECESSION_FAILED_1" },
    { kGuildLeaveReply, -2, "MSG_GUILD_SECESSION_FAILED_2" },
    { kGuildDecideApplicantReply, -1, "MSG_GUILD_PRE_MEMBER_FAILED_1" },
    { kGuildDecideApplicantReply, -2, "MSG_GUILD_PRE_MEMBER_FAILED_2" },
    { kGuildDecideApplicantReply, -3, "MSG_GUILD_PRE_MEMBER_FAILED_3" },
    { kGuildDecideApplicantReply, -4, "MSG_GUILD_PRE_MEMBER_FAILED_4" },
    { kGuildDecideApplicantReply, -5, "MSG_GUILD_PRE_MEMBER_FAILED_5" },
    { kGuildNominateMasterReply, -1, "MSG_GUILD_MEMBER_FAILED_1" },
    { kGuildNominateMasterReply, -2, "MSG_GUILD_MEMBER_FAILED_2" },
    { kGuildNominateMasterReply, -3, "MSG_GUILD_MEMBER_FAILED_3" },
    { kGuildNominateMasterReply, -4, "MSG_GUILD_MEMBER_FAILED_4" },
    { kGuildSubMasterReply, -1, "MSG_GUILD_MEMBER_FAILED_1" },
    { kGuildSubMasterReply, -2, "MSG_GUILD_MEMBER_FAILED_2" },
    { kGuildSubMasterReply, -3, "MSG_GUILD_MEMBER_FAILED_3" },
    { kGuildSubMasterReply, -4, "MSG_GUILD_MEMBER_FAILED_4" },
    { kGuildSubMasterReply, -5, "MSG_GUILD_MEMBER_FAILED_5" },
    { kGuildExpelReply, -1, "MSG_GUILD_MEMBER_FAILED_1" },
    { kGuildExpelReply, -2, "MSG_GUILD_MEMBER_FAILED_2" },
    { kGuildExpelReply, -3, "MSG_GUILD_MEMBER_FAILED_3" },
    { kGuildExpelReply, -4, "MSG_GUILD_MEMBER_FAILED_4" },
    { kGuildExpelReply, -5, "MSG_GUILD_MEMBER_FAILED_6" },
    { kGuildDissolveReply, -1, "MSG_GUILD_MEMBER_FAILED_1" },
    { kGuildDissolveReply, -2, "MSG_GUILD_MEMBER_FAILED_2" },
    { kGuildDissolveReply, -3, "MSG_GUILD_MEMBER_FAILED_3" },
    { kGuildDissolveReply, -4, "MSG_GUILD_MEMBER_FAILED_4" },
    { kGuildDissolveReply, -5, "MSG_GUILD_MEMBER_FAILED_6" },
    { kGuildWithdrawGoldReply, -1, "MSG_GUILD_MEMBER_FAILED_2" },
    { kGuildWithdrawGoldReply, -2, "MSG_YOU_ARE_SHORT_OF_GUILD_GOLD" },
    { kGuildWithdrawGoldReply, -3, "MSG_OUT_OF_WITHDRAWAL_GOLD_RANGE" },
};

// The last page of what is loaded, so a list answer shows its newest records.
int LastPage(int count)
{
    // Rounds the page count up and turns it into an index from zero. At 10 rows a page, 21 records
    // give 30 / 10 - 1 = 2 and 20 give 29 / 10 - 1 = 1. An empty list gives -1, which the next
    // line raises to 0.
    const int page = (count + CGuiPopGuildSystem::RowsPerPage - 1) / CGuiPopGuildSystem::RowsPerPage - 1;
    return page > 0 ? page : 0;
}

// Pads the level to two places, so 5 becomes " 5" and lines up with 50, then adds the localized
// suffix. The buffer of 16 characters has room for the longest 32-bit int.
std::wstring EntryLevelText(int level)
{
    wchar_t number[16];
    std::swprintf(number, sizeof number / sizeof number[0], L"%2d", level);
    return std::wstring(number) + L" " + Text("GUIPOP_GUILD_OVER_LEVEL");
}

// Turns a missing box or a null text into an empty string, so a std::wstring can be built from the
// result without a check. The pointer may belong to the box; both callers copy it into a string at
// once.
const wchar_t* EditText(KepGuiEditBox* box)
{
    return box != nullptr && box->GetText() != nullptr ? box->GetText() : L"";
}
}

// The window starts on the first tab as a plain member without a guild, until OnOwnGuild learns
// otherwise. The control pointers stay null until CacheControls runs, and for good if the layout
// fails to load, which is why their users test them.
CGuiPopGuildSystem::CGuiPopGuildSystem()
    : m_guildData(CGuildData::GetInstance()), m_entryLevelSlider(nullptr), m_entryLevelViewSlider(nullptr),
      m_guildNameBox(nullptr), m_introductionLines{}, m_publicRadio(nullptr), m_privateRadio(nullptr),
      m_publicViewRadio(nullptr), m_privateViewRadio(nullptr), m_entryChecks{}, m_entryViewChecks{},
      m_searchKind(nullptr), m_searchName(nullptr), m_notice(nullptr), m_memberRows{}, m_applicantRows{}, m_goldRows{},
      m_voteRows{}, m_guildRows{}, m_warRows{}, m_memberSelect{}, m_applicantSelect{},
      m_currentTab(0), m_subTabs{ 0, 0, 0 }, m_pageState(PageNoGuild), m_myRank(RankMember), m_voteState(0),
      m_memberPage(0), m_applicantPage(0), m_guildPage(0), m_warPage(0), m_infoChangePending(0)
{
}

// Virtual calls do not reach derived classes from a destructor, and the qualified name makes that
// plain. The popups are members, so they still exist while this body runs.
CGuiPopGuildSystem::~CGuiPopGuildSystem()
{
    CGuiPopGuildSystem::Destroy();
}

// The popups were created with this window as their parent, so they are torn down before the
// window itself. An explicit call is followed by another from the destructor, so a step added here
// must bear being repeated.
void CGuiPopGuildSystem::Destroy()
{
    m_noticePopup.Destroy();
    m_introductionPopup.Destroy();
    m_waitTimePopup.Destroy();
    m_voteProposalPopup.Destroy();
    m_masterVotePopup.Destroy();
    m_withdrawalPopup.Destroy();
    CGuiDialogWindow::Destroy();
}

// Builds the window closed. The popups are created even if the layout does not load; in that case
// no controls are cached and Refresh returns at once for want of a layout.
void CGuiPopGuildSystem::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_GuildSystem.xml", kBindings, RowCount, nullptr, false))
        CacheControls();
    // The popups are members of different classes, held here by base pointer so one loop can
    // create them. A new popup has to be added both here and in Destroy.
    CGuiDialogWindow* popups[] = { &m_noticePopup,       &m_introductionPopup, &m_waitTimePopup,
                                   &m_voteProposalPopup, &m_masterVotePopup,   &m_withdrawalPopup };
    for (CGuiDialogWindow* popup : popups)
        popup->CreateInParent(this);
    SetOpen(false);
}

// Looks the controls up once by id and keeps them as typed pointers. An id that is not in the
// layout gives null instead of failing, so later code has to test each pointer before using it.
void CGuiPopGuildSystem::CacheControls()
{
    auto slider = [this](int id) { return GetControl(id) != nullptr ? GetControl(id)->AsSlider() : nullptr; };
    auto edit = [this](int id) { return GetControl(id) != nullptr ? GetControl(id)->AsEditBox() : nullptr; };
    auto radio = [this](int id) { return GetControl(id) != nullptr ? GetControl(id)->AsRadioButton() : nullptr; };
    auto check = [this](int id) { return GetControl(id) != nullptr ? GetControl(id)->AsCheckBox() : nullptr; };
    m_entryLevelSlider = slider(23);
    m_entryLevelViewSlider = slider(51);
    for (KepGuiSlider* level : { m_entryLevelSlider, m_entryLevelViewSlider })
    {
        if (level == nullptr)
            continue;
        // The creation slider and the information slider share the range 1 to 50 and start at 1,
        // matching the limits applied when the level is shown.
        level->SetRange(kEntryLevelMin, kEntryLevelMax);
        level->SetValue(kEntryLevelMin, false);
    }
    m_guildNameBox = edit(19);
    if (m_guildNameBox != nullptr)
        m_guildNameBox->SetMaxLength(MaxNameChars);
    for (int i = 0; i < 3; ++i)
    {
        m_introductionLines[i] = edit(30 + i);
        // Each line at most the whole introduction: the join always fits its buffer.
        if (m_introductionLines[i] != nullptr)
            m_introductionLines[i]->SetMaxLength(IntroductionChars);
    }
    m_publicRadio = radio(21);
    m_privateRadio = radio(22);
    m_publicViewRadio = radio(49);
    m_privateViewRadio = radio(50);
    for (int i = 0; i < kTypeCount; ++i)
    {
        // The same index i joins a creation box, an information box and the number stored in the
        // record: i = 2 means ids 27 and 55 and the value 2. Both sets must therefore list the
        // types in the same order.
        m_entryChecks[i] = check(25 + i);
        m_entryViewChecks[i] = check(53 + i);
    }
    m_searchKind = GetControl(159) != nullptr ? GetControl(159)->AsComboBox() : nullptr;
    if (m_searchKind != nullptr)
    {
        m_searchKind->AddItem(Text("GUIPOP_GUILD_SEARCH_BY_GUILD_NAME").c_str(), 0);
        m_searchKind->AddItem(Text("GUIPOP_GUILD_SEARCH_BY_GUILD_MASTER").c_str(), 1);
    }
    m_searchName = edit(160);
    m_notice = GetStatic(37);
    for (int j = 0; j < RowsPerPage; ++j)
    {
        // dynamic_cast gives null for a missing control as well as for one of another class, so
        // these lookups need no check of their own. RefreshRows skips the null rows.
        m_memberRows[j] = dynamic_cast<CGuiCtrlGuildUser*>(GetControl(65 + j));
        m_applicantRows[j] = dynamic_cast<CGuiCtrlGuildApplicationUser*>(GetControl(94 + j));
        m_goldRows[j] = dynamic_cast<CGuiCtrlGuildGoldUseInfo*>(GetControl(119 + j));
        m_voteRows[j] = dynamic_cast<CGuiCtrlGuildVoteInfo*>(GetControl(134 + j));
        m_guildRows[j] = dynamic_cast<CGuiCtrlQVGuildInfo*>(GetControl(146 + j));
        m_warRows[j] = dynamic_cast<CGuiCtrlQVGuildWarInfo*>(GetControl(162 + j));
        m_memberSelect[j] = radio(77 + j);
        m_applicantSelect[j] = radio(106 + j);
    }
}

// Prepares the creation page for a fresh start each time the window opens: the conditions text is
// built from the gold and level constants, the introduction lines are emptied and the entry boxes
// ticked. The name box is not cleared here.
bool CGuiPopGuildSystem::OnOpen()
{
    const std::wstring info = Text("GUIPOP_GUILD_CREATION_CONDITION_INFO") + L"\n\n" +
                              Text("GUIPOP_GUILD_CREATION_NEED_GOLD") + L" " + std::to_wstring(CreationGold) +
                              Text("GUI_GOLD") + L"\n" + Text("GUIPOP_GUILD_CREATION_NEED_LEVEL") + L" " +
                              std::to_wstring(CreationLevel) + Text("GUI_LEVEL");
    SetText(16, info);
    m_guildData->Refresh();
    for (KepGuiEditBox* line : m_introductionLines)
    {
        if (line != nullptr)
            line->ClearText();
    }
    // The boxes are ticked before Refresh, because on the creation page Refresh copies them into
    // the guild record. Creation so begins with all five types accepted.
    for (KepGuiCheckBox* box : m_entryChecks)
    {
        if (box != nullptr)
            box->SetChecked(true, false);
    }
    Refresh();
    return true;
}

// Skips ids that have no control, so the refresh methods can name ids without testing them.
// EnableControl and SetText follow the same rule; SetText also needs GetStatic to find the
// control.
void CGuiPopGuildSystem::ShowControl(int id, bool show)
{
    if (GetControl(id) != nullptr)
        GetControl(id)->Show(show);
}

void CGuiPopGuildSystem::EnableControl(int id, bool enable)
{
    if (GetControl(id) != nullptr)
        GetControl(id)->SetEnabled(enable);
}

void CGuiPopGuildSystem::SetText(int id, const std::wstring& text)
{
    if (GetStatic(id) != nullptr)
        GetStatic(id)->SetText(text.c_str());
}

// Takes a text key and shows a plain message with no code to come back. Ask is the counterpart for
// questions and takes finished text.
void CGuiPopGuildSystem::ShowMessage(const char* key)
{
    ShowPopupMessageKey(key, 1);
}

// The code and value come back through OnNotify when the player agrees. The value carries the
// character id from the moment of asking, so a later change of selection or page does not redirect
// the action.
void CGuiPopGuildSystem::Ask(const std::wstring& text, int code, int value)
{
    ShowPopupMessage(text.c_str(), 2, code, nullptr, value);
}

// Switches a run of layout groups, both ends included: 10 to 19 is ten groups.
void CGuiPopGuildSystem::SetGroupsActive(int first, int last, bool active)
{
    if (m_layout == nullptr)
        return;
    for (int group = first; group <= last; ++group)
        m_layout->SetGroupActive(group, active);
}

// Does nothing if the id is missing or is not a radio button, so callers can pass a computed id.
void CGuiPopGuildSystem::CheckRadio(int id)
{
    KepGuiControl* control = GetControl(id);
    if (control != nullptr && control->AsRadioButton() != nullptr)
        control->AsRadioButton()->SetCheckedInGroup(true, true, false);
}

// Switches the main tab and returns to the sub-tab last used there. The new tab is stored first,
// because the Refresh at the end reads it to decide which groups and rows to show. A number
// outside 0 to 2 changes nothing.
void CGuiPopGuildSystem::SelectTab(int tab)
{
    if (tab < 0 || tab > 2)
        return;
    m_currentTab = tab;
    // The main tab's own button too, so the other tabs' sub-tab buttons go with it.
    CheckRadio(1 + tab);
    CheckRadio(kTabButtons[tab] + m_subTabs[tab]);
    // Each main tab has ten groups of its own here: 10 to 19 for tab 0, 20 to 29 for tab 1 and 30
    // to 39 for tab 2. These are separate from the content groups from 100 up, which RefreshGroups
    // handles.
    SetGroupsActive(10 * tab + 10, 10 * tab + 19, true);
    Refresh();
}

// Switches off the content that does not belong to the current view and turns nothing on. Main tab
// t owns groups 100 * (t + 1) onwards, ten to each sub-tab. On tab 1, sub-tab 1, groups 100 to 199
// and 300 to 399 go off, then 200 to 209 and 220 to 299, which leaves 210 to 219 as they were.
void CGuiPopGuildSystem::RefreshGroups()
{
    for (int tab = 0; tab < 3; ++tab)
    {
        const int base = 100 * (tab + 1);
        if (tab != m_currentTab)
        {
            SetGroupsActive(base, base + 99, false);
            continue;
        }
        for (int sub = 0; sub < 10; ++sub)
        {
            if (sub != m_subTabs[tab])
                SetGroupsActive(base + 10 * sub, base + 10 * sub + 9, false);
        }
    }
}

// Redraws the window from the current state and is called after commands, notifications, edits and
// guild answers. On the creation page it also works the other way, copying the boxes and the
// public choice into the guild record. It does nothing without a layout.
void CGuiPopGuildSystem::Refresh()
{
    if (m_layout == nullptr)
        return;
    RefreshGroups();
    for (KepGuiSlider* level : { m_entryLevelSlider, m_entryLevelViewSlider })
    {
        if (level != nullptr && level->GetValue() < kEntryLevelMin)
            level->SetValue(kEntryLevelMin, false);
    }
    RefreshMyGuildTab();
    ShowControl(3, false);
    ShowControl(8, false);
    const CGuildInfo& own = m_guildData->GetOwnGuild();
    SetText(15, own.m_name);
    // The label shows the level in the record, not the slider's position. OnGuiEvent therefore
    // stores a moved slider in the record before it calls Refresh.
    SetText(24, EntryLevelText(own.m_entryLevel));
    for (int id : { 159, 160, 161 })
        ShowControl(id, false);
    RefreshRows();
}

// Works in two passes: the first empties the listed rows and hides the selection buttons, the
// second fills the list that belongs to the current view. Without the first pass, rows would keep
// the records of the page or tab shown before.
void CGuiPopGuildSystem::RefreshRows()
{
    for (int j = 0; j < RowsPerPage; ++j)
    {
        if (m_memberRows[j] != nullptr)
            m_memberRows[j]->SetMember(nullptr);
        if (m_applicantRows[j] != nullptr)
            m_applicantRows[j]->SetApplicant(nullptr);
        if (m_goldRows[j] != nullptr)
            m_goldRows[j]->SetGoldRecord(nullptr);
        if (m_guildRows[j] != nullptr)
            m_guildRows[j]->SetGuild(nullptr);
        if (m_warRows[j] != nullptr)
            m_warRows[j]->SetGuild(nullptr);
        if (m_memberSelect[j] != nullptr)
            m_memberSelect[j]->Show(false);
        if (m_applicantSelect[j] != nullptr)
            m_applicantSelect[j]->Show(false);
    }
    const int sub = m_subTabs[m_currentTab];
    for (int j = 0; j < RowsPerPage; ++j)
    {
        // The record index is the row plus the full pages before it: at 10 rows a page, row 3 of
        // page 2 shows record 23. A null record leaves the row as empty as the first pass made it.
        if (m_currentTab == 1 && sub == 0 && m_guildRows[j] != nullptr)
            m_guildRows[j]->SetGuild(m_guildData->GetGuild(j + RowsPerPage * m_guildPage));
        if (m_currentTab == 1 && sub == 1 && m_warRows[j] != nullptr)
            m_warRows[j]->SetGuild(m_guildData->GetWarGuild(j + RowsPerPage * m_warPage));
        if (m_currentTab != 0)
            continue;
        if (sub == 2)
        {
            const CGuildApplicant* applicant = m_guildData->GetApplicant(j + RowsPerPage * m_applicantPage);
            if (m_applicantRows[j] != nullptr)
                m_applicantRows[j]->SetApplicant(applicant);
            // Masters and sub-masters may choose an applicant. The comparison depends on the rank
            // values being ordered, with RankMaster below RankSubMaster and RankMember above it;
            // the buttons 116 and 117 rely on the same order.
            if (applicant != nullptr && m_applicantSelect[j] != nullptr && m_myRank <= RankSubMaster)
                m_applicantSelect[j]->Show(true);
        }
        else if (sub == 1)
        {
            const CGuildMember* member = m_guildData->GetMember(j + RowsPerPage * m_memberPage);
            if (m_memberRows[j] != nullptr)
                m_memberRows[j]->SetMember(member);
            // Only the master gets the selection buttons here, in step with buttons 88 to 90,
            // which act on the chosen member and are shown to the master alone.
            if (member != nullptr && m_memberSelect[j] != nullptr && m_myRank == RankMaster)
                m_memberSelect[j]->Show(true);
        }
        else if (sub == 3 && m_guildData->GetGoldLogCount() <= RowsPerPage && m_goldRows[j] != nullptr)
            m_goldRows[j]->SetGoldRecord(m_guildData->GetGoldLog(j));
    }
}

// Rebuilds the record's list of accepted types from whichever set of boxes is passed, the creation
// ones or the information ones. Boxes 0, 2 and 4 ticked give the list 0, 2, 4, ascending and
// without duplicates. With none ticked the list is empty, which both creating a guild and changing
// its settings refuse.
void CGuiPopGuildSystem::ReadEntryChecks(KepGuiCheckBox* const* boxes)
{
    std::vector<uint8_t>& types = m_guildData->EditOwnGuild().m_entryChecks;
    types.clear();
    for (int i = 0; i < kTypeCount; ++i)
    {
        if (boxes[i] != nullptr && boxes[i]->GetChecked())
            types.push_back(uint8_t(i));
    }
}

// Copies the page's choices into the own guild record, so the record is ready when creation is
// confirmed. This is the opposite direction to RefreshGuildInformation, which fills the controls
// from the record.
void CGuiPopGuildSystem::RefreshCreationPage()
{
    CGuildInfo& own = m_guildData->EditOwnGuild();
    ReadEntryChecks(m_entryChecks);
    if (m_entryLevelSlider != nullptr)
    {
        // Brings the slider back into 1 to 50 but does not store the level; OnGuiEvent does that
        // when the slider moves.
        int level = m_entryLevelSlider->GetValue();
        level = level < kEntryLevelMin ? kEntryLevelMin : (level > kEntryLevelMax ? kEntryLevelMax : level);
        m_entryLevelSlider->SetValue(level, false);
    }
    // If neither radio button is checked, the record keeps the value it had.
    if (m_publicRadio != nullptr && m_publicRadio->GetChecked())
        own.m_public = 1;
    else if (m_privateRadio != nullptr && m_privateRadio->GetChecked())
        own.m_public = 0;
}

// Shows the information page according to rank. The master gets the public and private buttons and
// the two change buttons; others see static text 48 in place of the radio buttons.
void CGuiPopGuildSystem::RefreshMemberPage()
{
    const bool master = m_myRank == RankMaster;
    ShowControl(14, true);
    ShowControl(15, true);
    if (m_layout != nullptr)
        m_layout->SetGroupActive(104, true);
    ShowControl(38, master || m_myRank == RankSubMaster);
    ShowControl(48, !master);
    ShowControl(49, master);
    ShowControl(50, master);
    // The slider is disabled, not hidden, for other ranks, so they can still see the required
    // level.
    EnableControl(51, master);
    for (int i = 0; i < kTypeCount; ++i)
        ShowControl(53 + i, true);
    ShowControl(59, master);
    ShowControl(60, master);
    RefreshGuildInformation();
}

// Fills the information page from the own guild record. It overwrites the radio buttons, slider
// and boxes each time, so a change made through them has to be in the record before the next
// Refresh or it disappears.
void CGuiPopGuildSystem::RefreshGuildInformation()
{
    CGuildInfo& own = m_guildData->EditOwnGuild();
    SetText(37, own.m_notice);
    SetText(39, Labelled("GUIPOP_GUILD_MASTER", own.m_masterName));
    // Joins the names with commas: two names A and B read "A, B" after the label. Without
    // sub-masters only the label and colon remain.
    std::wstring subMasters = Text("GUIPOP_GUILD_SUB_MASTER") + L" : ";
    for (size_t i = 0; i < own.m_subMasterNames.size(); ++i)
        subMasters += (i > 0 ? L", " : L"") + own.m_subMasterNames[i];
    SetText(40, subMasters);
    SetText(41, Labelled("GUIPOP_GUILD_LEVEL", own.m_level));
    SetText(42, Labelled("GUIPOP_GUILD_POINT", own.m_guildPoints));
    SetText(43, Labelled("GUIPOP_GUILD_LEAGUE_POINT", own.m_leaguePoints));
    SetText(44, Labelled("GUIPOP_GUILD_GOLD", own.m_guildGold));
    SetText(45, Labelled("GUIPOP_GUILD_CREATE_DAY", GuildTexts::Date(own.m_creationDate)));
    SetText(46, GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", own.m_warWins, own.m_warLosses));
    SetText(47, GuildTexts::WarRecord("GUIPOP_GUILD_LEAGUE_WAR_RECORD", own.m_leagueRecord[0], own.m_leagueRecord[1]));
    CheckRadio(own.m_public != 0 ? 49 : 50);
    SetText(48, Text("GUIPOP_CHANGEROOMOPTION_PUBLIC"));
    // Corrects the record itself, not just the display, so slider, label and a later settings
    // change use the same level: 0 becomes 1 and 60 becomes 50.
    if (own.m_entryLevel < kEntryLevelMin || own.m_entryLevel > kEntryLevelMax)
        own.m_entryLevel = uint8_t(own.m_entryLevel < kEntryLevelMin ? kEntryLevelMin : kEntryLevelMax);
    if (m_entryLevelViewSlider != nullptr)
        m_entryLevelViewSlider->SetValue(own.m_entryLevel, false);
    SetText(52, EntryLevelText(own.m_entryLevel));
    // The record lists only the accepted types, so the boxes are cleared before the listed ones
    // are ticked. Otherwise a type that was removed would stay ticked.
    for (KepGuiCheckBox* box : m_entryViewChecks)
    {
        if (box != nullptr)
            box->SetChecked(false, false);
    }
    for (uint8_t type : own.m_entryChecks)
    {
        // The type is used as an array index, so a value of 5 or more in the record is skipped.
        if (type < kTypeCount && m_entryViewChecks[type] != nullptr)
            m_entryViewChecks[type]->SetChecked(true, false);
    }
    SetText(58, own.m_introduction);
}

// Sets up the first main tab for its sub-tab, the page state and the player's rank. The first
// sub-tab has several pages, chosen by m_pageState; the others show figures from the own guild
// record and the buttons the rank allows.
void CGuiPopGuildSystem::RefreshMyGuildTab()
{
    if (m_currentTab != 0)
    {
        ShowControl(38, false);
        return;
    }
    const CGuildInfo& own = m_guildData->GetOwnGuild();
    // A negative guild id means the player has no guild, so the sub-tabs after the first cannot be
    // clicked.
    for (int id : { 5, 6, 7, 8 })
        EnableControl(id, own.m_guildId >= 0);
    if (m_subTabs[0] == 0)
    {
        switch (m_pageState)
        {
        case PageNoGuild:
            ShowControl(14, false);
            ShowControl(15, false);
            break;
        case PageCreation:
            ShowControl(14, false);
            ShowControl(15, false);
            RefreshCreationPage();
            break;
        case PageApplication:
            ShowControl(14, false);
            ShowControl(15, false);
            // During an application the own guild record holds the name and master of the guild
            // applied to, which OnOwnGuild stored there from the answer.
            SetText(35,
                    Text("GUIPOP_GUILD_ENTRY_REQUEST_GUILD") + L" : " + own.m_name + L"(" + own.m_masterName + L")");
            break;
        case PageMember:
            RefreshMemberPage();
            break;
        default:
            if (m_layout != nullptr)
                m_layout->SetGroupActive(10, false);
            break;
        }
    }
    const CGuildInfo& guild = m_guildData->GetOwnGuild();
    // Reads like "12/50" after its label, members first and then the limit. It is built once
    // because both the member and the applicant sub-tabs show it.
    const std::wstring memberCount = Text("GUIPOP_GUILD_MEMBER_COUNT") + L" : " + std::to_wstring(guild.m_memberCount) +
                                     L"/" + std::to_wstring(guild.m_memberLimit);
    if (m_subTabs[0] == 1)
    {
        SetText(61, Labelled("GUIPOP_GUILD_LEVEL", guild.m_level));
        SetText(62, Labelled("GUIPOP_GUILD_POINT", guild.m_guildPoints));
        SetText(63, memberCount);
        const bool master = m_myRank == RankMaster;
        // The master does not get the ordinary leave button; the other ranks do not get the
        // nomination, sub-master and expulsion buttons.
        ShowControl(87, !master);
        for (int id : { 88, 89, 90 })
            ShowControl(id, master);
        ShowControl(91, false);
    }
    else if (m_subTabs[0] == 2)
    {
        SetText(92, memberCount);
        SetText(93, Labelled("GUIPOP_GUILD_APPLICATION_MEMBER", guild.m_applicantCount));
        ShowControl(116, m_myRank <= RankSubMaster);
        ShowControl(117, m_myRank <= RankSubMaster);
    }
    else if (m_subTabs[0] == 3)
    {
        SetText(118, Labelled("GUIPOP_GUILD_CURRENT_GUILD_GOLD", guild.m_guildGold));
        ShowControl(129, m_myRank == RankMaster);
    }
    else if (m_subTabs[0] == 4 && m_voteState >= 0)
    {
        // The two vote buttons exclude each other: states 0 to 2 show the proposal button, higher
        // ones the participation button. OnCommand then tells 0, 1 and 2 apart when a proposal is
        // clicked.
        ShowControl(144, m_voteState <= 2);
        ShowControl(145, m_voteState > 2);
    }
    // The pages of the first sub-tab are groups 100 to 109, one for each page state. All but the
    // current page's group go off, so two pages cannot show on top of each other.
    for (int i = 0; i < 10; ++i)
    {
        if (i != m_pageState && m_layout != nullptr)
            m_layout->SetGroupActive(100 + i, false);
    }
    // The notice cannot be changed from this window.
    ShowControl(38, false);
}

// Lets creation go ahead only with an introduction that is not empty and fits IntroductionChars
// once the three lines are joined. The record is written only when the text is valid, so it
// otherwise keeps the last valid one while button 33 is disabled. On other pages it returns
// without touching either.
void CGuiPopGuildSystem::ValidateCreationIntroduction()
{
    if (m_currentTab != 0 || m_pageState != PageCreation)
        return;
    std::wstring joined;
    const bool fits = GuildTexts::JoinLines(m_introductionLines, 3, &joined);
    const bool valid = fits && !joined.empty() && joined.size() <= size_t(IntroductionChars);
    if (valid)
        m_guildData->EditOwnGuild().m_introduction = joined;
    EnableControl(33, valid);
}

// Returns the row within the page, not the index in the list. With no button checked it returns 0,
// so the first row counts as the selection.
int CGuiPopGuildSystem::SelectedRow(KepGuiRadioButton* const* radios) const
{
    for (int j = 0; j < RowsPerPage; ++j)
    {
        if (radios[j] != nullptr && radios[j]->GetChecked())
            return j;
    }
    return 0;
}

// Adds the page offset to the selected row: row 3 on page 2, at 10 rows a page, is record 23. A
// missing record or a character id below 1 gives null, and callers then do nothing.
// SelectedApplicant works the same way on the other list.
const CGuildMember* CGuiPopGuildSystem::SelectedMember() const
{
    const CGuildMember* member = m_guildData->GetMember(SelectedRow(m_memberSelect) + RowsPerPage * m_memberPage);
    return member != nullptr && member->m_charId >= 1 ? member : nullptr;
}

const CGuildApplicant* CGuiPopGuildSystem::SelectedApplicant() const
{
    const CGuildApplicant* applicant =
        m_guildData->GetApplicant(SelectedRow(m_applicantSelect) + RowsPerPage * m_applicantPage);
    return applicant != nullptr && applicant->m_charId >= 1 ? applicant : nullptr;
}

// The record names the master by character name and not by id, so this is an exact comparison,
// case included. The name must not be null, since comparing it with a std::wstring reads it.
bool CGuiPopGuildSystem::IsMasterName(const wchar_t* name) const
{
    return m_guildData->GetOwnGuild().m_masterName == name;
}

bool CGuiPopGuildSystem::IsSubMasterName(const wchar_t* name) const
{
    for (const std::wstring& subMaster : m_guildData->GetOwnGuild().m_subMasterNames)
    {
        if (subMaster == name)
            return true;
    }
    return false;
}

// Builds the question in a common form: the question, an empty line, then "label: name". The code
// and the character id are what OnNotify receives on agreement.
void CGuiPopGuildSystem::AskAboutMember(const char* questionKey, const char* labelKey, const wchar_t* name, int code,
                                        int value)
{
    Ask(Text(questionKey) + L"\n\n" + Text(labelKey) + L": " + name, code, value);
}

// Goes back one page and stops at the first: 2 becomes 1 and 0 stays 0. Nothing is requested,
// because earlier pages are already loaded.
bool CGuiPopGuildSystem::FirstPage(int* page)
{
    *page = *page > 0 ? *page - 1 : 0;
    return true;
}

// Moves on one page and asks for more records only if that page starts beyond those loaded. At 10
// rows a page with 15 loaded, going to page 1 needs no request, as 10 is below 15. With 20 loaded,
// going to page 2 does, and the last record's id goes with it. The answer then sets the page
// through LastPage in OnList.
void CGuiPopGuildSystem::NextPage(int* page, int loaded, int list)
{
    ++*page;
    if (*page * RowsPerPage < loaded)
        return;
    // The list number chooses members for 0, applicants for 1 and guilds for the rest. An empty
    // list has no last record, so 0 is sent as the id instead of reading index -1.
    if (list == 0)
        m_guildData->RequestMembers(loaded > 0 ? m_guildData->GetMember(loaded - 1)->m_charId : 0);
    else if (list == 1)
        m_guildData->RequestApplicants(loaded > 0 ? m_guildData->GetApplicant(loaded - 1)->m_charId : 0);
    else
        m_guildData->RequestGuildList(loaded > 0 ? m_guildData->GetGuild(loaded - 1)->m_guildId : 0);
}

// Handles the buttons by the ids in kBindings. The cases leave with break, not return, so the
// Refresh at the end shows whatever they changed. Actions that need agreement only ask here and
// are sent from OnNotify.
void CGuiPopGuildSystem::OnCommand(int id)
{
    CGuildInfo& own = m_guildData->EditOwnGuild();
    switch (id)
    {
    case 0:
        SetOpen(false);
        break;
    case 1:
    case 2:
    case 3:
        SelectTab(id - 1);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        // Turns the button id into a sub-tab number, so id 6 selects sub-tab 2. The number is
        // remembered per main tab, and SelectTab uses it on the way back.
        m_subTabs[m_currentTab] = id - 4;
        if (m_layout != nullptr)
            m_layout->SetGroupActive(10, true);
        // The list sub-tabs fetch data as they are opened. Members and applicants pass the id of
        // the last loaded record, or 0 for an empty list; the gold log is requested with 0 each
        // time.
        if (id == 5)
            m_guildData->RequestMembers(m_guildData->GetMemberCount() > 0
                                            ? m_guildData->GetMember(m_guildData->GetMemberCount() - 1)->m_charId
                                            : 0);
        else if (id == 6)
            m_guildData->RequestApplicants(
                m_guildData->GetApplicantCount() > 0
                    ? m_guildData->GetApplicant(m_guildData->GetApplicantCount() - 1)->m_charId
                    : 0);
        else if (id == 7)
            m_guildData->RequestGoldLog(0);
        break;
    case 9:
    case 10:
        m_subTabs[m_currentTab] = id - 9;
        if (id == 9)
            m_guildData->RequestGuildList(m_guildData->GetGuildCount() > 0
                                              ? m_guildData->GetGuild(m_guildData->GetGuildCount() - 1)->m_guildId
                                              : 0);
        break;
    case 11:
    case 12:
    case 13:
        m_subTabs[m_currentTab] = id - 11;
        break;
    case 17:
        // The page state is set before SelectTab, because SelectTab ends with a Refresh that picks
        // the page from it. Case 34 needs the same order.
        m_pageState = PageCreation;
        SelectTab(0);
        break;
    case 18:
        // The sub-tab is reset before SelectTab, which checks the button of the remembered one;
        // otherwise the player might land on the guild war list, not on the guild list.
        m_subTabs[1] = 0;
        SelectTab(1);
        m_pageState = PageApplication;
        break;
    case 20:
    {
        // The checks run from cheap to costly: empty, length, word filter, and only then a request
        // to the server. The answer just brings up a message through OnSuccess or ShowFailure.
        const std::wstring name = EditText(m_guildNameBox);
        if (name.empty())
            ShowMessage("MSG_GUILD_ENTER_GUILD_NAME");
        else if (name.size() < 2 || name.size() > size_t(MaxNameChars))
            ShowMessage("MSG_GUILD_NAME_LIMIT");
        else if (!CWordFilter::GetInstance()->IsCharacterNameValid(name))
            ShowMessage("MSG_GUILD_INVALID_NAME");
        else
            CGuildPackets::SendNameCheck(name.c_str());
        break;
    }
    // Only the gold is checked before the question. The name and the entry types are checked in
    // OnNotify after the player agrees.
    case 33:
        // Kept: exactly the creation price is refused, as the server's own check was built.
        if (g_userInfo.GetGold() <= CreationGold)
            ShowMessage("MSG_NEED_MORE_GOLD");
        else
            Ask(Text("MSG_GUILD_CREATION_NEED_GOLD"), NotifyCreate, 0);
        break;
    case 34:
        m_pageState = PageNoGuild;
        SelectTab(0);
        break;
    case 36:
        CGuildPackets::SendLeave();
        break;
    case 38:
        OpenPopup(&m_noticePopup, true);
        break;
    case 49:
    case 50:
        // The choice goes into the record at once, because the Refresh below sets these buttons
        // from the record and would otherwise undo the click.
        if (m_publicViewRadio != nullptr && m_publicViewRadio->GetChecked())
            own.m_public = 1;
        else if (m_privateViewRadio != nullptr && m_privateViewRadio->GetChecked())
            own.m_public = 0;
        break;
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
        // As with the public choice, the boxes have to reach the record before the Refresh below
        // redraws them from it.
        ReadEntryChecks(m_entryViewChecks);
        break;
    case 59:
        OpenPopup(&m_introductionPopup, true);
        break;
    case 60:
        // A guild has to accept at least one type. The break leaves the settings unsent but still
        // runs the Refresh below.
        if (own.m_entryChecks.empty())
        {
            ShowMessage("MSG_GUILD_YOU_MUST_CHOOSE_CAHRACTER");
            break;
        }
        CGuildPackets::SendInfoChange(own);
        m_guildData->RequestGuildList(0);
        // Makes the next own guild record announce the change as successful. OnOwnGuild clears the
        // flag whatever the result, so it covers one answer only.
        m_infoChangePending = 1;
        break;
    case 75:
        FirstPage(&m_memberPage);
        break;
    case 104:
        FirstPage(&m_applicantPage);
        break;
    case 156:
        FirstPage(&m_guildPage);
        break;
    case 76:
        NextPage(&m_memberPage, m_guildData->GetMemberCount(), 0);
        break;
    case 105:
        NextPage(&m_applicantPage, m_guildData->GetApplicantCount(), 1);
        break;
    case 157:
        NextPage(&m_guildPage, m_guildData->GetGuildCount(), 2);
        break;
    case 87:
        // The mode is set before the popup opens, so it opens for the right action. The popup
        // receives a pointer to the record owned by CGuildData, not to a local copy.
        m_waitTimePopup.SetMode(CGuiPopGuildWaitTimeMessage::ModeSecession, &own, nullptr, 0);
        OpenPopup(&m_waitTimePopup, true);
        break;
    case 88:
    {
        const CGuildMember* member = SelectedMember();
        if (member == nullptr)
            break;
        // The present master cannot be nominated again. Anyone else is passed on by name and
        // character id, and the popup takes over from there.
        if (IsMasterName(member->m_name))
        {
            ShowMessage("MSG_GUILD_SELECT_IS_GUILD_MASTER");
            break;
        }
        m_waitTimePopup.SetMode(CGuiPopGuildWaitTimeMessage::ModeMasterNomination, &own, member->m_name,
                                member->m_charId);
        OpenPopup(&m_waitTimePopup, true);
        break;
    }
    case 89:
    {
        // One button serves both directions: a sub-master is offered for dismissal, any other
        // member for appointment, and the master is refused. The master test comes first, so it
        // holds even if the name is also in the sub-master list.
        const CGuildMember* member = SelectedMember();
        if (member == nullptr)
            break;
        if (IsMasterName(member->m_name))
            ShowMessage("MSG_GUILD_SELECT_IS_GUILD_MASTER");
        else if (IsSubMasterName(member->m_name))
            AskAboutMember("GUIPOP_DO_YOU_SUB_MASTER_SECESSION", "GUIPOP_SECESSION_SUB_GUILD_MASTER", member->m_name,
                           NotifyDismissSubMaster, member->m_charId);
        else
            AskAboutMember("GUIPOP_DO_YOU_SUB_MASTER_NOMINATION", "GUIPOP_NOMINATION_SUB_GUILD_MASTER", member->m_name,
                           NotifyNominateSubMaster, member->m_charId);
        break;
    }
    case 90:
    {
        const CGuildMember* member = SelectedMember();
        if (member != nullptr)
            AskAboutMember("GUIPOP_DO_YOU_GUILD_MEMBER_COMPUL_SECE", "GUIPOP_COMPULSION_SECESSION_MEMBER",
                           member->m_name, NotifyExpel, member->m_charId);
        break;
    }
    case 91:
        m_waitTimePopup.SetMode(CGuiPopGuildWaitTimeMessage::ModeDissolve, &own, nullptr, 0);
        OpenPopup(&m_waitTimePopup, true);
        break;
    case 116:
    case 117:
    {
        // Approval and rejection share the selection and the label; the id picks the question and
        // the code that OnNotify turns into the decision.
        const CGuildApplicant* applicant = SelectedApplicant();
        if (applicant != nullptr)
            AskAboutMember(id == 116 ? "GUIPOP_DO_YOU_APPROVAL_SELECT_CHARACTER"
                                     : "GUIPOP_DO_YOU_REJECTION_SELECT_CHARACTER",
                           "GUIPOP_GUILD_SELECT_CHARACTER", applicant->m_name, id == 116 ? NotifyApprove : NotifyReject,
                           applicant->m_charId);
        break;
    }
    case 129:
        // Kept: a guild holding exactly the smallest withdrawal is refused.
        if (own.m_guildGold <= WithdrawalFloor)
        {
            ShowPopupMessage(Labelled("MSG_MIN_WITHDRAWL_GOLD", WithdrawalFloor).c_str(), 1);
            break;
        }
        // The popup shows the gold of this record, so it has to have the pointer before it opens.
        m_withdrawalPopup.SetGuild(&own);
        OpenPopup(&m_withdrawalPopup, true);
        break;
    case 144:
        // States 0 and 1 explain why no proposal is possible yet; only state 2 opens the proposal
        // popup.
        if (m_voteState == 0)
            ShowMessage("MSG_MASTER_CONNECT_NO_A_MONTH_LATER");
        else if (m_voteState == 1)
            ShowMessage("MSG_MASTER_VOTE_NO_A_WEEK_LATER");
        else if (m_voteState == 2)
            OpenPopup(&m_voteProposalPopup, true);
        break;
    case 145:
        OpenPopup(&m_masterVotePopup, true);
        break;
    case 158:
        // Creation opens only for a player without a guild, which a negative id marks.
        if (own.m_guildId < 0)
        {
            m_pageState = PageCreation;
            SelectTab(0);
        }
        break;
    default:
        break;
    }
    Refresh();
}

// Receives the codes of agreed questions and of popups. For the member and applicant actions the
// value is the character id that was handed to Ask.
void CGuiPopGuildSystem::OnNotify(int code, void* object, int value)
{
    CGuildInfo& own = m_guildData->EditOwnGuild();
    switch (code)
    {
    case NotifyCreate:
        // The name is taken from the box now and not at the name check, so what is sent is what
        // the box holds when the player agrees. The entry types were gathered by
        // RefreshCreationPage.
        own.m_name = EditText(m_guildNameBox);
        // Kept: a 2-character name passes the name check but is refused here.
        if (own.m_name.size() > 2 && !own.m_entryChecks.empty())
            CGuildPackets::SendCreate(&own);
        else if (own.m_name.size() > 2)
            ShowMessage("MSG_GUILD_YOU_MUST_CHOOSE_CAHRACTER");
        else
            ShowMessage("MSG_GUILD_NAME_LIMIT");
        break;
    case NotifyIntroduction:
        // Changes the local record only. The server gets the text with the rest of the settings
        // when button 60 sends them.
        own.m_introduction = m_introductionPopup.GetText();
        SetText(58, own.m_introduction);
        break;
    case NotifyApprove:
    case NotifyReject:
        CGuildPackets::SendDecideApplicant(code == NotifyApprove, value);
        break;
    case NotifyNominateSubMaster:
    case NotifyDismissSubMaster:
        CGuildPackets::SendSubMaster(code == NotifyNominateSubMaster, value);
        break;
    case NotifyExpel:
        CGuildPackets::SendExpel(value);
        break;
    default:
        break;
    }
    // The base class also sees the codes handled above. Refresh comes last, so it draws the record
    // after both have run.
    CGuiDialogWindow::OnNotify(code, object, value);
    Refresh();
}

// Takes the two entry level sliders itself and passes other events to the base class. The level
// must be stored before Refresh, which sets the information slider and the labels from the record.
// The cast to uint8_t holds because the sliders run from 1 to 50.
void CGuiPopGuildSystem::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SLIDER_VALUE_CHANGED && (controlId == 23 || controlId == 51))
    {
        KepGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr;
        if (slider != nullptr)
            m_guildData->EditOwnGuild().m_entryLevel = uint8_t(slider->GetValue());
        Refresh();
        return;
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

void CGuiPopGuildSystem::OnEditEnter(int id)
{
    if (m_currentTab != 0 || m_pageState != PageCreation)
        return;
    // Enter moves from the first introduction line to the second and from the second to the third:
    // id 30 gives index 1 and id 31 index 2. Id 32 is the last line and goes nowhere.
    if ((id == 30 || id == 31) && m_introductionLines[id - 29] != nullptr)
        KepGuiDialog::RequestFocus(m_introductionLines[id - 29]);
}

// Runs for any edit box in the window, whichever id it has; the validation itself returns early
// outside the creation page.
void CGuiPopGuildSystem::OnEditChange(int)
{
    ValidateCreationIntroduction();
    Refresh();
}

void CGuiPopGuildSystem::OnEditEscape(int)
{
    Refresh();
}

// Answers that are not guild replies, and a null packet, go straight to the base class. A guild
// reply is handled here first, then passed to the base class too, and the window is redrawn once
// its data has changed.
bool CGuiPopGuildSystem::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr || !CGuildPackets::IsReply(packet->GetCommand()))
        return CGuiDialogWindow::OnPacket(packet);
    GuildReply reply;
    // A reply cut short is traced and not handled, so the page state and the records stay as they
    // were.
    if (CGuildPackets::ReadReply(packet, &reply))
        HandleReply(packet, reply);
    else
        KepTraceA("CGuiPopGuildSystem: guild answer %d cut short, ignored\n", int(reply.m_command));
    CGuiDialogWindow::OnPacket(packet);
    Refresh();
    return true;
}

// Own guild, join and list answers have handlers of their own because their results do not split
// simply into success and failure, or because records follow in the packet. For the rest, 0 is
// success and any other result goes to the failure table.
bool CGuiPopGuildSystem::HandleReply(CReceivePacket* packet, const GuildReply& reply)
{
    switch (reply.m_command)
    {
    case kGuildOwn:
        OnOwnGuild(packet, reply);
        return true;
    case kGuildJoinReply:
        OnJoin(reply);
        return true;
    case kGuildList:
    case kGuildApplicants:
    case kGuildMembers:
    case kGuildGoldLog:
        OnList(packet, reply);
        return true;
    default:
        break;
    }
    if (reply.m_result == 0)
        OnSuccess(reply);
    else
        ShowFailure(reply);
    return true;
}

// The database failure is tested first because it applies to every command and so has no rows in
// the table. Returns false without showing anything if neither it nor a table row matches.
bool CGuiPopGuildSystem::ShowFailure(const GuildReply& reply)
{
    if (reply.m_result == kDatabaseFailure)
    {
        ShowMessage("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR");
        return true;
    }
    for (const FailureText& failure : kFailures)
    {
        if (failure.command == reply.m_command && failure.result == reply.m_result)
        {
            ShowMessage(failure.key);
            return true;
        }
    }
    return false;
}

// Shows the success text and requests again whatever the action made out of date. The window does
// not edit the lists itself but waits for the new records.
void CGuiPopGuildSystem::OnSuccess(const GuildReply& reply)
{
    switch (reply.m_command)
    {
    case kGuildNameCheckReply:
        ShowMessage("MSG_GUILD_VALID_NAME");
        break;
    case kGuildCreateReply:
        // Leaves the creation page at once; the details follow when the requested record reaches
        // OnOwnGuild, which also works out the rank.
        m_pageState = PageMember;
        m_guildData->RequestOwnGuild();
        ShowMessage("MSG_GUILD_CREATION_SUCCESS");
        break;
    case kGuildLeaveReply:
        ShowMessage("MSG_GUILD_SECESSION_SUCCESS");
        // The old record is reset before the new one is requested, so the guild just left is not
        // shown while the answer is on its way.
        m_guildData->ResetOwnGuild();
        m_guildData->RequestOwnGuild();
        m_guildData->RequestMembers(0);
        break;
    case kGuildDecideApplicantReply:
        ShowMessage(reply.m_choice == 1 ? "MSG_GUILD_PRE_MEMBER_SUCCESS" : "MSG_GUILD_PRE_MEMBER_REJECTION_SUCCESS");
        // Both lists are requested, since an approved character leaves the applicants and joins
        // the members.
        m_guildData->RequestApplicants(0);
        m_guildData->RequestMembers(0);
        break;
    case kGuildNominateMasterReply:
    case kGuildSubMasterReply:
    case kGuildExpelReply:
        if (reply.m_command == kGuildNominateMasterReply)
            ShowMessage("MSG_GUILD_PRE_MEMBER_SUCCESS");
        else if (reply.m_command == kGuildSubMasterReply)
            ShowMessage(reply.m_choice == 1 ? "MSG_GUILD_SUB_MASTER_NOMINATION_SUCCESS"
                                            : "MSG_GUILD_SUB_MASTER_DISMISAL_SUCCESS");
        else
            ShowMessage("MSG_GUILD_MEMBER_FORCE_OUT_SUCCESS");
        // These actions can change the names of the master and sub-masters, and the player's own
        // rank is derived from those names when the record arrives.
        m_guildData->RequestOwnGuild();
        m_guildData->RequestMembers(0);
        break;
    case kGuildWithdrawGoldReply:
        // The new balance comes with the answer, so the whole guild record need not be requested;
        // only the log is, for its new entry.
        m_guildData->EditOwnGuild().m_guildGold = reply.m_guildGold;
        ShowMessage("MSG_OUT_OF_WITHDRAWAL_SUCCESS");
        m_guildData->RequestGoldLog(0);
        break;
    default:
        break;
    }
}

// Decides which page the first sub-tab shows. Result 0 brings a full record and membership, -1 an
// application still waiting, -2 no guild; other results leave the page alone.
void CGuiPopGuildSystem::OnOwnGuild(CReceivePacket* packet, const GuildReply& reply)
{
    if (reply.m_result == 0)
    {
        if (!m_guildData->ReadOwnGuild(packet))
            KepTraceA("CGuiPopGuildSystem: own guild record cut short, ignored\n");
        else
        {
            m_pageState = PageMember;
            // The rank starts from plain member each time and is raised only if the current
            // character's name matches. Without this a dismissed sub-master would keep the old
            // rank.
            m_myRank = RankMember;
            const CCharInfo* current = g_userInfo.GetCurrentChar();
            if (current != nullptr && IsMasterName(current->m_name))
                m_myRank = RankMaster;
            else if (current != nullptr && IsSubMasterName(current->m_name))
                m_myRank = RankSubMaster;
            if (m_infoChangePending != 0)
                ShowMessage("MSG_GUILD_INFO_CHANGE_SUCCESS");
        }
    }
    else if (reply.m_result == -1 || reply.m_result == -2)
    {
        // An application brings only the guild's name and its master's, which are kept in the own
        // guild record for the application page to show.
        if (reply.m_result == -1)
        {
            CGuildInfo& own = m_guildData->EditOwnGuild();
            own.m_name = reply.m_guildName;
            own.m_masterName = reply.m_masterName;
        }
        m_pageState = reply.m_result == -1 ? PageApplication : PageNoGuild;
        m_subTabs[m_currentTab] = 0;
        KepGuiControl* infoTab = GetControl(4);
        if (infoTab != nullptr && infoTab->AsRadioButton() != nullptr)
            infoTab->AsRadioButton()->SetCheckedInGroup(true, true, false);
    }
    // Cleared after every answer, including failed or shortened ones, so a later record does not
    // announce a change that it has nothing to do with.
    m_infoChangePending = 0;
}

// Here 1 means the player joined at once and 0 that the application is waiting, so HandleReply
// cannot treat 0 as its usual success. Only a real join requests the member list.
void CGuiPopGuildSystem::OnJoin(const GuildReply& reply)
{
    switch (reply.m_result)
    {
    case 1:
        ShowMessage("MSG_GUILD_JOIN_SUCCESS");
        m_guildData->ResetOwnGuild();
        m_guildData->RequestOwnGuild();
        m_guildData->RequestMembers(0);
        break;
    case 0:
        ShowMessage("MSG_GUILD_JOIN_PRE_MEMBER");
        m_guildData->ResetOwnGuild();
        m_guildData->RequestOwnGuild();
        break;
    // This failure carries a time, which is added as a date on the second line, so it cannot come
    // from the fixed table.
    case -6:
    {
        const std::wstring text = Text("MSG_GUILD_JOIN_FAILED_6_0") + L"\n" + Text("MSG_GUILD_JOIN_FAILED_6_1") +
                                  L" : " + GuildTexts::Date(reply.m_time);
        ShowPopupMessage(text.c_str(), 1);
        break;
    }
    default:
        ShowFailure(reply);
        break;
    }
}

// Reads the records behind a list answer and moves that list to its last page, where the newly
// added ones are. Apart from the database failure, a result other than 0 is dropped without a
// message.
void CGuiPopGuildSystem::OnList(CReceivePacket* packet, const GuildReply& reply)
{
    if (reply.m_result == kDatabaseFailure)
    {
        ShowMessage("MSG_FORCE_DISCONNECTED_QUIT_DB_ERROR");
        return;
    }
    if (reply.m_result != 0)
        return;
    // The page moves only after a successful read. A packet cut short leaves the player where they
    // were and is traced at the end.
    bool read = false;
    switch (reply.m_command)
    {
    case kGuildList:
        read = m_guildData->ReadGuildList(packet);
        if (read)
            m_guildPage = LastPage(m_guildData->GetGuildCount());
        break;
    case kGuildApplicants:
        read = m_guildData->ReadApplicants(packet);
        if (read)
            m_applicantPage = LastPage(m_guildData->GetApplicantCount());
        break;
    case kGuildMembers:
        read = m_guildData->ReadMembers(packet);
        if (read)
            m_memberPage = LastPage(m_guildData->GetMemberCount());
        break;
    default:
        // HandleReply sends four commands here, so what remains is the gold log. It has no page
        // number to set.
        read = m_guildData->ReadGoldLog(packet);
        break;
    }
    if (!read)
        KepTraceA("CGuiPopGuildSystem: records of guild answer %d cut short, none taken\n", int(reply.m_command));
}
