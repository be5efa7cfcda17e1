#pragma once

// What the sessions read and tell of the player's data: the current character (who enters a
// game server, and whether it joins a relay as an observer), the room's users (only they may
// greet the match's UDP port) and the messenger (reset on a new login, its first pages loaded
// on entering a game server). The account (client/data) implements it; client/app hands it
// down with CGameNet::SetPlayerData.
class ISessionPlayerData
{
public:
    virtual ~ISessionPlayerData() = default;

    // -1 without a current character.
    virtual int GetCurrentCharId() const = 0;
    // Whether the current character has been created (the byte behind its level).
    virtual bool IsCurrentCharCreated() const = 0;
    virtual bool IsCurrentCharObserver() const = 0;
    // Whether a room id belongs to another user (player or observer) of the current room.
    virtual bool IsOtherRoomUser(int roomId) const = 0;
    virtual void ResetMessenger() = 0;
    virtual void SetMessengerMemoPage(int box, int page) = 0;
};
