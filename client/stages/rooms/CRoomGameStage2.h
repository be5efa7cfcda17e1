#pragma once

#include "client/stages/rooms/CRoomGameStageBase.h"

// The game room of the second layout (stage 6 while UseNewGUI is on): the player cards, four
// observer cards for room ids 5 to 8 and a scrolling chat list beside the bubbles.
class CRoomGameStage2 : public CRoomGameStageBase
{
public:
    enum
    {
        IdFirstObserver = 21,
        IdChatListBox = 25,
        IdChatEdit = 26,
        IdChatTo = 27,
        IdMessenger = 28,
        IdMessengerNotify = 29,
        BindingCount = 30,
    };
    static const uint32_t ColourOwnLine = 0xFF9696FF;
    static const uint32_t ColourSpecialLine = 0xFFFFA500;
    static const uint32_t ColourLine = 0xFFFFFFFF;

    CRoomGameStage2();

    void OnEditEscape(int controlId) override;

protected:
    void OnCreated() override;
    void OnOpenCards() override;
    void ApplyMapStatics() override;
    void PlayRoomInfoSound() override;
    void RefreshLayout(bool master) override;
    CGuiPoint BubbleAnchor(int position) const override;
    void ListChatLine(const wchar_t* name, const wchar_t* text, int type) override;
    void ListChatLockNotice(const wchar_t* text) override;
};
