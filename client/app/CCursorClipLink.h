#pragma once

#include "client/config/ICursorClip.h"

// Start-up's ClipCursorToWindow as the cursor clip the options switch.
class CCursorClipLink : public ICursorClip
{
public:
    BOOL ClipCursorToWindow(HWND window) override;
};
