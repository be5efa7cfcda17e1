/*
 * Shows one parcel record as a list row and reports a press on its open button to the owner.
 * SetParcel fills the labels and keeps the pointer that OnCommand hands back, so the record must
 * outlive its use by the row.
 */
#include "client/popups/messenger/CGuiCtrlParcelInfo.h"

#include "client/config/CClientContext.h"
#include "client/data/CMessenger.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/messenger/CGuiCtrlMemoInfo.h"

#include <new>

namespace
{
// The ids must agree with the Id values of the class, by which the children are looked up.
const GuiControlBinding kBindings[CGuiCtrlParcelInfo::BindingCount] = {
    { 0, "btOpen", 1 }, { 1, "stIcon", 0 }, { 2, "stName", 0 }, { 3, "stTime", 0 }, { 4, "stTitle", 0 },
};

const int kTimeUnits = 64;
}

KepGuiControl* CreateGuiCtrlParcelInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlParcelInfo(owningLayout);
}

CGuiCtrlParcelInfo::CGuiCtrlParcelInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_parcel(nullptr)
{
}

CGuiCtrlParcelInfo::~CGuiCtrlParcelInfo() = default;

bool CGuiCtrlParcelInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                     const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    return LoadLayout("GuiCtrl_Parcel_Info.xml", kBindings, BindingCount, nullptr);
}

void CGuiCtrlParcelInfo::SetParcel(CParcelInfo* parcel)
{
    m_parcel = parcel;
    // Null only detaches the record; the labels keep their earlier texts.
    if (parcel == nullptr)
        return;
    if (KepGuiStatic* name = GetChildStatic(IdName))
        name->SetText(parcel->m_name);
    // The title comes from the memo row's own helper, so both kinds of row cut texts alike. The
    // buffer has one unit more than TitleChars for the terminator.
    wchar_t title[CGuiCtrlMemoInfo::TitleChars + 1] = {};
    CGuiCtrlMemoInfo::MakeTitle(parcel->m_text, title, CGuiCtrlMemoInfo::TitleChars + 1);
    if (KepGuiStatic* label = GetChildStatic(IdTitle))
        label->SetText(title);
    wchar_t time[kTimeUnits] = {};
    FormatDateTime(time, kTimeUnits, int64_t(parcel->m_time), DateTimeNumericShort, true);
    if (KepGuiStatic* label = GetChildStatic(IdTime))
        label->SetText(time);
}

void CGuiCtrlParcelInfo::OnCommand(int childId)
{
    // Without a parcel the press is ignored, so the owner gets no null record from here.
    if (childId == IdOpen && m_parcel != nullptr)
        NotifyOwner(NotifyOpen, m_parcel, 0);
}
