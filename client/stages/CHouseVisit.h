#pragma once

#include "client/data/IFriendHouseVisit.h"

#include <cstdint>

struct CChannelInfo;

// A walk to a house room that spans several screen and channel changes, each finished only
// frames later: the stage manager runs Update every frame, and the visit drives the screens by
// notifications until it can send the one request that opens the room. client/app hands it to
// the messenger, whose invitations start it.
class CHouseVisit : public IFriendHouseVisit
{
public:
    enum
    {
        FriendNameChars = 12,
        RoomTitleChars = 30,
        OwnHouseChannel = 1,
        StateIdle = 0,
        StateToLobby = 1,
        StateToChannel = 2,
        StateAskRoom = 3,
        StageMainMenu = 3,
        StageLobby = 5,
        StageChatRoom = 7,
        NotifyJoinRoom = 31,
        NotifyChangeChannel = 53,
        NotifyLeaveForLobby = 67,
        JoinRoomValue = 2,
        CommandCreateRoom = 5001,
        CommandJoinByRequest = 9034,
    };

    static CHouseVisit* GetInstance();

    // From the main menu: the own house room, created in channel 1.
    void RequestOwnHouse();
    // From a friend's invitation or answer: kept until CheckChannelGrade starts the walk.
    void RequestFriendHouse(const wchar_t* friendName, int16_t channelId, int32_t roomValue) override;
    void CheckChannelGrade(bool joinByRequest) override;
    void Update();

    bool IsActive() const override { return m_active != 0; }
    int GetState() const { return m_state; }
    bool IsOwnHouse() const { return m_ownHouse != 0; }
    bool IsJoinByRequest() const { return m_joinByRequest != 0; }
    int16_t GetTargetChannel() const { return m_targetChannel; }
    int16_t GetCurrentChannel() const { return m_currentChannel; }
    int32_t GetRoomValue() const { return m_roomValue; }
    const wchar_t* GetFriendName() const { return m_friendName; }
    // The room number the lobby gets with the join notification (its object).
    const uint16_t* GetJoinRoom() const { return &m_joinRoom; }

    // Back to the state of first use (tests).
    void Reset();

private:
    CHouseVisit();

    void End();
    void WalkToLobby();
    void WalkToChannel();
    void AskForRoom();
    void SendOwnHouseRoom();
    void SendJoinByRequest();

    uint8_t m_active;
    wchar_t m_friendName[FriendNameChars + 1];
    int16_t m_targetChannel;
    int32_t m_roomValue;
    int16_t m_currentChannel;
    uint8_t m_joinByRequest;
    int32_t m_state;
    uint8_t m_ownHouse;
    // Set once the lobby was asked to change channel in this visit.
    uint8_t m_channelChangeAsked;
    uint16_t m_joinRoom;
};
