/*
 * Feeds script lines to the event command parser and compares the result as text.
 * ParseEventCommands finds the keyword that starts a command; the command's own Parse takes the
 * lines after it up to the next keyword and returns how many it used. The table tests go through
 * Parse, Describe and RunCases, so a case is just its lines, the expected text and a reason.
 */
#include "client/MapMgr/events/EventCommand.h"
#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/EventCommandGame.h"
#include "client/MapMgr/events/EventCommandMiniGames.h"
#include "client/MapMgr/events/EventCommandTalk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The command lines of one event as the map is built: the keyword table, the argument lines and
// their values at fixed offsets.
namespace
{

using Commands = std::vector<std::unique_ptr<EventCommand>>;

Commands Parse(const std::vector<std::string>& lines)
{
    Commands commands;
    ParseEventCommands(nullptr, lines, &commands);
    return commands;
}

// The commands as one comparable text: each class's word and what it read.
std::string Describe(const Commands& commands)
{
    std::string text;
    for (const std::unique_ptr<EventCommand>& command : commands)
    {
        // The class is told by its real type and the kind is added after a colon, so a wrong kind
        // shows up: a gate at its defaults reads gate/0/0/0:11 for direction, x, y and kind. A
        // class without a branch here would give only the colon and its kind.
        EventCommand* c = command.get();
        std::string word;
        if (auto* talk = dynamic_cast<EventCommandTalk*>(c))
            word = "talk/" + std::to_string(talk->GetLineCount());
        else if (auto* flag = dynamic_cast<EventCommandChangeTalk*>(c))
            word = "flag/" + flag->GetFlagName() + "/" + flag->GetSlotLabel() + "/" + std::to_string(flag->GetValue());
        else if (auto* qvm = dynamic_cast<EventCommandChangeQvm*>(c))
            word = "qvm/" + qvm->GetMapName() + "/" + std::to_string(qvm->GetX()) + "/" + std::to_string(qvm->GetY());
        else if (auto* gate = dynamic_cast<EventCommandGatePoint*>(c))
        {
            int x = 0, y = 0;
            gate->GetPosition(&x, &y);
            word = "gate/" + std::to_string(gate->GetDirection()) + "/" + std::to_string(x) + "/" + std::to_string(y);
        }
        else if (auto* enemies = dynamic_cast<EventCommandWithEnemies*>(c))
        {
            // The enemy commands share this base and its two getters; the derived type is asked
            // for only to pick the word.
            const char* name = dynamic_cast<EventCommandEntryEnemy*>(c) != nullptr  ? "entry"
                               : dynamic_cast<EventCommandBasicGame*>(c) != nullptr ? "basic"
                                                                                    : "battle";
            word = std::string(name) + "/" + std::to_string(enemies->GetFirstEnemy()) + "/" +
                   std::to_string(enemies->GetSecondEnemy());
        }
        else if (dynamic_cast<EventCommandPractice*>(c) != nullptr)
            word = "practice";
        else if (dynamic_cast<EventCommandFishing*>(c) != nullptr)
            word = "fishing";
        else if (dynamic_cast<EventCommandFishSpawn*>(c) != nullptr)
            word = "fishspawn";
        else if (dynamic_cast<EventCommandFruitTree*>(c) != nullptr)
            word = "fruittree";
        else if (dynamic_cast<EventCommandFruitSpawn*>(c) != nullptr)
            word = "fruitspawn";
        word += ":" + std::to_string(c->GetKind());
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

struct Case
{
    std::vector<std::string> lines;
    const char* expected;
    const char* why;
};

void RunCases(const std::vector<Case>& cases)
{
    // One side is a char pointer and the other a std::string, so the texts are compared and not
    // the addresses.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Describe(Parse(c.lines))) << c.why;
}

}

TEST(EventCommandParse, KeywordsMatchByTheirBeginningExceptTheEnemyEntryAndTheFruitTree)
{
    // EVENT_COMMAND_ENTRY_EN is exactly 22 characters long (14 + 6 + 2), which is where the match
    // for the enemy entry ends. EVENT_COMMAND_FRUITTREEX names no command and is skipped, so only
    // the second line yields a tree. An enemy reads -1 until a line sets it.
    RunCases({
        { { "EVENT_COMMAND_PRACTICE", "EVENT_COMMAND_FISHING", "EVENT_COMMAND_FISHSPAWN", "EVENT_COMMAND_FRUITSPAWN" },
          "practice:0 fishing:4 fishspawn:5 fruitspawn:7",
          "each keyword its class and kind" },
        { { "EVENT_COMMAND_PRACTICE_NOW" }, "practice:0", "further characters are allowed" },
        { { "EVENT_COMMAND_FRUITTREEX", "EVENT_COMMAND_FRUITTREE" },
          "fruittree:6",
          "the fruit tree only as the whole line" },
        { { "EVENT_COMMAND_ENTRY_ENEMIES" }, "entry/-1/-1:2", "the enemy entry on its first 22 characters" },
        { { "EVENT_COMMAND_ENTRY_EN" }, "entry/-1/-1:2", "22 characters are enough" },
        { { "EVENT_COMMAND_ENTRY_E" }, "", "21 are not" },
        { { "hello", "EVENT_COMMAND_NOTHING", "EVENT_COMMAND_FISHING" },
          "fishing:4",
          "lines naming no command are skipped" },
        { { "EVENT_COMMAND_PRACTICE", "EVENT_COMMAND_END", "EVENT_COMMAND_FISHING" },
          "practice:0",
          "the end keyword ends the list" },
        { { "EVENT_COMMAND_GATE_POINT", "EVENT_COMMAND_BATTLE_GAME", "EVENT_COMMAND_CHANGE_QVM" },
          "gate/0/0/0:11 battle/-1/-1:10 qvm//0/0:8",
          "the defaults of commands without argument lines" },
        { {}, "", "no lines, no commands" },
    });
}

TEST(EventCommandParse, ArgumentLinesGiveTheirValuesAtFixedOffsets)
{
    // QUEST_INFO and CHANGE_QVM values begin at character 11, after the keyword and one blank.
    // Their place follows from the recognised lines alone: the junk between A and B does not push
    // B out of the label's place, and the 9 comes too late. Gate lines may come in either order
    // and repeat: -4 after 12 is not above 0, so 12 stays. NORTH gives 3, SOUTH 2 and WEST 1.
    RunCases({
        { { "EVENT_COMMAND_TALK", "QST_A", "QST_B", "EVENT_COMMAND_CHANGE_TALK", "QUEST_INFO FLAG1", "QUEST_INFO STEP",
            "QUEST_INFO 2" },
          "talk/0:0 flag/FLAG1/STEP/2:3",
          "labels no talk table knows are dropped; the flag's three lines in turn" },
        { { "EVENT_COMMAND_CHANGE_TALK", "QUEST_INFO A", "junk", "QUEST_INFO B", "QUEST_INFO 7", "QUEST_INFO 9" },
          "flag/A/B/7:3",
          "unrecognised lines are consumed, a fourth info line ignored" },
        { { "EVENT_COMMAND_GATE_POINT", "EVENT_GATE NORTH", "EVENT_POS_X  12", "EVENT_POS_Y  07" },
          "gate/3/12/0:11",
          "a value beginning with 0 is 0" },
        { { "EVENT_COMMAND_GATE_POINT", "EVENT_POS_X  12", "EVENT_POS_X  -4", "EVENT_GATE WEST", "EVENT_GATE UP" },
          "gate/1/12/0:11",
          "a coordinate not above 0 and an unknown direction leave the value before" },
        { { "EVENT_COMMAND_GATE_POINT", "EVENT_GATE SOUTHWARD", "EVENT_POS_Y  3x" },
          "gate/2/0/3:11",
          "values by their beginning" },
        { { "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_FST_5", "MONSTER_INFO_SND_6" }, "basic/5/6:9", "both enemies" },
        { { "EVENT_COMMAND_BATTLE_GAME", "MONSTER_INFO_FST_05", "MONSTER_INFO_SND_x" },
          "battle/0/0:10",
          "a leading 0 is 0, no number 0" },
        { { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM Shore", "CHANGE_QVM 6", "CHANGE_QVM 4", "CHANGE_QVM 9" },
          "qvm/Shore/6/4:8",
          "name, x and y in turn" },
        { { "EVENT_COMMAND_BASIC_GAME", "EVENT_COMMAND_PRACTICE", "MONSTER_INFO_FST_5" },
          "basic/-1/-1:9 practice:0",
          "argument lines end at the next keyword line" },
    });
}

TEST(EventCommandParse, ALineShorterThanItsValueOffsetGivesAnEmptyValue)
{
    // QUEST_INFO is 10 characters, so a value at 11 would lie past its end; the line still takes
    // its turn, and the 1 after it becomes the value and not the label. An enemy line without a
    // number gives 0, which differs from the -1 of an enemy never named.
    RunCases({
        { { "EVENT_COMMAND_CHANGE_TALK", "QUEST_INFO Guide", "QUEST_INFO", "QUEST_INFO 1" },
          "flag/Guide//1:3",
          "the empty label (the one every talk flag slot has)" },
        { { "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_FST_" }, "basic/0/-1:9", "nothing after the keyword" },
        { { "EVENT_COMMAND_GATE_POINT", "EVENT_POS_X", "EVENT_GATE" },
          "gate/0/0/0:11",
          "nothing to read keeps the defaults" },
        { { "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM" }, "qvm//0/0:8", "an empty map name" },
    });
}

TEST(EventCommandParse, ArgumentLinesAreCutToTheirBuffer)
{
    const std::string longName(400, 'M');
    // The line has 11 + 400 characters and is cut at 255, so 255 - 11 = 244 letters of the name
    // are left.
    const Commands commands = Parse({ "EVENT_COMMAND_CHANGE_QVM", "CHANGE_QVM " + longName });
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(std::string(255 - 11, 'M'), static_cast<EventCommandChangeQvm*>(commands[0].get())->GetMapName());
}

TEST(EventCommandParse, ParseCountsTheKeywordLineAndEveryArgumentLine)
{
    const std::vector<std::string> lines = { "EVENT_COMMAND_PRACTICE", "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_FST_1",
                                             "x", "EVENT_COMMAND_END" };
    EventCommandPractice practice;
    // The last argument is the index of the keyword line, and the result added to it leads to the
    // next command: from 1, the keyword, the enemy line and the unknown x make 3, which leads to
    // the end keyword at 4.
    EXPECT_EQ(1, practice.Parse(nullptr, lines, 0));
    EventCommandBasicGame game;
    EXPECT_EQ(3, game.Parse(nullptr, lines, 1));
    EventCommandBasicGame last;
    EXPECT_EQ(2, last.Parse(nullptr, { "EVENT_COMMAND_BASIC_GAME", "MONSTER_INFO_SND_2" }, 0))
        << "to the end of the list";
    EXPECT_EQ(2, last.GetSecondEnemy());
}
