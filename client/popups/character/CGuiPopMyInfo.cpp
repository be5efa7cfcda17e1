/*
 * Shows a character in four tabs: character, pet, home and records. SetCharInfo copies a character
 * into m_charInfo and calls Refresh, which decides which tabs are allowed, shows the controls of
 * the current one and fills them. m_own, taken from that character, separates the user's own view
 * from the view of somebody else. The home tab is filled from g_userInfo instead of the copy, so
 * it is offered only for an own character. Between refreshes, FrameMove renews the pet's remaining
 * time.
 */
#include "client/popups/character/CGuiPopMyInfo.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/CLevelExpTable.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemHouseList.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"

#include <cmath>

namespace
{
// The first number of a row is the id passed to GetControl, and the last is the control's type; 22
// and 23, for example, are the two widths of CGuiCtrlStatBar. The controls of a page stand
// together, which lets kPages describe a page by a single range, so a row inserted in the middle
// shifts the ranges and the ids after it.
const GuiControlBinding kBindings[CGuiPopMyInfo::BindingCount] = {
    { 0, "btTabChar", 3 },
    { 1, "btTabPet", 3 },
    { 2, "btTabMyHome", 3 },
    { 3, "btTabRecords", 3 },
    { 4, "cMyCard", 19 },
    { 5, "btMakeFriend", 1 },
    { 6, "btOK", 1 },
    { 7, "stName", 0 },
    { 8, "stGuildName", 0 },
    { 9, "stLevel", 0 },
    { 10, "stGrade", 0 },
    { 11, "stRecordBasic", 0 },
    { 12, "stRecordBattle", 0 },
    { 13, "stDisconnect", 0 },
    { 14, "stStraightWin", 0 },
    { 15, "stGuardBreak", 0 },
    { 16, "stPerfect", 0 },
    { 17, "stExp", 0 },
    { 18, "gExp", 6 },
    { 19, "cStats", 26 },
    { 20, "stRecordBasicA", 0 },
    { 21, "stRecordBattleA", 0 },
    { 22, "stDisconnectA", 0 },
    { 23, "stStraightWinA", 0 },
    { 24, "stRecordBasicB", 0 },
    { 25, "stRecordBattleB", 0 },
    { 26, "stDisconnectB", 0 },
    { 27, "stStraightWinB", 0 },
    { 28, "stPetName", 0 },
    { 29, "stPetLevel", 0 },
    { 30, "stPetTimeLeft", 0 },
    { 31, "stPetRecordBasic", 0 },
    { 32, "stPetRecordBattle", 0 },
    { 33, "stPetDisconnect", 0 },
    { 34, "stPetStraightWin", 0 },
    { 35, "cPetStatEXP", 23 },
    { 36, "cPetStatLife", 22 },
    { 37, "cPetStatEnergy", 22 },
    { 38, "cPetStatStomach", 22 },
    { 39, "cPetStats", 24 },
    { 40, "btPetRefresh", 1 },
    { 41, "btPetFeed", 1 },
    { 42, "stNoPet", 0 },
    { 43, "stHouseGrade", 0 },
    { 44, "stHouseLevel", 0 },
    { 45, "stHousePoint", 0 },
    { 46, "stHouseFamous", 0 },
    { 47, "stHousePet", 0 },
    { 48, "stHouseFurniture", 0 },
    { 49, "stHouseBasicEXP", 0 },
    { 50, "stHouseBasicGold", 0 },
    { 51, "stHouseBattleEXP", 0 },
    { 52, "stHouseBattleGold", 0 },
};

const int kTextUnits = 256;
// 100-ns units in a day.
const uint64_t kDay = 864000000000ull;
// The controls of each tab's page: character, pet, home, records.
struct PageRange
{
    int first;
    int last;
};
// The index is the tab number, so the entries follow the tab buttons and not the order of the ids:
// the records page comes last although its ids precede those of the pet page. Ids 0 to 6, the
// tabs, the card and two buttons, belong to no page and are left alone when the tab changes.
const PageRange kPages[4] = { { 7, 19 }, { 28, 42 }, { 43, 52 }, { 20, 27 } };

// A missing text becomes an empty string, so the result can go straight into a %s argument.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void SetText(KepGuiStatic* label, const wchar_t* text)
{
    if (label != nullptr)
        label->SetText(text);
}

void ShowControl(KepGuiControl* control, bool shown)
{
    if (control != nullptr)
        control->Show(shown);
}

// Without a main session the server clock stands at 0.
uint64_t TimeUntil(uint64_t end)
{
    const CGameNet* main = GetGameNet();
    return main != nullptr ? main->GetTimeUntil(end) : end;
}
}

CGuiPopMyInfo::CGuiPopMyInfo()
    : m_tab(TabChar), m_own(1), m_charInfo(), m_petTimer(0.0f), m_card(nullptr), m_stats(nullptr), m_expGauge(nullptr),
      m_petExp(nullptr), m_petLife(nullptr), m_petEnergy(nullptr), m_petStomach(nullptr), m_petStats(nullptr)
{
}

CGuiPopMyInfo::~CGuiPopMyInfo()
{
    Destroy();
}

void CGuiPopMyInfo::Render()
{
    CGuiDialogWindow::Render();
}

void CGuiPopMyInfo::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_MyInfo.xml", kBindings, BindingCount, nullptr, false))
        return;
    // dynamic_cast gives null for a control of another class. The uses of these members test for
    // null, so a layout that doesn't match leaves a part unfilled instead of calling into the
    // wrong type.
    m_card = dynamic_cast<CGuiCtrlCharCard*>(GetControl(IdCard));
    m_stats = dynamic_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    m_expGauge = GetControl(IdExpGauge)->AsGauge();
    m_petExp = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdPetExp));
    m_petLife = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdPetLife));
    m_petEnergy = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdPetEnergy));
    m_petStomach = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdPetStomach));
    m_petStats = dynamic_cast<CGuiCtrlCharStats*>(GetControl(IdPetStats));
    // RefreshCharTab feeds this gauge whole percentages, hence the range of 100.
    if (m_expGauge != nullptr)
        m_expGauge->SetRange(100);
    if (m_card != nullptr)
        m_card->SetAnimate(false);
    SetOpen(false);
}

bool CGuiPopMyInfo::OnOpen()
{
    // Opening discards the character shown before and loads the user's current one, so another
    // player's character has to be passed to SetCharInfo after the popup is open. m_tab is not
    // reset, so the tab used last comes back.
    m_petTimer = 0.0f;
    m_charInfo = CCharInfo();
    if (m_card != nullptr)
        m_card->OnInit();
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr)
        SetCharInfo(*current);
    return true;
}

void CGuiPopMyInfo::SetCharInfo(const CCharInfo& info)
{
    // The card is given the popup's copy and not info, so it doesn't depend on how long the caller
    // keeps its object. m_own must be set before Refresh, which chooses tabs and controls by it.
    m_charInfo.CopyFrom(info);
    m_own = info.m_own;
    if (m_card != nullptr)
        m_card->SetCharacter(m_charInfo, false);
    Refresh();
}

void CGuiPopMyInfo::SetStatsReadOnly(bool readOnly)
{
    if (m_stats != nullptr)
        m_stats->SetReadOnly(readOnly);
}

void CGuiPopMyInfo::SetCardAnimate(bool animate)
{
    if (m_card != nullptr)
        m_card->SetAnimate(animate);
}

// Moves to a tab from code, keeping the checked radio button and m_tab in step. It draws nothing
// itself: Refresh calls it before it reads m_tab to show a page. The tab number is added to
// IdTabChar, so the numbers and the button ids must run in the same order.
void CGuiPopMyInfo::CheckTab(int tab)
{
    KepGuiControl* control = GetControl(IdTabChar + tab);
    if (KepGuiRadioButton* radio = control != nullptr ? control->AsRadioButton() : nullptr)
        radio->SetCheckedInGroup(true, true, false);
    m_tab = tab;
}

void CGuiPopMyInfo::Refresh()
{
    // RefreshPetTab uses the layout without a test of its own and relies on this one.
    if (GetLayout() == nullptr)
        return;
    KepGuiControl* homeTab = GetControl(IdTabMyHome);
    KepGuiControl* petTab = GetControl(IdTabPet);
    ShowControl(homeTab, m_own != 0);
    if (m_own != 0)
    {
        // The user's own pet tab follows the client setting, while that of another player, below,
        // depends on the game mode.
        ShowControl(petTab, g_clientConfig.m_enablePet == 1);
    }
    else
    {
        // A tab that is hidden must not stay current. If the home tab was open for the user's own
        // character and another player's is set next, the popup falls back to the character tab;
        // otherwise the loop below would show home controls under a missing tab button.
        if (m_tab == TabHome)
            CheckTab(TabChar);
        const bool petShown = g_clientContext.GetGameMode() == PetGameType;
        ShowControl(petTab, petShown);
        if (!petShown && m_tab == TabPet)
            CheckTab(TabChar);
    }
    // All pages are switched before the current one is filled. The order matters, because the
    // refresh of a tab may hide some of its controls again, such as the experience group or the
    // text for a missing pet.
    for (int tab = 0; tab < 4; ++tab)
    {
        for (int id = kPages[tab].first; id <= kPages[tab].last; ++id)
            ShowControl(GetControl(id), tab == m_tab);
    }
    switch (m_tab)
    {
    case TabChar:
        RefreshCharTab();
        break;
    case TabPet:
        RefreshPetTab();
        break;
    case TabHome:
        RefreshHomeTab();
        break;
    default:
        break;
    }
    // This button lies outside the page ranges, so it is set here for whichever tab is current. It
    // appears only for somebody else's character.
    ShowControl(GetControl(IdMakeFriend), m_own == 0);
}

// The caller passes the ids of four labels, so the character page and the pet page share the same
// wording for their records.
void CGuiPopMyInfo::ShowRecords(const CMatchStats& stats, int basicId, int battleId, int disconnectId,
                                int straightWinId)
{
    wchar_t text[kTextUnits] = {};
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_BASIC_REC", { stats.m_basicWins, stats.m_basicLosses });
    SetText(GetStatic(basicId), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_BATTLE_REC", { stats.m_battleWins, stats.m_battleLosses });
    SetText(GetStatic(battleId), text);
    // text still holds the battle record. Emptying it makes the label blank when the setting is
    // off, instead of repeating that record.
    text[0] = L'\0';
    if (g_clientConfig.m_showWinRateLine != 0)
        FormatPopupText(text, kTextUnits, L"%s : %d %%",
                        { Text("GUI_POPMYINFO_DISCONNECT"), stats.GetDisconnectRate() });
    SetText(GetStatic(disconnectId), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_SUCCESS_WIN", { stats.m_currentStreak });
    SetText(GetStatic(straightWinId), text);
}

void CGuiPopMyInfo::RefreshCharTab()
{
    wchar_t text[kTextUnits] = {};
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_NICK", { m_charInfo.m_name });
    SetText(GetStatic(IdName), text);
    // Cleared for the same reason: a character without a guild gets a blank label and not the
    // nickname again.
    text[0] = L'\0';
    if (m_charInfo.m_guildName[0] != L'\0')
        FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_GUILD", { m_charInfo.m_guildName });
    SetText(GetStatic(IdGuildName), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_LEVEL", { int(m_charInfo.m_level) });
    SetText(GetStatic(IdLevel), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_GRADE", { GetGradeName(m_charInfo.GetGrade()) });
    SetText(GetStatic(IdGrade), text);
    const CMatchStats* stats = m_charInfo.GetMatchRecord(0);
    if (stats != nullptr)
        ShowRecords(*stats, IdRecordBasic, IdRecordBattle, IdDisconnect, IdStraightWin);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_PERFECT", { m_charInfo.m_perfectCount });
    SetText(GetStatic(IdPerfect), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_GUARDBRAKE", { m_charInfo.m_guardBreakCount });
    SetText(GetStatic(IdGuardBreak), text);
    // Experience is filled in only for the user's own character; the group that shows it is hidden
    // for others at the end of this method.
    if (m_own != 0)
    {
        const int level = m_charInfo.m_level;
        const int inLevel = g_playerLevelTable.GetExpInLevel(level, m_charInfo.m_experience);
        // These defaults serve the maximum level, where the gauge is full and the text shows the
        // same number on both sides. Below it the progress is a fraction that is cut to a whole
        // percentage, so 0.256 gives 25, and the text sets the experience gained in the level
        // against the level's full range.
        int value = 100;
        int range = inLevel;
        if (level < CCharInfo::MaxLevel)
        {
            value = int(g_playerLevelTable.GetLevelProgress(level, m_charInfo.m_experience) * 100.0f);
            range = g_playerLevelTable.GetLevelExpRange(level);
        }
        if (m_expGauge != nullptr)
        {
            m_expGauge->SetValue(value);
            FormatPopupText(text, kTextUnits, L"%d / %d", { inLevel, range });
            m_expGauge->SetText(text);
        }
        FormatPopupText(text, kTextUnits, L"%d", { m_charInfo.m_experience });
        SetText(GetStatic(IdExp), text);
    }
    if (m_stats != nullptr)
    {
        int32_t hpBonus = 0;
        uint8_t bonus[CCharInfo::StatCount] = {};
        LiveBonus(&hpBonus, bonus);
        m_stats->SetCharStats(m_charInfo, bonus, hpBonus);
    }
    // This has to come after the page switch in Refresh, which shows the controls of the page one
    // by one whoever the character belongs to.
    if (KepGuiDialog* layout = GetLayout())
        layout->SetGroupVisible(GroupExp, m_own != 0);
}

void CGuiPopMyInfo::LiveBonus(int32_t* hpBonus, uint8_t* bonus)
{
    // The match's local player first; in the house room, where there is none, the local map
    // character's worn parts (both 0 without one).
    if (GetMatchStatsSource()->GetLocalPlayerInfo(hpBonus, bonus))
        return;
    ICharacterViewSource* views = GetCharacterViewSource();
    *hpBonus = views->GetPartsEffectSum();
    // The four-byte value carries one bonus per byte, lowest first: 0x0201 gives bonus[0] = 1 and
    // bonus[1] = 2.
    const uint32_t bytes = views->GetPartsEffectBytes();
    for (int stat = 0; stat < CCharInfo::StatCount; ++stat)
        bonus[stat] = uint8_t(bytes >> (8 * stat));
}

void CGuiPopMyInfo::RefreshPetTab()
{
    KepGuiDialog* layout = GetLayout();
    const CPetInfo* pet = m_charInfo.GetPetInfo();
    // Everything after this branch reads pet, so the method ends here once the text for a missing
    // pet has taken the place of the stats.
    if (pet == nullptr)
    {
        layout->SetGroupActive(GroupPetStats, false);
        layout->SetGroupActive(GroupPetOwn, false);
        ShowControl(GetControl(IdNoPet), true);
        return;
    }
    layout->SetGroupActive(GroupPet, true);
    wchar_t text[kTextUnits] = {};
    FormatPopupText(text, kTextUnits, L"%s : %s", { Text("GUI_NAME"), pet->m_name });
    SetText(GetStatic(IdPetName), text);
    FormatPopupText(text, kTextUnits, L"%s : %d", { Text("GUI_LEVEL"), int(pet->m_level) });
    SetText(GetStatic(IdPetLevel), text);
    RefreshPetLife(pet);
    ShowRecords(pet->m_matchStats, IdPetRecordBasic, IdPetRecordBattle, IdPetDisconnect, IdPetStraightWin);
    if (m_own != 0)
    {
        if (m_petExp != nullptr)
        {
            // The bar runs from the threshold of this level to that of the next, so the level is
            // capped one below the maximum to keep level + 1 within MaxLevel. With thresholds 100
            // and 250 and an experience of 180, the gauge stands at 80 out of 150 while the value
            // text reads 180.
            const int level = pet->m_level >= CPetInfo::MaxLevel ? CPetInfo::MaxLevel - 1 : int(pet->m_level);
            m_petExp->SetRange(g_petLevelTable.GetExp(level), g_petLevelTable.GetExp(level + 1));
            m_petExp->SetValue(pet->m_experience);
        }
        if (m_petEnergy != nullptr)
        {
            m_petEnergy->SetRange(0, pet->GetMaxEnergy());
            m_petEnergy->SetValue(pet->m_energy);
        }
        if (m_petStomach != nullptr)
        {
            m_petStomach->SetRange(0, pet->GetMaxStomach());
            m_petStomach->SetValue(pet->m_stomach);
        }
        if (m_petStats != nullptr)
            m_petStats->SetStats(pet->m_hp, CGuiCtrlCharStats::PackStats(pet->m_stats), 0);
    }
    // Both groups are activated again because an earlier refresh without a pet may have switched
    // them off. The second one is then shown only if m_accountPet is set, so that line must follow
    // the activation.
    layout->SetGroupActive(GroupPetStats, true);
    layout->SetGroupActive(GroupPetOwn, true);
    layout->SetGroupVisible(GroupPetOwn, pet->m_accountPet != 0);
    ShowControl(GetControl(IdNoPet), false);
}

void CGuiPopMyInfo::RefreshPetLife(const CPetInfo* pet)
{
    // The timer in FrameMove passes on whatever LifeLinePet finds, which may be no pet at all.
    if (pet == nullptr)
        return;
    const uint64_t left = TimeUntil(pet->m_lifeEnd);
    wchar_t duration[128] = {};
    FormatDateTime(duration, 128, int64_t(left), DateTimeDuration, true);
    wchar_t text[kTextUnits] = {};
    FormatPopupText(text, kTextUnits, L"%s : %s", { Text("GUI_TIME_LEFT"), duration });
    SetText(GetStatic(IdPetTimeLeft), text);
    if (m_petLife != nullptr)
    {
        m_petLife->SetRange(0, pet->m_life);
        m_petLife->SetValue(int32_t((left * 10 + 5) / (kDay * 10)));
    }
}

void CGuiPopMyInfo::RefreshHomeTab()
{
    // The level line below needs the entry's m_maxAddPersent, so without an entry for this house
    // level the page is not filled.
    const ItemHouse* house = ItemHouseList::GetInstance()->FindByHouseLevel(g_userInfo.GetHouseLevel());
    if (house == nullptr)
        return;
    wchar_t text[kTextUnits] = {};
    FormatPopupText(text, kTextUnits, L"%s : %s",
                    { Text("GUIPOP_MYINFO_HOUSE_GRADE"), GetHouseLevelName(g_userInfo.GetHouseLevel()) });
    SetText(GetStatic(IdFirstHouse), text);
    FormatPopupText(text, kTextUnits, L"%s : %d   (%s : %d %%)",
                    { Text("GUIPOP_MYINFO_HOUSE_LEVEL"), int(g_userInfo.GetHouseLevel()),
                      Text("TIP_HOUSE_MAX_GOLD_EXP"), house->m_maxAddPersent });
    SetText(GetStatic(IdFirstHouse + 1), text);
    // The labels are addressed by their distance from IdFirstHouse, in the order of the binding
    // table: 0 and 1 are the grade and level above, 2 to 5 these counts and 6 to 9 the bonuses
    // below. Offset 3, for instance, is id 46, stHouseFamous.
    const struct
    {
        int id;
        const char* key;
        int value;
    } counts[] = {
        { IdFirstHouse + 2, "GUIPOP_MYINFO_HOUSE_POINT", g_userInfo.GetHousePoints() },
        { IdFirstHouse + 3, "GUIPOP_MYINFO_HOUSE_FAMOUS", g_userInfo.GetHouseFame() },
        { IdFirstHouse + 4, "GUIPOP_MYINFO_HOUSE_PET", g_userInfo.GetPetCount() },
        { IdFirstHouse + 5, "GUIPOP_MYINFO_HOUSE_FURNITURE", g_userInfo.GetFurnitureCount() },
    };
    for (const auto& count : counts)
    {
        FormatPopupText(text, kTextUnits, L"%s : %d", { Text(count.key), count.value });
        SetText(GetStatic(count.id), text);
    }
    // One index selects the text, the bonus and the label, so these keys must keep the order of
    // GetHouseBonus and of the last four labels.
    const char* const bonusKeys[] = { "GUIPOP_MYINFO_HOUSE_BASIC_EXP", "GUIPOP_MYINFO_HOUSE_BASIC_GOLD",
                                      "GUIPOP_MYINFO_HOUSE_BATTLE_EXP", "GUIPOP_MYINFO_HOUSE_BATTLE_GOLD" };
    for (int bonus = 0; bonus < 4; ++bonus)
    {
        FormatPopupText(text, kTextUnits, L"%s : %d %%",
                        { Text(bonusKeys[bonus]), int(g_userInfo.GetHouseBonus(bonus)) });
        SetText(GetStatic(IdFirstHouse + 6 + bonus), text);
    }
}

// For the user's own character the pet comes from g_userInfo and not from the copy made by
// SetCharInfo, so a changed life end shows up at the next tick without a full refresh. Another
// player's pet is known only from the copy.
const CPetInfo* CGuiPopMyInfo::LifeLinePet()
{
    if (m_own != 0)
        return g_userInfo.GetCurrentPet();
    return m_charInfo.GetPetInfo();
}

bool CGuiPopMyInfo::FrameMove(float elapsed)
{
    // elapsed is taken as milliseconds and summed up in seconds.
    m_petTimer += elapsed * 0.001f;
    if (m_petTimer > 1.0f)
    {
        // Only the whole seconds are removed, so the fraction counts towards the next tick: 1.25
        // becomes 0.25. After a long frame, say 3.5 seconds, the time is renewed once and not
        // three times.
        m_petTimer -= std::floor(m_petTimer);
        RefreshPetLife(LifeLinePet());
    }
    return CGuiDialogWindow::FrameMove(elapsed);
}

void CGuiPopMyInfo::MakeFriend()
{
    CSendPacket request(GameProtocol::kFriendRequest);
    // The player is identified by the character name alone; the limit of NameUnits - 1 leaves out
    // the terminator.
    request.AddWString(m_charInfo.m_name, CCharInfo::NameUnits - 1);
    SendPopupRequestAndWait(&request, GameProtocol::kFriendRequestResult);
}

void CGuiPopMyInfo::OnCommand(int id)
{
    switch (id)
    {
    case IdTabChar:
    case IdTabPet:
    case IdTabMyHome:
    case IdTabRecords:
        // The ids of the tab buttons are themselves the tab numbers, 0 to 3, so the id can be
        // stored as it is and matched against the kPages index in Refresh.
        m_tab = id;
        Refresh();
        return;
    case IdMakeFriend:
        MakeFriend();
        return;
    case IdOK:
        // The popup is closed first, so the parent finds it already shut when it handles the
        // notification.
        SetOpen(false);
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyClosed, nullptr, 0);
        return;
    case IdPetRefresh:
        CInventory::GetInstance()->AskFeedPet(0);
        return;
    case IdPetFeed:
        CInventory::GetInstance()->AskFeedPet(1);
        return;
    default:
        Refresh();
        return;
    }
}

void CGuiPopMyInfo::OnNotify(int code, void* object, int value)
{
    // value goes into the feed packet unchanged. Unlike the friend request, this one is sent
    // without naming a reply to wait for, and the notification still goes on to the base class.
    if (code == NotifyFeedPet)
    {
        CSendPacket feed(GameProtocol::kFeedPet);
        feed.AddInt(value);
        SendPopupRequest(&feed);
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}
