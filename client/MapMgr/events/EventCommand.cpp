/*
 * Turns the text lines of a map event into command objects. ParseEventCommands looks for a line
 * that matches an entry of kKeywords, makes that entry's command and has its Parse take the
 * argument lines, then moves on by the count Parse answers. The base Parse hands the argument
 * lines one at a time to the virtual ReadArgument, which a command overrides to pick out its
 * values. Parse also stores the owner, through which GetMaps later finds the maps the command acts
 * on.
 */
#include "client/MapMgr/events/EventCommand.h"

#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/EventCommandGame.h"
#include "client/MapMgr/events/EventCommandMiniGames.h"
#include "client/MapMgr/events/EventCommandTalk.h"
#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEvent.h"

#include <cstring>

namespace
{

const char* const kCommandPrefix = "EVENT_COMMAND";
// "EVENT_COMMAND_ENTRY_ENEMY" is recognised by this many of its characters.
const size_t kEntryEnemyMatch = 22;

// How much of a line has to agree with a keyword. With MatchPrefix other text may follow the
// keyword; with MatchWhole even a trailing blank makes the line unknown.
enum Match
{
    MatchPrefix,
    MatchFirst22,
    MatchWhole
};

struct Keyword
{
    const char* text;
    Match match;
    // Null for the end of the list.
    EventCommand* (*make)();
};

template <typename Command>
EventCommand* Make()
{
    return new Command;
}

// In the order lines are compared with them.
const Keyword kKeywords[] = {
    { "EVENT_COMMAND_TALK", MatchPrefix, Make<EventCommandTalk> },
    { "EVENT_COMMAND_PRACTICE", MatchPrefix, Make<EventCommandPractice> },
    { "EVENT_COMMAND_ENTRY_ENEMY", MatchFirst22, Make<EventCommandEntryEnemy> },
    { "EVENT_COMMAND_CHANGE_TALK", MatchPrefix, Make<EventCommandChangeTalk> },
    { "EVENT_COMMAND_FISHING", MatchPrefix, Make<EventCommandFishing> },
    { "EVENT_COMMAND_FISHSPAWN", MatchPrefix, Make<EventCommandFishSpawn> },
    { "EVENT_COMMAND_FRUITTREE", MatchWhole, Make<EventCommandFruitTree> },
    { "EVENT_COMMAND_FRUITSPAWN", MatchPrefix, Make<EventCommandFruitSpawn> },
    { "EVENT_COMMAND_CHANGE_QVM", MatchPrefix, Make<EventCommandChangeQvm> },
    { "EVENT_COMMAND_BASIC_GAME", MatchPrefix, Make<EventCommandBasicGame> },
    { "EVENT_COMMAND_BATTLE_GAME", MatchPrefix, Make<EventCommandBattleGame> },
    { "EVENT_COMMAND_GATE_POINT", MatchPrefix, Make<EventCommandGatePoint> },
    { "EVENT_COMMAND_END", MatchPrefix, nullptr },
};

bool Matches(const Keyword& keyword, const std::string& line)
{
    switch (keyword.match)
    {
    case MatchFirst22:
        // The 22 characters reach as far as "EVENT_COMMAND_ENTRY_EN", so the end of the word may
        // differ. A line shorter than that does not match.
        return line.compare(0, kEntryEnemyMatch, keyword.text, kEntryEnemyMatch) == 0;
    case MatchWhole:
        return line == keyword.text;
    default:
        return EventLineBeginsWith(line.c_str(), keyword.text);
    }
}

const Keyword* FindKeyword(const std::string& line)
{
    for (const Keyword& keyword : kKeywords)
    {
        if (Matches(keyword, line))
            return &keyword;
    }
    return nullptr;
}

}

bool EventLineBeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The offset counts the name and its separator: for "CHANGE_QVM 12" and offset 11 the value is
// "12". The answer points into line and lives no longer than it does.
const char* EventArgumentValue(const char* line, size_t offset)
{
    // A short line has no value rather than whatever follows it in memory.
    return std::strlen(line) < offset ? "" : line + offset;
}

IEventMaps* EventCommand::GetMaps() const
{
    return m_owner != nullptr ? m_owner->GetMaps() : GetNoEventMaps();
}

// The answer 1 stands for the keyword line alone. Argument lines that follow it anyway are skipped
// by ParseEventCommands as unknown.
int EventCommand::ParseNoArguments(MapEvent* owner)
{
    m_owner = owner;
    return 1;
}

int EventCommand::Parse(MapEvent* owner, const std::vector<std::string>& lines, size_t first)
{
    m_owner = owner;
    size_t index = first + 1;
    for (; index < lines.size(); ++index)
    {
        char buffer[kLineBufferSize];
        const std::string& line = lines[index];
        // One byte stays free for the terminator, so a line of 300 characters is examined as its
        // first 255.
        const size_t length = line.size() < kLineBufferSize - 1 ? line.size() : kLineBufferSize - 1;
        std::memcpy(buffer, line.data(), length);
        buffer[length] = '\0';
        // A line with the prefix ends the arguments even when its keyword is unknown. It is not
        // counted as consumed, so ParseEventCommands looks at it next.
        if (EventLineBeginsWith(buffer, kCommandPrefix))
            break;
        ReadArgument(buffer);
    }
    // With the keyword at 4, arguments at 5 and 6 and the next command at 7, this answers 3.
    return static_cast<int>(index - first);
}

void ParseEventCommands(MapEvent* owner, const std::vector<std::string>& lines,
                        std::vector<std::unique_ptr<EventCommand>>* commands)
{
    size_t index = 0;
    while (index < lines.size())
    {
        const Keyword* keyword = FindKeyword(lines[index]);
        if (keyword == nullptr)
        {
            ++index;
            continue;
        }
        if (keyword->make == nullptr)
            return;
        commands->emplace_back(keyword->make());
        const int consumed = commands->back()->Parse(owner, lines, index);
        // Every Parse consumes at least its keyword line, so the walk always moves on.
        index += static_cast<size_t>(consumed > 0 ? consumed : 1);
    }
}
