#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

// The load every game control with a layout file of its own follows: the built-in part of its
// node (and an "XML" inner file, if the node names one), then its own file bound by its table,
// then the children it keeps; the first step that fails fails the load at once and the layout
// loader drops the control. A class gives its file and table to the constructor and takes its
// children in CacheChildren. OnInit may run twice (a class that calls it from its own load is
// called again by the loader), so it must give the same result when repeated. Nested controls
// have no owner window: NotifyOwner then tells nobody.
class CGuiCtrlFrame : public CGuiCustomControl
{
public:
    CGuiCtrlFrame(KepGuiDialog* owningLayout, int typeId, const char* layoutName, const GuiControlBinding* table,
                  int count);

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;

    const char* GetLayoutName() const { return m_layoutName; }

protected:
    // Keeps the bound children the class uses (and their casts) and sets their fixed properties;
    // false fails the load.
    virtual bool CacheChildren() { return true; }

    const char* m_layoutName;
    const GuiControlBinding* m_bindings;
    int m_bindingCount;
};
