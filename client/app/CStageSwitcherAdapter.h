#pragma once

#include "client/popups/common/IStageSwitcher.h"

// The popups' change of screen: the stage manager's.
class CStageSwitcherAdapter : public IStageSwitcher
{
public:
    void ChangeScene(SceneKind scene) override;
};
