/*
 * Reads the event spots of a map file into plain records, field by field in the order the file
 * stores them. A spot reads its name, cell and event count and then has each event read itself
 * from the same reader, so every field must be consumed even if nothing uses it. The first failed
 * read ends the whole chain with false and leaves the record partly filled.
 */
#include "client/MapMgr/files/MapEventDef.h"

#include "client/MapMgr/files/MapFileReader.h"

namespace
{

// The smallest records the counts announce: an event (every field with empty strings and lists),
// an action pair and a command line.
const unsigned kEventBytes = 1 + 1 + 4 + 16 + 4 + 4 + 4 + 8 + 4 + 1 + 4 + 4;
// The 4-byte value and one byte for an empty text; the event size above adds up to 55 bytes in the
// same way.
const unsigned kPairBytes = 4 + 1;
const unsigned kLineBytes = 1;

}

bool MapEventDef::Read(MapFileReader* reader)
{
    if (!reader->ReadBool(&m_conditionEnabled) || !reader->ReadString(&m_talkFlagName))
        return false;
    for (bool& enabled : m_slotEnabled)
    {
        if (!reader->ReadBool(&enabled))
            return false;
    }
    for (int32_t& threshold : m_threshold)
    {
        if (!reader->ReadInt32(&threshold))
            return false;
    }
    int32_t pairCount = 0;
    if (!reader->ReadInt32(&m_npcIndex) || !reader->ReadFloat(&m_npcScale) || !reader->ReadInt32(&m_npcActionKind) ||
        !reader->ReadFloat(&m_npcActionValues[0]) || !reader->ReadFloat(&m_npcActionValues[1]) ||
        !reader->ReadCount(kPairBytes, &pairCount))
        return false;
    // The list gets its full size first and the entries are then filled in place.
    m_npcActionPairs.resize(static_cast<size_t>(pairCount));
    for (ActionPair& pair : m_npcActionPairs)
    {
        if (!reader->ReadUInt32(&pair.m_value) || !reader->ReadString(&pair.m_text))
            return false;
    }
    int32_t lineCount = 0;
    if (!reader->ReadBool(&m_walkOn) || !reader->ReadInt32(&m_triggerKind) ||
        !reader->ReadCount(kLineBytes, &lineCount))
        return false;
    m_commandLines.resize(static_cast<size_t>(lineCount));
    // The lines stay text here; they are parsed when the runtime event is built.
    for (std::string& line : m_commandLines)
    {
        if (!reader->ReadString(&line))
            return false;
    }
    return true;
}

bool MapEventSpotDef::Read(MapFileReader* reader)
{
    int32_t eventCount = 0;
    if (!reader->ReadString(&m_name) || !reader->ReadInt32(&m_col) || !reader->ReadInt32(&m_row) ||
        !reader->ReadCount(kEventBytes, &eventCount))
        return false;
    m_events.resize(static_cast<size_t>(eventCount));
    for (MapEventDef& event : m_events)
    {
        if (!event.Read(reader))
            return false;
    }
    return true;
}
