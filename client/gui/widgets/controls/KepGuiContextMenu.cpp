/*
 * Shows a pop-up list of texts beside its shadow, tracks the row under the mouse and reports the
 * chosen one to the dialog. UpdateRects sizes the menu from its widest text and moves it onto the
 * screen, so it has to run after items or position change. Mouse moves set m_hovered, which a left
 * release takes as the choice and Render highlights. A press outside, a typed key or losing the
 * focus closes the menu through KepGuiDialog.
 */
#include "client/gui/widgets/controls/KepGuiContextMenu.h"

#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "engine/include/IKepXmlParser.h"

#include <tinyxml.h>

#include <new>

namespace
{
const int kTextUnits = 256;
// Longer texts are read whole and cut to the item's size.
const int kReadUnits = 1024;
const D3DCOLOR kShadowColor = 0x80000000;
const int kShadowOffset = 3;
}

KepGuiContextMenu::KepGuiContextMenu(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_ownerControl(nullptr), m_itemArea(), m_border(5), m_margin(3), m_widestText(0),
      m_textHeight(0), m_itemWidth(0), m_itemHeight(0), m_hovered(-1)
{
    m_type = KEPGUI_CONTROL_CONTEXTMENU;
}

KepGuiContextMenu::~KepGuiContextMenu()
{
    // The menu owns its items, and the array holds plain pointers.
    for (int index = 0; index < m_items.GetSize(); ++index)
        delete m_items[index];
    m_items.RemoveAll();
}

const KepGuiContextMenuItem* KepGuiContextMenu::GetItem(int index) const
{
    return index >= 0 && index < m_items.GetSize() ? m_items[index] : nullptr;
}

int KepGuiContextMenu::AddItem(const wchar_t* text, int data)
{
    if (text == nullptr)
        return 0;
    KepGuiContextMenuItem* item = new (std::nothrow) KepGuiContextMenuItem{ text, data };
    // An item the array could not take has no other owner, so it is freed here.
    if (item != nullptr && FAILED(m_items.Add(item)))
        delete item;
    return 0;
}

bool KepGuiContextMenu::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (parser != nullptr && !ReadItems(parser))
        return false;
    KepGuiElement* menu = GetElement(0);
    KepGuiElement* highlight = GetElement(1);
    // The highlight follows the menu's text alignment.
    if (menu != nullptr && highlight != nullptr)
        highlight->SetTextAlign(menu->m_textAlignX, menu->m_textAlignY, false);
    UpdateRects();
    // Loading leaves the menu inactive, so it does not show until something activates it.
    SetActive(false);
    return true;
}

bool KepGuiContextMenu::ReadItems(IKepXmlParser* parser)
{
    TiXmlNode* node = parser->GetCurrentNode();
    if (node == nullptr)
        return true;
    bool loaded = true;
    for (TiXmlElement* item = node->FirstChildElement("Item"); item != nullptr && loaded;
         item = item->NextSiblingElement("Item"))
    {
        parser->SetCurrentNode(item);
        wchar_t text[kReadUnits];
        char key[kTextUnits] = "";
        // A literal Text wins over a TextID, and an item whose key is missing or empty is skipped
        // without an error.
        if (parser->QueryWString("Text", text, sizeof(text)))
            AddItem(text, 0);
        else if (parser->QueryString("TextID", key, sizeof(key)) && key[0] != '\0')
        {
            const wchar_t* found = m_dialog != nullptr ? m_dialog->LookupText(key) : nullptr;
            if (found == nullptr)
            {
                KepGuiReportUnknown("KepGuiContextMenu", 72, "TextID", key);
                loaded = false;
            }
            else
            {
                std::wstring cut(found);
                // Looked-up texts are cut to 255 characters.
                AddItem(cut.substr(0, kTextUnits - 1).c_str(), 0);
            }
        }
    }
    // Put back after failures too, since the loop made the items current one after another.
    parser->SetCurrentNode(node);
    return loaded;
}

void KepGuiContextMenu::UpdateRects()
{
    KepGuiElement* menu = GetElement(0);
    KepGuiFontNode* font = menu != nullptr && m_dialog != nullptr ? m_dialog->GetFont(menu->m_fontIndex) : nullptr;
    m_textHeight = font != nullptr ? font->GetHeight() : 0;
    m_widestText = 0;
    for (int index = 0; index < m_items.GetSize() && font != nullptr; ++index)
    {
        RECT measured = { 0, 0, 0, 0 };
        m_dialog->CalcTextRect(m_items[index]->m_text.c_str(), menu, &measured, -1);
        if (measured.right - measured.left > m_widestText)
            m_widestText = measured.right - measured.left;
    }
    // The margin surrounds each text and the border the whole menu. Three items with a widest text
    // of 60 and a font height of 14 give rows of 66 by 20 and a menu of 76 by 70.
    m_itemWidth = m_widestText + 2 * m_margin;
    m_itemHeight = m_textHeight + 2 * m_margin;
    m_width = m_itemWidth + 2 * m_border;
    m_height = m_items.GetSize() * m_itemHeight + 2 * m_border;
    int screenWidth = 0;
    int screenHeight = 0;
    if (m_dialog != nullptr)
        m_dialog->GetScreenSize(&screenWidth, &screenHeight);
    // A menu that would run over the right or bottom edge is moved back. The test against zero
    // comes last, so one larger than the screen keeps its top left corner in view. Without a
    // dialog the screen counts as 0 by 0 and the menu lands at 0, 0.
    if (m_x + m_width > screenWidth)
        m_x = screenWidth - m_width;
    if (m_x < 0)
        m_x = 0;
    if (m_y + m_height > screenHeight)
        m_y = screenHeight - m_height;
    if (m_y < 0)
        m_y = 0;
    // Comes after the position and size are settled, because the item area is cut from the
    // bounding box.
    KepGuiControl::UpdateRects();
    m_itemArea = m_boundingBox;
    InflateRect(&m_itemArea, -m_border, -m_border);
}

RECT KepGuiContextMenu::ItemRow(int index) const
{
    // Rows touch without gaps, which lets HandleMouse find an index by division: with the area's
    // top at 5 and rows of 20, row 2 covers 45 up to 65.
    const int top = m_itemArea.top + index * m_itemHeight;
    return { m_itemArea.left, top, m_itemArea.left + m_itemWidth, top + m_itemHeight };
}

bool KepGuiContextMenu::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    // The range takes in moves and the left and right buttons; middle button and wheel messages
    // fall outside it.
    if (!m_enabled || !IsVisible() || message < WM_MOUSEMOVE || message > WM_RBUTTONDBLCLK)
        return false;
    const POINT point = { x, y };
    switch (message)
    {
    case WM_MOUSEMOVE:
        // Cleared first, so moving off the rows removes the highlight and a release there chooses
        // nothing.
        m_hovered = -1;
        if (m_items.GetSize() == 0 || m_itemHeight <= 0 || PtInRect(&m_itemArea, point) == FALSE)
            return false;
        // With the area's top at 5 and rows of 20, y = 50 gives row 2.
        m_hovered = (y - m_itemArea.top) / m_itemHeight;
        if (m_hovered >= m_items.GetSize())
            m_hovered = m_items.GetSize() - 1;
        return true;
    case WM_LBUTTONUP:
        if (m_hovered < 0)
        {
            ReleaseCapture();
            return false;
        }
        // Sent before closing, while the menu is still open and m_hovered holds the choice.
        if (m_dialog != nullptr)
            m_dialog->SendEvent(KEPGUI_EVENT_CONTEXTMENU_SELECT, true, this);
        KepGuiDialog::CloseContextMenu();
        return true;
    case WM_RBUTTONUP:
        return false;
    // Button presses and double clicks come here. One outside closes the menu and stays unhandled;
    // one inside takes the focus, and the choice waits for the left release.
    default:
        if (!ContainsPoint(x, y))
        {
            KepGuiDialog::CloseContextMenu();
            return false;
        }
        if (!m_hasFocus)
            KepGuiDialog::RequestFocus(this);
        return true;
    }
}

bool KepGuiContextMenu::HandleKeyboard(UINT message, WPARAM wParam, LPARAM)
{
    // These are virtual-key codes: letters, digits, Space and the arrows (37 to 40) close the
    // menu, while Enter (13) and Escape (27) do not. The key is still returned as unhandled.
    if (message == WM_KEYUP && wParam >= 32 && wParam <= 126)
        KepGuiDialog::CloseContextMenu();
    return false;
}

void KepGuiContextMenu::OnFocusOut()
{
    m_hasFocus = false;
    // Another menu may have opened before this one lost the focus.
    if (KepGuiDialog::GetOpenContextMenu() == this)
        KepGuiDialog::CloseContextMenu();
}

void KepGuiContextMenu::Render()
{
    KepGuiElement* menu = GetElement(0);
    KepGuiElement* highlight = GetElement(1);
    if (m_dialog == nullptr || menu == nullptr)
        return;
    // Drawn first, so the menu covers all but a strip of three pixels at the right and bottom.
    RECT shadow = m_boundingBox;
    OffsetRect(&shadow, kShadowOffset, kShadowOffset);
    m_dialog->DrawRect(&shadow, kShadowColor, true);
    menu->m_currentState = KEPGUI_STATE_NORMAL;
    m_dialog->DrawElement(menu, &m_boundingBox, nullptr);
    if (highlight != nullptr && m_hovered >= 0 && m_hovered < m_items.GetSize())
    {
        highlight->m_currentState = KEPGUI_STATE_NORMAL;
        const RECT row = ItemRow(m_hovered);
        m_dialog->DrawElement(highlight, &row, nullptr);
    }
    // Texts go on after the highlight so that it does not cover them; the hovered row uses the
    // menu element's text style as well.
    for (int index = 0; index < m_items.GetSize(); ++index)
    {
        RECT row = ItemRow(index);
        m_dialog->DrawText(m_items[index]->m_text.c_str(), menu, &row, false, -1);
    }
}
