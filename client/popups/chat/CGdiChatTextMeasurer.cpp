/*
 * Measures chat text in two ways: the line height comes from the cached GUI font, and character
 * widths from a GDI font selected into a memory device context. Widths can be read only between a
 * successful Begin and End; otherwise they are 0.
 */
#include "client/popups/chat/CGdiChatTextMeasurer.h"

#include "client/gui/windows/CGuiFontCache.h"

namespace
{
// The probe character of the GUI's line heights: a full-height Hangul syllable.
const wchar_t kHeightProbe[] = L"\xC548";
}

CGdiChatTextMeasurer::CGdiChatTextMeasurer() : m_dc(nullptr), m_font(nullptr), m_previousFont(nullptr)
{
}

CGdiChatTextMeasurer::~CGdiChatTextMeasurer()
{
    End();
}

int CGdiChatTextMeasurer::MeasureLineHeight(const wchar_t* face, int pointSize)
{
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(face, pointSize, 0);
    if (font == nullptr)
        return 0;
    const RECT probe = font->MeasureText(kHeightProbe, 1);
    return probe.bottom - probe.top;
}

bool CGdiChatTextMeasurer::Begin(const wchar_t* face, int pointSize)
{
    // Releases what an earlier Begin left open, so repeated calls don't leak handles.
    End();
    m_dc = CreateCompatibleDC(nullptr);
    if (m_dc == nullptr)
        return false;
    // A negative height asks GDI for character height without internal leading; 12 points at 96
    // dpi give -16.
    const int height = -MulDiv(pointSize, GetDeviceCaps(m_dc, LOGPIXELSY), 72);
    m_font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
    if (m_font == nullptr)
    {
        End();
        return false;
    }
    m_previousFont = SelectObject(m_dc, m_font);
    return true;
}

int CGdiChatTextMeasurer::MeasureCharWidth(wchar_t character)
{
    SIZE size = {};
    if (m_dc == nullptr || !GetTextExtentPoint32W(m_dc, &character, 1, &size))
        return 0;
    return size.cx;
}

void CGdiChatTextMeasurer::End()
{
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    if (m_dc != nullptr && m_previousFont != nullptr)
        SelectObject(m_dc, m_previousFont);
    if (m_font != nullptr)
        DeleteObject(m_font);
    if (m_dc != nullptr)
        DeleteDC(m_dc);
    m_dc = nullptr;
    m_font = nullptr;
    m_previousFont = nullptr;
}
