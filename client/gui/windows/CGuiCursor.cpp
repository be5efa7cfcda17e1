/*
 * Sets the quad of one of two four-frame strips at the mouse position on each Render and starts
 * the tooltip of the window the mouse stays on. Frame, hiding and hover delay are all timed by the
 * system tick count.
 */
#include "client/gui/windows/CGuiCursor.h"

#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/IGuiSystem.h"

CGuiCursor::CGuiCursor()
    : m_mode(0), m_lastPosition(), m_modeTime(GetGuiSystem()->TickCount()), m_hoverWindow(nullptr), m_hoverStart(0)
{
}

void CGuiCursor::SetImages(const char* loadingImage, const char* normalImage)
{
    m_loadingImage.SetImage(loadingImage, FrameCount);
    m_normalImage.SetImage(normalImage, FrameCount);
}

void CGuiCursor::ReleaseImages()
{
    m_loadingImage.ReleaseTexture();
    m_normalImage.ReleaseTexture();
}

void CGuiCursor::SetMode(int mode)
{
    m_mode = mode;
    m_modeTime = GetGuiSystem()->TickCount();
}

// A change of window, null included, restarts the delay, so time spent on one window never counts
// for the next. The kept pointer is only compared, not followed.
void CGuiCursor::UpdateHover(const CGuiPoint& position, DWORD now)
{
    CGuiRoot* root = GetGuiRoot();
    CGuiWindow* hovered = root != nullptr ? root->GetHoveredWindow() : nullptr;
    if (hovered != m_hoverWindow)
    {
        m_hoverWindow = hovered;
        m_hoverStart = now;
        return;
    }
    if (hovered != nullptr && now - m_hoverStart > TooltipAfterMilliseconds)
        hovered->ShowTooltip(position + CGuiPoint(50, 50));
}

void CGuiCursor::Render(CGuiPoint position)
{
    CGuiRoot* root = GetGuiRoot();
    if (root != nullptr)
        position = GetGuiSystem()->CursorInClient(root->GetWindowHandle());
    const DWORD now = GetGuiSystem()->TickCount();
    UpdateHover(position, now);
    // Tick 1000 gives 1000 / 200 = 5, and 5 % 4 = frame 1.
    const int frame = static_cast<int>((now / FrameMilliseconds) % FrameCount);
    switch (m_mode)
    {
    case 0:
        m_normalImage.SetFrameQuad(position, frame);
        break;
    case 1:
        m_loadingImage.SetFrameQuad(position, frame);
        break;
    // Mode 2 sets no quad after more than 1000 ms at rest; moving or calling SetMode restarts that
    // time.
    case 2:
        if (position != m_lastPosition)
        {
            m_lastPosition = position;
            m_modeTime = now;
            m_normalImage.SetFrameQuad(position, frame);
        }
        else if (now - m_modeTime <= HideAfterMilliseconds)
            m_normalImage.SetFrameQuad(position, frame);
        break;
    default:
        break;
    }
}
