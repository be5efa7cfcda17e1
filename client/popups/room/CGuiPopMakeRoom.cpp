/*
 * Collects the settings of a new game room from radio buttons and a level range slider. Nothing is
 * stored in this class: the getters read the buttons each time, and Refresh shows or hides whole
 * groups to fit the selected mode. It must run after a change of mode, or choices that don't apply
 * would stay on screen.
 */
#include "client/popups/room/CGuiPopMakeRoom.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopMakeRoom::BindingCount] = {
    { 0, "btOK", 1 },           { 1, "btCancel", 1 },       { 2, "imeRoomName", 8 }, { 3, "edPassword", 7 },
    { 4, "chkPrivate", 2 },     { 5, "rbDoubles", 3 },      { 6, "rbSingles", 3 },   { 7, "rbBattle", 3 },
    { 8, "rbBasic", 3 },        { 9, "rbGuardian", 3 },     { 10, "rbShort", 3 },    { 11, "rbTie", 3 },
    { 12, "chkLevelRange", 2 }, { 13, "sldLevelRange", 5 },
};

const UINT kSliderChanged = 0x501;
}

CGuiPopMakeRoom::CGuiPopMakeRoom()
{
}

CGuiPopMakeRoom::~CGuiPopMakeRoom()
{
    Destroy();
}

void CGuiPopMakeRoom::CreateInParent(CGuiWindow* parent)
{
    if (!CreateLayout(parent, "GuiPop_MakeRoom.xml", kBindings, BindingCount))
        return;
    SetUpLevelRange(IdLevelRangeCheck, IdLevelRange);
    // The guardian button is offered only if the client configuration enables that game.
    GetControl(IdGuardian)->SetActive(g_clientConfig.m_enableGuardianGame != 0);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopMakeRoom::IsChecked(int id) const
{
    KepGuiControl* control = GetControl(id);
    return control != nullptr && control->AsCheckBox() != nullptr && control->AsCheckBox()->GetChecked();
}

void CGuiPopMakeRoom::Refresh()
{
    if (m_layout == nullptr)
        return;
    RedrawPassword();
    // Guardian games offer no choice of player count, and only basic games offer a match length.
    m_layout->SetGroupActive(PlayersGroup, !IsChecked(IdGuardian));
    m_layout->SetGroupActive(LengthGroup, IsChecked(IdBasic));
    RedrawLevelRange();
}

void CGuiPopMakeRoom::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == kSliderChanged && controlId == IdLevelRange)
        Refresh();
    CGuiPopRoomCreation::OnGuiEvent(event, controlId, control);
}

// Gives 2 for singles, 4 for doubles and 0 if neither button is checked.
int CGuiPopMakeRoom::GetMaxPlayers() const
{
    if (IsChecked(IdSingles))
        return 2;
    return IsChecked(IdDoubles) ? 4 : 0;
}

// Basic is 0, battle 1 and guardian 2; with no button checked the result is 1, as for battle.
int CGuiPopMakeRoom::GetGameMode() const
{
    if (IsChecked(IdBasic))
        return 0;
    if (IsChecked(IdBattle))
        return 1;
    return IsChecked(IdGuardian) ? 2 : 1;
}

int CGuiPopMakeRoom::GetMatchLength() const
{
    // The tie button counts only in a basic game, so a tick left in the hidden group has no effect
    // on a battle.
    return IsChecked(IdBasic) && IsChecked(IdTie) ? 1 : 0;
}

int CGuiPopMakeRoom::GetCreateValue() const
{
    return g_clientContext.GetGameMode();
}
