#include "client/app/CStageSwitcherAdapter.h"

#include "client/stages/CStageManager.h"

void CStageSwitcherAdapter::ChangeStage(int stageIndex)
{
    CStageManager::GetInstance()->ChangeStage(stageIndex);
}
