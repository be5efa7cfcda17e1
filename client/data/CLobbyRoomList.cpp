/*
 * Holds one page of lobby rooms sorted by room number. ReadRoomList empties the list, then parses
 * each record and passes it to InsertSorted, so the order does not depend on how the server sends
 * them.
 */
#include "client/data/CLobbyRoomList.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

CLobbyRoomList::CLobbyRoomList() = default;

CLobbyRoomList::~CLobbyRoomList() = default;

// Goes before the first room with a higher number: 5 added to 3, 5, 8 lands between 5 and 8. The
// result is 1 in either case.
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

int CLobbyRoomList::ReadRoomList(CReceivePacket* packet)
{
    // Emptied before the null check, so a call without a packet also clears the old page.
    RemoveAll();
    if (packet == nullptr)
        return 0;
    int count = packet->GetShort();
    if (packet->HasReadError() || count < 0)
        count = 0;
    // With a count of 9 only the first six records are read, and the rest stay in the packet.
    if (count > PageSize)
        count = PageSize;
    for (int index = 0; index < count; ++index)
    {
        // Fields the lobby form does not carry stay as a fresh record has them.
        CRoomInfo room;
        if (!room.ReadFromPacket(packet, true))
        {
            KepTraceA("Room list cut short: %d of %d rooms read.\n", index, count);
            break;
        }
        InsertSorted(room);
    }
    return GetCount();
}
