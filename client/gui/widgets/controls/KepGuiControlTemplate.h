#pragma once

#include "client/gui/widgets/controls/KepGuiElement.h"

#include <vector>

struct KepGuiImage;

// One element's look per state as a layout gives it.
struct KepGuiElementRow
{
    KepGuiElementRow();

    const KepGuiImage* m_image[KEPGUI_STATE_COUNT];
    D3DCOLOR m_color[KEPGUI_STATE_COUNT];
    D3DCOLOR m_textColor[KEPGUI_STATE_COUNT];
    int m_fx[KEPGUI_STATE_COUNT];
    bool m_scale[KEPGUI_STATE_COUNT];
    bool m_tiling[KEPGUI_STATE_COUNT];
    int m_xOffset[KEPGUI_STATE_COUNT];
    int m_yOffset[KEPGUI_STATE_COUNT];
};

// What one layout "Control" node says; a control applies it to itself.
struct KepGuiControlTemplate
{
    static const int kTextLength = 1024;
    static const int kSubGroups = 10;
    static const int kMenuLength = 64;

    KepGuiControlTemplate() { Reset(); }

    void Reset();
    void CopyFrom(const KepGuiControlTemplate& other) { *this = other; }
    // state 6 (All) sets all six; rows missing below row are copies of row 0. False for a negative row.
    bool SetImage(int row, const KepGuiImage* image, int state);
    bool SetColor(int row, D3DCOLOR color, int state);
    bool SetTextColor(int row, D3DCOLOR color, int state);
    bool SetFx(int row, int fx, int state);
    bool SetOffset(int row, int x, int y, int state);
    bool SetScale(int row, bool scale, int state);
    bool SetTiling(int row, bool tiling, int state);
    void SetText(const wchar_t* text);
    void SetTooltip(const wchar_t* text);
    void SetMenu(const char* menu);
    // Null outside the rows.
    const KepGuiImage* GetImage(int state, int row) const;
    // True when the row holds an image in any state.
    bool RowHasImage(int row) const;

    std::vector<KepGuiElementRow> m_rows;
    int m_fontIndex;
    wchar_t m_text[kTextLength];
    wchar_t m_tooltip[kTextLength];
    bool m_enable;
    bool m_enabledState;
    int m_x, m_y, m_w, m_h;
    int m_alignX, m_alignY;
    float m_scaleX, m_scaleY;
    float m_rotate, m_centerX, m_centerY;
    bool m_flipX;
    int m_textAlignX, m_textAlignY;
    bool m_textShadow;
    int m_textMargin[4];
    bool m_wordWrap;
    int m_groupId;
    int m_subGroupId[kSubGroups];
    int m_tabStop;
    int m_stage;
    bool m_bindStage;
    int m_hotkey;
    char m_menu[kMenuLength];

private:
    KepGuiElementRow* Row(int row);
};
