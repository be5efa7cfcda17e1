#pragma once

#include "client/stages/rooms/CRoomGameStageBase.h"

// The game room of the classic layout (stage 6 while UseNewGUI is off): four player cards, the
// chat as bubbles over the positions and a line history below.
class CRoomGameStage : public CRoomGameStageBase
{
public:
    enum
    {
        IdChatEdit = 21,
        IdChatTo = 22,
        IdMessenger = 23,
        IdMessengerNotify = 24,
        BindingCount = 25,
    };

    CRoomGameStage();

protected:
    void OnCreated() override;
    void ApplyMapStatics() override;
    void PlayRoomInfoSound() override;
    void RefreshLayout(bool master) override;
    CGuiPoint BubbleAnchor(int position) const override;
};
