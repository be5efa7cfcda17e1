#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

// The skill grid: five rows of four skill buttons, without behaviour of its own yet.
class CGuiCtrlSkillTree : public CGuiCtrlFrame
{
public:
    enum
    {
        TypeId = 45,
        RowCount = 20,
    };

    explicit CGuiCtrlSkillTree(KepGuiDialog* owningLayout);
};
