#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

class KepGuiCheckBox;

// An item cell of the product contents: the item's picture in a selection frame. A click
// selects it (code 47 to the owner); clicking the selected cell keeps it selected.
class CGuiCtrlItemInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 31;
    enum
    {
        IdWindow = 0,
        IdItemImage = 1,
        BindingCount = 2,
        NotifySelect = 47,
    };

    explicit CGuiCtrlItemInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlItemInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void OnCommand(int childId) override;

    void SetItem(int category, int itemIndex);
    void SetChecked(bool checked);
    bool IsChecked() const;
    int GetItemCategory() const { return m_itemCategory; }
    int GetItemIndex() const { return m_itemIndex; }

private:
    void ShowCell();

    int m_itemCategory;
    int m_itemIndex;
    KepGuiCheckBox* m_window;
};
