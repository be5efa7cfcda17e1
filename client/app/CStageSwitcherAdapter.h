#pragma once

#include "IStageSwitcher.h"

// The popups' change of screen: the stage manager's.
class CStageSwitcherAdapter : public IStageSwitcher
{
public:
    void ChangeStage(int stageIndex) override;
};
