#pragma once

#include "client/gui/windows/CGuiImage.h"

#include <string>

// The speech bubble over a player: a text wrapped to a width limit and drawn with a cached font
// over a frame image of 3 x 3 cells.
class CGuiTextLabel
{
public:
    // Face and height are the GUI's default font as start-up stored it in the client context.
    CGuiTextLabel();
    virtual ~CGuiTextLabel();

    void SetImage(const char* name) { m_image.SetImage(name, 3); }
    void SetTextColor(D3DCOLOR colour) { m_textColour = colour; }
    void SetWidthLimit(int pixels) { m_widthLimit = pixels; }
    // Alpha 0..255 fades the frame; it is ORed into the text colour.
    void Render(CGuiPoint position, const wchar_t* text, int alpha);
    void ReleaseTexture() { m_image.ReleaseTexture(); }

    // Where the last Render put the text (the bubble's inner rectangle) and what it drew.
    const CGuiRect& GetTextRect() const { return m_textRect; }
    const std::wstring& GetWrappedText() const { return m_wrapped; }

private:
    void DrawFrame(int alpha);

    CGuiImage m_image;
    std::wstring m_face;
    int m_height;
    int m_unused;
    D3DCOLOR m_textColour;
    int m_widthLimit;
    CGuiRect m_textRect;
    std::wstring m_wrapped;
};
