/*
 * Keeps one player's match record and writes it into the child controls of a card. SetRecord
 * copies the values, shows the card and calls Refresh, which builds each line from a translated
 * label and a stored value. MatchTeamOf picks the element set for the window and the team mark.
 */
#include "client/popups/results/CGuiCtrlGameRecord.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "engine/include/KepText.h"

#include <cwchar>
#include <new>

namespace
{

const int kPetGameType = 2;

// The array is sized by ChildCount, so a child id added without a row here leaves a zeroed binding
// at the end.
const GuiControlBinding kBindings[CGuiCtrlGameRecord::ChildCount] = {
    { CGuiCtrlGameRecord::IdWindow, "stWindow", 0 },       { CGuiCtrlGameRecord::IdName, "stName", 0 },
    { CGuiCtrlGameRecord::IdGuildName, "stGuildName", 0 }, { CGuiCtrlGameRecord::IdLevel, "stLevel", 0 },
    { CGuiCtrlGameRecord::IdRecord, "stRecord", 0 },       { CGuiCtrlGameRecord::IdStraightWin, "stStraightWin", 0 },
    { CGuiCtrlGameRecord::IdTeamMark, "stTeamMark", 0 },   { CGuiCtrlGameRecord::IdCharIcon, "stCharIcon", 0 },
};

// A missing text becomes an empty string, so the %ls formats in Refresh are not handed a null
// pointer.
const wchar_t* TextOf(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

}

KepGuiControl* CreateGuiCtrlGameRecord(KepGuiDialog* owningLayout, int)
{
    // When memory runs out the result is null instead of an exception.
    return new (std::nothrow) CGuiCtrlGameRecord(owningLayout);
}

int MatchTeamOf(int playerId)
{
    if (g_clientContext.GetGameMode() == kPetGameType)
        return 0;
    // In C++ the remainder takes the sign of the dividend: -3 % 2 is -1, which the next line turns
    // into team 1.
    const int team = playerId % 2;
    return team < 0 ? -team : team;
}

CGuiCtrlGameRecord::CGuiCtrlGameRecord(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_GameRecord.xml", kBindings, ChildCount), m_playerId(0),
      m_characterType(0), m_level(0), m_wins(0), m_losses(0), m_successiveWins(0)
{
    // Refresh can run from OnInit before any SetRecord, so the name must already be a valid empty
    // string.
    m_name[0] = L'\0';
}

bool CGuiCtrlGameRecord::OnInit()
{
    Refresh();
    return true;
}

void CGuiCtrlGameRecord::SetRecord(int16_t playerId, int32_t characterType, const wchar_t* name, uint8_t level,
                                   int32_t wins, int32_t losses, int32_t successiveWins)
{
    m_playerId = playerId;
    m_characterType = characterType;
    // The name is copied into the card's own buffer, so the caller's string need not outlive the
    // call; null counts as empty.
    KepFormatTextW(m_name, NameUnits, L"%ls", name != nullptr ? name : L"");
    m_level = level;
    m_wins = wins;
    m_losses = losses;
    m_successiveWins = successiveWins;
    Show(true);
    Refresh();
}

void CGuiCtrlGameRecord::Refresh()
{
    // Without the inner layout there are no children to write to. The stored record is kept, and a
    // later Refresh draws it.
    if (m_innerLayout == nullptr)
        return;
    const int team = MatchTeamOf(m_playerId);
    SetElementSetChecked(GetChild(IdWindow), team);
    SetElementSetChecked(GetChild(IdTeamMark), team);
    SetElementSetChecked(GetChild(IdCharIcon), m_characterType);
    wchar_t text[128];
    KepFormatTextW(text, 128, L"%ls : %ls", TextOf("GUI_NAME"), m_name);
    GetChildStatic(IdName)->SetText(text);
    // SetRecord brings no guild name, so this line is blanked.
    GetChildStatic(IdGuildName)->SetText(L"");
    KepFormatTextW(text, 128, L"%ls : %d", TextOf("GUI_LEVEL"), int(m_level));
    GetChildStatic(IdLevel)->SetText(text);
    KepFormatTextW(text, 128, L"%ls : %d / %d", TextOf("GUI_WINLOSE"), m_wins, m_losses);
    GetChildStatic(IdRecord)->SetText(text);
    KepFormatTextW(text, 128, L"%ls : %d", TextOf("GUI_SUCCESSIVE_WIN"), m_successiveWins);
    GetChildStatic(IdStraightWin)->SetText(text);
}
