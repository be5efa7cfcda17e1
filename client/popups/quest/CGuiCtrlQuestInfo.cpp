/*
 * Draws one quest's description and required level and asks for confirmation before it starts.
 * SetQuest only stores the pointer, so the record must outlive its use here, and Redraw has to
 * follow for the text to change.
 */
#include "client/popups/quest/CGuiCtrlQuestInfo.h"

#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/quest/IQuestListSource.h"

#include <new>

namespace
{

enum
{
    IdQuestMake = 0,
    IdQuestDesc = 1,
    IdQuestLevel = 2,
};

const GuiControlBinding kBindings[] = { { 0, "btQuestMake", 1 }, { 1, "stQuestDesc", 0 }, { 2, "stQuestLevel", 0 } };

}

KepGuiControl* CreateGuiCtrlQuestInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlQuestInfo(owningLayout);
}

CGuiCtrlQuestInfo::CGuiCtrlQuestInfo(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_QuestInfo.xml", kBindings, 3), m_source(nullptr), m_quest(nullptr)
{
}

void CGuiCtrlQuestInfo::SetSource(IQuestListSource* source)
{
    m_source = source;
}

bool CGuiCtrlQuestInfo::OnInit()
{
    Redraw();
    return CGuiCtrlFrame::OnInit();
}

void CGuiCtrlQuestInfo::Redraw()
{
    // Without a quest the texts keep what they showed; the second test covers a row whose children
    // are not there.
    if (m_quest == nullptr || GetChildStatic(IdQuestDesc) == nullptr)
        return;
    GetChildStatic(IdQuestDesc)->SetText(m_quest->m_desc.c_str());
    wchar_t level[64];
    FormatPopupText(level, 64, L"LV : %d", { m_quest->m_requireLevel });
    GetChildStatic(IdQuestLevel)->SetText(level);
}

void CGuiCtrlQuestInfo::OnCommand(int id)
{
    if (id != IdQuestMake)
        return;
    if (Source()->IsDungeonGateActive())
    {
        ShowPopupMessage(L"이미 퀘스트 진행중입니다.", 1);
        return;
    }
    // The quest travels with the confirmation as its payload, under the code NotifyStartQuest; the
    // cast drops const to fit that parameter.
    ShowPopupMessageKey("MSG_CHAR_SELECT_AGREE", 2, NotifyStartQuest, const_cast<QuestListRecord*>(m_quest), 0);
}
