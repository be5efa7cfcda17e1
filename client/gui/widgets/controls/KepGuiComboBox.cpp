/*
 * Shows the selected item in a box and lets the user pick another from a drop-down list, by mouse,
 * wheel, keys or hotkey. Two indices carry the state: m_selected is the choice shown in the box,
 * m_focused the highlighted row, and hovering moves only the second. UpdateRects computes the box,
 * button, list and scroll bar areas, while Render places the single rows, and the mouse code tests
 * against the places the last Render left. Changes reach the dialog as events whose flag tells
 * user actions from calls by code.
 */
#include "client/gui/widgets/controls/KepGuiComboBox.h"

#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "engine/include/IKepXmlParser.h"

#include <tinyxml.h>

#include <cwchar>
#include <new>

namespace
{
const int kTextUnits = 256;
// Longer texts are read whole and cut to the item's size.
const int kReadUnits = 1024;
const int kDropDownPadding = 3;

bool Contains(const RECT& rect, int x, int y)
{
    // PtInRect counts the right and bottom edges as outside, so a point on the border of two
    // touching rows belongs to the lower one alone.
    const POINT point = { x, y };
    return PtInRect(&rect, point) != FALSE;
}
}

// The scroll bar may be null when memory runs out. OnInit then fails, and the other methods check
// the pointer before use.
KepGuiComboBox::KepGuiComboBox(KepGuiDialog* dialog)
    : KepGuiButton(dialog), m_selected(-1), m_focused(-1), m_dropHeight(0),
      m_scrollBar(new (std::nothrow) KepGuiScrollBar(dialog)), m_scrollBarWidth(16), m_opened(false),
      m_showDropButton(true), m_textRect(), m_buttonRect(), m_dropdownRect(), m_dropdownTextRect(), m_itemHeight(0),
      m_itemSpacing(2)
{
    m_type = KEPGUI_CONTROL_COMBOBOX;
}

KepGuiComboBox::~KepGuiComboBox()
{
    // Must come before the release below, since RemoveAllItems still uses the scroll bar.
    RemoveAllItems();
    if (m_scrollBar != nullptr)
        m_scrollBar->Release();
}

const KepGuiComboBoxItem* KepGuiComboBox::GetItem(int index) const
{
    return index >= 0 && index < m_items.GetSize() ? m_items[index] : nullptr;
}

HRESULT KepGuiComboBox::AddItem(const wchar_t* text, int data)
{
    if (text == nullptr)
        return E_INVALIDARG;
    KepGuiComboBoxItem* item = new (std::nothrow) KepGuiComboBoxItem();
    if (item == nullptr)
        return E_OUTOFMEMORY;
    wcsncpy(item->m_text, text, kTextUnits - 1);
    // wcsncpy writes no terminator when the text fills the count, so the last unit is set by hand.
    // Texts over 255 units are cut.
    item->m_text[kTextUnits - 1] = L'\0';
    item->m_data = data;
    if (FAILED(m_items.Add(item)))
    {
        // The array did not take the item, so nothing else would free it.
        delete item;
        return E_OUTOFMEMORY;
    }
    if (m_scrollBar != nullptr)
        m_scrollBar->SetTrackRange(0, m_items.GetSize());
    // The first item of an empty list becomes the selection at once, reported as not made by the
    // user.
    if (m_items.GetSize() == 1)
    {
        m_selected = 0;
        m_focused = 0;
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, false, this);
    }
    // Without a fixed height the list is as tall as its items, so a change in their number needs a
    // new layout.
    if (m_dropHeight <= 0)
        UpdateRects();
    return S_OK;
}

void KepGuiComboBox::RemoveAllItems()
{
    for (int index = 0; index < m_items.GetSize(); ++index)
        delete m_items[index];
    m_items.RemoveAll();
    if (m_scrollBar != nullptr)
        m_scrollBar->SetTrackRange(0, 1);
    // In both indices -1 stands for no item; code that reads an item through them must check the
    // range first.
    m_selected = -1;
    m_focused = -1;
    if (m_dropHeight <= 0)
        UpdateRects();
}

HRESULT KepGuiComboBox::SetSelectedByIndex(int index)
{
    // A negative index would later index the items.
    if (index < 0 || index >= m_items.GetSize())
        return E_INVALIDARG;
    // The event goes out even when the index was already selected, so a handler that calls back in
    // here must guard against looping.
    m_selected = index;
    m_focused = index;
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, false, this);
    return S_OK;
}

void KepGuiComboBox::SetItemsTextColor(D3DCOLOR color)
{
    // Colours the box and the list; the highlight, element 3, keeps its own text colour.
    for (int index : { 0, 2 })
    {
        KepGuiElement* element = GetElement(index);
        if (element != nullptr)
            element->SetTextColor(color, KEPGUI_STATE_NORMAL);
    }
}

void KepGuiComboBox::SetDropDownOpen(bool open)
{
    // Closing a closed list sends nothing, so the paths that close it may overlap. One event
    // serves opening and closing, and a handler tells them apart by IsDropDownOpen.
    if (open == m_opened)
        return;
    m_opened = open;
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_DROPDOWN, true, this);
}

bool KepGuiComboBox::OnInit()
{
    return m_scrollBar != nullptr && m_dialog != nullptr && m_dialog->InitControl(m_scrollBar);
}

bool KepGuiComboBox::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiStatic::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (parser != nullptr && !ReadItems(parser))
        return false;
    KepGuiElement* box = GetElement(0);
    // The list and its highlight follow the box's alignment, so a text does not shift when its row
    // is highlighted or chosen.
    for (int index : { 2, 3 })
    {
        KepGuiElement* element = GetElement(index);
        if (box != nullptr && element != nullptr)
            element->SetTextAlign(box->m_textAlignX, box->m_textAlignY, false);
    }
    if (parser != nullptr)
    {
        // A DropHeight of zero or less sizes the list by its items. Both values feed UpdateRects,
        // which therefore runs after them.
        parser->QueryInt("DropHeight", &m_dropHeight);
        parser->QueryBool("ShowDropButton", &m_showDropButton);
    }
    UpdateRects();
    return true;
}

bool KepGuiComboBox::ReadItems(IKepXmlParser* parser)
{
    TiXmlNode* node = parser->GetCurrentNode();
    if (node == nullptr)
        return true;
    bool loaded = true;
    for (TiXmlElement* item = node->FirstChildElement("Item"); item != nullptr && loaded;
         item = item->NextSiblingElement("Item"))
    {
        // The parser's queries read its current node, so each item is made current in turn. The
        // control's own node is put back after the loop, even on failure, because LoadFromXml goes
        // on to read attributes from it.
        parser->SetCurrentNode(item);
        wchar_t text[kReadUnits];
        char key[kTextUnits];
        const wchar_t* itemText = nullptr;
        // A literal Text wins over a TextID, and an item with neither is passed over without an
        // error. The size is given in bytes, not in characters.
        if (parser->QueryWString("Text", text, sizeof(text)))
            itemText = text;
        else if (parser->QueryString("TextID", key, sizeof(key)))
        {
            itemText = m_dialog != nullptr ? m_dialog->LookupText(key) : nullptr;
            if (itemText == nullptr)
            {
                KepGuiReportUnknown("KepGuiComboBox", 71, "TextID", key);
                // An unknown key ends the loop and fails the whole load; items added before it
                // stay until the control is emptied or destroyed.
                loaded = false;
            }
        }
        if (loaded && itemText != nullptr && FAILED(AddItem(itemText, 0)))
            loaded = false;
    }
    parser->SetCurrentNode(node);
    return loaded;
}

void KepGuiComboBox::UpdateRects()
{
    KepGuiButton::UpdateRects();
    KepGuiElement* listElement = GetElement(2);
    KepGuiFontNode* font =
        listElement != nullptr && m_dialog != nullptr ? m_dialog->GetFont(listElement->m_fontIndex) : nullptr;
    const int fontHeight = font != nullptr ? font->GetHeight() : 0;
    // Without a font the previous row height stays, which is zero at first.
    if (fontHeight > 0)
        m_itemHeight = fontHeight + m_itemSpacing;

    const RECT& box = m_boundingBox;
    const int boxHeight = box.bottom - box.top;
    m_buttonRect = box;
    // The drop button is a square at the right end. A box from 100 to 300 and 20 high gives the
    // button 280 to 300 and the text 100 to 280; with the button hidden its width is zero and the
    // text takes the whole box.
    m_buttonRect.left = m_showDropButton ? box.right - boxHeight : box.right;
    m_textRect = box;
    m_textRect.right = m_buttonRect.left;

    m_dropdownRect = box;
    // One pixel less than the box height makes the list overlap the box's bottom edge, leaving no
    // gap.
    OffsetRect(&m_dropdownRect, 0, boxHeight - 1);
    // The last row needs no spacing after it. Four items with a font height of 14 and spacing 2
    // have rows of 16, so the list is 4 * 16 - 2 + 6 = 68 high. A fixed DropHeight is instead
    // added to the box height: 100 under a box of 20 gives 120.
    if (m_dropHeight <= 0)
        m_dropdownRect.bottom =
            m_dropdownRect.top + m_items.GetSize() * m_itemHeight - m_itemSpacing + 2 * kDropDownPadding;
    else
        m_dropdownRect.bottom += m_dropHeight;
    // Keeps a strip as wide as the button free for the scroll bar, which is placed at the list's
    // right edge.
    m_dropdownRect.right -= m_buttonRect.right - m_buttonRect.left;
    m_dropdownTextRect = m_dropdownRect;
    InflateRect(&m_dropdownTextRect, -kDropDownPadding, -kDropDownPadding);

    if (m_scrollBar == nullptr)
        return;
    m_scrollBar->SetPosition(m_dropdownRect.right, m_dropdownRect.top + 2);
    m_scrollBar->SetSize(m_scrollBarWidth, m_dropdownRect.bottom - m_dropdownRect.top - 2);
    // Beyond this point the row height is a divisor, and a font height above zero ensures that it
    // is not zero.
    if (fontHeight <= 0)
        return;
    // The spacing is added back because the last row lacks it. In the list of 68 the text area is
    // 62 high, and (2 + 62) / 16 gives 4 rows, where 62 / 16 would give 3.
    m_scrollBar->SetVisibleCount((m_itemSpacing + m_dropdownTextRect.bottom - m_dropdownTextRect.top) / m_itemHeight);
    m_scrollBar->ScrollIntoView(m_selected);
}

bool KepGuiComboBox::DropDownContains(int x, int y) const
{
    return Contains(m_dropdownRect, x, y);
}

void KepGuiComboBox::MoveSelection(int index)
{
    m_focused = index;
    m_selected = index;
    if (!m_opened && m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, true, this);
}

void KepGuiComboBox::CloseAndReport(bool selectionEvent)
{
    // The selection is reported while the list still counts as open; the drop-down event follows.
    if (selectionEvent && m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, true, this);
    SetDropDownOpen(false);
}

bool KepGuiComboBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    // An open list offers keys to its scroll bar first, and those it takes do not reach the
    // selection below.
    if (m_opened && m_scrollBar != nullptr && m_scrollBar->HandleKeyboard(message, wParam, lParam))
        return true;
    if (message != WM_KEYDOWN)
        return false;
    switch (wParam)
    {
    case VK_RETURN:
    {
        if (!m_opened)
            return false;
        // Hovering may have moved the highlight away from the selection. Enter takes the
        // highlighted row and reports it only if it differs.
        const bool changed = m_selected != m_focused;
        m_selected = m_focused;
        CloseAndReport(changed);
        KepGuiDialog::ClearFocus();
        return true;
    }
    case VK_LEFT:
    case VK_UP:
        // At either end of the list the key does nothing but still counts as handled.
        if (m_focused > 0)
            MoveSelection(m_focused - 1);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        if (m_focused + 1 < m_items.GetSize())
            MoveSelection(m_focused + 1);
        return true;
    case VK_F4:
        // Held down, the key would open and close the list every repeat.
        if ((lParam & (1 << 30)) != 0)
            return true;
        SetDropDownOpen(!m_opened);
        if (!m_opened)
        {
            if (m_dialog != nullptr)
                m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, true, this);
            KepGuiDialog::ClearFocus();
        }
        return true;
    default:
        return false;
    }
}

// Handles a left press that missed the box. In the open list it chooses the row under the mouse;
// elsewhere it closes the list and returns false, leaving the press unhandled.
bool KepGuiComboBox::PressOutside(int x, int y)
{
    bool handled = false;
    if (m_opened && DropDownContains(x, y))
    {
        // Rows above the scroll position are not shown, so the search starts at the first one that
        // can be.
        const int first = m_scrollBar != nullptr ? m_scrollBar->GetTrackPos() : 0;
        for (int index = first < 0 ? 0 : first; index < m_items.GetSize(); ++index)
        {
            const KepGuiComboBoxItem* item = m_items[index];
            if (item->m_visible && Contains(item->m_hit, x, y))
            {
                m_selected = index;
                m_focused = index;
                CloseAndReport(true);
                break;
            }
        }
        // A press on the list's padding is taken as well, though it chooses no row.
        handled = true;
    }
    else if (m_opened)
    {
        // Drops a highlight left by hovering, so the next key step starts from the real selection.
        m_focused = m_selected;
        CloseAndReport(true);
    }
    m_pressed = false;
    KepGuiDialog::ClearFocus();
    return handled;
}

bool KepGuiComboBox::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    // Closed, the bar lies hidden under the controls below the box.
    if (m_opened && m_scrollBar != nullptr && m_scrollBar->HandleMouse(message, x, y, wParam, lParam))
        return true;
    switch (message)
    {
    case WM_MOUSEMOVE:
        if (!m_opened || !DropDownContains(x, y))
            return false;
        // Only the highlight follows the mouse; the selection waits for a press or Enter.
        for (int index = 0; index < m_items.GetSize(); ++index)
        {
            if (m_items[index]->m_visible && Contains(m_items[index]->m_hit, x, y))
                m_focused = index;
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!ContainsPoint(x, y))
            return PressOutside(x, y);
        m_pressed = true;
        SetCapture(GetEngineWindow());
        if (!m_hasFocus)
            KepGuiDialog::RequestFocus(this);
        // The list opens only with the focus held, because losing the focus is what closes it when
        // the user turns to another control.
        if (!m_hasFocus)
            return true;
        SetDropDownOpen(!m_opened);
        if (!m_opened)
            KepGuiDialog::ClearFocus();
        return true;
    case WM_LBUTTONUP:
        if (!m_pressed || !ContainsPoint(x, y))
            return false;
        m_pressed = false;
        ReleaseCapture();
        return true;
    case WM_MOUSEWHEEL:
    {
        // The wheel distance is a signed 16-bit value: -240 gives -2 steps, and less than one full
        // notch gives 0. An open list scrolls by steps times lines, negated since turning the
        // wheel forward moves up. A closed one moves a single item however large the step count.
        const int steps = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
        if (m_opened)
        {
            if (m_scrollBar != nullptr)
                m_scrollBar->Scroll(-steps * GetWheelScrollLines(m_scrollBar->GetPageSize()));
        }
        else if (steps > 0 && m_focused > 0)
            MoveSelection(m_focused - 1);
        else if (steps < 0 && m_focused + 1 < m_items.GetSize())
            MoveSelection(m_focused + 1);
        return true;
    }
    default:
        return KepGuiControl::HandleMouse(message, x, y, wParam, lParam);
    }
}

void KepGuiComboBox::OnHotkey()
{
    if (m_opened || m_selected < 0 || m_items.GetSize() == 0)
        return;
    // Steps through the items and wraps round: with three items, 2 is followed by 0.
    m_selected = m_selected + 1 < m_items.GetSize() ? m_selected + 1 : 0;
    m_focused = m_selected;
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, true, this);
}

void KepGuiComboBox::OnFocusOut()
{
    m_hasFocus = false;
    SetDropDownOpen(false);
}

// Gives each row from the scroll position on its hit area and marks those that fit. RenderItems
// and the mouse code both depend on these marks.
void KepGuiComboBox::LayOutItems()
{
    const int first = m_scrollBar != nullptr ? m_scrollBar->GetTrackPos() : 0;
    int top = m_dropdownTextRect.top;
    bool fits = true;
    for (int index = 0; index < m_items.GetSize(); ++index)
    {
        KepGuiComboBoxItem* item = m_items[index];
        // Rows above the scroll position keep no stale place the mouse could hit.
        if (index < first)
        {
            item->m_visible = false;
            continue;
        }
        // Leaving the spacing off the last row matches the height from UpdateRects: four rows of
        // 16 end at 62, just the text area's height.
        const int bottom = top + m_itemHeight - (index + 1 == m_items.GetSize() ? m_itemSpacing : 0);
        SetRect(&item->m_hit, m_dropdownTextRect.left, top, m_dropdownTextRect.right, bottom);
        // Once a row overruns the bottom, it and the rows after it stay hidden; no row is drawn in
        // part.
        fits = fits && bottom <= m_dropdownTextRect.bottom;
        item->m_visible = fits;
        top += m_itemHeight;
    }
}

void KepGuiComboBox::RenderItems()
{
    KepGuiElement* listElement = GetElement(2);
    KepGuiElement* highlight = GetElement(3);
    if (listElement == nullptr || highlight == nullptr || m_dialog->GetFont(listElement->m_fontIndex) == nullptr)
        return;
    highlight->m_currentState = KEPGUI_STATE_NORMAL;
    // Done for a closed list too, so the rows already have places when a press opens it.
    LayOutItems();
    if (!m_opened)
        return;
    for (int index = 0; index < m_items.GetSize(); ++index)
    {
        KepGuiComboBoxItem* item = m_items[index];
        if (!item->m_visible)
            continue;
        if (index != m_focused)
        {
            m_dialog->DrawText(item->m_text, listElement, &item->m_hit, false, -1);
            continue;
        }
        // The highlight spans the list's width less a pixel on each side, and starts one pixel
        // above the text.
        const RECT row = { m_dropdownRect.left + 1, item->m_hit.top - 1, m_dropdownRect.right - 1, item->m_hit.bottom };
        m_dialog->DrawElement(highlight, &row, nullptr);
        m_dialog->DrawText(item->m_text, highlight, &item->m_hit, false, -1);
    }
}

void KepGuiComboBox::Render()
{
    if (m_dialog == nullptr)
        return;
    const int state = UpdateState();
    KepGuiElement* listElement = GetElement(2);
    if (listElement != nullptr)
    {
        listElement->m_currentState = m_opened ? KEPGUI_STATE_NORMAL : KEPGUI_STATE_HIDDEN;
        if (m_opened && m_scrollBar != nullptr)
            m_scrollBar->Render();
        m_dialog->DrawElement(listElement, &m_dropdownRect, nullptr);
    }
    // The rows go over the list background drawn above. Render has checked m_dialog, which
    // RenderItems uses unchecked.
    RenderItems();
    KepGuiElement* button = GetElement(1);
    if (m_showDropButton && button != nullptr)
    {
        button->m_currentState = state;
        m_dialog->DrawElement(button, &m_buttonRect, nullptr);
    }
    KepGuiElement* box = GetElement(0);
    if (box == nullptr)
        return;
    // While the list is open the box looks pressed, whatever the mouse is doing.
    box->m_currentState = m_opened ? KEPGUI_STATE_PRESSED : state;
    m_dialog->DrawElement(box, &m_textRect, nullptr);
    if (m_selected >= 0 && m_selected < m_items.GetSize())
        m_dialog->DrawText(m_items[m_selected]->m_text, box, &m_textRect, m_textShadow, -1);
}
