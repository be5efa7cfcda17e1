#pragma once

#include "CRoomInfo.h"

#include <vector>

// The page of rooms a lobby shows, in ascending order of room number.
class CLobbyRoomList
{
public:
    CLobbyRoomList();
    virtual ~CLobbyRoomList();

    int InsertSorted(const CRoomInfo& room);
    int GetCount() const { return int(m_rooms.size()); }
    // An index past the end gives a default record (and a trace).
    CRoomInfo* GetRoom(CRoomInfo* out, unsigned index) const;
    int RemoveAll();
    void Clear() { RemoveAll(); }

private:
    std::vector<CRoomInfo> m_rooms;
};
