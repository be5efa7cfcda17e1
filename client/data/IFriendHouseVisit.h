#pragma once

#include <cstdint>

// The walk to a friend's house room (CHouseVisit, client/stages) as the messenger starts it from
// an invitation or its answer; client/app hands it to the messenger at start-up.
class IFriendHouseVisit
{
public:
    virtual ~IFriendHouseVisit() = default;

    virtual bool IsActive() const = 0;
    // Kept until CheckChannelGrade starts the walk.
    virtual void RequestFriendHouse(const wchar_t* friendName, int16_t channelId, int32_t roomValue) = 0;
    virtual void CheckChannelGrade(bool joinByRequest) = 0;
};
