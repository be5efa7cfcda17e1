/*
 * Collects what a layout says about one control before the control applies it. Reset gives the
 * defaults and one row of looks; each setter then fetches its row through Row, which adds missing
 * rows, and writes one state or all of them through SetStates. Text goes into fixed buffers that
 * cut what does not fit. The getters do not add rows, so asking about a row that was not set
 * changes nothing.
 */
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"

#include <cstring>
#include <cwchar>

namespace
{
// Rows past this are refused: a layout naming row 100000 would otherwise allocate that many.
const int kMaxRows = 64;

template <class Value>
void SetStates(Value* values, Value value, int state)
{
    // A state outside the range, negative ones included, means all states.
    if (state < 0 || state >= KEPGUI_STATE_COUNT)
    {
        for (int each = 0; each < KEPGUI_STATE_COUNT; ++each)
            values[each] = value;
        return;
    }
    values[state] = value;
}

// outCount must be at least 1. A buffer of 1024 takes up to 1023 units, and longer text is cut
// without notice.
void CopyWide(wchar_t* out, int outCount, const wchar_t* text)
{
    out[0] = L'\0';
    if (text == nullptr)
        return;
    // Only the text and its terminator: wcsncpy would also zero the rest of the 1024 units, on
    // every control a layout loads.
    size_t length = 0;
    while (length < static_cast<size_t>(outCount - 1) && text[length] != L'\0')
        ++length;
    std::memcpy(out, text, length * sizeof(wchar_t));
    out[length] = L'\0';
}
}

KepGuiElementRow::KepGuiElementRow()
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
    {
        m_image[state] = nullptr;
        // Disabled starts as translucent grey, hidden as fully transparent and the rest as opaque
        // white, so an untouched row shows its image unchanged.
        m_color[state] = state == KEPGUI_STATE_DISABLED ? 0xC8808080 : (state == KEPGUI_STATE_HIDDEN ? 0 : 0xFFFFFFFF);
        m_textColor[state] = m_color[state];
        m_fx[state] = 0;
        m_scale[state] = true;
        m_tiling[state] = false;
        m_xOffset[state] = 0;
        m_yOffset[state] = 0;
    }
}

void KepGuiControlTemplate::Reset()
{
    // Leaves exactly one row. Row copies m_rows[0], so the list must not become empty.
    m_rows.assign(1, KepGuiElementRow());
    m_fontIndex = 0;
    m_text[0] = L'\0';
    m_tooltip[0] = L'\0';
    m_enable = true;
    m_enabledState = true;
    m_x = m_y = m_w = m_h = 0;
    m_alignX = m_alignY = 0;
    m_scaleX = m_scaleY = 1.0f;
    m_rotate = m_centerX = m_centerY = 0.0f;
    m_flipX = false;
    m_textAlignX = m_textAlignY = 1;
    m_textShadow = false;
    std::memset(m_textMargin, 0, sizeof(m_textMargin));
    m_wordWrap = false;
    m_groupId = 0;
    std::memset(m_subGroupId, 0, sizeof(m_subGroupId));
    m_tabStop = -1;
    m_stage = 0;
    m_bindStage = false;
    m_hotkey = 0;
    m_menu[0] = '\0';
}

// Asking for row 3 when only row 0 exists adds rows 1, 2 and 3. They copy row 0 as it is at that
// moment, so later changes to row 0 do not reach them. The pointer holds until the list next
// grows.
KepGuiElementRow* KepGuiControlTemplate::Row(int row)
{
    if (row < 0 || row >= kMaxRows)
        return nullptr;
    while (static_cast<int>(m_rows.size()) <= row)
        m_rows.push_back(m_rows[0]);
    return &m_rows[row];
}

// Keeps the pointer without owning the image, which must live until the template has been applied.
// The result is false for a row the limit refuses, and nothing is written then.
bool KepGuiControlTemplate::SetImage(int row, const KepGuiImage* image, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_image, image, state);
    return true;
}

bool KepGuiControlTemplate::SetColor(int row, D3DCOLOR color, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_color, color, state);
    return true;
}

bool KepGuiControlTemplate::SetTextColor(int row, D3DCOLOR color, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_textColor, color, state);
    return true;
}

// Any number is stored, but KepGuiControl::ApplyRow acts only on 5.
bool KepGuiControlTemplate::SetFx(int row, int fx, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_fx, fx, state);
    return true;
}

bool KepGuiControlTemplate::SetOffset(int row, int x, int y, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_xOffset, x, state);
    SetStates(target->m_yOffset, y, state);
    return true;
}

bool KepGuiControlTemplate::SetScale(int row, bool scale, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_scale, scale, state);
    return true;
}

bool KepGuiControlTemplate::SetTiling(int row, bool tiling, int state)
{
    KepGuiElementRow* target = Row(row);
    if (target == nullptr)
        return false;
    SetStates(target->m_tiling, tiling, state);
    return true;
}

void KepGuiControlTemplate::SetText(const wchar_t* text)
{
    CopyWide(m_text, kTextLength, text);
}

void KepGuiControlTemplate::SetTooltip(const wchar_t* text)
{
    CopyWide(m_tooltip, kTextLength, text);
}

void KepGuiControlTemplate::SetMenu(const char* menu)
{
    m_menu[0] = '\0';
    if (menu == nullptr)
        return;
    std::strncpy(m_menu, menu, kMenuLength - 1);
    // strncpy writes no terminator when the name fills the 63 characters it may copy, so the last
    // one is set by hand. A longer name is cut and will then be looked up in its short form.
    m_menu[kMenuLength - 1] = '\0';
}

const KepGuiImage* KepGuiControlTemplate::GetImage(int state, int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || state < 0 || state >= KEPGUI_STATE_COUNT)
        return nullptr;
    return m_rows[row].m_image[state];
}

// GetImage answers null for a row outside the list, so such a row counts as having no image.
bool KepGuiControlTemplate::RowHasImage(int row) const
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
    {
        if (GetImage(state, row) != nullptr)
            return true;
    }
    return false;
}
