#pragma once

#include "launcher/controls/CWnd.h"

// A tooltip window; mouse messages reach it through RelayEvent.
class CToolTipCtrl : public CWnd
{
public:
    void RelayEvent(MSG* msg);
};
