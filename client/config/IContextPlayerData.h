#pragma once

class CRoomUserList;

// What the client context reads of the player's data: the current character's level, the
// messenger's pending request and the room user list it keeps. The account (client/data)
// implements it; client/app hands it down with CClientContext::SetPlayerData.
class IContextPlayerData
{
public:
    virtual ~IContextPlayerData() = default;

    // -1 without a current character.
    virtual int GetCurrentCharLevel() const = 0;
    virtual bool HasPendingMessengerRequest() const = 0;
    // The list is made on first use and deleted by the same player data.
    virtual CRoomUserList* CreateRoomUserList() = 0;
    virtual void DeleteRoomUserList(CRoomUserList* list) = 0;
};
