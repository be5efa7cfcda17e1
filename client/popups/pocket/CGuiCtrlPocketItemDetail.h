#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

struct COwnedItem;

// The pocket's tooltip panel: an owned item's name coloured by its grade and its detail text
// (time or count left, the category's lines, description).
class CGuiCtrlPocketItemDetail : public CGuiCustomControl
{
public:
    static const int TypeId = 29;
    enum
    {
        IdName = 0,
        IdDetail = 1,
        BindingCount = 2,
    };

    explicit CGuiCtrlPocketItemDetail(KepGuiDialog* owningLayout);
    ~CGuiCtrlPocketItemDetail() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;

    // Null forgets the item and hides the panel.
    void SetItem(COwnedItem* item);
    COwnedItem* GetItem() const { return m_item; }

    // The detail text of an owned item into text (PopupItemTextSize units); apart from the panel
    // so the text can be checked whole.
    static void FormatDetailText(wchar_t* text, const COwnedItem& item);

private:
    COwnedItem* m_item;
};
