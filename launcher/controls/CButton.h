#pragma once

#include "launcher/controls/CWnd.h"

// A "BUTTON" window created at run time and subclassed.
class CButton : public CWnd
{
public:
    virtual BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};
