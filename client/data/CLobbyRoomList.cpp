#include "CLobbyRoomList.h"

#include "KepExports.h"

CLobbyRoomList::CLobbyRoomList() = default;

CLobbyRoomList::~CLobbyRoomList() = default;

int CLobbyRoomList::InsertSorted(const CRoomInfo& room)
{
    // Equal numbers keep their order of arrival: the new one goes behind them.
    for (std::vector<CRoomInfo>::iterator it = m_rooms.begin(); it != m_rooms.end(); ++it)
    {
        if (it->m_roomNumber > room.m_roomNumber)
        {
            m_rooms.insert(it, room);
            return 1;
        }
    }
    m_rooms.push_back(room);
    return 1;
}

CRoomInfo* CLobbyRoomList::GetRoom(CRoomInfo* out, unsigned index) const
{
    if (out == nullptr)
        return nullptr;
    if (index >= m_rooms.size())
    {
        KepTraceA("CLobbyRoomList::GetRoom: index %u past %u rooms\n", index, unsigned(m_rooms.size()));
        *out = CRoomInfo();
        return out;
    }
    *out = m_rooms[index];
    return out;
}

int CLobbyRoomList::RemoveAll()
{
    m_rooms.clear();
    return 0;
}
