#pragma once

#include "client/config/SceneKind.h"

// The stage manager's change of screen as popups ask for it; client/app hands the one
// implementation down at start-up.
class IStageSwitcher
{
public:
    virtual ~IStageSwitcher() = default;

    // The stage of that kind (one with a stage of its own).
    virtual void ChangeScene(SceneKind scene) = 0;
};

// Null takes it back; until one is handed down a change traces once and does nothing. Answers the one before (null: none).
IStageSwitcher* SetStageSwitcher(IStageSwitcher* switcher);
IStageSwitcher* GetStageSwitcher();
