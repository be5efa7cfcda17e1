#pragma once

#include "engine/include/KepPlatform.h"

class KepGuiDialog;
struct KepGuiImage;

enum KepGuiControlState
{
    KEPGUI_STATE_NORMAL = 0,
    KEPGUI_STATE_OVER = 1,
    KEPGUI_STATE_FOCUS = 2,
    KEPGUI_STATE_PRESSED = 3,
    KEPGUI_STATE_DISABLED = 4,
    KEPGUI_STATE_HIDDEN = 5,
    KEPGUI_STATE_COUNT = 6,
    KEPGUI_STATE_ALL = 6,
};

// How one element looks in one state; no dialog means nothing is drawn.
struct KepGuiElementState
{
    void SetTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border);

    KepGuiDialog* m_dialog = nullptr;
    int m_textureSlot = 0;
    D3DCOLOR m_textColor = 0xFFFFFFFF;
    D3DCOLOR m_color = 0xFFFFFFFF;
    int m_xOffset = 0;
    int m_yOffset = 0;
    RECT m_source = {};
    RECT m_center = {};
    RECT m_border = {};
    bool m_hasBorder = false;
    // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right
    RECT m_borderRects[8] = {};
    bool m_scale = true;
    bool m_tiling = false;
    float m_tilingSpeedX = 0.0f;
    float m_tilingSpeedY = 0.0f;
    float m_tilingOffsetU = 0.0f;
    float m_tilingOffsetV = 0.0f;
    float m_time = 0.0f;
};

// One drawable layer of a control with a look per state; a plain record copied by value.
class KepGuiElement
{
public:
    KepGuiElement();

    void Reset();
    void SetFont(int font, D3DCOLOR textColor, DWORD format);
    void SetTextColors(D3DCOLOR normal, D3DCOLOR disabled, D3DCOLOR hidden);
    void SetColors(D3DCOLOR normal, D3DCOLOR disabled, D3DCOLOR hidden);
    // state < 0: the current state.
    void SetTextColor(D3DCOLOR color, int state);
    void SetColor(D3DCOLOR color, int state);
    void SetTextAlign(int alignX, int alignY, bool wordWrap);
    void SetTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border, int xOffset, int yOffset);
    void SetStateTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border, int xOffset,
                         int yOffset, int state);
    // A null image removes the state's image.
    void SetStateImage(const KepGuiImage* image, int state);
    void SetScale(int state, bool scale);
    void SetTiling(int state, float speedX, float speedY);
    void ClearTiling(int state);
    void SetFontIndex(int font) { m_fontIndex = font; }

    // Draws the current state into rect (screen pixels), cut to clip (relative to rect's corner).
    HRESULT Draw(float seconds, ID3DXSprite* sprite, const RECT* rect, const RECT* clip);

    KepGuiElementState& State(int state) { return m_states[state]; }
    const KepGuiElementState& State(int state) const { return m_states[state]; }
    KepGuiElementState& Current() { return m_states[m_currentState]; }

    int m_currentState;
    KepGuiElementState m_states[KEPGUI_STATE_COUNT];
    int m_fontIndex;
    DWORD m_textFormat;
    int m_textAlignX;
    int m_textAlignY;
    bool m_wordWrap;

private:
    int StateOrCurrent(int state) const { return state < 0 || state >= KEPGUI_STATE_COUNT ? m_currentState : state; }
};
