/*
 * Runs the ranking screen: it asks CRankingData for pages and name searches, takes in the server's
 * answers and fills ten rows from what is held. OnCommand changes the kind, tab or page and sends
 * the request needed, OnPacket stores the answer, and both end in Refresh, which only redraws.
 * Each tab keeps its own page number, counted from 1, while rows in CRankingData are indexed from
 * 0. The pending flags join the two halves: a send raises them, the matching answer clears them,
 * and RefreshButtons disables buttons by them.
 */
#include "client/stages/CRankingStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/results/CGuiCtrlGuildRankingInfo.h"
#include "client/popups/results/CGuiCtrlRankingInfo.h"
#include "client/stages/CStageManager.h"
#include "client/stages/RankingPackets.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace
{

const unsigned kStatic = 0;
const unsigned kButton = 1;
const unsigned kRadio = 3;
const unsigned kIme = 8;
const unsigned kCharacterView = 18;
const unsigned kRow = CGuiCtrlRankingInfo::TypeId;
const unsigned kGuildRow = CGuiCtrlGuildRankingInfo::TypeId;

// The numbers must equal the Id constants of the class, because GetControl is called with those.
// The ten rows of each kind must stay consecutive, as CreateWithId adds the row to the first id:
// guild row 3 is 26 + 3 = 29, cGuildRankingInfo_03.
const GuiControlBinding kBindings[CRankingStage::BindingCount] = {
    { 0, "btBack", kButton },
    { 1, "stMyCharacterName", kStatic },
    { 2, "stMyCharacterRanking", kStatic },
    { 3, "stCharName", kStatic },
    { 4, "stSeason", kStatic },
    { 5, "btSeasonPrevPage", kButton },
    { 6, "btSeasonNextPage", kButton },
    { 7, "cCharacter", kCharacterView },
    { 8, "radRankPersonal", kRadio },
    { 9, "radRankGuild", kRadio },
    { 10, "radPersonalRanking_0", kRadio },
    { 11, "radPersonalRanking_1", kRadio },
    { 12, "radPersonalRanking_2", kRadio },
    { 13, "radPersonalRanking_3", kRadio },
    { 14, "radGuildRanking_0", kRadio },
    { 15, "radGuildRanking_1", kRadio },
    { 16, "cRankingInfo_00", kRow },
    { 17, "cRankingInfo_01", kRow },
    { 18, "cRankingInfo_02", kRow },
    { 19, "cRankingInfo_03", kRow },
    { 20, "cRankingInfo_04", kRow },
    { 21, "cRankingInfo_05", kRow },
    { 22, "cRankingInfo_06", kRow },
    { 23, "cRankingInfo_07", kRow },
    { 24, "cRankingInfo_08", kRow },
    { 25, "cRankingInfo_09", kRow },
    { 26, "cGuildRankingInfo_00", kGuildRow },
    { 27, "cGuildRankingInfo_01", kGuildRow },
    { 28, "cGuildRankingInfo_02", kGuildRow },
    { 29, "cGuildRankingInfo_03", kGuildRow },
    { 30, "cGuildRankingInfo_04", kGuildRow },
    { 31, "cGuildRankingInfo_05", kGuildRow },
    { 32, "cGuildRankingInfo_06", kGuildRow },
    { 33, "cGuildRankingInfo_07", kGuildRow },
    { 34, "cGuildRankingInfo_08", kGuildRow },
    { 35, "cGuildRankingInfo_09", kGuildRow },
    { 36, "cPersonalSearchRank", kRow },
    { 37, "cGuildSearchRank", kGuildRow },
    { 38, "imeRankingSearchName", kIme },
    { 39, "btRankingSerch", kButton },
    { 40, "btPrevPage", kButton },
    { 41, "btNextPage", kButton },
};

// The layout's control groups of a kind: 10-19 personal, 20-29 guild.
const int kFirstKindGroup = 10;
// SetKind's formula relies on KindPersonal being 0 and KindGuild 1: guild group 4 is 10 + 10 * 1 +
// 4 = 24.
const int kKindGroups = 10;

// Accepts null, so RefreshButtons can pass GetControl results straight in.
void EnableControl(KepGuiControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

}

CRankingStage::CRankingStage()
    : m_rankingData(CRankingData::GetInstance()), m_charName(nullptr), m_rows(), m_guildRows(),
      m_personalSearchRank(nullptr), m_guildSearchRank(nullptr), m_searchName(nullptr), m_season(0),
      m_kind(KindPersonal), m_personalTab(0), m_guildTab(0), m_ownRanking(0), m_view(nullptr), m_character(),
      m_pagePending(false), m_searchPending(false), m_searchRow(), m_guildSearchRow()
{
    // Pages count from 1. The arrays are not in the initialiser list, so without these fills they
    // would hold indeterminate values.
    std::fill(m_personalPages, m_personalPages + PersonalTabs, 1);
    std::fill(m_guildPages, m_guildPages + GuildTabs, 1);
}

// The base destructor runs CStage::Destroy once more after this, so that part has to bear being
// repeated.
CRankingStage::~CRankingStage()
{
    CRankingStage::Destroy();
}

// Drops the control pointers before the base tears the window down. They are borrowed from the
// layout, so nothing is deleted here.
void CRankingStage::Destroy()
{
    m_charName = nullptr;
    std::fill(m_rows, m_rows + RowCount, nullptr);
    std::fill(m_guildRows, m_guildRows + RowCount, nullptr);
    m_personalSearchRank = nullptr;
    m_guildSearchRank = nullptr;
    m_searchName = nullptr;
    m_view = nullptr;
    CStage::Destroy();
}

void CRankingStage::CreateWithId(CGuiWindow* parent, int id)
{
    CStage::CreateWithId(parent, id);
    SetName("RANKING");
    if (!LoadLayout("Gui_Ranking.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_charName = GetStatic(IdCharName);
    for (int row = 0; row < RowCount; ++row)
    {
        // static_cast checks nothing at run time: it is right only while kBindings gives these ids
        // the kRow and kGuildRow types.
        m_rows[row] = static_cast<CGuiCtrlRankingInfo*>(GetControl(IdFirstRow + row));
        m_guildRows[row] = static_cast<CGuiCtrlGuildRankingInfo*>(GetControl(IdFirstGuildRow + row));
    }
    m_personalSearchRank = static_cast<CGuiCtrlRankingInfo*>(GetControl(IdPersonalSearchRank));
    m_guildSearchRank = static_cast<CGuiCtrlGuildRankingInfo*>(GetControl(IdGuildSearchRank));
    m_searchName = GetControl(IdSearchName)->AsIMEEditBox();
    m_view = static_cast<CGuiCtrlCharacter*>(GetControl(IdCharacter));
    m_view->SetDragRotation(true);
    m_searchName->SetMaxLength(MaxSearchLength);
    GetControl(IdMyCharacterName)->SetTextColor(0xFF000000, -1);
    GetControl(IdMyCharacterRanking)->SetTextColor(0xFF000000, -1);
    // Comes last because it works on the radio buttons and groups of the loaded layout. m_kind is
    // not reset, so a window created again returns to the kind it had.
    SetKind(m_kind);
}

// Takes a fresh copy of the current character on each visit, then asks for the page in view and
// the own ranking. Without a layout it returns before m_view is used.
bool CRankingStage::OnOpen()
{
    if (m_layout == nullptr)
        return false;
    m_view->OnInit();
    // Defaults come first, so that without a current character the copy does not keep the one from
    // an earlier visit.
    m_character.SetDefaults();
    if (CCharInfo* current = g_userInfo.GetCurrentChar())
    {
        m_character.CopyFrom(*current);
        // Without a match manager the scene has nobody to show and the view draws nothing.
        if (TennisGameMgr* match = GetMatch())
            match->ShowRoomCharacter(&m_character, true);
        m_view->SetCharacter(m_character, CGuiCtrlCharacter::ModeAuto);
    }
    if (m_season == 0)
        RequestCurrentPage();
    // The own ranking comes as a search for the own name, not as a search the player asked for.
    m_rankingData->RequestSearch(m_season, m_kind, 0, m_character.m_name);
    EmptySearchBox();
    Refresh();
    return true;
}

// Takes out the character that OnOpen put into the match scene; the match comes from the host and
// is not owned here.
void CRankingStage::OnClose()
{
    if (TennisGameMgr* match = GetMatch())
        match->RemoveAllPlayers();
}

int CRankingStage::CurrentTab() const
{
    return m_kind == KindGuild ? m_guildTab : m_personalTab;
}

// Returns a reference so that OnCommand can step the page in place: with the guild kind and tab 0,
// ++CurrentPage() changes m_guildPages[0] and no other tab's page.
int& CRankingStage::CurrentPage()
{
    return m_kind == KindGuild ? m_guildPages[m_guildTab] : m_personalPages[m_personalTab];
}

void CRankingStage::RequestCurrentPage()
{
    // The flag follows the send: a request that never left (or a page already held) leaves the
    // page buttons enabled.
    m_pagePending = m_rankingData->RequestPage(m_season, m_kind, CurrentTab(), CurrentPage());
}

void CRankingStage::EmptySearchBox()
{
    if (m_searchName != nullptr)
        m_searchName->ClearText();
}

// Checks the radio button of the remembered tab, then that of the kind, then switches the layout
// groups. Tab and page of the kind left behind are kept, so switching back returns to them.
void CRankingStage::SetKind(int kind)
{
    m_kind = kind;
    const int checked = kind == KindGuild ? IdFirstGuildTab + m_guildTab : IdFirstPersonalTab + m_personalTab;
    if (KepGuiControl* control = GetControl(checked))
    {
        if (KepGuiRadioButton* radio = control->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    if (KepGuiControl* control = GetControl(kind == KindGuild ? IdRankGuild : IdRankPersonal))
    {
        if (KepGuiRadioButton* radio = control->AsRadioButton())
            radio->SetCheckedInGroup(true, true, false);
    }
    if (m_layout == nullptr)
        return;
    // The other kind's groups go inactive, so its tabs and rows neither show nor take clicks.
    for (int shownKind = KindPersonal; shownKind <= KindGuild; ++shownKind)
    {
        for (int group = 0; group < kKindGroups; ++group)
            m_layout->SetGroupActive(kFirstKindGroup + kKindGroups * shownKind + group, shownKind == kind);
    }
}

void CRankingStage::OnCommand(int id)
{
    switch (id)
    {
    case IdBack:
        ::ChangeStage(StageLobby);
        break;
    case IdRankPersonal:
    case IdRankGuild:
        SetKind(id == IdRankGuild ? KindGuild : KindPersonal);
        if (m_searchName != nullptr)
            m_searchName->SetMaxLength(MaxSearchLength);
        EmptySearchBox();
        RequestCurrentPage();
        break;
    case IdFirstPersonalTab:
    case IdFirstPersonalTab + 1:
    case IdFirstPersonalTab + 2:
    case IdFirstPersonalTab + 3:
        m_personalTab = id - IdFirstPersonalTab;
        // Asks for the own ranking again. The send result is dropped, so this search does not
        // raise m_searchPending and leaves the search button as it was.
        m_rankingData->RequestSearch(m_season, m_kind, 0, m_character.m_name);
        RequestCurrentPage();
        EmptySearchBox();
        break;
    case IdFirstGuildTab:
    case IdFirstGuildTab + 1:
        m_guildTab = id - IdFirstGuildTab;
        RequestCurrentPage();
        EmptySearchBox();
        break;
    case IdSearch:
        // A text of one character or none sends nothing.
        if (m_searchName != nullptr && m_searchName->GetTextLength() > 1)
            m_searchPending =
                m_rankingData->RequestSearch(m_season, m_kind, uint8_t(CurrentTab()), m_searchName->GetText());
        break;
    case IdPrevPage:
        // Stops at page 1 and sends no request: the Refresh below shows the earlier page from the
        // rows already held.
        CurrentPage() = std::max(1, CurrentPage() - 1);
        break;
    case IdNextPage:
        // Steps forward without an upper limit; OnPageAnswer brings the number back when it passes
        // the last page held.
        ++CurrentPage();
        RequestCurrentPage();
        break;
    default:
        break;
    }
    Refresh();
}

// The ranking answers are stored before the final Refresh, so it draws the new state. Both
// commands count as handled even when their body could not be read.
bool CRankingStage::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const int command = packet->GetCommand();
    if (command == GameProtocol::kRankingSearchAnswer)
        OnSearchAnswer(packet);
    else if (command == GameProtocol::kRankingPage)
        OnPageAnswer(packet);
    const bool handled = CStage::OnPacket(packet);
    Refresh();
    return handled || command == GameProtocol::kRankingSearchAnswer || command == GameProtocol::kRankingPage;
}

// Serves the own-name search and the player's search alike. An answer that fails the checks leaves
// the shown row and the own ranking as they were.
void CRankingStage::OnSearchAnswer(CReceivePacket* packet)
{
    RankingSearchAnswer answer;
    if (ReadRankingSearchAnswer(packet, &answer) && answer.m_result == 0 && answer.m_season <= 0 && answer.m_kind <= 1)
    {
        if (m_personalSearchRank != nullptr)
            m_personalSearchRank->SetRankingEntry(nullptr);
        if (answer.m_hasRow)
        {
            m_searchRow = answer.m_row;
            // The name decides here, not the pending flag, so a player who searches for his own
            // name updates the own ranking too.
            if (std::wcscmp(m_searchRow.m_name, m_character.m_name) == 0)
                m_ownRanking = m_searchRow.m_rank;
            // The row is filled only for a search the player asked for; after an own-name search
            // it stays empty.
            if (m_searchPending && m_personalSearchRank != nullptr)
                m_personalSearchRank->SetRankingEntry(&m_searchRow);
        }
    }
    // Cleared after a refused or unreadable answer as well, or the search button would stay
    // disabled.
    m_searchPending = false;
}

void CRankingStage::OnPageAnswer(CReceivePacket* packet)
{
    int16_t result = -1;
    if (ReadRankingPageAnswer(packet, m_rankingData, &result) && result == 0 && m_season == 0)
    {
        // Past the held rows the server had no more: the page goes back to the last one held.
        const int lastA = m_rankingData->GetLastPageA(m_season) + 1;
        const int lastB = m_rankingData->GetLastPageB(m_season) + 1;
        const int lastGuild = m_rankingData->GetLastGuildPage(m_season) + 1;
        // The last held pages count from 0, hence the + 1 above: with a last index of 4, page 6
        // goes back to 5 while page 3 stays 3.
        m_personalPages[0] = std::min(m_personalPages[0], lastA);
        m_personalPages[1] = std::min(m_personalPages[1], lastB);
        m_guildPages[0] = std::min(m_guildPages[0], lastGuild);
    }
    m_pagePending = false;
}

void CRankingStage::Refresh()
{
    if (m_layout == nullptr)
        return;
    RefreshCharacter();
    // RefreshRows has a source only for personal tabs 0 and 1, so controls 12 and 13 are hidden.
    for (int hiddenTab : { 2, 3 })
    {
        if (KepGuiControl* tab = GetControl(IdFirstPersonalTab + hiddenTab))
            tab->SetVisible(false);
    }
    RefreshButtons();
    RefreshRows();
}

void CRankingStage::RefreshCharacter()
{
    m_view->SetCharacter(m_character, CGuiCtrlCharacter::ModeAuto);
    SetElementSetChecked(m_charName, m_character.m_charType);
    GetStatic(IdMyCharacterName)->SetText(m_character.m_name);
    const wchar_t* label = g_clientContext.GetText("GUIPOP_GUILD_RANKING");
    // A missing text becomes an empty string, because a null pointer must not reach %ls.
    GetStatic(IdMyCharacterRanking)->SetTextFormat(L"%ls:%d", label != nullptr ? label : L"", m_ownRanking);
}

void CRankingStage::RefreshButtons()
{
    EnableControl(GetControl(IdPrevPage), !m_pagePending);
    EnableControl(GetControl(IdNextPage), !m_pagePending);
    EnableControl(GetControl(IdSearch), !m_searchPending);
}

void CRankingStage::RefreshRows()
{
    const int page = m_kind == KindGuild ? m_guildPages[m_guildTab] : m_personalPages[m_personalTab];
    // Page 3 starts at (3 - 1) * 10 = 20 and shows rows 20 to 29. A page below 1 is read as the
    // first, so the index cannot go negative.
    const int first = page < 1 ? 0 : (page - 1) * RowCount;
    for (int row = 0; row < RowCount; ++row)
    {
        if (m_kind == KindGuild)
        {
            if (m_guildTab == 0)
                m_guildRows[row]->SetRankingEntry(m_rankingData->GetGuildRow(m_season, first + row));
        }
        else if (m_personalTab == 0)
        {
            m_rows[row]->SetRankingEntry(m_rankingData->GetRowA(m_season, first + row));
        }
        else if (m_personalTab == 1)
        {
            m_rows[row]->SetRankingEntry(m_rankingData->GetRowB(m_season, first + row));
        }
    }
}
