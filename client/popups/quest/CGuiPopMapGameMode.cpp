/*
 * Shows the challenges of one map location page by page and starts the chosen one. SetMapStage
 * picks the location and turns its index range into a first challenge and a count; Refresh blanks
 * the texts and has ShowChallenge fill in the current page. That drawing also decides
 * m_levelTooLow, which OnCommand checks before StartChallenge, so Start depends on the last
 * Refresh. StartChallenge fills the shared match setup and client context, sends the request and
 * then changes scene. Map data comes through m_source, where MapQuestsModeSource stands in for a
 * null source.
 */
#include "client/popups/quest/CGuiPopMapGameMode.h"

#include "client/config/CClientContext.h"
#include "client/data/CCharInfo.h"
#include "client/data/CMatchSetup.h"
#include "client/data/ContextPackets.h"
#include "client/data/UserInfo.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/IStageSwitcher.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/quest/IMapModeSource.h"
#include "client/popups/quest/MapQuestsModeSource.h"

#include <cstdio>

namespace
{

// The ids from 8 on are used by offset: rewards at 8 to 10, text lines at 11 to 28, then the
// wrapped text at 29, which has to stay right after the lines for the clearing loop in Refresh.
enum
{
    IdCaption = 0,
    IdStart = 1,
    IdClose = 2,
    IdGameMode = 3,
    IdPage = 4,
    IdArrowLeft = 5,
    IdArrowRight = 6,
    IdDebugSwitch = 7,
    IdFirstReward = 8,
    IdFirstLine = 11,
    IdAutoWrap = 29,
    DebugX = -250,
    DebugY = -125,
    LineUnits = 1024,
};

const GuiControlBinding kBindings[CGuiPopMapGameMode::RowCount] = {
    { 0, "stWindowCaption", 0 }, { 1, "btStart", 1 },         { 2, "btClose", 1 },       { 3, "stGameMode", 0 },
    { 4, "stPage", 0 },          { 5, "btArrowLeft", 1 },     { 6, "btArrowRight", 1 },  { 7, "btDebugSwitch", 1 },
    { 8, "sItemReward0", 0 },    { 9, "sItemReward1", 0 },    { 10, "sItemReward2", 0 }, { 11, "stTextLine1", 0 },
    { 12, "stTextLine2", 0 },    { 13, "stTextLine3", 0 },    { 14, "stTextLine4", 0 },  { 15, "stTextLine5", 0 },
    { 16, "stTextLine6", 0 },    { 17, "stTextLine7", 0 },    { 18, "stTextLine8", 0 },  { 19, "stTextLine9", 0 },
    { 20, "stTextLine10", 0 },   { 21, "stTextLine11", 0 },   { 22, "stTextLine12", 0 }, { 23, "stTextLine13", 0 },
    { 24, "stTextLine14", 0 },   { 25, "stTextLine15", 0 },   { 26, "stTextLine16", 0 }, { 27, "stTextLine17", 0 },
    { 28, "stTextLine18", 0 },   { 29, "stTextAutoWrap", 0 },
};

// Indexed by a location's m_gameType; SetMapStage checks the range before it reads this table or
// the next.
const char* const kCaptionKeys[] = { "GUI_TUTORIAL", "GUI_CHALLENGE_MODE", "GUI_MINI_GAME" };
// The game-mode picture of each location type.
const int kGameModeSets[] = { 0, 2, 1 };
// Indexed by a challenge's m_gameMode, 0 to 2; ShowChallenge leaves the name blank for other
// values.
const char* const kModeKeys[] = { "GUI_BASIC_MODE", "GUI_BATTLE_MODE", "GUI_GUARDIAN_MODE" };

// Turns a missing text into an empty string, so callers can pass the result straight to a
// formatter or to SetText.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// A control holds one text colour per state, so each state is set; otherwise the colour would
// change with the state.
void SetAllTextColours(KepGuiControl* control, uint32_t colour)
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        control->SetTextColor(colour, state);
}

}

CGuiPopMapGameMode::CGuiPopMapGameMode()
    : m_source(MapQuestsModeSource::Get()), m_locationType(-1), m_locationId(-1), m_page(-1), m_firstChallenge(-1),
      m_challengeCount(-1), m_debug(0), m_levelTooLow(0)
{
}

void CGuiPopMapGameMode::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_MapGameMode.xml", kBindings, RowCount, nullptr, false);
    // -1 stands for no location, so the next SetMapStage with a real id gets past its
    // same-location test and loads afresh.
    m_locationType = m_locationId = m_page = m_firstChallenge = m_challengeCount = -1;
    m_debug = m_levelTooLow = 0;
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopMapGameMode::OnOpen()
{
    if (m_layout == nullptr)
        return true;
    GetControl(IdDebugSwitch)->SetPosition(DebugX, DebugY);
    ShowDebugSwitch();
    Refresh();
    return true;
}

// Controls in group 1 are active only in debug mode and those in group 2 only outside it; other
// groups are left alone.
void CGuiPopMapGameMode::ShowDebugSwitch()
{
    GetButton(IdDebugSwitch)->SetText(m_debug != 0 ? L"Debug Mode" : L"Release Mode");
    for (int i = 0; i < m_layout->GetControlCount(); ++i)
    {
        KepGuiControl* control = m_layout->GetControl(i);
        if (control->GetGroupID() == 1)
            control->SetActive(m_debug != 0);
        else if (control->GetGroupID() == 2)
            control->SetActive(m_debug == 0);
    }
}

void CGuiPopMapGameMode::SetSource(IMapModeSource* source)
{
    m_source = source != nullptr ? source : MapQuestsModeSource::Get();
}

// Returns true at once for the location already loaded, which keeps the page the user was on. An
// unknown location returns false and leaves the old one in place. Only the caption and the mode
// picture are drawn here; the rest waits for Refresh.
bool CGuiPopMapGameMode::SetMapStage(int mapLocation)
{
    if (mapLocation == m_locationId)
        return true;
    const MapQuestLocation* location = m_source->FindLocation(mapLocation);
    if (location == nullptr)
        return false;
    if (m_layout != nullptr)
    {
        // Guards both tables against a type outside them; such a location gets no caption and no
        // picture.
        const bool known = location->m_gameType >= 0 && location->m_gameType <= LocationMiniGame;
        GetStatic(IdCaption)->SetText(known ? Text(kCaptionKeys[location->m_gameType]) : L"");
        GetControl(IdGameMode)->SetVisible(known);
        if (known)
            SetElementSetChecked(GetControl(IdGameMode), kGameModeSets[location->m_gameType]);
    }
    m_locationType = location->m_gameType;
    m_locationId = mapLocation;
    m_page = 0;
    m_firstChallenge = location->m_startIndex;
    // Both ends belong to the location: 10 to 14 gives 14 - 10 + 1 = 5 pages.
    m_challengeCount = location->m_endIndex - location->m_startIndex + 1;
    return true;
}

void CGuiPopMapGameMode::SetLine(int line, const wchar_t* text)
{
    GetStatic(IdFirstLine + line - 1)->SetText(text);
}

void CGuiPopMapGameMode::Refresh()
{
    if (m_layout == nullptr)
        return;
    // Blanked first, since ShowChallenge does not write every line and a location without
    // challenges writes none.
    for (int id = IdFirstLine; id <= IdAutoWrap; ++id)
        GetStatic(id)->SetText(L"");
    for (int i = 0; i < MapQuestChallenge::MaxRewards; ++i)
        GetControl(IdFirstReward + i)->SetActive(false);
    // Only the challenge shown may refuse the start: a tutorial is never held back by the
    // restriction of a challenge seen before.
    m_levelTooLow = 0;
    if (m_locationType != LocationChallenge)
    {
        GetStatic(IdPage)->SetText(L"01/01");
        return;
    }
    // m_page counts from 0: with a first challenge of 10, page index 2 shows challenge 12.
    const MapQuestChallenge* challenge = m_source->FindChallenge(m_firstChallenge + m_page);
    if (challenge != nullptr)
        ShowChallenge(*challenge);
}

void CGuiPopMapGameMode::ShowChallenge(const MapQuestChallenge& challenge)
{
    wchar_t line[LineUnits];
    FormatPopupText(line, LineUnits, L"%s: %d", { Text("GUI_LEVEL"), challenge.m_level });
    SetLine(1, line);
    FormatPopupText(line, LineUnits, L"%s: %d", { Text("GUI_LEVEL_RESTRICTION"), challenge.m_levelRestriction });
    SetLine(2, line);
    const bool knownMode = challenge.m_gameMode >= 0 && challenge.m_gameMode <= 2;
    FormatPopupText(line, LineUnits, L"%s: %s",
                    { Text("GUI_GAME_MODE"), knownMode ? Text(kModeKeys[challenge.m_gameMode]) : L"" });
    SetLine(3, line);
    // Kind 1 reads the model as a pet and every other kind as a character, the same split
    // StartChallenge makes.
    const wchar_t* opponent = challenge.m_opponentKind == 1 ? GetPetName(challenge.m_opponentModel)
                                                            : GetCharacterName(challenge.m_opponentModel);
    FormatPopupText(line, LineUnits, L"%s: %s", { Text("GUI_OPPONENT"), opponent });
    SetLine(4, line);
    FormatPopupText(line, LineUnits, L"%s: %d", { Text("GUI_AI_LEVEL"), challenge.m_npcAILevel });
    SetLine(5, line);
    // "%s:%d, %s:%d, %s:%d, %s:%d, %s:%d" in two steps: the formatter takes eight values at most.
    FormatPopupText(
        line, LineUnits, L"%s:%d, %s:%d, %s:%d",
        { Text("GUI_HP"), challenge.m_hp, Text("GUI_STR"), challenge.m_str, Text("GUI_STA"), challenge.m_sta });
    AppendPopupText(line, LineUnits, L", %s:%d, %s:%d",
                    { Text("GUI_DEX"), challenge.m_dex, Text("GUI_WIL"), challenge.m_wil });
    SetLine(6, line);
    FormatPopupText(line, LineUnits, L"%s: %s", { Text("GUI_STAGE"), GetStageName(challenge.m_tennisCourt) });
    SetLine(7, line);
    FormatPopupText(line, LineUnits, L"%s:", { Text("GUI_COMPLETION_CONDITION") });
    SetLine(8, line);
    // The precision stops the copy after ConditionBytes - 1 bytes, even if no terminator came
    // before. The result is a text key, looked up below, not the text itself.
    char condition[MapQuestChallenge::ConditionBytes + 1] = {};
    std::snprintf(condition, sizeof(condition), "%.*s", MapQuestChallenge::ConditionBytes - 1,
                  challenge.m_successCondition);
    GetStatic(IdAutoWrap)->SetText(Text(condition));
    FormatPopupText(line, LineUnits, L"%s: %d", { Text("GUI_REWARD_EXP"), challenge.m_rewardExp });
    SetLine(12, line);
    FormatPopupText(line, LineUnits, L"%s: %d", { Text("GUI_REWARD_GOLD"), challenge.m_rewardGold });
    SetLine(13, line);
    ShowRewards(challenge);
    FormatPopupText(line, LineUnits, L"%02d/%02d", { m_page + 1, m_challengeCount });
    GetStatic(IdPage)->SetText(line);
    // The level must reach the restriction: 12 passes a restriction of 12, 11 does not. Without a
    // current character the level is -1, which fails any restriction from 0 up.
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    const int level = current != nullptr ? current->m_level : -1;
    m_levelTooLow = level < challenge.m_levelRestriction ? 1 : 0;
    SetAllTextColours(GetControl(IdFirstLine + 1), m_levelTooLow != 0 ? RestrictionColour : NormalColour);
}

void CGuiPopMapGameMode::ShowRewards(const MapQuestChallenge& challenge)
{
    wchar_t line[LineUnits];
    // Brought into the range 0 to MaxRewards, which bounds the loop over rewards and icons below.
    const int count = challenge.m_rewardCount < 0                               ? 0
                      : challenge.m_rewardCount > MapQuestChallenge::MaxRewards ? MapQuestChallenge::MaxRewards
                                                                                : challenge.m_rewardCount;
    // A completed challenge with m_itemRewardRepeat set also lists no item; the icons are still
    // off from Refresh.
    if (count == 0 || (IsChallengeDone(challenge.m_index) && challenge.m_itemRewardRepeat))
    {
        FormatPopupText(line, LineUnits, L"%s: %s", { Text("GUI_REWARD_ITEM"), Text("GUI_NONE") });
        SetLine(14, line);
        return;
    }
    line[0] = L'\0';
    for (int i = 0; i < count; ++i)
    {
        const MapQuestReward& reward = challenge.m_rewards[i];
        // A reward missing from the catalogue shows no icon and no name.
        const Product* product = ProductInfo::GetInstance()->FindProduct(reward.m_item);
        KepGuiControl* icon = GetControl(IdFirstReward + i);
        icon->SetActive(product != nullptr);
        if (product != nullptr)
        {
            icon->SetElementImage(product->m_icon.c_str(), 0);
            icon->SetTooltip(product->m_name.c_str());
        }
        // The text so far is copied out first, because line would otherwise be source and target
        // of one format call. It starts empty and grows by one quantity range per reward, with
        // trailing spaces to part it from the next.
        wchar_t sofar[LineUnits];
        FormatPopupText(sofar, LineUnits, L"%s", { line });
        FormatPopupText(line, LineUnits, L"%s min:%d max:%d          ",
                        { sofar, reward.m_quantityMin, reward.m_quantityMax });
    }
    SetLine(14, line);
}

// The first log entry with this index decides; null entries are skipped, and a challenge not in
// the log counts as not done.
bool CGuiPopMapGameMode::IsChallengeDone(int index) const
{
    const int size = m_source->GetQuestLogSize(1);
    for (int i = 0; i < size; ++i)
    {
        const MapQuestLogEntry* entry = m_source->GetQuestLogEntry(1, i);
        if (entry != nullptr && entry->m_index == index)
            return entry->m_completed;
    }
    return false;
}

void CGuiPopMapGameMode::OnCommand(int id)
{
    switch (id)
    {
    case IdStart:
        if (m_levelTooLow == 0)
            StartChallenge();
        break;
    case IdClose:
        // Closing also drops the location selected in the source, not just this window.
        m_source->ResetSelectedLocation();
        SetOpen(false);
        break;
    case IdArrowLeft:
        // Paging stops at both ends instead of wrapping, and Refresh judges the level again for
        // the page it shows.
        if (m_page > 0)
            --m_page;
        Refresh();
        break;
    case IdArrowRight:
        if (m_page + 1 < m_challengeCount)
            ++m_page;
        Refresh();
        break;
    case IdDebugSwitch:
        m_debug = m_debug != 0 ? 0 : 1;
        if (m_layout != nullptr)
            ShowDebugSwitch();
        break;
    default:
        break;
    }
}

// A tutorial changes scene without an opponent or a request, and any type other than a challenge
// does nothing. For a challenge, the setup, mode and court are filled in before the scene change,
// which comes last.
void CGuiPopMapGameMode::StartChallenge()
{
    if (m_locationType == LocationTutorial)
    {
        ChooseGameMode(TutorialGameMode);
        GetStageSwitcher()->ChangeScene(SceneKind::Tutorial);
        return;
    }
    if (m_locationType != LocationChallenge)
        return;
    const MapQuestChallenge* challenge = m_source->FindChallenge(m_firstChallenge + m_page);
    if (challenge == nullptr)
        return;
    CMatchSide side;
    const bool pet = challenge->m_opponentKind == 1;
    side.m_kind = pet ? CMatchSide::KindPet : CMatchSide::KindCharacter;
    side.SetCharacterModel(challenge->m_opponentModel);
    const std::wstring name =
        pet ? GetPetName(challenge->m_opponentModel) : GetCharacterName(challenge->m_opponentModel);
    side.SetName(name.c_str());
    // Bounded by both part arrays. A negative part leaves the side's default in that slot, and a
    // pet takes no parts at all.
    for (int i = 0; i < MapQuestChallenge::PartCount && i < CCharInfo::PartSlotCount; ++i)
    {
        if (!pet && challenge->m_npcParts[i] >= 0)
            side.m_charInfo.m_partItems[i] = challenge->m_npcParts[i];
    }
    side.SetLevel(static_cast<uint8_t>(challenge->m_level));
    side.m_aiLevel = challenge->m_npcAILevel;
    side.SetHP(challenge->m_hp);
    side.SetStats(static_cast<uint8_t>(challenge->m_str), static_cast<uint8_t>(challenge->m_sta),
                  static_cast<uint8_t>(challenge->m_dex), static_cast<uint8_t>(challenge->m_wil));
    CMatchSetup* setup = CMatchSetup::GetInstance();
    // The opponent goes in as side 0; the player's own side is not set here.
    setup->SetSide(0, side);
    setup->m_singles = 1;
    ChooseGameMode(ChallengeGameMode);
    // A mode outside 0 to 2 leaves the match type as it was.
    if (challenge->m_gameMode >= 0 && challenge->m_gameMode <= 2)
        g_clientContext.SetMatchType(challenge->m_gameMode);
    g_clientContext.SetCourt(challenge->m_tennisCourt);
    CSendPacket packet(ChallengeStartCommand);
    // Names the challenge by its own m_index, not by the page shown.
    packet.AddShort(static_cast<int16_t>(challenge->m_index));
    SendPopupRequest(&packet);
    GetStageSwitcher()->ChangeScene(SceneKind::Challenge);
}
