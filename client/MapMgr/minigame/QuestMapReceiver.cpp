/*
 * Passes the local server's answers on: fishing ones to the client fishing manager, tree ones to
 * the mini-game manager.
 */
#include "client/MapMgr/minigame/QuestMapReceiver.h"

#include "client/MapMgr/minigame/ClientFishingMgr.h"
#include "client/MapMgr/minigame/GathererMgr.h"

void QuestMapReceiver::OnFishingAnswer(const CSendPacket& answer)
{
    ClientFishingMgr::GetInstance()->ProcessLocalPacket(answer);
}

void QuestMapReceiver::OnTreeAnswer(const CSendPacket& answer)
{
    GathererMgr::GetInstance()->ProcessPacket(answer);
}
