#pragma once

#include "launcher/controls/CWnd.h"

// The common progress bar ("msctls_progress32").
class CProgressCtrl : public CWnd
{
public:
    virtual int SetPos(int position);
};
