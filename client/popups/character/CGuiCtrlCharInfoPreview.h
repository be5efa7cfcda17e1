#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

class CGuiCtrlCharStats;
class KepGuiCheckBox;

// The current character's summary that slides in from the left edge; its check box slides it
// out and in again, and cannot be used while it slides.
class CGuiCtrlCharInfoPreview : public CGuiCtrlFrame
{
public:
    enum
    {
        IdName = 0,
        IdLevel = 1,
        IdGrade = 2,
        IdGuildName = 3,
        IdGold = 4,
        IdStats = 5,
        IdShow = 6,
        BindingCount = 7,
    };

    enum
    {
        StateClosed = 0,
        StateClosing = 1,
        StateOpen = 2,
        StateOpening = 3,
    };

    static const int ClosedX = -245;
    static const int OpenX = 0;
    static const float SlideSeconds;

    explicit CGuiCtrlCharInfoPreview(KepGuiDialog* owningLayout);

    bool OnInit() override;
    bool Update(float seconds) override;
    void OnCommand(int id) override;

    int GetState() const { return m_state; }

protected:
    bool CacheChildren() override;

private:
    void SetState(int state);
    void StartSlide(int state, int fromX, int toX, int nextState);
    void MoveTo(int x);
    void FillTexts();

    int m_state;
    float m_timer;
    int m_startX;
    int m_endX;
    int m_nextState;
    KepGuiCheckBox* m_show;
    CGuiCtrlCharStats* m_stats;
};
