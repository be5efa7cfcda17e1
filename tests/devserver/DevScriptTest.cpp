/*
 * Checks how DevScript turns script text into servers, handlers, actions and settings, and what it
 * answers when it refuses a script. Scripts written inline go through Parse and script files found
 * beside the server program go through Load; both return a bool and take a string for the reason
 * of a refusal. After a success the tests read the public fields that parsing filled. Refusals are
 * compared as whole messages, line number included, so a reworded message in the parser needs the
 * same change here. The tests share only constant text, so they can run in any order.
 */
#include "tools/devserver/DevScript.h"
#include "client/net/GameProtocol.h"
#include "tests/support/net/DevServerProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const std::string kServer = "server login a free\n";
// The line number is part of the text, so this fits only scripts whose match stands on the third
// line, after the server and the on.
const std::string kMatchUsage = "line 3: match takes players <ids 0-3>, games <odd 1-9>, then optionally level "
                                "<1-255>, host <id>, hp <each player's hit points>, type <0|1|2> and, for type 2, "
                                "partner <hit points> for each guardian slot";
const std::string kCharacterUsage = "line 2: character takes <id> \"<name>\" model <n> level <n>, then optionally pet "
                                    "<type> \"<name>\" level <n>";

std::string ManyServers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "server game g" + std::to_string(i) + " free\n";
    return text;
}

// Table-driven: a new refusal needs only a new row. Where a script has more than one fault, the
// row also fixes which of them is reported. The records left open, for example, leave the send and
// the on open too, yet the message must name the records, the innermost block.
TEST(DevScript, RefusesBadScriptsWithTheirLine)
{
    // The script and error are std::string because rows build them at run time from kServer,
    // ManyServers and the usage texts; why only ever points to a literal.
    struct Case
    {
        // Appears only in the output of a failed check, to tell which row it was.
        const char* why;
        std::string script;
        // The exact message expected, starting with the line that the parser blames.
        std::string error;
    };
    const Case cases[] = {
        { "unknown trigger", kServer + "on a kLogn\nend\n", "line 2: unknown command 'kLogn'" },
        { "unknown sent command", kServer + "on a kLogin\n  send kNope\n  end\nend\n",
          "line 3: unknown command 'kNope'" },
        { "number too wide", kServer + "on a kLogin\n  send kLoginReply\n    i16 70000\n  end\nend\n",
          "line 4: '70000' is outside -32768..32767" },
        { "not a number", kServer + "on a kLogin\n  send kLoginReply\n    i32 12x\n  end\nend\n",
          "line 4: '12x' is not a number" },
        { "unknown field", kServer + "on a kLogin\n  send kLoginReply\n    f32 1.5\n  end\nend\n",
          "line 4: unknown field type 'f32'" },
        { "field without value", kServer + "on a kLogin\n  send kLoginReply\n    i16\n  end\nend\n",
          "line 4: field 'i16' has no value" },
        { "bad guid", kServer + "on a kLogin\n  send kLoginReply\n    guid {1234}\n  end\nend\n",
          "line 4: bad guid '{1234}'" },
        { "odd hex", kServer + "on a kLogin\n  send kLoginReply\n    bytes 012\n  end\nend\n",
          "line 4: bad hex bytes '012'" },
        { "unquoted text", kServer + "on a kLogin\n  send kLoginReply\n    text abc\n  end\nend\n",
          "line 4: text takes a quoted text" },
        { "open quote", kServer + "on a kLogin\n  send kLoginReply\n    text \"abc\n  end\nend\n",
          "line 4: a text has no closing quote" },
        { "missing end of on", kServer + "on a kLogin\n  wait 10\n", "line 2: 'on' has no 'end'" },
        { "missing end of send", kServer + "on a kLogin\n  send kLoginReply\n    i16 0\n",
          "line 3: 'send' has no 'end'" },
        { "missing end of records", kServer + "on a kLogin\n  send kChannelList\n    records u8\n      record i16 1\n",
          "line 4: 'records' has no 'end'" },
        { "record outside records", kServer + "on a kLogin\n  send kChannelList\n    records u8\n    i16 1\n",
          "line 5: expected record or end, not 'i16'" },
        { "echo without offset", kServer + "on a kLogin\n  send kLoginReply\n    echo i8\n  end\nend\n",
          "line 4: echo takes a width and an offset" },
        { "echo of a bad width", kServer + "on a kLogin\n  send kLoginReply\n    echo i64 0\n  end\nend\n",
          "line 4: echo takes the width i8, i16, i32, u16f32 or rest" },
        { "unknown server of a handler", kServer + "on b kLogin\nend\n", "line 2: no server is named 'b'" },
        { "body of a connect", kServer + "on a connect body 00\nend\n",
          "line 2: body takes the hex bytes a request's body starts with, and only for a command" },
        { "body of odd hex", kServer + "on a kLogin body 000\nend\n",
          "line 2: body takes the hex bytes a request's body starts with, and only for a command" },
        { "a word other than body", kServer + "on a kLogin after 00\nend\n",
          "line 2: on takes a server and a command (or connect), then optionally body <hex>, when <i8|i16|i32|text> "
          "<offset> <value> or when marked <name>" },
        { "when marked of a connect", kServer + "on a connect when marked room\nend\n",
          "line 2: when marked is only for a command" },
        { "when marked without a name", kServer + "on a kLogin when marked\nend\n",
          "line 2: on takes a server and a command (or connect), then optionally body <hex>, when <i8|i16|i32|text> "
          "<offset> <value> or when marked <name>" },
        { "mark without a name", kServer + "on a kLogin\n  mark\nend\n",
          "line 3: expected send, wait <ms>, close, match, mark <name>, unmark <name> or end, not 'mark'" },
        { "unmark of two names", kServer + "on a kLogin\n  unmark a b\nend\n",
          "line 3: expected send, wait <ms>, close, match, mark <name>, unmark <name> or end, not 'unmark'" },
        { "when of a connect", kServer + "on a connect when i8 0 1\nend\n",
          "line 2: when takes i8, i16, i32 or text, a byte offset and a value, and only for a command" },
        { "when of an unknown width", kServer + "on a kLogin when i64 0 1\nend\n",
          "line 2: when takes i8, i16, i32 or text, a byte offset and a value, and only for a command" },
        { "when of an unquoted text", kServer + "on a kLogin when text 0 Ann\nend\n",
          "line 2: when takes i8, i16, i32 or text, a byte offset and a value, and only for a command" },
        { "unknown server of a port", kServer + "on a kLogin\n  send kLoginReply\n    port b\n  end\nend\n",
          "line 4: no server is named 'b'" },
        { "server named twice", kServer + kServer, "line 2: server 'a' is named twice" },
        { "unknown server kind", "server lobby a free\n", "line 1: unknown server kind 'lobby'" },
        { "too many servers", ManyServers(17), "line 17: a script has at most 16 servers" },
        { "port out of range", "server login a 70000\n", "line 1: '70000' is outside 1..65535" },
        { "serial row out of table", kServer + "coding xor 1 2 8 0\n", "line 2: '8' is outside -1..7" },
        { "short Blowfish key", kServer + "coding blowfish 00 11\n", "line 2: a Blowfish key is 32 hex digits" },
        { "unknown statement", kServer + "reply kLogin\n", "line 2: unknown statement 'reply'" },
        { "no server", "# nothing\n", "line 1: the script names no server" },
        { "match of one team", kServer + "on a kLogin\n  match players 0 2 games 1\nend\n",
          "line 3: a match needs players of both teams (even and odd ids)" },
        { "match player twice", kServer + "on a kLogin\n  match players 0 1 0 games 1\nend\n",
          "line 3: player 0 is named twice" },
        { "match player past 3", kServer + "on a kLogin\n  match players 0 4 games 1\nend\n",
          "line 3: '4' is outside 0..3" },
        { "match of even games", kServer + "on a kLogin\n  match players 0 1 games 2\nend\n",
          "line 3: games takes an odd count: the match is best of it" },
        { "match without games", kServer + "on a kLogin\n  match players 0 1\nend\n", kMatchUsage },
        { "match with a stray word", kServer + "on a kLogin\n  match players 0 1 games 1 level 3 more\nend\n",
          kMatchUsage },
        { "match hosted by an outsider", kServer + "on a kLogin\n  match players 0 1 games 1 host 3\nend\n",
          "line 3: the host 3 is not one of the players" },
        { "match level 0", kServer + "on a kLogin\n  match players 0 1 games 1 level 0\nend\n",
          "line 3: '0' is outside 1..255" },
        { "match of a type past the guardian room's",
          kServer + "on a kLogin\n  match players 0 1 games 1 type 3\nend\n", "line 3: '3' is outside 0..2" },
        { "guardian battle without a partner", kServer + "on a kLogin\n  match players 0 games 1 type 2\nend\n",
          "line 3: a guardian battle (type 2) needs a partner to play against" },
        { "partner of a battle", kServer + "on a kLogin\n  match players 0 1 games 1 type 1 partner 60\nend\n",
          "line 3: only a guardian battle (type 2) has partners" },
        { "four partners",
          kServer + "on a kLogin\n  match players 0 games 1 type 2 partner 1 partner 2 partner 3 partner 4\nend\n",
          "line 3: a guardian room has three slots: at most three partners" },
        { "players without hit points", kServer + "on a kLogin\n  match players 0 1 games 1 hp 0\nend\n",
          "line 3: '0' is outside 1..32767" },
        { "partner without hit points", kServer + "on a kLogin\n  match players 0 games 1 type 2 partner 0\nend\n",
          "line 3: '0' is outside 1..32767" },
        { "partner past an i16", kServer + "on a kLogin\n  match players 0 games 1 type 2 partner 32768\nend\n",
          "line 3: '32768' is outside 1..32767" },
        { "match of no players", kServer + "on a kLogin\n  match players games 1\nend\n", kMatchUsage },
        { "rooms of an unknown kind", kServer + "rooms private\n",
          "line 2: rooms takes 'shared', then optionally 'games <n>' and 'relay on|off'" },
        { "rooms of a relay neither on nor off", kServer + "rooms shared relay yes\n",
          "line 2: rooms takes 'shared', then optionally 'games <n>' and 'relay on|off'" },
        { "rooms of a setting without its value", kServer + "rooms shared games 1 relay\n",
          "line 2: rooms takes 'shared', then optionally 'games <n>' and 'relay on|off'" },
        { "rooms of even games", kServer + "rooms shared games 2\n",
          "line 2: a match is best of an odd number of games" },
        { "rooms of too many games", kServer + "rooms shared games 11\n", "line 2: '11' is outside 1..9" },
        { "character without a quoted name", kServer + "character 1 Ria model 0 level 1\n", kCharacterUsage },
        { "character of a pet without its level",
          kServer + "character 1 \"Ria\" model 0 level 1 pet 1 \"Mossy\" 14 x\n", kCharacterUsage },
        { "character of a pet type past the types",
          kServer + "character 1 \"Ria\" model 0 level 1 pet 5 \"Mossy\" level 14\n", "line 2: '5' is outside 0..4" },
        { "character of a pet level past the most",
          kServer + "character 1 \"Ria\" model 0 level 1 pet 1 \"Mossy\" level 51\n", "line 2: '51' is outside 1..50" },
        { "character of a pet's long name",
          kServer + "character 1 \"Ria\" model 0 level 1 pet 1 \"Abcdefghijklm\" level 14\n",
          "line 2: a pet's name has 1 to 12 characters" },
        { "character of a long name", kServer + "character 1 \"Abcdefghijklm\" model 0 level 1\n",
          "line 2: a character's name has 1 to 12 characters" },
        { "character twice", kServer + "character 1 \"Ria\" model 0 level 1\ncharacter 2 \"Ria\" model 1 level 1\n",
          "line 3: a character's id and name are its own" },
        { "character of level 0", kServer + "character 1 \"Ria\" model 0 level 0\n", "line 2: '0' is outside 1..255" },
        { "proxy of an unknown setting", kServer + "proxy reorder 5\n", "line 2: unknown proxy setting 'reorder'" },
        { "proxy loss past 100", kServer + "proxy loss 101\n", "line 2: '101' is outside 0..100" },
        { "proxy without a value", kServer + "proxy loss\n", "line 2: proxy takes pairs of a name and a number" },
    };
    // The checks inside are EXPECT, so a failing row doesn't keep the later rows from running.
    for (const Case& c : cases)
    {
        // Lasts until the end of this pass of the loop, so a failure is labelled with its own row
        // only.
        SCOPED_TRACE(c.why);
        // A new script and error for each row, so nothing parsed or reported for an earlier row
        // can affect this one.
        DevScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.script, &error));
        // Compares the full text, so a right message with a wrong line number fails too.
        EXPECT_EQ(c.error, error);
    }
}

// One accepted script covers many features at once. Its handlers are checked by position, so one
// inserted in the middle shifts the indexes used below: 0 is the connect, 1 the room list, 2 the
// guild list, 3 the room start, 4 the room leave and 5 the quick join.
TEST(DevScript, ReadsHandlersActionsAndLimits)
{
    DevScript script;
    std::string error;
    // Stops the test on a refusal, since the checks below index into what was parsed. The limits
    // and the coding stand before the first server here, and one server line ends in a comment, so
    // both must be accepted.
    ASSERT_TRUE(script.Parse("# comment\n"
                             "limits idle 500 lifetime 9000 linger 20\n"
                             "coding xor 0xFFFFFFFF 7 3 -1\n"
                             "server login a free   # trailing comment\n"
                             "server game b 16001\n"
                             "on a connect\n  wait 5\n  close\nend\n"
                             "on game kRoomListRequest\n  send kRoomList\n    i16 0\n  end\nend\n"
                             "on b kGuildListRequest body 0000ff00\nend\n"
                             "on b kRoomStart\n  match players 1 0 3 games 3 level 27 host 0 type 1\n"
                             "  match players 1 0 games 1\nend\n"
                             "on b kRoomLeave when marked guardian\n  unmark guardian\n"
                             "  match players 2 0 games 1 partner 600 type 2 partner 45 hp 350\nend\n"
                             "on b kQuickJoin\n  mark guardian\nend\n",
                             &error))
        << error;
    EXPECT_EQ(500u, script.m_idleLimit);
    EXPECT_EQ(9000u, script.m_lifetimeLimit);
    EXPECT_EQ(20u, script.m_linger);
    EXPECT_EQ(DevScript::CodingXor, script.m_coding);
    // The largest 32-bit value, written in hex, must arrive whole, neither cut nor taken as
    // negative.
    EXPECT_EQ(0xFFFFFFFFu, script.m_xorKeys[0]);
    // The last number of the coding line. It is the lowest value a serial row may have, the range
    // being -1 to 7.
    EXPECT_EQ(-1, script.m_serialRows[1]);
    ASSERT_EQ(2u, script.m_servers.size());
    // A number in place of the word free makes the port a fixed one.
    EXPECT_EQ(ScriptServer::FixedPort, script.m_servers[1].portKind);
    EXPECT_EQ(16001, script.m_servers[1].port);
    // Must hold before any handler is indexed, hence ASSERT.
    ASSERT_EQ(6u, script.m_handlers.size());
    EXPECT_TRUE(script.m_handlers[0].onConnect);
    ASSERT_EQ(2u, script.m_handlers[0].actions.size());
    EXPECT_EQ(ScriptAction::Wait, script.m_handlers[0].actions[0].kind);
    EXPECT_EQ(5u, script.m_handlers[0].actions[0].milliseconds);
    EXPECT_EQ(ScriptAction::Close, script.m_handlers[0].actions[1].kind);
    // No server here is named game: the word is the kind of the server b. A handler may use it in
    // place of the name, and keeps the word as it was written.
    EXPECT_EQ("game", script.m_handlers[1].serverName);
    // The name in the script has become the protocol's number by now; the same goes for the
    // command of a send.
    EXPECT_EQ(GameProtocol::kRoomListRequest, script.m_handlers[1].command);
    EXPECT_EQ(GameProtocol::kRoomList, script.m_handlers[1].actions[0].command);
    // Without a body clause there are no bytes to compare.
    EXPECT_TRUE(script.m_handlers[1].bodyStart.empty());
    // Each pair of hex digits becomes one byte, and zeros at either end are kept: 0000ff00 gives
    // four bytes, not one or two.
    EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0xFF, 0 }), script.m_handlers[2].bodyStart);
    // An on closed at once by its end is valid and simply has no actions.
    EXPECT_TRUE(script.m_handlers[2].actions.empty());
    ASSERT_EQ(2u, script.m_handlers[3].actions.size());
    // Refers into the script's own vectors, so it stays usable only while the script is neither
    // parsed again nor changed.
    const ScriptAction& match = script.m_handlers[3].actions[0];
    EXPECT_EQ(ScriptAction::Match, match.kind);
    // The order written is kept, not sorted. It matters because the first player hosts when no
    // host is given.
    EXPECT_EQ((std::vector<int16_t>{ 1, 0, 3 }), match.match.players);
    EXPECT_EQ(3, match.match.games);
    EXPECT_EQ(27, match.match.level);
    // The host clause wins over the first player, who is 1 here.
    EXPECT_EQ(0, match.match.host);
    EXPECT_EQ(ScriptMatch::kBattle, match.match.matchType);
    EXPECT_EQ(1, script.m_handlers[3].actions[1].match.level) << "the default level";
    EXPECT_EQ(ScriptMatch::kBasic, script.m_handlers[3].actions[1].match.matchType) << "a basic match by default";
    // The players are written 1 0, so a default of the lowest id, or of zero, would fail this
    // check.
    EXPECT_EQ(1, script.m_handlers[3].actions[1].match.host) << "the first player hosts";
    // A handler with no when clause has no condition.
    EXPECT_FALSE(script.m_handlers[3].when.present);

    // A guardian room's: chosen by the connection's mark, which its actions set and clear; its
    // battle's players all on team 0, its partners' hit points in slot order.
    const ScriptHandler& marked = script.m_handlers[4];
    // A mark condition counts as a when, just as one on a body value does; the mark's name tells
    // them apart.
    EXPECT_TRUE(marked.when.present);
    EXPECT_EQ("guardian", marked.when.mark);
    ASSERT_EQ(2u, marked.actions.size());
    EXPECT_EQ(ScriptAction::Unmark, marked.actions[0].kind);
    EXPECT_EQ("guardian", marked.actions[0].mark);
    const ScriptMatch& battle = marked.actions[1].match;
    // Both ids are even, so this would be refused as a match of one team if its type were not 2,
    // where the partners are the opponents.
    EXPECT_EQ((std::vector<int16_t>{ 2, 0 }), battle.players);
    EXPECT_EQ(ScriptMatch::kGuardian, battle.matchType);
    // The line gives one partner before type 2 and one after it. Both must be taken, so whether
    // the type allows partners can be judged only once the whole line is read.
    EXPECT_EQ((std::vector<int>{ 600, 45 }), battle.partnerHitPoints);
    // The players' hit points are apart from the partners': hp 350 leaves 600 and 45 as they were.
    EXPECT_EQ(350, battle.hitPoints);
    // Looks back at the first match of the room start handler, which has no hp clause.
    EXPECT_EQ(ScriptMatch::kStartHitPoints, match.match.hitPoints) << "the hit points by default";
    ASSERT_EQ(1u, script.m_handlers[5].actions.size());
    EXPECT_EQ(ScriptAction::Mark, script.m_handlers[5].actions[0].kind);
    EXPECT_EQ("guardian", script.m_handlers[5].actions[0].mark);
}

// Covers both directions, from name to number and from number to name.
TEST(DevScript, NamesCommandsAsTheProtocolHeaderDoes)
{
    int16_t command = 0;
    EXPECT_TRUE(FindCommandNumber("kCharacterLoginReply", &command));
    EXPECT_EQ(GameProtocol::kCharacterLoginReply, command);
    // The leading k belongs to the name; without it the lookup fails.
    EXPECT_FALSE(FindCommandNumber("CharacterLoginReply", &command));
    EXPECT_EQ("kRelayWrapped", GetCommandName(GameProtocol::kRelayWrapped));
    // A number that has no name comes back as decimal text, so the caller still gets something to
    // print.
    EXPECT_EQ("-7", GetCommandName(-7));
}

// Reads the real file from disk, so it needs the default script to lie beside the built program
// under the same base name.
TEST(DevScript, TheDefaultScriptBesideTheProgramReads)
{
    const std::string path = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    // Drops the last four characters, the length of an extension such as .exe, and adds the new
    // one: dir/x.exe becomes dir/x.script.
    ASSERT_TRUE(script.Load(path.substr(0, path.size() - 4) + ".script", &error)) << error;
    const ScriptServer* login = script.FindServer("login");
    // FindServer gives null when there is no such server, so this must stop the test before the
    // pointer is used.
    ASSERT_NE(nullptr, login);
    // The login port must be of the kind taken from configuration, not a free or a fixed one.
    EXPECT_EQ(ScriptServer::ConfigPort, login->portKind);
}

TEST(DevScript, TheFreshUserAndTutorialDoneScriptsBesideTheProgramRead)
{
    const std::string path = DevServerProcess::ProgramPath();
    // The ASSERTs in the loop leave the whole test, so if the first script fails to load the
    // second isn't tried.
    for (const char* name : { "FreshUser.script", "TutorialDone.script" })
    {
        DevScript script;
        std::string error;
        // The cut ends before the last slash, so the slash is put back: dir/x.exe leads to
        // dir/DevServerScripts/FreshUser.script. The path has to use forward slashes for this.
        ASSERT_TRUE(script.Load(path.substr(0, path.find_last_of('/')) + "/DevServerScripts/" + name, &error))
            << name << ": " << error;
        ASSERT_NE(nullptr, script.FindServer("login")) << name;
        // The pointer isn't followed, so EXPECT is enough and the loop can go on.
        EXPECT_NE(nullptr, script.FindServer("channel3")) << name;
    }
}
// Pins the values in TwoClients.script itself, not just that it reads, so a change to its rooms,
// characters or proxy settings has to be repeated here.
TEST(DevScript, TheTwoClientsScriptSharesItsRoomsAmongItsCharacters)
{
    const std::string path = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(path.substr(0, path.find_last_of('/')) + "/DevServerScripts/TwoClients.script", &error))
        << error;
    EXPECT_TRUE(script.m_sharedRooms);
    // One game decides a match in these rooms; the count has to be odd, from 1 to 9.
    EXPECT_EQ(1, script.m_roomGames);
    EXPECT_FALSE(script.m_roomRelay);
    // Two play singles and pet rooms, each with the account's current pet (the pet list's Mossy,
    // type 1, level 14): a client reads its own room record's pet into that account pet, and a
    // record of another pet would leave its owner without a partner. Four play doubles.
    ASSERT_EQ(4u, script.m_characters.size());
    // Only the first two characters are compared; the models of the others are left open.
    EXPECT_NE(script.m_characters[0].model, script.m_characters[1].model);
    // Stops at two because only the singles and pet room characters need the account's pet. The
    // count checked above keeps the indexes in range.
    for (size_t i = 0; i < 2; ++i)
    {
        // The name is held as wide text, hence the L literal, although the script is read as
        // narrow text.
        EXPECT_EQ(L"Mossy", script.m_characters[i].petName);
        EXPECT_EQ(1, script.m_characters[i].petType);
        EXPECT_EQ(14, script.m_characters[i].petLevel);
    }
    // These four are the file's proxy settings, each given there as a name and a number. Loss is a
    // percentage, and the parser refuses anything above 100.
    EXPECT_EQ(20, script.m_proxy.lossPercent);
    EXPECT_EQ(5, script.m_proxy.duplicatePercent);
    EXPECT_EQ(50, script.m_proxy.latencyMs);
    EXPECT_EQ(30, script.m_proxy.jitterMs);
    EXPECT_NE(nullptr, script.FindServer("udptest"));
}
}
