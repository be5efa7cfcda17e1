/*
 * Shows a message with its portraits and, on OK, passes the stored code to the parent window. The
 * layout must be loaded before SetMessage, which otherwise keeps only the code and drops the text
 * and portraits.
 */
#include "client/popups/quest/CGuiPopQuestMsg.h"

#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupChecks.h"

namespace
{

enum
{
    IdCharLeft = 0,
    IdText = 3,
    IdOK = 4,
};

const GuiControlBinding kBindings[] = {
    { 0, "stCharLeft", 0 }, { 1, "stCharMid", 0 }, { 2, "stCharRight", 0 }, { 3, "stText", 0 }, { 4, "btOK", 1 },
};

}

void CGuiPopQuestMsg::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    LoadLayout("GuiPop_QuestMsg.xml", kBindings, 5, nullptr, false);
    SetOpen(false);
}

void CGuiPopQuestMsg::SetMessage(int left, int middle, int right, const wchar_t* text, int code)
{
    m_code = code;
    if (m_layout == nullptr)
        return;
    const int portraits[3] = { left, middle, right };
    for (int i = 0; i < 3; ++i)
    {
        KepGuiControl* portrait = GetControl(IdCharLeft + i);
        portrait->SetVisible(portraits[i] >= 0);
        if (portraits[i] >= 0)
            SetElementSetChecked(portrait, portraits[i]);
    }
    GetStatic(IdText)->SetText(text);
}

void CGuiPopQuestMsg::OnCommand(int id)
{
    if (id != IdOK)
        return;
    // Closes before notifying, so a parent that reopens this window with a further message from
    // OnNotify doesn't have it closed again.
    SetOpen(false);
    if (m_code != 0 && m_parent != nullptr)
        m_parent->OnNotify(m_code, nullptr, 0);
}
