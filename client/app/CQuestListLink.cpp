/*
 * Looks up the owning singleton on each call and passes its answer through unchanged, so no quest
 * data or gate state is cached here.
 */
#include "client/app/CQuestListLink.h"

#include "client/MapMgr/dungeon/DungeonGateMgr.h"
#include "client/MapMgr/quest/KorvelQuestListMgr.h"

int CQuestListLink::GetQuestCount()
{
    return KorvelQuestListMgr::GetInstance()->GetCount();
}

const QuestListRecord* CQuestListLink::FindQuestByIndex(int index)
{
    return KorvelQuestListMgr::GetInstance()->FindByIndex(index);
}

bool CQuestListLink::IsDungeonGateActive()
{
    return DungeonGateMgr::GetInstance()->IsActive();
}
