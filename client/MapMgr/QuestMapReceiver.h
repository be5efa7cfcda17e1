#pragma once

#include "client/MapMgr/minigame/server/IMiniGameReceiver.h"

// The quest map's managers as the local server answers them: fishing answers go to the client
// fishing manager, tree answers to the gatherer manager. client/app hands it to FakeServer.
class QuestMapReceiver : public IMiniGameReceiver
{
public:
    void OnFishingAnswer(const CSendPacket& answer) override;
    void OnTreeAnswer(const CSendPacket& answer) override;
};
