#pragma once

#include "client/data/CRoomInfo.h"

#include <vector>

class CReceivePacket;

// The page of rooms a lobby shows, in ascending order of room number.
class CLobbyRoomList
{
public:
    enum
    {
        PageSize = 6,
    };

    CLobbyRoomList();
    virtual ~CLobbyRoomList();

    int InsertSorted(const CRoomInfo& room);
    int GetCount() const { return int(m_rooms.size()); }
    // An index past the end gives a default record (and a trace).
    CRoomInfo* GetRoom(CRoomInfo* out, unsigned index) const;
    int RemoveAll();
    void Clear() { RemoveAll(); }
    // A room-list answer (5006): the list emptied, then an i16 count clamped to 0..6 and that
    // many lobby-form records; a record cut short ends the read, so only whole records are kept.
    // The number of records kept.
    int ReadRoomList(CReceivePacket* packet);

private:
    std::vector<CRoomInfo> m_rooms;
};
