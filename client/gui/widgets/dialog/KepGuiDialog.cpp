/*
 * Holds a dialog's controls, texture slots, named images and default looks, next to static fields
 * for what dialogs share, such as the focus, the open context menu and the tooltip. Init picks the
 * resource manager, fills slot 0 and records the looks; InitControl then gives a control the looks
 * of its type, and AddControl takes it over. Controls report changes through SendEvent to one
 * callback. Images and texts that a dialog does not have are sought in the shared dialog.
 */
#include "client/gui/widgets/dialog/KepGuiDialog.h"

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepTextTable.h"

#include <new>

// One focus for all dialogs. The pointer owns nothing, so RemoveAllControls clears it before the
// control goes.
KepGuiControl* KepGuiDialog::s_focusControl = nullptr;
KepGuiControl* KepGuiDialog::s_openMenu = nullptr;
// Fallback for FindImage and LookupText; LoadSharedDialog creates it and ReleaseSharedDialog lets
// it go.
KepGuiDialog* KepGuiDialog::s_sharedDialog = nullptr;
KepGuiDialog* KepGuiDialog::s_outermostDialog = nullptr;
bool KepGuiDialog::s_tooltipPending = false;
std::wstring KepGuiDialog::s_tooltipText;
POINT KepGuiDialog::s_tooltipAnchor = {};
RECT KepGuiDialog::s_tooltipAnchorRect = {};
D3DCOLOR KepGuiDialog::s_tooltipTextColor = 0xFF000000;
D3DCOLOR KepGuiDialog::s_tooltipBackgroundColor = 0xFFFFFFE1;
D3DCOLOR KepGuiDialog::s_tooltipBorderColor = 0xFF000000;
KepGuiDialog::CustomControlFactory KepGuiDialog::s_customFactory = nullptr;
std::map<std::string, int> KepGuiDialog::s_typeNames;

namespace
{
const float kTooltipDelay = 0.5f;
// The flags must match the field order of ScreenVertex: position with rhw, diffuse colour, one
// pair of texture coordinates. XYZRHW positions are already in screen pixels, so Direct3D does not
// transform them.
const DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// One row of the built-in looks; colours left 0 keep the element's defaults.
struct DefaultLook
{
    int type;
    // Element number within the control type; what it draws is fixed by the control, such as 3 for
    // the scroll bar's thumb.
    int index;
    RECT source;
    RECT border;
    bool hasBorder;
    DWORD format;
    D3DCOLOR text;
};

const DefaultLook kDefaultLooks[] = {
    { KEPGUI_CONTROL_STATIC, 0, {}, {}, false, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_BUTTON, 0, { 32, 16, 48, 32 }, { 3, 3, 3, 3 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_CHECKBOX, 0, { 48, 0, 64, 16 }, { 2, 2, 2, 2 }, true, 4, 0xFFFFFFFF },
    { KEPGUI_CONTROL_RADIOBUTTON, 0, { 48, 16, 64, 32 }, {}, false, 4, 0xFFFFFFFF },
    { KEPGUI_CONTROL_COMBOBOX, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_COMBOBOX, 1, { 96, 16, 112, 32 }, { 3, 3, 3, 3 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_COMBOBOX, 2, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFF000000 },
    { KEPGUI_CONTROL_COMBOBOX, 3, { 2, 2, 14, 14 }, {}, false, 0, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SLIDER, 0, { 112, 0, 128, 16 }, { 3, 0, 3, 0 }, true, 0, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SLIDER, 1, { 112, 16, 128, 32 }, { 3, 3, 3, 3 }, true, 0, 0xFFFFFFFF },
    { KEPGUI_CONTROL_GAUGE, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SCROLLBAR, 0, { 2, 2, 14, 14 }, {}, false, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SCROLLBAR, 1, { 80, 0, 96, 16 }, { 3, 3, 3, 3 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SCROLLBAR, 2, { 80, 16, 96, 32 }, { 3, 3, 3, 3 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_SCROLLBAR, 3, { 96, 0, 112, 16 }, { 3, 3, 3, 3 }, true, 5, 0xFFFFFFFF },
    { KEPGUI_CONTROL_EDITBOX, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFF000000 },
    { KEPGUI_CONTROL_IMEEDITBOX, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFF000000 },
    { KEPGUI_CONTROL_IMEEDITBOX, 1, { 2, 2, 14, 14 }, {}, false, 0, 0xFF000000 },
    { KEPGUI_CONTROL_IMEEDITBOX, 2, { 48, 0, 64, 16 }, { 2, 2, 2, 2 }, true, 5, 0xFF000000 },
    { KEPGUI_CONTROL_LISTBOX, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFF000000 },
    { KEPGUI_CONTROL_LISTBOX, 1, { 2, 2, 14, 14 }, {}, false, 0, 0xFFFFFFFF },
    { KEPGUI_CONTROL_CONTEXTMENU, 0, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFF000000 },
    { KEPGUI_CONTROL_CONTEXTMENU, 1, { 0, 16, 16, 32 }, { 2, 2, 2, 2 }, true, 0, 0xFFFFFFFF },
};

// The colours of the built-in looks that differ from white / 0xC8808080 / 0.
void ApplyDefaultColors(int type, int index, KepGuiElement* element)
{
    const D3DCOLOR kGreyText = 0xC8C8C8C8;
    // Type and index are packed into one number, which stays unique while indices are below 16.
    switch (type * 16 + index)
    {
    case KEPGUI_CONTROL_STATIC * 16:
        element->SetTextColor(kGreyText, KEPGUI_STATE_DISABLED);
        break;
    case KEPGUI_CONTROL_BUTTON * 16:
        element->SetColor(0x96FFFFFF, KEPGUI_STATE_NORMAL);
        element->SetColor(0xC8FFFFFF, KEPGUI_STATE_PRESSED);
        element->SetTextColor(0xFF000000, KEPGUI_STATE_OVER);
        break;
    case KEPGUI_CONTROL_CHECKBOX * 16:
    case KEPGUI_CONTROL_RADIOBUTTON * 16:
        element->SetColor(0x96FFFFFF, KEPGUI_STATE_NORMAL);
        element->SetColor(0xC8FFFFFF, KEPGUI_STATE_FOCUS);
        element->SetTextColor(kGreyText, KEPGUI_STATE_DISABLED);
        break;
    case KEPGUI_CONTROL_COMBOBOX * 16:
        element->SetColor(0x96C8C8C8, KEPGUI_STATE_NORMAL);
        element->SetColor(0xAAE6E6E6, KEPGUI_STATE_FOCUS);
        element->SetColor(0x46C8C8C8, KEPGUI_STATE_DISABLED);
        element->SetTextColor(0xFF000000, KEPGUI_STATE_OVER);
        element->SetTextColor(0xFF000000, KEPGUI_STATE_PRESSED);
        element->SetTextColor(kGreyText, KEPGUI_STATE_DISABLED);
        break;
    case KEPGUI_CONTROL_COMBOBOX * 16 + 1:
        element->SetColor(0x96FFFFFF, KEPGUI_STATE_NORMAL);
        element->SetColor(0xC8FFFFFF, KEPGUI_STATE_FOCUS);
        element->SetColor(0xFF969696, KEPGUI_STATE_PRESSED);
        element->SetColor(0x46FFFFFF, KEPGUI_STATE_DISABLED);
        element->SetTextColor(0xFF000000, KEPGUI_STATE_OVER);
        element->SetTextColor(0xFF000000, KEPGUI_STATE_PRESSED);
        element->SetTextColor(kGreyText, KEPGUI_STATE_DISABLED);
        break;
    case KEPGUI_CONTROL_COMBOBOX * 16 + 3:
    case KEPGUI_CONTROL_IMEEDITBOX * 16 + 2:
    case KEPGUI_CONTROL_LISTBOX * 16 + 1:
    case KEPGUI_CONTROL_CONTEXTMENU * 16 + 1:
    {
        const D3DCOLOR selection = type == KEPGUI_CONTROL_CONTEXTMENU ? 0x80638CFD : 0xFF638CFD;
        // Covers every state numbered from normal to pressed, so the order of the state constants
        // matters.
        for (int state = KEPGUI_STATE_NORMAL; state <= KEPGUI_STATE_PRESSED; ++state)
            element->SetColor(selection, state);
        break;
    }
    case KEPGUI_CONTROL_SLIDER * 16:
        element->SetColor(0x96FFFFFF, KEPGUI_STATE_NORMAL);
        element->SetColor(0xC8FFFFFF, KEPGUI_STATE_FOCUS);
        element->SetColor(0x46FFFFFF, KEPGUI_STATE_DISABLED);
        break;
    default:
        break;
    }
}
}

KepGuiDialog::KepGuiDialog()
    : m_mouseOverControl(nullptr), m_originX(0), m_originY(0), m_x(0), m_y(0), m_width(0), m_height(0),
      m_manager(nullptr), m_callback(nullptr), m_userContext(nullptr), m_rotateFocus(true), m_mouseX(0), m_mouseY(0),
      m_tooltipCandidate(false), m_hoverTime(0.0f), m_textTable(nullptr)
{
}

KepGuiDialog::~KepGuiDialog()
{
    RemoveAllControls();
    for (int index = 0; index < m_defaultElements.GetSize(); ++index)
        delete m_defaultElements[index];
    m_defaultElements.RemoveAll();
    m_textureSlots.RemoveAll();
    if (s_outermostDialog == this)
        s_outermostDialog = nullptr;
}

void KepGuiDialog::Init(const char* defaultTextureFile, KepGuiResManager* manager)
{
    // The manager must be set before the slot is filled, because the slot stores an index that the
    // manager hands out.
    m_manager = manager != nullptr ? manager : KepGuiResManager::GetInstance();
    if (defaultTextureFile != nullptr)
        SetTextureSlot(0, defaultTextureFile, false);
    else
        SetEmptyTextureSlot(0);
    // Comes last, since the looks refer to texture slot 0.
    InitDefaultElements();
}

void KepGuiDialog::InitDefaultElements()
{
    for (const DefaultLook& look : kDefaultLooks)
    {
        KepGuiElement element;
        element.SetFont(0, look.text, look.format);
        if (look.type != KEPGUI_CONTROL_STATIC)
            element.SetTexture(this, 0, &look.source, look.hasBorder ? &look.border : nullptr, 0, 0);
        ApplyDefaultColors(look.type, look.index, &element);
        if (look.type == KEPGUI_CONTROL_CHECKBOX || look.type == KEPGUI_CONTROL_RADIOBUTTON)
        {
            // The picture for the focus state lies 16 pixels to the right of the normal one: 48 to
            // 64 becomes 64 to 80.
            const RECT checked = { look.source.left + 16, look.source.top, look.source.right + 16, look.source.bottom };
            element.SetStateTexture(this, 0, &checked, nullptr, 0, 0, KEPGUI_STATE_FOCUS);
        }
        SetDefaultElement(look.type, look.index, &element);
    }
}

void KepGuiDialog::SetCallback(Callback callback, void* userContext)
{
    m_callback = callback;
    m_userContext = userContext;
}

void KepGuiDialog::ReleaseSharedDialog()
{
    if (s_sharedDialog == nullptr)
        return;
    KepGuiDialog* shared = s_sharedDialog;
    // Cleared before Release, so that nothing run by the release can reach the dialog through the
    // static pointer.
    s_sharedDialog = nullptr;
    shared->Release();
}

bool KepGuiDialog::LoadSharedDialog(const char* path, const char* extension)
{
    // The old shared dialog goes first, so a failed allocation leaves none at all.
    ReleaseSharedDialog();
    KepGuiDialog* dialog = new (std::nothrow) KepGuiDialog();
    if (dialog == nullptr)
        return false;
    dialog->Init(nullptr, nullptr);
    // Published before loading, and it stays in place whatever LoadFromFile returns.
    s_sharedDialog = dialog;
    return dialog->LoadFromFile(path, extension);
}

void KepGuiDialog::ResetForTests()
{
    ReleaseSharedDialog();
    // Dropped without OnFocusOut. The values here repeat the definitions at the top of the file
    // and have to change with them.
    s_focusControl = nullptr;
    s_openMenu = nullptr;
    s_outermostDialog = nullptr;
    s_tooltipPending = false;
    s_tooltipText.clear();
    s_tooltipAnchor = {};
    s_tooltipAnchorRect = {};
    s_tooltipTextColor = 0xFF000000;
    s_tooltipBackgroundColor = 0xFFFFFFE1;
    s_tooltipBorderColor = 0xFF000000;
    s_customFactory = nullptr;
    s_typeNames.clear();
}

KepGuiControl* KepGuiDialog::GetControlByName(const char* name, int type)
{
    if (name == nullptr)
        return nullptr;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiControl* control = m_controls[index];
        // Type and name must both match, letter case aside; of several matches the first in the
        // list wins.
        if (control->GetType() == type && lstrcmpiA(control->GetName(), name) == 0)
            return control;
    }
    return nullptr;
}

KepGuiControl* KepGuiDialog::GetControlOfType(int id, int type)
{
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiControl* control = m_controls[index];
        if (control->GetID() == id && control->GetType() == type)
            return control;
    }
    return nullptr;
}

void KepGuiDialog::SetGroupActive(int groupId, bool active)
{
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        if (m_controls[index]->GetGroupID() == groupId)
            m_controls[index]->SetActive(active);
    }
}

void KepGuiDialog::SetGroupVisible(int groupId, bool visible)
{
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        if (m_controls[index]->GetGroupID() == groupId)
            m_controls[index]->SetVisible(visible);
    }
}

// The result counts only the radio buttons of the group, in the order of m_controls. With a label,
// radio A and checked radio B the answer is 1, though B has control index 2; -1 means none is
// checked.
int KepGuiDialog::GetCheckedRadioIndex(int groupId)
{
    int position = 0;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiRadioButton* radio = m_controls[index]->AsRadioButton();
        if (radio == nullptr || m_controls[index]->GetGroupID() != groupId)
            continue;
        if (radio->GetChecked())
            return position;
        ++position;
    }
    return -1;
}

bool KepGuiDialog::SetCheckedRadioIndex(int groupId, int n)
{
    int position = 0;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiRadioButton* radio = m_controls[index]->AsRadioButton();
        if (radio == nullptr || m_controls[index]->GetGroupID() != groupId)
            continue;
        if (position == n)
        {
            // byUser is false, so the callback hears nothing, yet bound groups are still applied.
            radio->SetCheckedInGroup(true, true, false);
            return true;
        }
        ++position;
    }
    // n names no button of the group; the one checked before stays checked.
    return false;
}

void KepGuiDialog::ClearRadioGroup(int groupId)
{
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiRadioButton* radio = m_controls[index]->AsRadioButton();
        // Passing checked as false keeps SetCheckedInGroup from calling back into this method.
        // Each button also applies its bound groups as unchecked, before the newly checked one
        // applies its own.
        if (radio != nullptr && m_controls[index]->GetGroupID() == groupId)
            radio->SetCheckedInGroup(false, false, false);
    }
}

void KepGuiDialog::FitToControls()
{
    RECT all = {};
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        m_controls[index]->UpdateRects();
        const RECT* box = m_controls[index]->GetBoundingRect();
        if (index == 0)
            all = *box;
        else
            UnionRect(&all, &all, box);
    }
    // Only the size changes, not the position: boxes from 10 to 60 and from 40 to 120 give a width
    // of 110. Without controls both sizes are 0.
    m_width = all.right - all.left;
    m_height = all.bottom - all.top;
}

void KepGuiDialog::ApplyDefaultElements(KepGuiControl* control)
{
    for (int index = 0; index < m_defaultElements.GetSize(); ++index)
    {
        const KepGuiDefaultElement* record = m_defaultElements[index];
        if (record->m_type == control->GetType())
            control->SetElement(record->m_index, &record->m_element);
    }
}

bool KepGuiDialog::InitControl(KepGuiControl* control)
{
    if (control == nullptr)
        return false;
    // The looks go in before OnInit, so that OnInit finds the elements in place.
    ApplyDefaultElements(control);
    return control->OnInit();
}

// Takes over the control in either case: on failure it is released here, so the caller must not
// use it after a false result.
bool KepGuiDialog::AddControl(KepGuiControl* control)
{
    // The index is the place the control is about to get, so it has to be read before Add.
    control->SetIndex(m_controls.GetSize());
    if (FAILED(m_controls.Add(control)))
    {
        control->Release();
        return false;
    }
    control->UpdateRects();
    return true;
}

void KepGuiDialog::ReleaseFocusOfThisDialog()
{
    if (s_focusControl != nullptr && s_focusControl->IsInDialog(this))
        s_focusControl = nullptr;
}

void KepGuiDialog::RemoveAllControls()
{
    // Has to come before the loop, because IsInDialog is called on the focused control, which the
    // loop may release.
    ReleaseFocusOfThisDialog();
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiControl* control = m_controls[index];
        if (control == s_openMenu)
            s_openMenu = nullptr;
        control->Release();
    }
    m_controls.RemoveAll();
    m_mouseOverControl = nullptr;
}

void KepGuiDialog::SetTextureSlot(int slot, const char* file, bool multilingual)
{
    if (slot < 0)
        return;
    // Missing slots in between are filled with -1, which stands for no texture: setting slot 3 on
    // a list of 1 adds slots 1 to 3.
    while (m_textureSlots.GetSize() <= slot)
    {
        if (FAILED(m_textureSlots.Add(-1)))
            return;
    }
    m_textureSlots[slot] = m_manager != nullptr ? m_manager->AddTexture(file, multilingual) : -1;
}

void KepGuiDialog::SetEmptyTextureSlot(int slot)
{
    if (slot < 0)
        return;
    while (m_textureSlots.GetSize() <= slot)
    {
        if (FAILED(m_textureSlots.Add(-1)))
            return;
    }
    m_textureSlots[slot] = m_manager != nullptr ? m_manager->AddEmptyTexture() : -1;
}

int KepGuiDialog::AddTexture(const char* file, bool multilingual)
{
    const int slot = m_textureSlots.GetSize();
    SetTextureSlot(slot, file, multilingual);
    // A slot whose texture failed stays in the list; the caller gets -1 and the next call uses a
    // new slot.
    return slot < m_textureSlots.GetSize() && m_textureSlots[slot] >= 0 ? slot : -1;
}

IDirect3DTexture9* KepGuiDialog::GetTexture(int slot, unsigned* width, unsigned* height)
{
    if (m_manager == nullptr || slot < 0 || slot >= m_textureSlots.GetSize())
        return nullptr;
    IDirect3DTexture9* texture = m_manager->GetD3DTexture(m_textureSlots[slot]);
    if (texture == nullptr)
        return nullptr;
    // The size comes from the top mip level. On any failure width and height keep the caller's
    // values.
    D3DSURFACE_DESC description = {};
    if (FAILED(texture->GetLevelDesc(0, &description)))
        return nullptr;
    if (width != nullptr)
        *width = description.Width;
    if (height != nullptr)
        *height = description.Height;
    return texture;
}

bool KepGuiDialog::AddImage(const char* name, int slot, const RECT* xywh, const RECT* border)
{
    // A name already in use is refused, so the first image stays.
    if (name == nullptr || slot < 0 || slot >= m_textureSlots.GetSize() || m_images.count(name) != 0)
        return false;
    KepGuiImage image;
    image.m_name = name;
    // A slot number means something only in its own dialog, so the image remembers which one;
    // others may find it through the shared dialog.
    image.m_dialog = this;
    image.m_textureSlot = slot;
    // xywh carries a width in right and a height in bottom: 10, 20, 30, 40 becomes the rectangle
    // 10, 20, 40, 60.
    if (xywh != nullptr)
        SetRect(&image.m_source, xywh->left, xywh->top, xywh->left + xywh->right, xywh->top + xywh->bottom);
    if (border != nullptr)
        image.m_border = *border;
    m_images[name] = image;
    return true;
}

const KepGuiImage* KepGuiDialog::FindImage(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_images.find(name);
    if (found != m_images.end())
        return &found->second;
    // The second test ends the search at the shared dialog, which would otherwise call itself
    // forever.
    if (s_sharedDialog != nullptr && s_sharedDialog != this)
        return s_sharedDialog->FindImage(name);
    return nullptr;
}

void KepGuiDialog::SetDefaultElement(int type, int index, const KepGuiElement* element)
{
    if (element == nullptr)
        return;
    for (int position = 0; position < m_defaultElements.GetSize(); ++position)
    {
        KepGuiDefaultElement* record = m_defaultElements[position];
        if (record->m_type == type && record->m_index == index)
        {
            // One record per type and index, so a later look replaces the built-in one. The
            // element is copied, and the caller may pass a local.
            record->m_element = *element;
            return;
        }
    }
    KepGuiDefaultElement* record = new (std::nothrow) KepGuiDefaultElement{ type, index, *element };
    if (record != nullptr && FAILED(m_defaultElements.Add(record)))
        delete record;
}

const wchar_t* KepGuiDialog::LookupText(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    // The dialog's own table goes first, so it can override texts of the shared dialog.
    const wchar_t* text = m_textTable != nullptr ? m_textTable->GetText(key) : nullptr;
    if (text != nullptr)
        return text;
    if (s_sharedDialog != nullptr && s_sharedDialog != this)
        return s_sharedDialog->LookupText(key);
    return nullptr;
}

KepGuiFontNode* KepGuiDialog::GetFont(int index) const
{
    return m_manager != nullptr ? m_manager->GetFont(index) : nullptr;
}

IDirect3DDevice9* KepGuiDialog::GetDevice() const
{
    return m_manager != nullptr ? m_manager->GetDevice() : nullptr;
}

// Without a manager the size is 0 by 0.
void KepGuiDialog::GetScreenSize(int* width, int* height) const
{
    *width = m_manager != nullptr ? m_manager->GetScreenWidth() : 0;
    *height = m_manager != nullptr ? m_manager->GetScreenHeight() : 0;
}

void KepGuiDialog::SendEvent(UINT event, bool byUser, KepGuiControl* control)
{
    // Changes made by code are dropped here, not in the controls, so a callback can set values
    // with byUser false without being called again.
    if (m_callback == nullptr || !byUser)
        return;
    m_callback(event, control != nullptr ? control->GetID() : -1, control, m_userContext);
}

void KepGuiDialog::RequestFocus(KepGuiControl* control)
{
    if (control == s_focusControl)
        return;
    // A control that cannot take the focus leaves it where it was; null skips the test and takes
    // the focus away.
    if (control != nullptr && !control->CanHaveFocus())
        return;
    if (s_focusControl != nullptr)
        s_focusControl->OnFocusOut();
    if (control != nullptr)
        control->OnFocusIn();
    // Set last, so during OnFocusOut and OnFocusIn the static still names the old control.
    s_focusControl = control;
}

void KepGuiDialog::ClearFocus()
{
    if (s_focusControl != nullptr)
        s_focusControl->OnFocusOut();
    s_focusControl = nullptr;
    // Unlike RequestFocus with null, this gives up the mouse capture as well.
    ReleaseCapture();
}

void KepGuiDialog::OpenContextMenu(KepGuiControl* menu, int x, int y)
{
    if (menu == nullptr || menu == s_openMenu)
        return;
    // One menu is open at a time across all dialogs, so the old one closes first.
    if (s_openMenu != nullptr)
        s_openMenu->SetActive(false);
    s_openMenu = menu;
    // The menu opens to the left of the point: at x 300 with a width of 120 it starts at 180. It
    // is placed and laid out before SetActive, so that it appears in its new place.
    menu->SetPosition(x - menu->GetWidth(), y);
    menu->UpdateRects();
    menu->SetActive(true);
}

void KepGuiDialog::CloseContextMenu()
{
    if (s_openMenu != nullptr)
        s_openMenu->SetActive(false);
    s_openMenu = nullptr;
}

void KepGuiDialog::SetTooltipColors(D3DCOLOR text, D3DCOLOR background, D3DCOLOR border)
{
    s_tooltipTextColor = text;
    s_tooltipBackgroundColor = background;
    s_tooltipBorderColor = border;
}

void KepGuiDialog::RegisterControlTypeName(const char* name, int typeId)
{
    // Registering a name again replaces its type.
    if (name != nullptr)
        s_typeNames[name] = typeId;
}

int KepGuiDialog::GetRegisteredControlType(const char* name)
{
    // A null or unknown name leads to end() and gives -1, so -1 is no usable type id.
    const auto found = name != nullptr ? s_typeNames.find(name) : s_typeNames.end();
    return found != s_typeNames.end() ? found->second : -1;
}
