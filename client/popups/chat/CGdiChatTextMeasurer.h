#pragma once

#include "client/popups/chat/IChatTextMeasurer.h"
#include "engine/include/KepPlatform.h"

// The chat history's measurer: character widths from a GDI font in a memory device context, the
// line height from the GUI font the history draws with.
class CGdiChatTextMeasurer : public IChatTextMeasurer
{
public:
    CGdiChatTextMeasurer();
    ~CGdiChatTextMeasurer() override;

    int MeasureLineHeight(const wchar_t* face, int pointSize) override;
    bool Begin(const wchar_t* face, int pointSize) override;
    int MeasureCharWidth(wchar_t character) override;
    void End() override;

private:
    CGdiChatTextMeasurer(const CGdiChatTextMeasurer&) = delete;
    CGdiChatTextMeasurer& operator=(const CGdiChatTextMeasurer&) = delete;

    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_previousFont;
};
