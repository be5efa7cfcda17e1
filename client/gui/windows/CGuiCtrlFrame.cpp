/*
 * Loads a control from its layout node first and from its own layout file second; CacheChildren
 * runs last because GetChild finds the table's children only once LoadLayout has bound them.
 */
#include "client/gui/windows/CGuiCtrlFrame.h"

CGuiCtrlFrame::CGuiCtrlFrame(KepGuiDialog* owningLayout, int typeId, const char* layoutName,
                             const GuiControlBinding* table, int count)
    : CGuiCustomControl(owningLayout, typeId), m_layoutName(layoutName), m_bindings(table), m_bindingCount(count)
{
}

bool CGuiCtrlFrame::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout(m_layoutName, m_bindings, m_bindingCount, nullptr))
        return false;
    return CacheChildren();
}
