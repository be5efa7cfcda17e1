#include "client/MapMgr/minigame/QuestMapReceiver.h"

#include "client/MapMgr/NotBuiltYet.h"

void QuestMapReceiver::OnFishingAnswer(const CSendPacket& answer)
{
    ClientFishingMgrProcessLocalPacket(answer);
}

void QuestMapReceiver::OnTreeAnswer(const CSendPacket& answer)
{
    GathererMgrProcessPacket(answer);
}
