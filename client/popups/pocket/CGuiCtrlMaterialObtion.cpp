/*
 * Shows a brief notice for an obtained item and hides it again by itself. SetItem finds the record
 * in the table of the item's category, fills in the picture and name, restarts m_timer and shows
 * the control. Update adds the elapsed time to that same timer and hides the control once it
 * exceeds ShownSeconds. The two child pointers are set in LoadFromXml, and SetItem tests them
 * before use.
 */
#include "client/popups/pocket/CGuiCtrlMaterialObtion.h"

#include "client/config/ClientLinks.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlMaterialObtion::BindingCount] = {
    { 0, "stObtionItemImage", 0 },
    { 1, "stObtionItemInfo", 0 },
};

// An index has meaning only within its category, as each has its own table. A category not listed
// gives null, which SetItem treats just like an index that was not found.
const ItemBase* FindRecord(int category, int itemIndex)
{
    switch (category)
    {
    case ItemCategoryParts:
        return ItemPartsList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryQuick:
        return ItemQuickList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryHouseDeco:
        return ItemHouseDecoList::GetInstance()->FindItem(itemIndex);
    case ItemCategoryMaterial:
        return ItemMaterialList::GetInstance()->FindItem(itemIndex);
    default:
        return nullptr;
    }
}
}

KepGuiControl* CreateGuiCtrlMaterialObtion(KepGuiDialog* owningLayout, int)
{
    // When memory runs out the caller gets null instead of an exception.
    return new (std::nothrow) CGuiCtrlMaterialObtion(owningLayout);
}

CGuiCtrlMaterialObtion::CGuiCtrlMaterialObtion(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_image(nullptr), m_info(nullptr), m_timer(0.0f)
{
}

CGuiCtrlMaterialObtion::~CGuiCtrlMaterialObtion() = default;

bool CGuiCtrlMaterialObtion::LoadFromXml(const char* name, IKepXmlParser* parser,
                                         const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_MaterialObtion.xml", kBindings, BindingCount, nullptr))
        return false;
    m_image = GetChildStatic(IdImage);
    m_info = GetChildStatic(IdInfo);
    // Starts the control hidden with its timer at zero, until SetItem shows it.
    return OnInit();
}

bool CGuiCtrlMaterialObtion::OnInit()
{
    m_timer = 0.0f;
    Show(false);
    return true;
}

void CGuiCtrlMaterialObtion::SetItem(int category, int itemIndex)
{
    // An item in no table still shows the notice; only its picture and name need the record.
    const ItemBase* record = FindRecord(category, itemIndex);
    if (record == nullptr)
        KepTraceA("Obtained item %d of category %d is in no table; the notice keeps its picture and name.\n", itemIndex,
                  category);
    if (record != nullptr && m_image != nullptr)
        m_image->SetElementImage(record->m_icon.c_str(), 0);
    if (record != nullptr && m_info != nullptr)
        m_info->SetText(record->m_name.c_str());
    IKepEngine* engine = GetDisplayEngine();
    // The timer restarts here, so a second item during a notice gets its own display time. A frame
    // time of 16 starts it at 0.016; without an engine it starts at 0.
    m_timer = engine != nullptr ? engine->GetFrameTime() * 0.001f : 0.0f;
    Show(true);
}

bool CGuiCtrlMaterialObtion::Update(float elapsed)
{
    // Counting from zero, steps of 16 add 0.016 each, so the 188th brings the timer to about 3.008
    // and hides the notice. Nothing here stops the timer after that; the next SetItem sets it
    // anew.
    m_timer += elapsed * 0.001f;
    if (m_timer > ShownSeconds)
        Show(false);
    return CGuiCustomControl::Update(elapsed);
}
