/*
 * Fills one lobby row from a room record and reports a press of its join button to the owner.
 * OnInit leaves the row blank with only its background, and SetRoomInfo stores a record, turns the
 * row's group on and writes each control from it. LookOf translates the room's kind, mode and user
 * limit into the picture sets to show. The static controls are looked up once in CacheChildren and
 * then shared by OnInit and SetRoomInfo.
 */
#include "client/popups/room/CGuiCtrlRoomInfo.h"

#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupChecks.h"

#include <new>

namespace
{
// The first number of each row matches an Id constant of the class, so the table and the enum have
// to change together.
const GuiControlBinding kBindings[CGuiCtrlRoomInfo::BindingCount] = {
    { 0, "stBack", 0 },      { 1, "stCourt", 0 },    { 2, "stNumber", 0 }, { 3, "stName", 0 }, { 4, "stUsers", 0 },
    { 5, "stCourtName", 0 }, { 6, "stGameMode", 0 }, { 7, "stLock", 0 },   { 8, "btJoin", 1 },
};
}

KepGuiControl* CreateGuiCtrlRoomInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlRoomInfo(owningLayout);
}

CGuiCtrlRoomInfo::CGuiCtrlRoomInfo(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_RoomInfo.xml", kBindings, BindingCount), m_room(), m_statics()
{
    m_room.m_roomNumber = -1;
}

bool CGuiCtrlRoomInfo::CacheChildren()
{
    // The loop needs the static ids to run without gaps from IdBack to IdLock. The join button
    // lies after them and is left out, as OnCommand needs only its id.
    for (int id = IdBack; id <= IdLock; ++id)
    {
        m_statics[id] = GetChildStatic(id);
        if (m_statics[id] == nullptr)
            return false;
    }
    return true;
}

bool CGuiCtrlRoomInfo::OnInit()
{
    m_room = CRoomInfo();
    // A blank row keeps -1, since 0 is a real room number that is shown to the player as 1.
    m_room.m_roomNumber = -1;
    if (m_innerLayout == nullptr || m_statics[IdBack] == nullptr)
        return true;
    SetElementSetChecked(m_statics[IdBack], 0);
    m_innerLayout->SetGroupActive(RoomGroup, false);
    return true;
}

// The user limit matters only for kind 0: mode 0 with 2 users gives background 3 and mode picture
// 1, with 4 users background 3 and mode picture 2. A kind or mode without a case falls through to
// { 0, 0, true }.
CGuiCtrlRoomInfo::Look CGuiCtrlRoomInfo::LookOf(int kind, int mode, int maxUsers)
{
    const bool singles = maxUsers == 2;
    switch (kind)
    {
    case 0:
        if (mode == 0)
            return { 3, singles ? 1 : 2, true };
        if (mode == 1)
            return { 4, singles ? 3 : 4, true };
        if (mode == 2)
            return { 6, singles ? 3 : 4, true };
        break;
    case 1:
        if (mode == 1)
            return { 2, 7, false };
        return { 1, 0, true };
    case 2:
        if (mode == 0)
            return { 5, 5, true };
        if (mode == 1)
            return { 5, 6, true };
        break;
    default:
        break;
    }
    return { 0, 0, true };
}

void CGuiCtrlRoomInfo::SetRoomInfo(CRoomInfo room)
{
    // The record is stored before the layout check, so GetRoomInfo returns it even if nothing can
    // be drawn.
    m_room = room;
    if (m_innerLayout == nullptr || m_statics[IdBack] == nullptr)
        return;
    m_innerLayout->SetGroupActive(RoomGroup, true);
    const int maxUsers = m_room.m_settings[2];
    // Room numbers count from 0 in the record and from 1 on screen, so 11 is shown as 12.
    m_statics[IdNumber]->SetTextNumber(m_room.m_roomNumber + 1);
    m_statics[IdName]->SetText(m_room.m_name);
    // The lobby form's first tail byte is the number of users in the room.
    m_statics[IdUsers]->SetTextFormat(L"%d/%d", int(m_room.m_further[0]), maxUsers);
    const wchar_t* stageTitle = g_clientContext.GetText("GUI_STAGE");
    m_statics[IdCourtName]->SetTextFormat(L"%ls : %ls", stageTitle != nullptr ? stageTitle : L"",
                                          GetStageName(m_room.m_court));
    m_statics[IdLock]->SetActive(m_room.m_flag != 0);
    const Look look = LookOf(m_room.m_mode, m_room.m_settings[0], maxUsers);
    SetElementSetChecked(m_statics[IdBack], look.m_back);
    SetElementSetChecked(m_statics[IdGameMode], look.m_gameMode);
    if (look.m_courtNameShown)
    {
        SetElementSetChecked(m_statics[IdCourt], m_room.m_court);
    }
    else
    {
        // House pictures follow the nine court pictures in the same element set, so court 0
        // selects set 9. The name written above is blanked again because it belongs to a game
        // court.
        SetElementSetChecked(m_statics[IdCourt], m_room.m_court + HouseCourtOffset);
        m_statics[IdCourtName]->SetText(L"");
    }
}

void CGuiCtrlRoomInfo::OnCommand(int id)
{
    if (id == IdJoin)
        NotifyOwner(NotifyJoin, this, 0);
}
