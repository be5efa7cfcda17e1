/*
 * Keeps a list of owned text rows, turns keys and mouse input into a selection and draws the rows
 * that fit. UpdateRects derives the row height and page size that hit testing, dragging and
 * drawing depend on, and the scroll bar's track position is the index of the first drawn row. The
 * selection is held as a current index, an anchor where a range starts, and a flag per item that
 * counts only in the multiple style. During a drag only the current index moves and IsHighlighted
 * previews the range; ReleaseDrag writes the flags if the drag is still on.
 */
#include "client/gui/widgets/controls/KepGuiListBox.h"

#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "engine/include/IKepXmlParser.h"

#include <tinyxml.h>

#include <cwchar>
#include <new>

namespace
{
// Counts wchar_t units, not bytes, and must not exceed the size of KepGuiListBoxItem::m_text.
const int kTextUnits = 256;
// Longer texts are read whole and cut to the item's size.
const int kReadUnits = 1024;
const int kNoKey = -2;

// PtInRect leaves out the right and bottom edges, so a point on either lies outside.
bool Contains(const RECT& rect, int x, int y)
{
    const POINT point = { x, y };
    return PtInRect(&rect, point) != FALSE;
}
}

// The scroll bar is allocated without exceptions and may be null, which is why its uses here are
// checked. The anchor starts at 0 even though the list is empty, so code that reads the anchor
// item has to check the bounds first.
KepGuiListBox::KepGuiListBox(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_textRect(), m_selectionRect(), m_scrollBar(new (std::nothrow) KepGuiScrollBar(dialog)),
      m_scrollBarWidth(16), m_border(6), m_margin(5), m_textHeight(0), m_style(0), m_selected(-1), m_anchor(0),
      m_dragging(false), m_itemHeight(0), m_itemSpacing(2)
{
    m_type = KEPGUI_CONTROL_LISTBOX;
}

KepGuiListBox::~KepGuiListBox()
{
    // Must run before the scroll bar is released, because it resets the bar's track range.
    RemoveAllItems();
    if (m_scrollBar != nullptr)
        m_scrollBar->Release();
}

const KepGuiListBoxItem* KepGuiListBox::GetItem(int index) const
{
    return index >= 0 && index < m_items.GetSize() ? m_items[index] : nullptr;
}

HRESULT KepGuiListBox::AddItem(const wchar_t* text, int data, D3DCOLOR color)
{
    if (text == nullptr)
        return E_INVALIDARG;
    // The parentheses zero the whole item, so a new row starts unselected.
    KepGuiListBoxItem* item = new (std::nothrow) KepGuiListBoxItem();
    if (item == nullptr)
        return E_OUTOFMEMORY;
    KepGuiElement* list = GetElement(0);
    // A colour of 0 takes the list element's current tint; without a list element the 0 is stored
    // as it is.
    item->m_color = color != 0 || list == nullptr ? color : list->Current().m_color;
    // wcsncpy writes no terminator when the text fills the count, so the last unit is set by hand.
    // A text of 300 units keeps its first 255.
    wcsncpy(item->m_text, text, kTextUnits - 1);
    item->m_text[kTextUnits - 1] = L'\0';
    item->m_data = data;
    const HRESULT added = m_items.Add(item);
    // The array did not take the item, so it is still owned here and has to be deleted.
    if (FAILED(added))
    {
        delete item;
        return added;
    }
    if (m_scrollBar != nullptr)
        m_scrollBar->SetTrackRange(0, m_items.GetSize());
    return S_OK;
}

void KepGuiListBox::RemoveAllItems()
{
    for (int index = 0; index < m_items.GetSize(); ++index)
        delete m_items[index];
    m_items.RemoveAll();
    // A selection or anchor left behind would index the next, shorter list.
    m_selected = -1;
    m_anchor = 0;
    m_dragging = false;
    if (m_scrollBar != nullptr)
        m_scrollBar->SetTrackRange(0, 1);
}

KepGuiElement* KepGuiListBox::GetElement(int index)
{
    if (index < 2)
        return KepGuiControl::GetElement(index);
    return m_scrollBar != nullptr ? m_scrollBar->GetElement(index - 2) : nullptr;
}

HRESULT KepGuiListBox::SetElement(int index, const KepGuiElement* element)
{
    if (index < 2)
        return KepGuiControl::SetElement(index, element);
    return m_scrollBar != nullptr ? m_scrollBar->SetElement(index - 2, element) : E_FAIL;
}

bool KepGuiListBox::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    // A list box without its scroll bar or a dialog does not load, although the other methods cope
    // with either being null.
    if (m_scrollBar == nullptr || m_dialog == nullptr || !m_dialog->InitControl(m_scrollBar))
        return false;
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    TiXmlNode* node = parser != nullptr ? parser->GetCurrentNode() : nullptr;
    bool loaded = true;
    for (TiXmlElement* item = node != nullptr ? node->FirstChildElement("Item") : nullptr; item != nullptr && loaded;
         item = item->NextSiblingElement("Item"))
    {
        // The parser queries its current node, so each Item is made current in turn. The first
        // failure ends the loop, and rows added before it stay in the list.
        parser->SetCurrentNode(item);
        wchar_t text[kReadUnits];
        loaded = parser->QueryWString("Text", text, sizeof(text)) && SUCCEEDED(AddItem(text, 0, 0));
    }
    // Puts the parser back on the list's own node, after a failure too, so the caller goes on
    // reading where it was.
    if (node != nullptr)
        parser->SetCurrentNode(node);
    if (!loaded)
        return false;
    KepGuiElement* list = GetElement(0);
    KepGuiElement* highlight = GetElement(1);
    // Selected rows are drawn with the highlight element, so it takes the list's alignment to keep
    // text from shifting when a row is selected.
    if (list != nullptr && highlight != nullptr)
        highlight->SetTextAlign(list->m_textAlignX, list->m_textAlignY, false);
    UpdateRects();
    return true;
}

// Has to run again after a change of size, position or font, because every row calculation reads
// these results. Without a font the old text and item heights remain.
void KepGuiListBox::UpdateRects()
{
    KepGuiControl::UpdateRects();
    KepGuiElement* list = GetElement(0);
    KepGuiFontNode* font = list != nullptr && m_dialog != nullptr ? m_dialog->GetFont(list->m_fontIndex) : nullptr;
    if (font != nullptr)
    {
        m_textHeight = font->GetHeight();
        m_itemHeight = m_textHeight + m_itemSpacing;
    }
    m_selectionRect = m_boundingBox;
    // With the default sizes, a box from (0, 0) to (200, 100) gives a selection area from (6, 6)
    // to (178, 94) and a text area from (11, 6) to (173, 94).
    m_selectionRect.right -= m_scrollBarWidth;
    InflateRect(&m_selectionRect, -m_border, -m_border);
    m_textRect = m_selectionRect;
    InflateRect(&m_textRect, -m_margin, 0);
    if (m_scrollBar == nullptr)
        return;
    m_scrollBar->SetPosition(m_boundingBox.right - m_scrollBarWidth, m_boundingBox.top);
    m_scrollBar->SetSize(m_scrollBarWidth, m_height);
    if (font == nullptr || m_itemHeight <= 0)
        return;
    // The last row needs no spacing below it, so one spacing is added before dividing. With text
    // height 14, spacing 2 and an area 62 high, (2 + 62) / 16 gives 4 rows, the number Render can
    // fit.
    m_scrollBar->SetVisibleCount((m_itemSpacing + m_textRect.bottom - m_textRect.top) / m_itemHeight);
    m_scrollBar->ScrollIntoView(m_selected);
}

bool KepGuiListBox::MsgProc(UINT message, WPARAM, LPARAM lParam)
{
    // Another window took the mouse: the drag ends without a SELECTION_END event, and the item
    // flags stay as the press left them.
    if (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != GetEngineWindow())
        m_dragging = false;
    return false;
}

// Returns a raw target that may lie outside the items. A page step is one row short of a page, so
// a row of the old page stays in view: from row 10 with a page of 5, VK_NEXT goes to 14.
int KepGuiListBox::KeyTarget(WPARAM key) const
{
    const int page = m_scrollBar != nullptr ? m_scrollBar->GetPageSize() : 1;
    switch (key)
    {
    case VK_PRIOR:
        return m_selected - page + 1;
    case VK_NEXT:
        return m_selected + page - 1;
    case VK_END:
        return m_items.GetSize() - 1;
    case VK_HOME:
        return 0;
    case VK_UP:
        return m_selected - 1;
    case VK_DOWN:
        return m_selected + 1;
    default:
        return kNoKey;
    }
}

// Both ends are included and may come in either order; indices outside the items are skipped.
void KepGuiListBox::SelectRange(int from, int to)
{
    const int first = from < to ? from : to;
    const int last = from < to ? to : from;
    for (int index = first; index <= last && index < m_items.GetSize(); ++index)
    {
        if (index >= 0)
            m_items[index]->m_selected = true;
    }
}

// The index must be a valid item, which HandleKeyboard ensures by limiting it first. With Shift
// held the anchor stays put, so repeated steps grow or shrink one range; otherwise the anchor
// follows the selection.
void KepGuiListBox::SelectByKey(int index)
{
    if (IsMultiple())
    {
        for (int item = 0; item < m_items.GetSize(); ++item)
            m_items[item]->m_selected = false;
        // A negative GetKeyState result means the key is down.
        if (GetKeyState(VK_SHIFT) < 0)
            SelectRange(m_anchor, index);
        else
        {
            m_items[index]->m_selected = true;
            m_anchor = index;
        }
    }
    else
        m_anchor = index;
    m_selected = index;
    if (m_scrollBar != nullptr)
        m_scrollBar->ScrollIntoView(index);
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_SELECTION, true, this);
}

bool KepGuiListBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    // The scroll bar sees the key first, and what it handles never moves the selection.
    if (m_scrollBar != nullptr && m_scrollBar->HandleKeyboard(message, wParam, lParam))
        return true;
    if (message != WM_KEYDOWN)
        return false;
    if (wParam == VK_SPACE)
    {
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_ITEM_DBLCLK, true, this);
        return true;
    }
    int target = KeyTarget(wParam);
    if (target == kNoKey)
        return false;
    // An empty list still consumes navigation keys. Leaving here also keeps the limits below from
    // producing index -1.
    if (m_items.GetSize() == 0)
        return true;
    if (target < 0)
        target = 0;
    if (target >= m_items.GetSize())
        target = m_items.GetSize() - 1;
    if (target != m_selected)
        SelectByKey(target);
    return true;
}

bool KepGuiListBox::AnchorState() const
{
    return m_anchor >= 0 && m_anchor < m_items.GetSize() && m_items[m_anchor]->m_selected;
}

// The index must be a valid item, as HandleMouse has checked. Without Shift the press becomes the
// new anchor; in the single style nothing else changes, since the item flags are not used there.
void KepGuiListBox::PressItem(int index, WPARAM modifiers)
{
    const bool shift = (modifiers & MK_SHIFT) != 0;
    const bool control = (modifiers & MK_CONTROL) != 0;
    m_selected = index;
    if (!shift)
        m_anchor = index;
    if (!IsMultiple())
        return;
    if (control && !shift)
    {
        m_items[index]->m_selected = !m_items[index]->m_selected;
        return;
    }
    if (shift && control)
    {
        // Copies the anchor's state to the items between and selects the pressed one. With anchor
        // 2 selected and a press on 6, items 3 to 5 become selected, then 6, which becomes the
        // next anchor. Other items keep their flags.
        const bool state = AnchorState();
        const int first = m_anchor < index ? m_anchor : index;
        const int last = m_anchor < index ? index : m_anchor;
        for (int item = first + 1; item < last && item < m_items.GetSize(); ++item)
        {
            if (item >= 0)
                m_items[item]->m_selected = state;
        }
        m_items[index]->m_selected = true;
        m_anchor = m_selected;
        return;
    }
    for (int item = 0; item < m_items.GetSize(); ++item)
        m_items[item]->m_selected = false;
    if (shift)
        SelectRange(m_anchor, index);
    else
        m_items[index]->m_selected = true;
}

// Moves only the current index and leaves the item flags alone, so dragging back undoes the
// preview. Past either edge of the page it scrolls one step per mouse move and selects the edge
// row now visible.
void KepGuiListBox::DragTo(int index)
{
    if (m_scrollBar == nullptr)
        return;
    const int position = m_scrollBar->GetTrackPos();
    const int page = m_scrollBar->GetPageSize();
    if (index < position)
    {
        m_scrollBar->Scroll(-1);
        index = m_scrollBar->GetTrackPos();
    }
    else if (index >= position + page || index >= m_items.GetSize())
    {
        m_scrollBar->Scroll(1);
        const int end = m_scrollBar->GetTrackPos() + m_scrollBar->GetPageSize();
        // The end is one past the page, limited to the item count: track position 11 with a page
        // of 5 and 40 items selects row 15.
        index = (end < m_items.GetSize() ? end : m_items.GetSize()) - 1;
    }
    m_selected = index;
    if (m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_SELECTION, true, this);
}

void KepGuiListBox::ReleaseDrag()
{
    ReleaseCapture();
    // The dialog offers a release the list declined to the control under the mouse, which may be
    // the list again: the selection ends once per press.
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_selected < 0 || m_selected >= m_items.GetSize())
        return;
    // The whole range takes the anchor's state, so a drag that began by deselecting an item with
    // Ctrl deselects every row it covers.
    const bool state = AnchorState();
    const int first = m_anchor < m_selected ? m_anchor : m_selected;
    const int last = m_anchor < m_selected ? m_selected : m_anchor;
    for (int item = first + 1; item < last && item < m_items.GetSize(); ++item)
    {
        if (item >= 0)
            m_items[item]->m_selected = state;
    }
    m_items[m_selected]->m_selected = state;
    if (m_dialog == nullptr)
        return;
    // The press has already reported its own selection, so a further event goes out only if the
    // anchor and the current row differ. The end event follows in both cases.
    if (m_anchor != m_selected)
        m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_SELECTION, true, this);
    m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_SELECTION_END, true, this);
}

bool KepGuiListBox::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    // Focus is requested before the scroll bar gets the message, so a press on the bar focuses the
    // list too.
    if (message == WM_LBUTTONDOWN && !m_hasFocus)
        KepGuiDialog::RequestFocus(this);
    if (m_scrollBar != nullptr && m_scrollBar->HandleMouse(message, x, y, wParam, lParam))
        return true;
    const int position = m_scrollBar != nullptr ? m_scrollBar->GetTrackPos() : 0;
    const int page = m_scrollBar != nullptr ? m_scrollBar->GetPageSize() : 0;
    // With a text top of 6, a row height of 16 and track position 10, y = 40 gives 34 / 16 + 10 =
    // 12. A row height of 0 gives -1, which the press check below rejects.
    const int index = m_itemHeight > 0 ? (y - m_textRect.top) / m_itemHeight + position : -1;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (m_items.GetSize() == 0 || !Contains(m_selectionRect, x, y))
            return false;
        // A press inside the list but on no visible item is consumed without changing the
        // selection.
        if (index < position || index >= position + page || index < 0 || index >= m_items.GetSize())
            return true;
        // Capture keeps moves and the release coming to the engine window when the mouse leaves it
        // during a drag.
        SetCapture(GetEngineWindow());
        m_dragging = true;
        if (message == WM_LBUTTONDBLCLK)
        {
            if (m_dialog != nullptr)
                m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_ITEM_DBLCLK, true, this);
            return true;
        }
        PressItem(index, wParam);
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_LISTBOX_SELECTION, true, this);
        return true;
    case WM_MOUSEMOVE:
        if (m_dragging && m_itemHeight > 0)
            DragTo(index);
        return false;
    case WM_LBUTTONUP:
        ReleaseDrag();
        return false;
    case WM_MOUSEWHEEL:
        // Dividing by the negative delta turns the direction round: one notch away from the user
        // is 120, which gives -1 and scrolls towards the start.
        if (m_scrollBar != nullptr)
            m_scrollBar->Scroll(static_cast<short>(HIWORD(wParam)) / -WHEEL_DELTA * GetWheelScrollLines(page));
        return true;
    default:
        return KepGuiControl::HandleMouse(message, x, y, wParam, lParam);
    }
}

bool KepGuiListBox::IsHighlighted(int index) const
{
    if (!IsMultiple())
        return index == m_selected;
    // While dragging, rows between the anchor and the current row show the state the release would
    // give them; rows outside show their own flags.
    if (m_dragging && m_selected >= 0)
    {
        const int first = m_anchor < m_selected ? m_anchor : m_selected;
        const int last = m_anchor < m_selected ? m_selected : m_anchor;
        if (index >= first && index <= last)
            return AnchorState();
    }
    return m_items[index]->m_selected;
}

void KepGuiListBox::Render()
{
    KepGuiElement* list = GetElement(0);
    KepGuiElement* highlight = GetElement(1);
    if (m_dialog == nullptr || list == nullptr || highlight == nullptr)
        return;
    list->m_currentState = KEPGUI_STATE_NORMAL;
    highlight->m_currentState = KEPGUI_STATE_NORMAL;
    m_dialog->DrawElement(list, &m_boundingBox, nullptr);
    // Row positions come from the font height, so without a font or a row height only the
    // background and the scroll bar are drawn.
    if (m_items.GetSize() > 0 && m_dialog->GetFont(list->m_fontIndex) != nullptr && m_itemHeight > 0)
    {
        RECT row = { m_textRect.left, m_textRect.top, m_textRect.right, m_textRect.top + m_textHeight };
        const int first = m_scrollBar != nullptr ? m_scrollBar->GetTrackPos() : 0;
        // Only rows that fit completely are drawn; one that would cross the bottom edge ends the
        // loop.
        for (int index = first < 0 ? 0 : first; index < m_items.GetSize() && row.bottom <= m_textRect.bottom; ++index)
        {
            if (IsHighlighted(index))
            {
                // The band spans the selection area, so it reaches past the text by the margin on
                // both sides.
                const RECT band = { m_selectionRect.left, row.top, m_selectionRect.right, row.bottom };
                m_dialog->DrawElement(highlight, &band, nullptr);
                m_dialog->DrawText(m_items[index]->m_text, highlight, &row, false, -1);
            }
            else
                m_dialog->DrawText(m_items[index]->m_text, list, &row, false, -1);
            OffsetRect(&row, 0, m_itemHeight);
        }
    }
    if (m_scrollBar != nullptr)
        m_scrollBar->Render();
}
