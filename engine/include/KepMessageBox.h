#pragma once

#include "engine/include/KepPlatform.h"

// Every error box of the system goes through KepMessageBox. Unattended runs (the environment
// variable KORVEL_NO_MODAL_BOXES, or a sink installed by a test) never block: the box is written
// to the debugger output and standard error, handed to the sink, and answered with the default
// button. Each binary links its own copy, so a sink sees the boxes of the module it was set in.

class KepMessageBoxSink
{
public:
    virtual ~KepMessageBoxSink() {}
    virtual void OnMessageBox(const wchar_t* caption, const wchar_t* text, UINT type) = 0;
};

int KepMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
int KepMessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Null restores the normal behaviour; returns the sink that was installed before.
KepMessageBoxSink* KepSetMessageBoxSink(KepMessageBoxSink* sink);

// The answer an unattended box gives: the button marked as default by the type's flags.
int KepMessageBoxDefaultAnswer(UINT type);
