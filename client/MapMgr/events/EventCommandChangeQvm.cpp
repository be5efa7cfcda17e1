/*
 * Takes the local player to a cell of another map, and reads the exits of room templates. The
 * target of a map change comes either from argument lines or from SetTarget. Execute turns it into
 * a map index, then changes the map through ChangeMapHere on the quest map or sends a request in
 * other scenes. The gate point command just keeps its direction and cell for others to read.
 */
#include "client/MapMgr/events/EventCommandChangeQvm.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

// An index of 0 or more takes precedence over the map's name in Execute; a negative one brings the
// lookup by name back.
void EventCommandChangeQvm::SetTarget(int mapIndex, int x, int y)
{
    m_mapIndex = mapIndex;
    m_x = x;
    m_y = y;
}

void EventCommandChangeQvm::ReadArgument(const char* line)
{
    if (!EventLineBeginsWith(line, "CHANGE_QVM"))
        return;
    const char* value = EventArgumentValue(line, 11);
    // The lines share one name, so their order alone tells them apart: map name, x, y. The default
    // case returns before the count goes up, so further lines change nothing.
    switch (m_changeLines)
    {
    case 0:
        m_mapName = value;
        break;
    case 1:
        m_x = std::atoi(value);
        break;
    case 2:
        m_y = std::atoi(value);
        break;
    default:
        return;
    }
    ++m_changeLines;
}

bool EventCommandChangeQvm::Execute()
{
    const int found = m_mapIndex >= 0 ? m_mapIndex : GetMaps()->FindMapByName(m_mapName.c_str());
    // Kept: the map travels as a signed byte, so an unknown map is sent as 0xFF.
    const int8_t mapIndex = static_cast<int8_t>(found);
    if (GetMatchStageHost()->GetCurrentScene() == SceneKind::QuestMap)
    {
        ChangeMapHere(mapIndex);
        return true;
    }
    CSendPacket request(GameProtocol::kMapChangeRequest);
    request.AddByte(static_cast<uint8_t>(mapIndex));
    request.AddInt(m_x);
    request.AddInt(m_y);
    SendMapRequest(&request);
    // The command is complete once the request is handed over; it does not wait for an answer.
    return true;
}

void EventCommandChangeQvm::ChangeMapHere(int mapIndex) const
{
    IEventMaps* maps = GetMaps();
    // A map that is not there would take the player off every map: it stays where it is.
    if (!maps->HasMap(mapIndex))
    {
        KepTraceA("The event's map change to %s (%d) finds no such map; the player stays.\n", m_mapName.c_str(),
                  mapIndex);
        return;
    }
    // Fetched before the map changes, so that its object id is at hand for the move afterwards.
    MapCharacter* player = maps->GetLocalPlayer();
    maps->ChangeMap(mapIndex);
    TennisGameMgr* match = TennisGameMgr::GetInstance();
    if (match != nullptr)
        match->ResetCameraToLocalPlayer();
    if (player == nullptr)
        return;
    // The cell is set on the character this call answers, not on the earlier pointer, and only
    // when there is one.
    MapCharacter* moved = maps->MoveCharacterToMap(player->m_objectId, mapIndex);
    if (moved != nullptr)
        moved->SetCell(m_x, m_y);
}

void EventCommandGatePoint::ReadArgument(const char* line)
{
    struct Name
    {
        const char* text;
        int direction;
    };
    // The value is compared by its beginning, and an unknown direction leaves m_direction as it
    // was, East at first.
    static const Name kDirections[] = { { "EAST", East }, { "WEST", West }, { "SOUTH", South }, { "NORTH", North } };
    if (EventLineBeginsWith(line, "EVENT_GATE"))
    {
        const char* value = EventArgumentValue(line, 11);
        for (const Name& name : kDirections)
        {
            if (EventLineBeginsWith(value, name.text))
            {
                m_direction = name.direction;
                return;
            }
        }
        return;
    }
    // Unlike the map change lines, these carry their own names and may come in any order.
    int32_t* coordinate = EventLineBeginsWith(line, "EVENT_POS_X")   ? &m_x
                          : EventLineBeginsWith(line, "EVENT_POS_Y") ? &m_y
                                                                     : nullptr;
    if (coordinate == nullptr)
        return;
    // Kept: "0..." is 0; any other value counts only when it is above 0.
    const char* value = EventArgumentValue(line, 13);
    // So "12" gives 12 and "07" gives 0, while "-5" or a missing value leaves the coordinate as it
    // was.
    if (value[0] == '0')
        *coordinate = 0;
    else if (std::atoi(value) > 0)
        *coordinate = std::atoi(value);
}
