#include "client/MapMgr/minigame/QuestMapReceiver.h"

#include "client/MapMgr/NotBuiltYet.h"
#include "client/MapMgr/minigame/GathererMgr.h"

void QuestMapReceiver::OnFishingAnswer(const CSendPacket& answer)
{
    ClientFishingMgrProcessLocalPacket(answer);
}

void QuestMapReceiver::OnTreeAnswer(const CSendPacket& answer)
{
    GathererMgr::GetInstance()->ProcessPacket(answer);
}
