#pragma once

#include "client/MapMgr/events/EventCommand.h"

#include <cstdint>
#include <string>
#include <vector>

// One quest talk line as the talk command keeps it: the three pictures and the text.
struct EventTalkLine
{
    int32_t m_left = -1;
    int32_t m_middle = -1;
    int32_t m_right = -1;
    std::wstring m_text;
};

// "EVENT_COMMAND_TALK": NPC talk shown line by line in the screen's talk window, the first line
// at once and each further line when the screen flags an advance; after the last line D or a
// click on the talk window ends it. Its argument lines are quest talk labels ("QST...").
class EventCommandTalk : public EventCommand
{
public:
    EventCommandTalk() : EventCommand(KindTalk), m_shown(0) {}

    int Parse(MapEvent* owner, const std::vector<std::string>& lines, size_t first) override;
    bool Execute() override;

    void AddLine(const EventTalkLine& line) { m_lines.push_back(line); }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const EventTalkLine& GetLine(int index) const { return m_lines[static_cast<size_t>(index)]; }
    int GetShownCount() const { return m_shown; }

protected:
    void ReadArgument(const char* line) override;

private:
    void Show(int index);

    std::vector<EventTalkLine> m_lines;
    int32_t m_shown;
};

// "EVENT_COMMAND_CHANGE_TALK": raises a talk flag's slot. Its "QUEST_INFO" lines give, in turn,
// the flag's name, the slot's label and the value.
class EventCommandChangeTalk : public EventCommand
{
public:
    EventCommandChangeTalk() : EventCommand(KindChangeTalk), m_infoLines(0), m_value(0) {}

    bool Execute() override;

    const std::string& GetFlagName() const { return m_flagName; }
    const std::string& GetSlotLabel() const { return m_slotLabel; }
    int GetValue() const { return m_value; }

protected:
    void ReadArgument(const char* line) override;

private:
    int m_infoLines;
    std::string m_flagName;
    std::string m_slotLabel;
    int32_t m_value;
};
