/*
 * Edits a short notice spread over two edit boxes and keeps the joined result in memory. Each edit
 * leads to Refresh, which joins the lines, checks the total length and enables or disables the
 * confirm button. OnOpen starts from empty text, and closing leaves the last accepted text
 * available to the getters.
 */
#include "client/popups/guild/CGuiPopCommonKnowledge.h"

#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/guild/GuildTexts.h"

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "btCommonKnowledgeChange", 1 },
    { 1, "btCancel", 1 },
    { 2, "edContent00", 8 },
    { 3, "edContent01", 8 },
};
// Line i is control kFirstLine + i, so the edit boxes need consecutive ids starting here.
const int kFirstLine = 2;
}

CGuiPopCommonKnowledge::CGuiPopCommonKnowledge() : m_lines{}, m_textLength(0)
{
}

CGuiPopCommonKnowledge::~CGuiPopCommonKnowledge()
{
    // Runs while this class's members still exist.
    CGuiDialogWindow::Destroy();
}

void CGuiPopCommonKnowledge::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_CommonKnowledge.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr,
                   false))
    {
        for (int i = 0; i < LineCount; ++i)
        {
            KepGuiControl* control = GetControl(kFirstLine + i);
            m_lines[i] = control != nullptr ? control->AsEditBox() : nullptr;
            // A line never holds more than the whole notice, so the join stays within its buffer.
            if (m_lines[i] != nullptr)
                m_lines[i]->SetMaxLength(TextChars);
        }
        CenterInParent();
    }
    SetOpen(false);
}

bool CGuiPopCommonKnowledge::OnOpen()
{
    m_textLength = 0;
    m_text.clear();
    for (KepGuiEditBox* line : m_lines)
    {
        if (line != nullptr)
            line->ClearText();
    }
    Refresh();
    return true;
}

void CGuiPopCommonKnowledge::Refresh()
{
    std::wstring joined;
    const bool fits = GuildTexts::JoinLines(m_lines, LineCount, &joined);
    // The total needs its own check: lines of 20 and 15 characters each pass the limit of 30, but
    // together they do not.
    const bool valid = fits && !joined.empty() && joined.size() <= size_t(TextChars);
    // An invalid edit leaves m_text and m_textLength at the last valid notice.
    if (valid)
    {
        m_text = joined;
        m_textLength = int(joined.size());
    }
    if (GetButton(0) != nullptr)
        GetButton(0)->SetEnabled(valid);
}

void CGuiPopCommonKnowledge::OnCommand(int id)
{
    // Reads the lines once more before closing, so the stored text matches what is confirmed.
    if (id == 0)
        Refresh();
    if (id == 0 || id == 1)
        SetOpen(false);
}

void CGuiPopCommonKnowledge::OnEditEnter(int id)
{
    // Enter moves from the first line to the second; in the second it does nothing.
    if (id == kFirstLine && m_lines[1] != nullptr)
        KepGuiDialog::RequestFocus(m_lines[1]);
}

void CGuiPopCommonKnowledge::OnEditChange(int)
{
    Refresh();
}

void CGuiPopCommonKnowledge::OnEditEscape(int)
{
    OnCommand(1);
}
