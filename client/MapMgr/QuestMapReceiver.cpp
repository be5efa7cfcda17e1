/*
 * Passes each answer packet straight on to the singleton manager of its mini-game and keeps no
 * state of its own.
 */
#include "client/MapMgr/QuestMapReceiver.h"

#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"

void QuestMapReceiver::OnFishingAnswer(const CSendPacket& answer)
{
    ClientFishingMgr::GetInstance()->ProcessLocalPacket(answer);
}

void QuestMapReceiver::OnTreeAnswer(const CSendPacket& answer)
{
    GathererMgr::GetInstance()->ProcessPacket(answer);
}
