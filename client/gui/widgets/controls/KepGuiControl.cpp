/*
 * Gives the widgets their shared behaviour: a control fills itself from a layout template, keeps
 * the elements that hold its looks, and boils its flags down to one state. LoadFromXml creates and
 * dresses the elements, and OnDialogLoaded then finds the context menu by name, once the dialog
 * can be searched. After that, input handlers and setters change flags, Update adds up time, and
 * UpdateState picks the state and restarts that time when the state changes. A right click goes
 * from HandleMouse through OpenContextMenu to the dialog.
 */
#include "client/gui/widgets/controls/KepGuiControl.h"

#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiImage.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepXmlParser.h"

#include <new>

HWND GetEngineWindow()
{
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    IKepEngine* engine = manager != nullptr ? manager->GetEngine() : nullptr;
    return engine != nullptr ? engine->GetWindowHandle() : nullptr;
}

int GetWheelScrollLines(int page)
{
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        return 3;
    // WHEEL_PAGESCROLL is the largest UINT, so it must be caught before the cap below, which would
    // turn it into 100 lines.
    if (lines == WHEEL_PAGESCROLL)
        return page;
    // Capped so that notches x lines cannot overflow.
    return lines > 100 ? 100 : static_cast<int>(lines);
}

// KEPGUI_CONTROL_BUTTON is a starting value that other kinds of control have to replace in m_type.
// Starting in the hidden state makes the first UpdateState of a visible control count as a change.
KepGuiControl::KepGuiControl(KepGuiDialog* dialog)
    : m_id(-1), m_groupId(0), m_type(KEPGUI_CONTROL_BUTTON), m_hotkey(0), m_enabled(true), m_pressed(false),
      m_boundingBox(), m_currentState(KEPGUI_STATE_HIDDEN), m_stage(0), m_bindStage(false), m_debugFrame(false),
      m_mouseOver(false), m_hasFocus(false), m_x(0), m_y(0), m_width(0), m_height(0), m_dialog(dialog),
      m_hostDialog(nullptr), m_index(0), m_contextMenu(nullptr), m_contextMenuEnabled(true)
{
}

KepGuiControl::~KepGuiControl()
{
    // The control owns its elements; the dialogs and the context menu are borrowed pointers and
    // are left alone.
    for (int index = 0; index < m_elements.GetSize(); ++index)
        delete m_elements[index];
    m_elements.RemoveAll();
}

bool KepGuiControl::Update(float seconds)
{
    m_stateTime += seconds;
    return KepGameObj::Update(seconds);
}

void KepGuiControl::UpdateRects()
{
    SetRect(&m_boundingBox, m_x, m_y, m_x + m_width, m_y + m_height);
}

// Loads in a fixed order: element 0 and its font, extra elements copied from it, the looks of each
// row, then the flags. A false return leaves the control partly loaded, with what was set so far
// still in place.
bool KepGuiControl::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    Create(nullptr);
    m_name = name != nullptr ? name : "";
    m_x = controlTemplate->m_x;
    m_y = controlTemplate->m_y;
    UpdateRects();
    m_width = controlTemplate->m_w;
    m_height = controlTemplate->m_h;
    UpdateRects();
    if (GetElement(0) == nullptr && FAILED(SetElement(0, nullptr)))
        return false;
    // Set before the copies below, so that extra elements inherit the font; the text alignment
    // further down reaches one element only.
    GetElement(0)->SetFont(controlTemplate->m_fontIndex, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);
    const int rowCount = static_cast<int>(controlTemplate->m_rows.size());
    // With one element and three rows, SetElement(2) appends two elements and both become copies
    // of the first. A control that refuses extra elements fails in the loop below when the layout
    // has more rows than it has elements.
    if (rowCount > m_elements.GetSize() && AllowsExtraElements())
    {
        const KepGuiElement first = *GetElement(0);
        if (FAILED(SetElement(rowCount - 1, &first)))
            return false;
        for (int index = 1; index < rowCount; ++index)
            *m_elements[index] = first;
    }
    for (int row = 0; row < rowCount; ++row)
    {
        if (row >= m_elements.GetSize() || m_elements[row] == nullptr)
            return false;
        ApplyRow(row, controlTemplate->m_rows[row]);
    }
    bool debugFrame = false;
    if (parser != nullptr && parser->GetBool("Debug", false, &debugFrame))
        m_debugFrame = debugFrame;
    // Has to precede SetStage: GetElement(0) answers with the current stage's element, so a later
    // call could align another one.
    GetElement(0)->SetTextAlign(controlTemplate->m_textAlignX, controlTemplate->m_textAlignY,
                                controlTemplate->m_wordWrap);
    m_groupId = controlTemplate->m_groupId;
    m_menuName = controlTemplate->m_menu;
    SetTooltip(controlTemplate->m_tooltip);
    m_hotkey = controlTemplate->m_hotkey;
    // The elements exist by now, so a stage the layout names can be accepted; one outside them
    // leaves m_stage as it was.
    SetStage(controlTemplate->m_stage);
    m_bindStage = controlTemplate->m_bindStage;
    SetEnabled(controlTemplate->m_enabledState);
    SetActive(controlTemplate->m_enable);
    return true;
}

// Lays one template row over one element. The caller has checked that the element exists. States
// without an image keep the texture they had, while colours and scaling are replaced for each
// state.
void KepGuiControl::ApplyRow(int row, const KepGuiElementRow& values)
{
    KepGuiElement* element = m_elements[row];
    element->SetColors(0xFFFFFFFF, 0xC8808080, 0);
    element->SetTextColors(0xFFFFFFFF, 0xC8808080, 0);
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
    {
        const KepGuiImage* image = values.m_image[state];
        if (image != nullptr)
            element->SetStateTexture(image->m_dialog, image->m_textureSlot, &image->m_source,
                                     KepGuiImageHasBorder(*image) ? &image->m_border : nullptr, values.m_xOffset[state],
                                     values.m_yOffset[state], state);
        element->SetColor(values.m_color[state], state);
        element->SetTextColor(values.m_textColor[state], state);
        element->SetScale(state, values.m_scale[state]);
        // Effects belong to the control and not to the element, so a blink in any row applies to
        // the whole control in that state. Period 0 and alternate -1 ask SetStateBlink for its
        // defaults.
        if (values.m_fx[state] == 5)
            SetStateBlink(state, true, 0.0f, -1);
        // Two zero speeds select the default drift in SetElementTiling.
        if (values.m_tiling[state])
            SetElementTiling(state, 0.0f, 0.0f, row);
    }
}

bool KepGuiControl::OnDialogLoaded()
{
    if (m_menuName.empty() || m_dialog == nullptr)
        return true;
    // Looked up here and not in LoadFromXml, so the menu may stand after this control in the
    // layout. A name that finds nothing leaves no menu, and loading still succeeds.
    KepGuiControl* menu = m_dialog->GetControlByName(m_menuName.c_str(), KEPGUI_CONTROL_CONTEXTMENU);
    m_contextMenu = menu;
    return true;
}

// Clears the flags directly, so a derived class's OnMouseLeave and OnFocusOut do not run.
// m_pressed and the control's own m_currentState are kept.
void KepGuiControl::Refresh()
{
    m_mouseOver = false;
    m_hasFocus = false;
    for (int index = 0; index < m_elements.GetSize(); ++index)
    {
        if (m_elements[index] != nullptr)
            m_elements[index]->m_currentState = KEPGUI_STATE_HIDDEN;
    }
}

bool KepGuiControl::MsgProc(UINT, WPARAM, LPARAM)
{
    return false;
}

bool KepGuiControl::HandleKeyboard(UINT, WPARAM, LPARAM)
{
    return false;
}

// Returns false even when the menu opens. An override that wants the right-click menu has to call
// this or OpenContextMenu itself.
bool KepGuiControl::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    if (message == WM_RBUTTONUP)
        OpenContextMenu(x, y);
    return false;
}

bool KepGuiControl::ContainsPoint(int x, int y)
{
    const POINT point = { x, y };
    // PtInRect leaves out the right and bottom edges: with m_x 10 and m_width 20, x from 10 to 29
    // is inside and 30 is not.
    return PtInRect(&m_boundingBox, point) != FALSE;
}

void KepGuiControl::SetElementColor(D3DCOLOR color, int state, int element)
{
    if (element < 0 || element >= m_elements.GetSize() || m_elements[element] == nullptr)
        return;
    // A negative state colours them all, disabled and hidden included.
    if (state < 0)
    {
        m_elements[element]->SetColors(color, color, color);
        return;
    }
    m_elements[element]->SetColor(color, state);
}

void KepGuiControl::SetTextColor(D3DCOLOR color, int state)
{
    if (m_elements.GetSize() == 0 || m_elements[0] == nullptr)
        return;
    if (state < 0)
    {
        m_elements[0]->SetTextColors(color, color, color);
        return;
    }
    m_elements[0]->SetTextColor(color, state);
}

// Index 0 means the current stage, other indices are plain positions. With m_stage 2, index 0
// gives element 2 and index 1 gives element 1. SetElement does no such mapping.
KepGuiElement* KepGuiControl::GetElement(int index)
{
    const int position = index == 0 ? m_stage : index;
    if (position < 0 || position >= m_elements.GetSize())
        return nullptr;
    return m_elements[position];
}

// Grows the list up to index with default elements, then copies the given one in; null only makes
// sure the slot exists. Elements added before a failure stay in the list.
HRESULT KepGuiControl::SetElement(int index, const KepGuiElement* element)
{
    if (index < 0)
        return E_INVALIDARG;
    while (m_elements.GetSize() <= index)
    {
        KepGuiElement* added = new (std::nothrow) KepGuiElement();
        if (added == nullptr)
            return E_OUTOFMEMORY;
        // The list did not take the new element, so it must be freed here or it would leak.
        if (FAILED(m_elements.Add(added)))
        {
            delete added;
            return E_OUTOFMEMORY;
        }
    }
    if (element != nullptr)
        *m_elements[index] = *element;
    return S_OK;
}

// The first matching test wins, so a disabled control looks disabled even while pressed or
// hovered, and hover hides focus. The clock restarts only on a real change, which lets timed
// effects run on while the state lasts.
int KepGuiControl::UpdateState()
{
    int state = KEPGUI_STATE_NORMAL;
    if (!IsVisible())
        state = KEPGUI_STATE_HIDDEN;
    else if (!m_enabled)
        state = KEPGUI_STATE_DISABLED;
    else if (m_pressed)
        state = KEPGUI_STATE_PRESSED;
    else if (m_mouseOver)
        state = KEPGUI_STATE_OVER;
    else if (m_hasFocus)
        state = KEPGUI_STATE_FOCUS;
    if (state != m_currentState)
    {
        m_currentState = state;
        m_stateTime = 0.0f;
    }
    return state;
}

void KepGuiControl::SetElementScale(int state, bool scale, int element)
{
    if (element >= 0 && element < m_elements.GetSize() && m_elements[element] != nullptr)
        m_elements[element]->SetScale(state, scale);
}

void KepGuiControl::SetElementTiling(int state, float speedX, float speedY, int element)
{
    if (element < 0 || element >= m_elements.GetSize() || m_elements[element] == nullptr)
        return;
    // Zero for both speeds means the default, a drift of 30 pixels a second to the left and down,
    // so a motionless pattern cannot be asked for here.
    if (speedX == 0.0f && speedY == 0.0f)
    {
        speedX = -30.0f;
        speedY = 30.0f;
    }
    m_elements[element]->SetTiling(state, speedX, speedY);
}

void KepGuiControl::ClearElementTiling(int state)
{
    if (m_elements.GetSize() > 0 && m_elements[0] != nullptr)
        m_elements[0]->ClearTiling(state);
}

void KepGuiControl::ClearStateEffect(int state)
{
    // The bound is inclusive because m_stateEffects has one slot more than there are states.
    if (state >= 0 && state <= KEPGUI_STATE_COUNT)
        m_stateEffects[state] = KepGuiStateEffect();
}

void KepGuiControl::SetStateBlink(int state, bool on, float period, int alternateState)
{
    if (state < 0 || state > KEPGUI_STATE_COUNT)
        return;
    ClearStateEffect(state);
    KepGuiStateEffect& effect = m_stateEffects[state];
    effect.m_type = 5;
    effect.m_on = on;
    // A period of zero or less becomes half a second. Without an alternate state, the normal state
    // alternates with state 1 and the others with state 0.
    effect.m_period = period <= 0.0f ? 0.5f : period;
    effect.m_alternateState = alternateState >= 0 ? alternateState : (state == KEPGUI_STATE_NORMAL ? 1 : 0);
}

void KepGuiControl::SetStage(int index)
{
    if (index >= 0 && index < m_elements.GetSize())
        m_stage = index;
}

// With three elements at stage 2, wrap goes back to 0 and returns true; without wrap the stage
// stays 2 and the result is false.
bool KepGuiControl::NextStage(bool wrap)
{
    if (m_stage + 1 < m_elements.GetSize())
    {
        ++m_stage;
        return true;
    }
    if (!wrap)
        return false;
    m_stage = 0;
    return true;
}

void KepGuiControl::SetElementImage(const char* imageName, int element)
{
    if (m_dialog == nullptr || element < 0 || element >= m_elements.GetSize() || m_elements[element] == nullptr)
        return;
    // An unknown name keeps the present images; a known one is put in each state, and the offsets
    // stay.
    const KepGuiImage* image = m_dialog->FindImage(imageName);
    if (image == nullptr)
        return;
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        m_elements[element]->SetStateImage(image, state);
}

void KepGuiControl::SetTooltip(const wchar_t* text)
{
    if (text != nullptr)
        m_tooltip = text;
}

bool KepGuiControl::OpenContextMenu(int x, int y)
{
    if (m_contextMenu == nullptr || !m_contextMenuEnabled || m_dialog == nullptr)
        return false;
    KepGuiContextMenu* menu = m_contextMenu->AsContextMenu();
    // Set before opening, because several controls can name the same menu and the owner tells
    // which one was clicked.
    if (menu != nullptr)
        menu->SetOwnerControl(this);
    KepGuiDialog::OpenContextMenu(m_contextMenu, x, y);
    // Asked for after opening, since the menu's CanHaveFocus needs it to be visible.
    KepGuiDialog::RequestFocus(m_contextMenu);
    return true;
}

IDirect3DDevice9* KepGuiControl::GetDevice()
{
    return m_dialog != nullptr ? m_dialog->GetDevice() : nullptr;
}
