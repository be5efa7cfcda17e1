/*
 * Slides the current character's summary between two x positions and fills its texts and stat
 * panel. OnInit puts the panel at the closed place, starts the opening slide and fills the texts;
 * later commands from the check box start further slides. StartSlide records the two ends and the
 * state to land in, Update moves the panel frame by frame, and SetState places it exactly once the
 * time is up. The child pointers come from CacheChildren, and OnInit and Update leave the slide
 * alone while the check box pointer is null.
 */
#include "client/popups/character/CGuiCtrlCharInfoPreview.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "client/popups/common/PopupText.h"

#include <new>

namespace
{
// The first number of each row must match the Id constant in the header. cStats is bound as type
// 24, the read-only kind of stat panel, and the static_cast in CacheChildren relies on that.
const GuiControlBinding kBindings[CGuiCtrlCharInfoPreview::BindingCount] = {
    { 0, "stName", 0 }, { 1, "stLevel", 0 }, { 2, "stGrade", 0 }, { 3, "stGuildName", 0 },
    { 4, "stGold", 0 }, { 5, "cStats", 24 }, { 6, "cbShow", 2 },
};

const size_t kTextUnits = 256;
}

const float CGuiCtrlCharInfoPreview::SlideSeconds = 0.75f;

KepGuiControl* CreateGuiCtrlCharInfoPreview(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlCharInfoPreview(owningLayout);
}

CGuiCtrlCharInfoPreview::CGuiCtrlCharInfoPreview(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 39, "GuiCtrl_CharInfoPreview.xml", kBindings, BindingCount), m_state(StateClosed),
      m_timer(0.0f), m_startX(ClosedX), m_endX(OpenX), m_nextState(StateOpen), m_show(nullptr), m_stats(nullptr)
{
}

bool CGuiCtrlCharInfoPreview::CacheChildren()
{
    m_show = GetChild(IdShow)->AsCheckBox();
    m_stats = static_cast<CGuiCtrlCharStats*>(GetChild(IdStats));
    return m_show != nullptr && m_stats != nullptr;
}

bool CGuiCtrlCharInfoPreview::OnInit()
{
    if (m_show == nullptr)
        return true;
    m_timer = 0.0f;
    MoveTo(ClosedX);
    m_show->SetChecked(false, false);
    StartSlide(StateOpening, ClosedX, OpenX, StateOpen);
    FillTexts();
    return true;
}

// The inner layout has a position of its own, so it is moved along with the frame; moving one
// alone would pull the contents away from the panel.
void CGuiCtrlCharInfoPreview::MoveTo(int x)
{
    SetPosition(x, GetY());
    if (m_innerLayout != nullptr)
        m_innerLayout->SetPosition(x, GetY());
}

void CGuiCtrlCharInfoPreview::StartSlide(int state, int fromX, int toX, int nextState)
{
    m_startX = fromX;
    m_endX = toX;
    m_nextState = nextState;
    SetState(state);
}

// Resting states snap to their exact x and give the check box back. Sliding states lock it and
// restart the timer, so a click cannot start a second slide halfway through the first.
void CGuiCtrlCharInfoPreview::SetState(int state)
{
    m_state = state;
    if (state == StateClosed || state == StateOpen)
    {
        MoveTo(state == StateClosed ? ClosedX : OpenX);
        m_show->SetActive(true);
        return;
    }
    m_show->SetActive(false);
    m_timer = 0.0f;
}

bool CGuiCtrlCharInfoPreview::Update(float seconds)
{
    if (m_show != nullptr && (m_state == StateClosing || m_state == StateOpening))
    {
        m_timer += seconds;
        // A long frame can overshoot the end, so the last step goes through SetState and does not
        // extrapolate.
        if (m_timer >= SlideSeconds)
            SetState(m_nextState);
        else
        {
            // Linear blend of the two ends: opening from -245 to 0, at 0.375 s t is 0.5 and x is
            // -122, as the cast to int cuts -122.5 towards zero.
            const float t = m_timer / SlideSeconds;
            MoveTo(int(float(m_startX) * (1.0f - t) + float(m_endX) * t));
        }
    }
    return CGuiCtrlFrame::Update(seconds);
}

void CGuiCtrlCharInfoPreview::OnCommand(int id)
{
    if (id != IdShow)
        return;
    if (m_show->GetChecked())
        StartSlide(StateOpening, ClosedX, OpenX, StateOpen);
    else
        StartSlide(StateClosing, OpenX, ClosedX, StateClosed);
}

// Without a current character the texts and stats stay as they were.
void CGuiCtrlCharInfoPreview::FillTexts()
{
    const CCharInfo* info = g_userInfo.GetCurrentChar();
    if (info == nullptr)
        return;
    wchar_t text[kTextUnits];
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_NICK", { info->m_name });
    GetChildStatic(IdName)->SetText(text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_GUILD", { info->m_guildName });
    GetChildStatic(IdGuildName)->SetText(text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_LEVEL", { int(info->m_level) });
    GetChildStatic(IdLevel)->SetText(text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_GRADE", { GetGradeName(info->GetGrade()) });
    GetChildStatic(IdGrade)->SetText(text);
    GetChildStatic(IdGold)->SetTextNumber(info->m_gold);
    int32_t hpBonus = 0;
    uint8_t bonus[CGuiCtrlCharStats::StatCount] = {};
    GetMatchStatsSource()->GetLocalPlayerInfo(&hpBonus, bonus);
    m_stats->SetCharStats(*info, bonus, hpBonus);
}
