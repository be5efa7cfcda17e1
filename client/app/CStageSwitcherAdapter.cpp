#include "CStageSwitcherAdapter.h"

#include "CStageManager.h"

void CStageSwitcherAdapter::ChangeStage(int stageIndex)
{
    CStageManager::GetInstance()->ChangeStage(stageIndex);
}
