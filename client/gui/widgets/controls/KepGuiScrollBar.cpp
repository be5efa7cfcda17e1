/*
 * Maps a position in the range from m_start to m_end onto a thumb on a track, and mouse input back
 * onto a position. Input changes the position through SetTrackPos, which clamps, reports to the
 * dialog and, if asked, has UpdateThumbRect place the thumb. UpdateRects has to run first, since
 * it lays out the rectangles that hit tests and drawing use. Held arrows repeat from Render, so
 * their timing depends on frames being drawn.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"

#include "client/gui/widgets/base/KepGuiClock.h"
#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "engine/include/IKepXmlParser.h"

#include <tinyxml.h>

int KepGuiScrollBar::s_grabOffset = 0;

namespace
{
const int kMinThumbHeight = 8;
const double kRepeatDelay = 0.33;
const double kRepeatInterval = 0.05;

bool Contains(const RECT& rect, int x, int y)
{
    const POINT point = { x, y };
    return PtInRect(&rect, point) != FALSE;
}
}

KepGuiScrollBar::KepGuiScrollBar(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_shown(true), m_dragging(false), m_upArrow(), m_downArrow(), m_track(), m_thumb(),
      m_position(0), m_pageSize(1), m_start(0), m_end(1), m_lastMouse(), m_arrowState(ARROW_NONE), m_arrowTime(0.0),
      m_silent(true), m_checkWidth(0), m_hitArea(), m_hideWhenAllFits(true), m_forward(true)
{
    m_type = KEPGUI_CONTROL_SCROLLBAR;
}

KepGuiScrollBar::~KepGuiScrollBar()
{
}

bool KepGuiScrollBar::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    // A bar starts out silent; this switches its change events on before anything else in loading
    // can fail.
    m_silent = false;
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    TiXmlNode* node = parser != nullptr ? parser->GetCurrentNode() : nullptr;
    TiXmlElement* option = node != nullptr ? node->FirstChildElement("Option") : nullptr;
    if (option == nullptr)
        return true;
    parser->SetCurrentNode(option);
    const bool found = parser->QueryInt("CheckWidth", &m_checkWidth);
    // The parser goes back to the control's own node whatever the outcome, so the caller does not
    // go on reading inside Option.
    parser->SetCurrentNode(node);
    if (!found)
    {
        KepGuiReportMissing("kepguiscrollbar", 67, "attribute", "CheckWidth");
        return false;
    }
    UpdateRects();
    return true;
}

void KepGuiScrollBar::UpdateRects()
{
    KepGuiControl::UpdateRects();
    const RECT& box = m_boundingBox;
    const int width = box.right - box.left;
    SetRect(&m_upArrow, box.left, box.top, box.right, box.top + width);
    SetRect(&m_downArrow, box.left, box.bottom - width, box.right, box.bottom);
    SetRect(&m_track, box.left, m_upArrow.bottom, box.right, m_downArrow.top);
    m_thumb = m_track;
    m_hitArea = box;
    // The sign picks the side that widens: 30 moves the left edge out by 30, and -30 moves the
    // right edge out by 30.
    if (m_checkWidth > 0)
        m_hitArea.left -= m_checkWidth;
    else
        m_hitArea.right -= m_checkWidth;
    UpdateThumbRect();
}

void KepGuiScrollBar::UpdateThumbRect()
{
    const int range = m_end - m_start;
    // Everything fits on one page; returning here also keeps range - m_pageSize above zero for the
    // division below.
    if (m_pageSize >= range)
    {
        m_thumb = m_track;
        m_shown = !m_hideWhenAllFits;
        return;
    }
    const long long trackHeight = m_track.bottom - m_track.top;
    // With a track of 100, a page of 10 and a range from 0 to 50 the thumb is 20 high, and
    // position 10 puts it 80 * 10 / 40 = 20 below the track's top. On a reversed bar the offset is
    // 30 and the distance 60.
    int thumbHeight = static_cast<int>(trackHeight * m_pageSize / range);
    if (thumbHeight <= kMinThumbHeight)
        thumbHeight = kMinThumbHeight;
    const long long offset = m_forward ? m_position - m_start : (range - m_pageSize) - (m_position - m_start);
    m_thumb.top = m_track.top + static_cast<int>((trackHeight - thumbHeight) * offset / (range - m_pageSize));
    m_thumb.bottom = m_thumb.top + thumbHeight;
    m_shown = true;
}

// The last position is m_end - m_pageSize, so that the final page is full: 0 to 50 with 10 visible
// stops at 40. When all items fit, m_start is the one position left.
int KepGuiScrollBar::Clamped(int position) const
{
    if (position < m_start || m_pageSize >= m_end - m_start)
        return m_start;
    if (position > m_end - m_pageSize)
        return m_end - m_pageSize;
    return position;
}

void KepGuiScrollBar::Cap()
{
    m_position = Clamped(m_position);
}

void KepGuiScrollBar::SetTrackRange(int start, int end)
{
    m_start = start;
    m_end = end;
    Cap();
    UpdateThumbRect();
}

// DragThumb passes updateThumb false to keep the thumb under the mouse; PressArrow and
// ScrollIntoView do so because they update it themselves afterwards.
void KepGuiScrollBar::SetTrackPos(int position, bool updateThumb, bool byUser)
{
    if (position == m_position)
        return;
    m_position = Clamped(position);
    if (!m_silent && m_dialog != nullptr)
        m_dialog->SendEvent(KEPGUI_EVENT_SCROLLBAR_CHANGED, byUser, this);
    if (updateThumb)
        UpdateThumbRect();
}

void KepGuiScrollBar::Scroll(int delta)
{
    SetTrackPos(m_forward ? m_position + delta : m_position - delta, true, true);
}

void KepGuiScrollBar::SetVisibleCount(int items)
{
    m_pageSize = items;
    Cap();
    UpdateThumbRect();
}

void KepGuiScrollBar::ScrollIntoView(int index)
{
    // The index is held between 0 and m_end - 1, then the position moves just far enough: with 10
    // visible from 0, index 12 gives position 3.
    if (index > m_end - 1)
        index = m_end - 1;
    if (index < 0)
        index = 0;
    if (index < m_position)
        SetTrackPos(index, false, true);
    else if (index >= m_position + m_pageSize)
        SetTrackPos(index - m_pageSize + 1, false, true);
    UpdateThumbRect();
}

void KepGuiScrollBar::SetAutoHideThumb(bool hide)
{
    m_hideWhenAllFits = hide;
    if (!hide)
        m_shown = true;
}

bool KepGuiScrollBar::HitAreaContainsPoint(int x, int y)
{
    return Contains(m_hitArea, x, y);
}

bool KepGuiScrollBar::ContainsPoint(int x, int y)
{
    // During a drag every point counts as inside, so the mouse may stray from the bar and still
    // move the thumb.
    return m_dragging || Contains(m_boundingBox, x, y);
}

bool KepGuiScrollBar::PressArrow(bool up)
{
    SetCapture(GetEngineWindow());
    // Up goes back on a forward bar and forward on a reversed one; Scroll applies the same rule
    // through the sign of delta.
    const bool back = up == m_forward;
    if (back && m_position > m_start)
        SetTrackPos(m_position - 1, false, true);
    else if (!back && m_position + m_pageSize < m_end)
        SetTrackPos(m_position + 1, false, true);
    UpdateThumbRect();
    m_arrowState = up ? ARROW_UP_PRESSED : ARROW_DOWN_PRESSED;
    m_arrowTime = KepGuiClock::GetSeconds();
    return true;
}

bool KepGuiScrollBar::PressTrack(int x, int y)
{
    if (x < m_thumb.left || x >= m_thumb.right)
        return false;
    SetCapture(GetEngineWindow());
    if (y >= m_track.top && y < m_thumb.top)
    {
        Scroll(-m_pageSize);
        return true;
    }
    if (y >= m_thumb.bottom && y < m_track.bottom)
    {
        Scroll(m_pageSize);
        return true;
    }
    return false;
}

void KepGuiScrollBar::DragThumb(int y)
{
    const int thumbHeight = m_thumb.bottom - m_thumb.top;
    m_thumb.top = y - s_grabOffset;
    if (m_thumb.top < m_track.top)
        m_thumb.top = m_track.top;
    if (m_thumb.top + thumbHeight > m_track.bottom)
        m_thumb.top = m_track.bottom - thumbHeight;
    m_thumb.bottom = m_thumb.top + thumbHeight;
    const int freeSpace = (m_track.bottom - m_track.top) - thumbHeight;
    if (freeSpace < 1)
        return;
    const double span = static_cast<double>(m_end) - m_pageSize - m_start;
    // The inverse of UpdateThumbRect, rounded to the nearest step: 21 pixels down with 80 free and
    // a span of 40 is 10.5 + 0.5, so step 11.
    const int steps = static_cast<int>((m_thumb.top - m_track.top) * span / freeSpace + 0.5);
    SetTrackPos(m_forward ? m_start + steps : m_end - m_pageSize - steps, false, true);
}

void KepGuiScrollBar::EndDrag()
{
    m_dragging = false;
}

bool KepGuiScrollBar::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    if (!m_shown)
        return false;
    m_lastMouse.x = x;
    m_lastMouse.y = y;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Contains(m_upArrow, x, y))
            return PressArrow(true);
        if (Contains(m_downArrow, x, y))
            return PressArrow(false);
        if (Contains(m_thumb, x, y))
        {
            SetCapture(GetEngineWindow());
            m_dragging = true;
            s_grabOffset = y - m_thumb.top;
            return true;
        }
        return PressTrack(x, y);
    case WM_MOUSEMOVE:
        if (!m_dragging)
            return false;
        DragThumb(y);
        return true;
    case WM_LBUTTONUP:
        EndDrag();
        ReleaseCapture();
        // A drag leaves the thumb at a pixel between steps; this snaps it to the place that
        // m_position gives.
        UpdateThumbRect();
        m_arrowState = ARROW_NONE;
        return false;
    default:
        return false;
    }
}

bool KepGuiScrollBar::MsgProc(UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != GetEngineWindow())
        EndDrag();
    return false;
}

void KepGuiScrollBar::OnMouseLeave()
{
    EndDrag();
    KepGuiControl::OnMouseLeave();
}

void KepGuiScrollBar::RepeatArrow()
{
    const bool up = m_arrowState == ARROW_UP_PRESSED || m_arrowState == ARROW_UP_REPEATING;
    // Leaving the arrow pauses the repeat without clearing its state, so coming back over it
    // resumes.
    if (m_arrowState == ARROW_NONE || !Contains(up ? m_upArrow : m_downArrow, m_lastMouse.x, m_lastMouse.y))
        return;
    const bool repeating = m_arrowState == ARROW_UP_REPEATING || m_arrowState == ARROW_DOWN_REPEATING;
    const double now = KepGuiClock::GetSeconds();
    // The first repeat waits 0.33 seconds after the press, later ones 0.05, and each call makes
    // one step at most.
    if (now - m_arrowTime <= (repeating ? kRepeatInterval : kRepeatDelay))
        return;
    Scroll(up ? -1 : 1);
    m_arrowState = up ? ARROW_UP_REPEATING : ARROW_DOWN_REPEATING;
    m_arrowTime = now;
}

void KepGuiScrollBar::Render()
{
    RepeatArrow();
    int state = KEPGUI_STATE_NORMAL;
    if (!IsVisible())
        state = KEPGUI_STATE_HIDDEN;
    else if (!m_enabled || !m_shown)
        state = KEPGUI_STATE_DISABLED;
    else if (m_mouseOver)
        state = KEPGUI_STATE_OVER;
    else if (m_hasFocus)
        state = KEPGUI_STATE_FOCUS;
    if (m_debugFrame && m_dialog != nullptr)
        m_dialog->DrawRect(&m_hitArea, 0x50000000, true);
    if (!m_shown || m_dialog == nullptr)
        return;
    // The array order fixes which element index draws which part, and the thumb comes last to lie
    // over the track.
    const RECT* places[4] = { &m_track, &m_upArrow, &m_downArrow, &m_thumb };
    for (int index = 0; index < 4; ++index)
    {
        KepGuiElement* element = GetElement(index);
        if (element == nullptr)
            continue;
        element->m_currentState = state;
        m_dialog->DrawElement(element, places[index], nullptr);
    }
}
