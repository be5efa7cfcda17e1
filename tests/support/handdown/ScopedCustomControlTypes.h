#pragma once

#include "client/app/CustomControlTypes.h"
#include "tests/support/handdown/ScopedHandDown.h"

// The game's custom-control types handed down while it lives, as the client's start-up hands
// them, so the layout loader can make the popups' controls; the table before goes back after.
// Register them in the loader as start-up does: CGuiCustomControl::RegisterTypes().
class ScopedCustomControlTypes : public ScopedHandDown<const CGuiCustomControl::TypeTable, &CGuiCustomControl::SetTypes>
{
public:
    ScopedCustomControlTypes() : ScopedHandDown(GetCustomControlTypes()) {}
};
