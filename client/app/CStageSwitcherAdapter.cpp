/*
 * Turns the scene into a stage and has the stage manager change.
 */
#include "client/app/CStageSwitcherAdapter.h"

#include "client/stages/CStageManager.h"

void CStageSwitcherAdapter::ChangeScene(SceneKind scene)
{
    CStageManager::GetInstance()->ChangeStage(CStageManager::StageOfScene(scene));
}
