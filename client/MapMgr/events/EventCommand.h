#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class IEventMaps;
class MapEvent;

// One thing a map event does once triggered, run a frame at a time by its event. A map file
// stores it as a keyword line ("EVENT_COMMAND_...") followed by its argument lines.
class EventCommand
{
public:
    // The talk and practice commands share kind 0; only 2 and 11 are ever asked for.
    enum
    {
        KindTalk = 0,
        KindPractice = 0,
        KindEntryEnemy = 2,
        KindChangeTalk = 3,
        KindFishing = 4,
        KindFishSpawn = 5,
        KindFruitTree = 6,
        KindFruitSpawn = 7,
        KindChangeQvm = 8,
        KindBasicGame = 9,
        KindBattleGame = 10,
        KindGatePoint = 11,
    };
    // Argument lines are examined in a buffer of this size, cut to it.
    static const size_t kLineBufferSize = 256;

    explicit EventCommand(int kind) : m_owner(nullptr), m_kind(kind) {}
    virtual ~EventCommand() = default;

    virtual int GetKind() const { return m_kind; }
    // Reads the argument lines after the keyword line `first`; answers the lines consumed,
    // counting the keyword line.
    virtual int Parse(MapEvent* owner, const std::vector<std::string>& lines, size_t first);
    // One frame of the command; true when it is complete.
    virtual bool Execute() = 0;

    MapEvent* GetOwner() const { return m_owner; }
    // A command made without its lines joins its event here.
    void SetOwner(MapEvent* owner) { m_owner = owner; }
    // The owner's; the stand-in before the command is parsed into an event.
    IEventMaps* GetMaps() const;

protected:
    // The Parse of the commands without argument lines.
    int ParseNoArguments(MapEvent* owner);
    // One argument line as the 256-byte buffer holds it.
    virtual void ReadArgument(const char* line) { (void)line; }

    MapEvent* m_owner;
    int m_kind;

private:
    EventCommand(const EventCommand&) = delete;
    EventCommand& operator=(const EventCommand&) = delete;
};

// The value of an argument line at a fixed offset from its start; empty when the line is
// shorter than the offset.
const char* EventArgumentValue(const char* line, size_t offset);
// True when text begins with prefix.
bool EventLineBeginsWith(const char* text, const char* prefix);

// The command lines of one event turned into its commands, appended to commands in order: an
// unknown line is skipped, "EVENT_COMMAND_END" ends the list.
void ParseEventCommands(MapEvent* owner, const std::vector<std::string>& lines,
                        std::vector<std::unique_ptr<EventCommand>>* commands);
