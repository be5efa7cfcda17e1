/*
 * Collects the settings of a new game room from combo boxes. FillCombos rebuilds the mode and user
 * count lists at each opening, and Decode turns the selected entries into room kind, game mode and
 * match length. Refresh and GetMaxPlayers both work from Decode, so the screen and the reported
 * values follow the same rules. The order in which entries are added matters, because Decode goes
 * by their position.
 */
#include "client/popups/room/CGuiPopMakeRoom2.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopMakeRoom2::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "imeRoomName", 8 },
    { 3, "edPassword", 7 },
    { 4, "chkPrivate", 2 },
    { 5, "cmMode", 4 },
    { 6, "cmSubMode", 4 },
    { 7, "cmUserCount", 4 },
    { 8, "chkLevelRange", 2 },
    { 9, "sldLevelRange", 5 },
    { 10, "stBattleMode", 0 },
    { 11, "stBasicMode", 0 },
    { 12, "stGuardianMode", 0 },
    { 13, "stShortMatch", 0 },
    { 14, "stTieMatch", 0 },
};

const UINT kComboChanged = 0x202;
const UINT kSliderChanged = 0x501;

void AddText(KepGuiComboBox* combo, const char* key, int data)
{
    combo->AddItem(g_clientContext.GetText(key), data);
}
}

CGuiPopMakeRoom2::CGuiPopMakeRoom2() : m_mode(nullptr), m_subMode(nullptr), m_userCount(nullptr)
{
}

CGuiPopMakeRoom2::~CGuiPopMakeRoom2()
{
    Destroy();
}

void CGuiPopMakeRoom2::CreateInParent(CGuiWindow* parent)
{
    if (!CreateLayout(parent, "GuiPop_MakeRoom_2.xml", kBindings, BindingCount))
        return;
    m_mode = GetControl(IdMode)->AsComboBox();
    m_subMode = GetControl(IdSubMode)->AsComboBox();
    m_userCount = GetControl(IdUserCount)->AsComboBox();
    SetUpLevelRange(IdLevelRangeCheck, IdLevelRange);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopMakeRoom2::OnOpen()
{
    // The lists are filled before the base class opens the dialog, so they are ready for whatever
    // it reads or draws.
    FillCombos();
    return CGuiPopRoomCreation::OnOpen();
}

void CGuiPopMakeRoom2::FillCombos()
{
    if (m_mode == nullptr || m_userCount == nullptr)
        return;
    // Without this, each opening would add the same entries again and shift the positions that
    // Decode relies on.
    m_mode->RemoveAllItems();
    m_userCount->RemoveAllItems();
    AddText(m_mode, "GUI_POPMAKEROOM_BATTLE", 0);
    AddText(m_mode, "GUI_POPMAKEROOM_BASIC", 1);
    AddText(m_userCount, "GUI_POPMAKEROOM_DOUBLES", 0);
    // With the restricted login option the lists end here, leaving battle and basic as modes and
    // doubles as the only user count.
    if (g_clientContext.GetLoginOption() == RestrictedLoginOption)
        return;
    AddText(m_mode, "GUI_POPMAKEROOM_PET_BATTLE", 2);
    AddText(m_mode, "GUI_POPMAKEROOM_PET_BASIC", 3);
    // The optional entry comes last, so leaving it out doesn't move the others: guardian is always
    // at position 4.
    if (g_clientConfig.m_enableGuardianGame)
        AddText(m_mode, "GUI_POPMAKEROOM_GUARDIAN", 4);
    AddText(m_userCount, "GUI_POPMAKEROOM_SINGLES", 1);
}

// Pet basic with the second sub-mode entry gives { 2, 0, 1 }, and guardian gives { 0, 2, 0 }. Only
// the two basic modes pass the sub-mode on; elsewhere the match length is 0.
CGuiPopMakeRoom2::Decoded CGuiPopMakeRoom2::Decode() const
{
    // No selection, or no combo at all, counts as entry 0, the short match.
    const int subMode = m_subMode != nullptr && m_subMode->GetSelectedIndex() > 0 ? m_subMode->GetSelectedIndex() : 0;
    switch (m_mode != nullptr ? m_mode->GetSelectedIndex() : -1)
    {
    case 1:
        return Decoded{ 0, 0, subMode };
    case 2:
        return Decoded{ 2, 1, 0 };
    case 3:
        return Decoded{ 2, 0, subMode };
    case 4:
        return Decoded{ 0, 2, 0 };
    // Battle at position 0 ends up here, together with a missing selection or a missing combo.
    default:
        return Decoded{ 0, 1, 0 };
    }
}

int CGuiPopMakeRoom2::GetMaxPlayers() const
{
    const Decoded decoded = Decode();
    // Pet rooms are fixed at 2 players and guardian games at 4, so the hidden user count combo is
    // read only for the other modes.
    if (decoded.m_roomKind == 2)
        return 2;
    if (decoded.m_gameMode == 2)
        return 4;
    return m_userCount != nullptr && m_userCount->GetSelectedIndex() == 1 ? 2 : 4;
}

void CGuiPopMakeRoom2::Refresh()
{
    if (m_layout == nullptr)
        return;
    const Decoded decoded = Decode();
    RedrawPassword();
    m_layout->SetGroupActive(SubModeGroup, decoded.m_gameMode == 0);
    m_layout->SetGroupActive(UserCountGroup, decoded.m_roomKind != 2 && decoded.m_gameMode != 2);
    // All mode texts are switched off first, then the fitting ones on: basic shows its own text
    // plus short or tie, while battle and guardian show one text.
    m_layout->SetGroupActive(TextGroup, false);
    if (decoded.m_gameMode == 0)
    {
        GetControl(IdBasicText)->SetActive(true);
        GetControl(decoded.m_matchLength != 0 ? IdTieText : IdShortText)->SetActive(true);
    }
    else
        GetControl(decoded.m_gameMode == 1 ? IdBattleText : IdGuardianText)->SetActive(true);
    RedrawLevelRange();
}

void CGuiPopMakeRoom2::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    // The user count combo isn't listed, since nothing that Decode returns depends on it.
    if ((event == kComboChanged && (controlId == IdMode || controlId == IdSubMode)) ||
        (event == kSliderChanged && controlId == IdLevelRange))
        Refresh();
    CGuiPopRoomCreation::OnGuiEvent(event, controlId, control);
}
