/*
 * Gives a control a second layout of its own, binds that layout's named children to ids and passes
 * drawing, input and events between the outer and the inner dialog. LoadFromXml reads the
 * control's node, then hands an optional "XML" name to LoadLayout, which attaches the inner dialog
 * only when every row of the table has bound. Drawing and input first renew the inner dialog's
 * origin, and inner events return through DialogEventCallback to the OnCommand, OnEdit and
 * OnMenuCommand handlers. A replaceable type table decides which ids and names can be created.
 */
#include "client/gui/windows/CGuiCustomControl.h"

#include "client/config/HandDown.h"
#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiWindow.h"
#include "client/gui/windows/IGuiSystem.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <cstdio>
#include <new>

namespace
{

const int LayoutPathSize = 260;
const int ButtonType = 1;

// Before the game's types are handed down a layout may still hold the plain control.
const CGuiCustomControl::TypeRow g_plainRow = { CGuiCustomControl::TypeCustom, "Custom",
                                                &CGuiCustomControl::CreatePlain };
const CGuiCustomControl::TypeTable g_plainTable = { &g_plainRow, 1 };
HandedDown<const CGuiCustomControl::TypeTable> g_types("the custom-control types", &g_plainTable);

// Searches by id, so the rows may stand in any order and leave ids out; the first match wins. An
// id outside 12..58 is refused even when the table holds it.
const CGuiCustomControl::TypeRow* FindType(int typeId)
{
    if (typeId < CGuiCustomControl::FirstTypeId || typeId > CGuiCustomControl::LastTypeId)
        return nullptr;
    const CGuiCustomControl::TypeTable* types = g_types.Get();
    for (int row = 0; row < types->m_count; ++row)
    {
        if (types->m_rows[row].m_id == typeId)
            return &types->m_rows[row];
    }
    return nullptr;
}

}

const CGuiCustomControl::TypeTable* CGuiCustomControl::SetTypes(const TypeTable* types)
{
    return g_types.Set(types);
}

KepGuiControl* CGuiCustomControl::CreatePlain(KepGuiDialog* owningLayout, int typeId)
{
    return new (std::nothrow) CGuiCustomControl(owningLayout, typeId);
}

// A row without a creator answers null just as an unknown id does, so a table may name a type that
// cannot be made.
KepGuiControl* CGuiCustomControl::CreateByType(KepGuiDialog* owningLayout, int typeId)
{
    const TypeRow* type = FindType(typeId);
    return type != nullptr && type->m_creator != nullptr ? type->m_creator(owningLayout, typeId) : nullptr;
}

const char* CGuiCustomControl::GetTypeName(int typeId)
{
    const TypeRow* type = FindType(typeId);
    return type != nullptr ? type->m_name : nullptr;
}

// The names are read from the table once, here, while CreateByType asks g_types at each call.
// Types handed down later could be created by id, but their names stay unregistered until this
// runs again.
void CGuiCustomControl::RegisterTypes()
{
    if (g_types.IsOnStandIn())
        KepTraceA("Custom-control types registered before the game's were handed down: only \"Custom\" is known.\n");
    KepGuiDialog::SetCustomControlFactory(&CGuiCustomControl::CreateByType);
    const TypeTable* types = g_types.Get();
    for (int row = 0; row < types->m_count; ++row)
        KepGuiDialog::RegisterControlTypeName(types->m_rows[row].m_name, types->m_rows[row].m_id);
}

CGuiCustomControl::CGuiCustomControl(KepGuiDialog* owningLayout) : CGuiCustomControl(owningLayout, TypeCustom)
{
}

CGuiCustomControl::CGuiCustomControl(KepGuiDialog* owningLayout, int typeId)
    : KepGuiControl(owningLayout), m_innerLayout(nullptr), m_ownerWindow(nullptr)
{
    m_type = typeId;
}

// The map holds plain pointers, so clearing it deletes no control.
CGuiCustomControl::~CGuiCustomControl()
{
    m_children.clear();
}

bool CGuiCustomControl::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    const KepGuiElement defaultElement;
    if (FAILED(SetElement(0, &defaultElement)))
        return false;
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    char xmlName[LayoutPathSize] = "";
    // No "XML" attribute is still a success, with no inner layout yet: a subclass can call
    // LoadLayout with its own file afterwards.
    if (parser == nullptr || !parser->QueryString("XML", xmlName, sizeof(xmlName)))
        return true;
    return LoadLayout(xmlName, nullptr, 0, nullptr);
}

// Works in two halves. Up to AddChild the new dialog belongs to this method alone, so each failure
// has to release it; after AddChild no step can fail. A null callback selects DialogEventCallback,
// and either one gets this control as its context.
bool CGuiCustomControl::LoadLayout(const char* xmlName, const GuiControlBinding* table, int count,
                                   KepGuiDialog::Callback callback)
{
    char path[LayoutPathSize];
    const int length = std::snprintf(path, sizeof(path), "Res/Script/Gui/%s", xmlName != nullptr ? xmlName : "");
    // snprintf answers the length it needed, without the terminator, so 260 or more means a path
    // cut short. The folder prefix takes 15 characters: a name of 244 gives 259 and fits, one of
    // 245 is refused.
    if (length < 0 || length >= LayoutPathSize)
    {
        KepTraceA("The layout name %s is too long.\n", xmlName);
        return false;
    }
    KepGuiDialog* layout = new (std::nothrow) KepGuiDialog();
    if (layout == nullptr)
        return false;
    layout->Init(nullptr, KepGuiResManager::GetInstance());
    layout->SetCallback(callback != nullptr ? callback : &CGuiCustomControl::DialogEventCallback, this);
    if (!layout->LoadFromFile(path, "set"))
    {
        layout->Release();
        return false;
    }
    // Bound apart first, so a missing row leaves neither the map nor the tree half changed.
    std::map<int, KepGuiControl*> bound;
    for (int row = 0; row < count; ++row)
    {
        KepGuiControl* child = layout->GetControlByName(table[row].m_name, static_cast<int>(table[row].m_type));
        if (child == nullptr)
        {
            layout->Release();
            return false;
        }
        child->SetID(static_cast<int>(table[row].m_id));
        bound[static_cast<int>(table[row].m_id)] = child;
    }
    AddChild(layout, false);
    m_innerLayout = layout;
    // Merged into the map, not swapped for it: children bound by an earlier LoadLayout stay
    // reachable unless a new row repeats their id.
    for (const auto& entry : bound)
        m_children[entry.first] = entry.second;
    layout->SetPosition(m_x, m_y);
    // Only a layout with neither width nor height is fitted to its controls. The control then
    // takes the inner size, so UpdateRects has to come after both assignments.
    if (layout->GetWidth() == 0 && layout->GetHeight() == 0)
        layout->FitToControls();
    m_width = layout->GetWidth();
    m_height = layout->GetHeight();
    UpdateRects();
    PlaceInnerLayout();
    return true;
}

KepGuiControl* CGuiCustomControl::GetChild(int id) const
{
    auto found = m_children.find(id);
    return found != m_children.end() ? found->second : nullptr;
}

KepGuiStatic* CGuiCustomControl::GetChildStatic(int id) const
{
    KepGuiControl* child = GetChild(id);
    return child != nullptr ? child->AsStatic() : nullptr;
}

KepGuiButton* CGuiCustomControl::GetChildButton(int id) const
{
    KepGuiControl* child = GetChild(id);
    return child != nullptr ? child->AsButton() : nullptr;
}

// An owning layout at x 100 with an origin of 40 gives an inner origin of 140. The control's own
// offset is left out here because LoadLayout has already put m_x and m_y into the inner position.
void CGuiCustomControl::PlaceInnerLayout()
{
    if (m_innerLayout == nullptr || m_dialog == nullptr)
        return;
    // The owning layout's own origin counts too, so a control nested in another one lands inside it.
    m_innerLayout->SetOrigin(m_dialog->GetX() + m_dialog->GetOriginX(), m_dialog->GetY() + m_dialog->GetOriginY());
}

// The owner's sprite batch is ended before the inner layout draws, and the owner's render states
// are applied again afterwards for the controls that follow. KepGameObj::Render is called
// directly, which passes over KepGuiControl's own drawing.
void CGuiCustomControl::Render()
{
    if (m_dialog != nullptr)
    {
        m_dialog->EndSpriteBatch();
        PlaceInnerLayout();
    }
    KepGameObj::Render();
    if (m_dialog != nullptr)
        m_dialog->ApplyRenderStates();
}

bool CGuiCustomControl::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_innerLayout == nullptr)
        return false;
    // The owner may have moved since the last drawing, so the origin is renewed before the message
    // is tested against the inner controls.
    PlaceInnerLayout();
    return m_innerLayout->MsgProc(GetFocus(), message, wParam, lParam);
}

// The qualified call runs this class's MsgProc even if a subclass overrides it.
bool CGuiCustomControl::HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CGuiCustomControl::MsgProc(message, wParam, lParam);
}

// The inner layout is asked first and gets the raw message, without x and y; the control's own
// handling sees only what the inner layout leaves.
bool CGuiCustomControl::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    if (m_innerLayout != nullptr)
    {
        PlaceInnerLayout();
        if (m_innerLayout->MsgProc(GetFocus(), message, wParam, lParam))
            return true;
    }
    return KepGuiControl::HandleMouse(message, x, y, wParam, lParam);
}

void CGuiCustomControl::OnMouseLeave()
{
    if (m_innerLayout != nullptr)
        m_innerLayout->ResetMouseState();
    m_mouseOver = false;
}

// The context is cast back unchecked, so it must be the CGuiCustomControl pointer that LoadLayout
// gives to SetCallback.
void CGuiCustomControl::DialogEventCallback(UINT event, int childId, KepGuiControl* child, void* userContext)
{
    if (userContext != nullptr)
        static_cast<CGuiCustomControl*>(userContext)->OnGuiEvent(event, childId, child);
}

// Radio button and check box changes reach OnCommand exactly as clicks do, so a handler has only
// the child id to tell them apart. Hovering makes a sound for buttons alone.
void CGuiCustomControl::OnGuiEvent(UINT event, int childId, KepGuiControl* child)
{
    switch (event)
    {
    case KEPGUI_EVENT_BUTTON_CLICKED:
    case KEPGUI_EVENT_RADIOBUTTON_CHANGED:
    case KEPGUI_EVENT_CHECKBOX_CHANGED:
        GetGuiSystem()->PlayEffectSound(CGuiDialogWindow::SoundClick);
        OnCommand(childId);
        break;
    case KEPGUI_EVENT_CONTROL_HOVER:
        if (child != nullptr && child->GetType() == ButtonType)
            GetGuiSystem()->PlayEffectSound(CGuiDialogWindow::SoundHover);
        break;
    case KEPGUI_EVENT_EDITBOX_ENTER:
        OnEditEnter(childId);
        break;
    case KEPGUI_EVENT_EDITBOX_CHANGE:
        OnEditChange(childId);
        break;
    case KEPGUI_EVENT_EDITBOX_TAB:
        OnEditTab(childId);
        break;
    case KEPGUI_EVENT_EDITBOX_ESCAPE:
        OnEditEscape(childId);
        break;
    case KEPGUI_EVENT_CONTEXTMENU_SELECT:
    {
        KepGuiContextMenu* menu = child != nullptr ? child->AsContextMenu() : nullptr;
        if (menu != nullptr)
            OnMenuCommand(childId, menu->GetHoveredIndex(), menu, menu->GetOwnerControl());
        break;
    }
    default:
        break;
    }
}

void CGuiCustomControl::NotifyOwner(int code, void* object, int value)
{
    if (m_ownerWindow != nullptr)
        m_ownerWindow->OnNotify(code, object, value);
}

void CGuiCustomControl::ShowMessageBox(const wchar_t* text, int mode, int notifyCode, void* target, int value)
{
    // The stage manager's MessageBox: the five values as the OK/Yes record, no No record.
    const GuiNotifyRecord yes = { notifyCode, target, value };
    GetMessageBoxHost()->ShowMessageBox(text, mode, &yes, nullptr);
}
