/*
 * Shows one memo record as a list row and reports a press on its open button to the owner. SetMemo
 * copies the record's texts into the labels and keeps the pointer, which OnCommand later hands
 * back, so the record must outlive its use by the row.
 */
#include "client/popups/messenger/CGuiCtrlMemoInfo.h"

#include "client/config/CClientContext.h"
#include "client/data/CMessenger.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/CustomControlCreators.h"

#include <new>

namespace
{
// The ids must agree with the Id values of the class, by which the children are looked up.
const GuiControlBinding kBindings[CGuiCtrlMemoInfo::BindingCount] = {
    { 0, "btOpen", 1 }, { 1, "stIcon", 0 },  { 2, "stName", 0 },
    { 3, "stTime", 0 }, { 4, "stTitle", 0 }, { 5, "stNew", 0 },
};

const int kTimeUnits = 64;
}

KepGuiControl* CreateGuiCtrlMemoInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlMemoInfo(owningLayout);
}

CGuiCtrlMemoInfo::CGuiCtrlMemoInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_memo(nullptr)
{
}

CGuiCtrlMemoInfo::~CGuiCtrlMemoInfo() = default;

bool CGuiCtrlMemoInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                   const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    return LoadLayout("GuiCtrl_MemoInfo.xml", kBindings, BindingCount, nullptr);
}

void CGuiCtrlMemoInfo::MakeTitle(const wchar_t* text, wchar_t* out, size_t outUnits)
{
    if (out == nullptr || outUnits == 0)
        return;
    size_t length = 0;
    // One unit stays free for the terminator, so 25 units hold 24 characters. "Hi\nthere" gives
    // "Hi", and a null text gives an empty title.
    while (text != nullptr && length + 1 < outUnits && length < size_t(TitleChars) && text[length] != L'\0' &&
           text[length] != L'\n')
    {
        out[length] = text[length];
        ++length;
    }
    out[length] = L'\0';
}

void CGuiCtrlMemoInfo::SetMemo(CMemoInfo* memo)
{
    m_memo = memo;
    // Null only detaches the record. The labels keep their earlier texts, so hiding an unused row
    // is left to the owner.
    if (memo == nullptr)
        return;
    if (KepGuiControl* mark = GetChild(IdNew))
        mark->Show(memo->m_read == 0);
    if (KepGuiStatic* name = GetChildStatic(IdName))
        name->SetText(memo->m_name);
    wchar_t title[TitleChars + 1] = {};
    MakeTitle(memo->m_text, title, TitleChars + 1);
    if (KepGuiStatic* label = GetChildStatic(IdTitle))
        label->SetText(title);
    wchar_t time[kTimeUnits] = {};
    FormatDateTime(time, kTimeUnits, int64_t(memo->m_time), DateTimeNumericShort, true);
    if (KepGuiStatic* label = GetChildStatic(IdTime))
        label->SetText(time);
}

void CGuiCtrlMemoInfo::OnCommand(int childId)
{
    // A row without a memo reports nothing, so the owner gets no null record from here.
    if (childId == IdOpen && m_memo != nullptr)
        NotifyOwner(NotifyOpen, m_memo, 0);
}
