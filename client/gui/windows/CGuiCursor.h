#pragma once

#include "client/gui/windows/CGuiImage.h"
#include "engine/include/KepPlatform.h"

class CGuiWindow;

// The animated mouse cursor: a normal and a loading strip of 4 frames, 200 ms each, drawn at
// the system cursor's place in the root's client area; it also starts the tooltip of the window
// the cursor rests on.
class CGuiCursor
{
public:
    static const int FrameCount = 4;
    static const DWORD FrameMilliseconds = 200;
    static const DWORD HideAfterMilliseconds = 1000;
    static const DWORD TooltipAfterMilliseconds = 700;

    CGuiCursor();

    void SetImages(const char* loadingImage, const char* normalImage);
    void ReleaseImages();
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    void Render(CGuiPoint position);

private:
    void UpdateHover(const CGuiPoint& position, DWORD now);

    CGuiImage m_normalImage;
    CGuiImage m_loadingImage;
    int m_mode;
    CGuiPoint m_lastPosition;
    DWORD m_modeTime;
    CGuiWindow* m_hoverWindow;
    DWORD m_hoverStart;
};
