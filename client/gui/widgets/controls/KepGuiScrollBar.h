#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"

// A vertical bar that scrolls a position over a range one item at a time: arrows that repeat
// while held, a thumb to drag, page jumps on the track and a widened area for the wheel.
class KepGuiScrollBar : public KepGuiControl
{
public:
    explicit KepGuiScrollBar(KepGuiDialog* dialog);
    ~KepGuiScrollBar() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiScrollBar* AsScrollBar() override { return this; }
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseLeave() override;
    bool ContainsPoint(int x, int y) override;
    virtual bool HitAreaContainsPoint(int x, int y);

    void SetTrackRange(int start, int end);
    void SetTrackPos(int position, bool updateThumb, bool byUser);
    void Scroll(int delta);
    void SetVisibleCount(int items);
    void ScrollIntoView(int index);
    void SetAutoHideThumb(bool hide);
    void SetForwardDirection(bool forward) { m_forward = forward; }
    void UpdateThumbRect();
    // The clamp invariant, without an event.
    void Cap();

    int GetTrackPos() const { return m_position; }
    int GetPageSize() const { return m_pageSize; }
    int GetTrackStart() const { return m_start; }
    int GetTrackEnd() const { return m_end; }
    bool IsShown() const { return m_shown; }
    const RECT& GetUpArrowRect() const { return m_upArrow; }
    const RECT& GetDownArrowRect() const { return m_downArrow; }
    const RECT& GetTrackRect() const { return m_track; }
    const RECT& GetThumbRect() const { return m_thumb; }
    const RECT& GetHitArea() const { return m_hitArea; }
    int GetCheckWidth() const { return m_checkWidth; }

    // Tests: no grab offset left from an earlier drag.
    static void ResetForTests() { s_grabOffset = 0; }

    enum ArrowState
    {
        ARROW_NONE = 0,
        ARROW_UP_PRESSED = 1,
        ARROW_DOWN_PRESSED = 2,
        ARROW_UP_REPEATING = 3,
        ARROW_DOWN_REPEATING = 4,
    };

protected:
    int Clamped(int position) const;
    bool PressArrow(bool up);
    bool PressTrack(int x, int y);
    void DragThumb(int y);
    void RepeatArrow();
    void EndDrag();

    bool m_shown;
    bool m_dragging;
    RECT m_upArrow;
    RECT m_downArrow;
    RECT m_track;
    RECT m_thumb;
    int m_position;
    int m_pageSize;
    int m_start;
    int m_end;
    POINT m_lastMouse;
    int m_arrowState;
    double m_arrowTime;
    bool m_silent;
    int m_checkWidth;
    RECT m_hitArea;
    bool m_hideWhenAllFits;
    bool m_forward;

    // One for every bar: only the bar that holds the mouse capture is dragged.
    static int s_grabOffset;
};
