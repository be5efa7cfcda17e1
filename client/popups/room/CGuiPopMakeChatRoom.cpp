/*
 * Collects the settings of a new chat room: the user limit, and either a square with a chosen
 * court or a house. The radio buttons hold the choice themselves and are read on demand, while
 * m_chatCourt holds the court that the arrow buttons step through. Commands for the shared fields
 * go on to the base class.
 */
#include "client/popups/room/CGuiPopMakeChatRoom.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/popups/common/PopupChecks.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopMakeChatRoom::BindingCount] = {
    { 0, "btOK", 1 },       { 1, "btCancel", 1 },  { 2, "imeRoomName", 8 },  { 3, "edPassword", 7 },
    { 4, "chkPrivate", 2 }, { 5, "rbNumber8", 3 }, { 6, "rbNumber16", 3 },   { 7, "rbSquare", 3 },
    { 8, "rbHouse", 3 },    { 9, "btMapPrev", 1 }, { 10, "btMapNext", 1 },   { 11, "stStage", 1 },
    { 12, "stMapName", 1 }, { 13, "stHouse", 1 },  { 14, "stHouseName", 1 },
};
}

CGuiPopMakeChatRoom::CGuiPopMakeChatRoom() : m_chatCourt(0)
{
}

CGuiPopMakeChatRoom::~CGuiPopMakeChatRoom()
{
    Destroy();
}

void CGuiPopMakeChatRoom::CreateInParent(CGuiWindow* parent)
{
    if (!CreateLayout(parent, "GuiPop_MakeChatRoom.xml", kBindings, BindingCount))
        return;
    if (!g_clientConfig.m_enableHousing)
        GetControl(IdHouse)->SetActive(false);
    // The layout decides which button starts out checked, so the map controls are matched to it
    // once here.
    if (IsChecked(IdSquare))
        ShowMapControls(true);
    else if (IsChecked(IdHouse))
        ShowMapControls(false);
    // The random court is drawn only once, at creation; reopening the dialog shows the court that
    // was selected last.
    m_chatCourt = g_clientContext.GetRandomChatCourt();
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopMakeChatRoom::IsChecked(int id) const
{
    KepGuiControl* control = GetControl(id);
    // A control that is absent or isn't a check box counts as not checked, so the getters also
    // work without a layout.
    return control != nullptr && control->AsCheckBox() != nullptr && control->AsCheckBox()->GetChecked();
}

void CGuiPopMakeChatRoom::ShowMapControls(bool square)
{
    for (int id : { int(IdMapPrev), int(IdMapNext), int(IdStage), int(IdMapName) })
        GetControl(id)->SetActive(square);
    for (int id : { int(IdHouseImage), int(IdHouseName) })
        GetControl(id)->SetActive(!square);
}

bool CGuiPopMakeChatRoom::IsHouseRoom() const
{
    return IsChecked(IdHouse) && !IsChecked(IdSquare);
}

int CGuiPopMakeChatRoom::GetMaxUsers() const
{
    // Only the first button is tested, so 16 is also the answer when neither is checked.
    return IsChecked(IdNumber8) ? 8 : 16;
}

void CGuiPopMakeChatRoom::Refresh()
{
    if (m_layout == nullptr)
        return;
    RedrawPassword();
    // The picture and the name use the same court number and have to be switched together.
    SetElementSetChecked(GetControl(IdStage), m_chatCourt);
    SetElementSetChecked(GetControl(IdMapName), m_chatCourt);
}

void CGuiPopMakeChatRoom::OnCommand(int id)
{
    switch (id)
    {
    case IdSquare:
    case IdHouse:
        ShowMapControls(id == IdSquare);
        break;
    case IdMapPrev:
        m_chatCourt = g_clientContext.GetPrevChatCourt(m_chatCourt);
        break;
    case IdMapNext:
        m_chatCourt = g_clientContext.GetNextChatCourt(m_chatCourt);
        break;
    default:
        CGuiPopRoomCreation::OnCommand(id);
        // Returns early so that Refresh below runs only for the commands handled here.
        return;
    }
    Refresh();
}
