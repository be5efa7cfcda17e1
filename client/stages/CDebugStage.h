#pragma once

#include "client/stages/CStage.h"

// Stage 0: a stage without a layout that is never entered.
class CDebugStage : public CStage
{
};
