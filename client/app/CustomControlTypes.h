#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

// The game's 47 custom-control types, ids 12 to 58 with their names and the creators of the
// popups' classes, which start-up hands to CGuiCustomControl.
const CGuiCustomControl::TypeTable* GetCustomControlTypes();
