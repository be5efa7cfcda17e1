/*
 * Turns the text of a script into the servers, characters, limits and handlers a DevScript holds,
 * and tests a handler's condition against a request's body. Load reads the file and hands it to
 * Parse, which resets the object and runs a Parser over it: the text is first cut into numbered
 * lines of tokens, then read statement by statement. Block readers share one line index and leave
 * it on their own end line. Server names in use are collected on the way and checked last, so a
 * script may use a server before declaring it. An error stops the parse, and what was read until
 * then stays in the DevScript.
 */
#include "tools/devserver/DevScript.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CPacket.h"
#include "engine/include/KepPlatform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// A script line cut into tokens. Lines without tokens are dropped before parsing, so tokens[0]
// exists in whatever line the statement readers look at.
struct Line
{
    // Counted from 1 over the raw text, blank and comment lines included, so an error names the
    // line an editor shows.
    int number;
    std::vector<std::string> tokens;
};

// Declared ahead because the parser's methods use them before their definitions further down.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes);
std::wstring Widen(const std::string& utf8);

// A reader that goes down from statement to block to field. Methods that take a size_t* index may
// use up several lines: they start on the block's first line and, on success, return with the
// index on its end line, so the caller's loop steps past it. It holds plain pointers to the script
// and the error text, which must outlive it.
class Parser
{
public:
    Parser(DevScript* script, std::string* error) : m_script(script), m_error(error) {}

    bool Run(const std::string& text);

private:
    bool Fail(int line, const std::string& reason);
    bool Tokenize(const std::string& text, int number, std::vector<std::string>* tokens);
    bool ParseCondition(const Line& head, ScriptCondition* condition);
    bool ParseTop(size_t* index);
    bool ParseLimits(const Line& line);
    bool ParseCoding(const Line& line);
    bool ParseServer(const Line& line);
    bool ParseRooms(const Line& line);
    bool ParseCharacter(const Line& line);
    bool ParseProxy(const Line& line);
    bool ParseHandler(size_t* index);
    bool ParseSend(size_t* index, ScriptAction* action);
    bool ParseMatch(const Line& line, ScriptMatch* match);
    bool ParseRecords(size_t* index, ScriptField* field);
    bool ParseFields(const Line& line, size_t first, std::vector<ScriptField>* fields);
    bool ParseField(const Line& line, size_t* at, ScriptField* field);
    bool ParseNumber(const Line& line, const std::string& token, int64_t low, int64_t high, int64_t* value);
    bool CheckNames();

    DevScript* m_script;
    std::string* m_error;
    // Filled completely before the first statement is read, so references to its lines stay valid
    // while the index moves on.
    std::vector<Line> m_lines;
    // Server names to check at the end, with the line that used them. A handler's name carries a
    // leading \x01 to tell it from a port field's, because the two follow different rules in
    // CheckNames.
    std::vector<std::pair<int, std::string>> m_portNames;
};

// Returns false in every case, so a caller can report and give up in one return. It overwrites an
// earlier reason, so the last call on the way out decides the message.
bool Parser::Fail(int line, const std::string& reason)
{
    *m_error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

// Splits a line at blanks and stops at a # outside a quoted text. For example, name "a # b" # note
// gives two tokens: name and the quoted a # b. A carriage return counts as a blank, so scripts
// with Windows line ends read the same.
bool Parser::Tokenize(const std::string& text, int number, std::vector<std::string>* tokens)
{
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        if (c == '#')
            return true;
        if (c != '"')
        {
            // A bare word ends at a blank or at #, not at a quote: a quote in the middle of a word
            // stays part of it.
            const size_t end = text.find_first_of(" \t\r#", at);
            tokens->push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end;
            continue;
        }
        // A quoted text keeps its quotes, so a field can tell it from a bare word.
        std::string quoted = "\"";
        for (++at; at < text.size() && text[at] != '"'; ++at)
        {
            // A backslash takes the next character as it stands, which is how a quote or a
            // backslash gets into a text. There are no control escapes: \n yields the letter n.
            if (text[at] == '\\' && at + 1 < text.size())
                ++at;
            quoted += text[at];
        }
        // The loop ended without meeting a quote. A text cannot run on to the next line, since the
        // lines were split beforehand.
        if (at >= text.size())
            return Fail(number, "a text has no closing quote");
        ++at;
        tokens->push_back(quoted + "\"");
    }
    return true;
}

bool Parser::Run(const std::string& text)
{
    std::istringstream stream(text);
    std::string raw;
    int number = 0;
    while (std::getline(stream, raw))
    {
        // The number goes up before the empty check below, so dropped lines still count.
        Line line = { ++number, {} };
        if (!Tokenize(raw, number, &line.tokens))
            return false;
        if (!line.tokens.empty())
            m_lines.push_back(std::move(line));
    }
    for (size_t index = 0; index < m_lines.size(); ++index)
    {
        // A block statement moves the index to its end line, and the loop's own step then goes
        // past it. A one-line statement leaves the index alone.
        if (!ParseTop(&index))
            return false;
    }
    return CheckNames();
}

bool Parser::ParseTop(size_t* index)
{
    const Line& line = m_lines[*index];
    // A quoted token keeps its quotes, so a quoted "on" does not pass for the statement word.
    const std::string& word = line.tokens[0];
    if (word == "limits")
        return ParseLimits(line);
    if (word == "coding")
        return ParseCoding(line);
    if (word == "server")
        return ParseServer(line);
    if (word == "on")
        return ParseHandler(index);
    if (word == "rooms")
        return ParseRooms(line);
    if (word == "character")
        return ParseCharacter(line);
    if (word == "proxy")
        return ParseProxy(line);
    return Fail(line.number, "unknown statement '" + word + "'");
}

bool Parser::ParseLimits(const Line& line)
{
    // The statement word plus pairs makes an odd count: limits idle 5000 has 3 tokens. The word
    // alone passes too and changes nothing.
    if (line.tokens.size() % 2 != 1)
        return Fail(line.number, "limits takes pairs of a name and milliseconds");
    for (size_t i = 1; i + 1 < line.tokens.size(); i += 2)
    {
        int64_t value = 0;
        // From one millisecond to one day (86400000 ms). Zero is refused, so it cannot be used to
        // switch a limit off.
        if (!ParseNumber(line, line.tokens[i + 1], 1, 86400000, &value))
            return false;
        const std::string& name = line.tokens[i];
        if (name == "idle")
            m_script->m_idleLimit = uint32_t(value);
        else if (name == "lifetime")
            m_script->m_lifetimeLimit = uint32_t(value);
        else if (name == "linger")
            m_script->m_linger = uint32_t(value);
        else
            return Fail(line.number, "unknown limit '" + name + "'");
    }
    return true;
}

// Values are gathered in locals and stored together at the end. A second rooms statement therefore
// replaces the first one whole: an option it leaves out goes back to one game or to relay off.
bool Parser::ParseRooms(const Line& line)
{
    const std::vector<std::string>& t = line.tokens;
    const std::string usage = "rooms takes 'shared', then optionally 'games <n>' and 'relay on|off'";
    // Here the count is even: rooms and shared, then pairs, so rooms shared games 3 has 4 tokens.
    if (t.size() < 2 || t[1] != "shared" || t.size() % 2 != 0)
        return Fail(line.number, usage);
    int64_t games = 1;
    bool relay = false;
    for (size_t i = 2; i + 1 < t.size(); i += 2)
    {
        if (t[i] == "games")
        {
            if (!ParseNumber(line, t[i + 1], 1, ScriptMatch::kMaxGames, &games))
                return false;
            if (games % 2 == 0)
                return Fail(line.number, "a match is best of an odd number of games");
        }
        else if (t[i] == "relay" && (t[i + 1] == "on" || t[i + 1] == "off"))
        {
            relay = t[i + 1] == "on";
        }
        else
        {
            return Fail(line.number, usage);
        }
    }
    m_script->m_sharedRooms = true;
    m_script->m_roomGames = int(games);
    m_script->m_roomRelay = relay;
    return true;
}

bool Parser::ParseCharacter(const Line& line)
{
    const std::vector<std::string>& t = line.tokens;
    const char* usage = "character takes <id> \"<name>\" model <n> level <n>, then optionally pet <type> \"<name>\" "
                        "level <n>";
    // The short form has 7 tokens (the word, id, name and two pairs). The pet adds 5: pet, type,
    // name, level and its number.
    const bool withPet = t.size() == 12;
    // The token count is tested first, so the fixed positions read after it exist. A leading quote
    // is enough to know a quoted text, because the tokenizer adds both quotes.
    if ((t.size() != 7 && !withPet) || t[2].size() < 2 || t[2][0] != '"' || t[3] != "model" || t[5] != "level" ||
        (withPet && (t[7] != "pet" || t[9].size() < 2 || t[9][0] != '"' || t[10] != "level")))
        return Fail(line.number, usage);
    int64_t id = 0;
    int64_t model = 0;
    int64_t level = 0;
    if (!ParseNumber(line, t[1], 1, INT32_MAX, &id) || !ParseNumber(line, t[4], 0, 127, &model) ||
        !ParseNumber(line, t[6], 1, 255, &level))
        return false;
    ScriptCharacter character;
    character.id = int32_t(id);
    // The limit below counts wide units after the conversion from UTF-8, not bytes: a name of 12
    // accented letters takes 24 bytes and still fits.
    character.name = Widen(t[2].substr(1, t[2].size() - 2));
    // The room records carry names of at most twelve units.
    if (character.name.empty() || character.name.size() > 12)
        return Fail(line.number, "a character's name has 1 to 12 characters");
    character.model = int(model);
    character.level = int(level);
    if (withPet)
    {
        int64_t petType = 0;
        int64_t petLevel = 0;
        // The pet levels and types a client takes (CPetInfo).
        if (!ParseNumber(line, t[8], 0, ScriptCharacter::kPetTypes - 1, &petType) ||
            !ParseNumber(line, t[11], 1, ScriptCharacter::kPetMaxLevel, &petLevel))
            return false;
        character.petType = int(petType);
        character.petLevel = int(petLevel);
        character.petName = Widen(t[9].substr(1, t[9].size() - 2));
        if (character.petName.empty() || character.petName.size() > 12)
            return Fail(line.number, "a pet's name has 1 to 12 characters");
    }
    // Compared with the characters already read, so the later of two clashing lines is reported.
    // Sharing either the id or the name is enough to be refused.
    for (const ScriptCharacter& other : m_script->m_characters)
    {
        if (other.id == character.id || other.name == character.name)
            return Fail(line.number, "a character's id and name are its own");
    }
    m_script->m_characters.push_back(character);
    return true;
}

bool Parser::ParseProxy(const Line& line)
{
    const std::vector<std::string>& t = line.tokens;
    // Unlike limits, proxy needs at least one pair, hence the minimum of 3 tokens.
    if (t.size() % 2 != 1 || t.size() < 3)
        return Fail(line.number, "proxy takes pairs of a name and a number");
    NetImpairmentSettings& proxy = m_script->m_proxy;
    for (size_t i = 1; i + 1 < t.size(); i += 2)
    {
        const std::string& name = t[i];
        const bool percent = name == "loss" || name == "duplicate";
        const bool time = name == "latency" || name == "jitter";
        // The name is checked before the number because it decides the range: 0-100 for
        // percentages, 0-10000 for times in milliseconds, and up to INT32_MAX for the seed.
        if (!percent && !time && name != "seed")
            return Fail(line.number, "unknown proxy setting '" + name + "'");
        int64_t value = 0;
        if (!ParseNumber(line, t[i + 1], 0, percent ? 100 : time ? 10000 : INT32_MAX, &value))
            return false;
        if (name == "loss")
            proxy.lossPercent = int(value);
        else if (name == "duplicate")
            proxy.duplicatePercent = int(value);
        else if (name == "latency")
            proxy.latencyMs = int(value);
        else if (name == "jitter")
            proxy.jitterMs = int(value);
        else
            proxy.seed = uint32_t(value);
    }
    return true;
}

// Converts 32 digits to 16 bytes in reading order, so a text that starts 0a1b gives 0x0A, then
// 0x1B. On failure the bytes converted so far stay in key.
bool ParseHexKey(const std::string& text, uint8_t key[16])
{
    if (text.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i)
    {
        char* end = nullptr;
        const std::string pair = text.substr(size_t(i) * 2, 2);
        key[i] = uint8_t(std::strtoul(pair.c_str(), &end, 16));
        // strtoul stops at the first character it cannot use, so for 4g the end points at the g
        // and the key is refused.
        if (*end != 0)
            return false;
    }
    return true;
}

// The coding kind is set only once its keys have parsed. A known kind with the wrong number of
// tokens falls through to the usage message at the end.
bool Parser::ParseCoding(const Line& line)
{
    const std::vector<std::string>& t = line.tokens;
    if (t.size() == 2 && t[1] == "plain")
    {
        m_script->m_coding = DevScript::CodingPlain;
        return true;
    }
    if (t.size() == 6 && t[1] == "xor")
    {
        int64_t values[4];
        for (int i = 0; i < 2; ++i)
        {
            // Token 2 + i goes to values[i] in both loops: the first two are the keys, with the
            // full unsigned 32-bit range, and the last two are the rows.
            if (!ParseNumber(line, t[2 + size_t(i)], 0, 0xFFFFFFFFll, &values[i]))
                return false;
        }
        // Rows outside the serial table would leave the client without serials.
        for (int i = 2; i < 4; ++i)
        {
            if (!ParseNumber(line, t[2 + size_t(i)], -1, 7, &values[i]))
                return false;
        }
        m_script->m_coding = DevScript::CodingXor;
        m_script->m_xorKeys[0] = uint32_t(values[0]);
        m_script->m_xorKeys[1] = uint32_t(values[1]);
        m_script->m_serialRows[0] = int32_t(values[2]);
        m_script->m_serialRows[1] = int32_t(values[3]);
        return true;
    }
    if (t.size() == 4 && t[1] == "blowfish")
    {
        if (!ParseHexKey(t[2], m_script->m_blowFishKeys[0]) || !ParseHexKey(t[3], m_script->m_blowFishKeys[1]))
            return Fail(line.number, "a Blowfish key is 32 hex digits");
        m_script->m_coding = DevScript::CodingBlowFish;
        return true;
    }
    return Fail(line.number, "coding is plain, xor <key> <key> <row> <row> or blowfish <key> <key>");
}

bool Parser::ParseServer(const Line& line)
{
    const std::vector<std::string>& t = line.tokens;
    if (t.size() != 4)
        return Fail(line.number, "server takes a kind, a name and a port");
    // Starts as a login server on a free port. The kind is then set from the word, and the port
    // stays as it is when the script says free.
    ScriptServer server = { ScriptServer::Login, t[2], ScriptServer::FreePort, 0, line.number };
    if (t[1] == "login")
        server.kind = ScriptServer::Login;
    else if (t[1] == "game")
        server.kind = ScriptServer::Game;
    else if (t[1] == "relay")
        server.kind = ScriptServer::Relay;
    else if (t[1] == "udp")
        server.kind = ScriptServer::Udp;
    else
        return Fail(line.number, "unknown server kind '" + t[1] + "'");
    // Names are unique across kinds, because port fields and handlers look a server up by name
    // alone.
    if (m_script->FindServer(server.name))
        return Fail(line.number, "server '" + server.name + "' is named twice");
    if (m_script->m_servers.size() >= DevScript::kMaxServers)
        return Fail(line.number, "a script has at most " + std::to_string(DevScript::kMaxServers) + " servers");
    if (t[3] == "config")
    {
        server.portKind = ScriptServer::ConfigPort;
    }
    else if (t[3] != "free")
    {
        int64_t port = 0;
        // Port 0 is outside the range: a port chosen at run time is written as free.
        if (!ParseNumber(line, t[3], 1, 65535, &port))
            return false;
        server.portKind = ScriptServer::FixedPort;
        server.port = uint16_t(port);
    }
    m_script->m_servers.push_back(server);
    return true;
}

// Reads from an on line to its end. The token count and the words after the command tell the forms
// apart: 3 plain, 5 with body, 6 with when marked, 7 with when and a value. The handler joins the
// script only at its end, so an unfinished one is not added.
bool Parser::ParseHandler(size_t* index)
{
    const Line& head = m_lines[*index];
    const bool withBody = head.tokens.size() == 5 && head.tokens[3] == "body";
    const bool withWhen = head.tokens.size() == 7 && head.tokens[3] == "when";
    const bool withMark = head.tokens.size() == 6 && head.tokens[3] == "when" && head.tokens[4] == "marked";
    if (head.tokens.size() != 3 && !withBody && !withWhen && !withMark)
        return Fail(head.number, "on takes a server and a command (or connect), then optionally body <hex>, "
                                 "when <i8|i16|i32|text> <offset> <value> or when marked <name>");
    ScriptHandler handler = { head.tokens[1], head.tokens[2] == "connect", 0, {}, {}, {} };
    // For connect the lookup is skipped and the command stays 0. Otherwise the word has to be in
    // the protocol's table of command names.
    if (!handler.onConnect && !FindCommandNumber(head.tokens[2], &handler.command))
        return Fail(head.number, "unknown command '" + head.tokens[2] + "'");
    if (withBody && (handler.onConnect || !ParseHexBytes(head.tokens[4], &handler.bodyStart)))
        return Fail(head.number, "body takes the hex bytes a request's body starts with, and only for a command");
    // ParseCondition can fail without a message or with one from ParseNumber. This line sets the
    // reason either way, so a bad offset is also reported as a usage error.
    if (withWhen && (handler.onConnect || !ParseCondition(head, &handler.when)))
        return Fail(head.number, "when takes i8, i16, i32 or text, a byte offset and a value, and only for a command");
    if (withMark && handler.onConnect)
        return Fail(head.number, "when marked is only for a command");
    if (withMark)
    {
        // A mark condition leaves offset and kind at their defaults, since Matches looks at the
        // mark first.
        handler.when.present = true;
        handler.when.mark = head.tokens[5];
    }
    // The \x01 marks this as a handler's name, which may also be a server kind such as game.
    m_portNames.push_back({ head.number, "\x01" + handler.serverName });
    for (++*index; *index < m_lines.size(); ++*index)
    {
        const Line& line = m_lines[*index];
        const std::string& word = line.tokens[0];
        if (word == "end")
        {
            m_script->m_handlers.push_back(std::move(handler));
            return true;
        }
        // The kind starts as Send, so the send branch has only to fill in the command and fields.
        // The other branches overwrite it.
        ScriptAction action = { ScriptAction::Send, line.number };
        if (word == "send")
        {
            // This moves the index to the send's own end line. That end closes the send, and the
            // handler goes on with the line after it.
            if (!ParseSend(index, &action))
                return false;
        }
        else if (word == "wait" && line.tokens.size() == 2)
        {
            int64_t milliseconds = 0;
            // At most ten minutes (600000 ms) for one wait; 0 is allowed.
            if (!ParseNumber(line, line.tokens[1], 0, 600000, &milliseconds))
                return false;
            action.kind = ScriptAction::Wait;
            action.milliseconds = uint32_t(milliseconds);
        }
        else if (word == "close" && line.tokens.size() == 1)
        {
            action.kind = ScriptAction::Close;
        }
        else if (word == "match")
        {
            if (!ParseMatch(line, &action.match))
                return false;
            action.kind = ScriptAction::Match;
        }
        else if ((word == "mark" || word == "unmark") && line.tokens.size() == 2)
        {
            action.kind = word == "mark" ? ScriptAction::Mark : ScriptAction::Unmark;
            action.mark = line.tokens[1];
        }
        else
        {
            return Fail(line.number,
                        "expected send, wait <ms>, close, match, mark <name>, unmark <name> or end, not '" + word +
                            "'");
        }
        handler.actions.push_back(std::move(action));
    }
    // The lines ran out. The error names the on line, since the place of the absent end is
    // unknown.
    return Fail(head.number, "'on' has no 'end'");
}

// Reads a send block. Its fields may be spread over lines in any way: they go into one list in the
// order written.
bool Parser::ParseSend(size_t* index, ScriptAction* action)
{
    const Line& head = m_lines[*index];
    if (head.tokens.size() != 2)
        return Fail(head.number, "send takes one command; its fields follow on the next lines");
    if (!FindCommandNumber(head.tokens[1], &action->command))
        return Fail(head.number, "unknown command '" + head.tokens[1] + "'");
    for (++*index; *index < m_lines.size(); ++*index)
    {
        const Line& line = m_lines[*index];
        // Fail returns false, so this gives true for a lone end and an error for one with words
        // after it.
        if (line.tokens[0] == "end")
            return line.tokens.size() == 1 || Fail(line.number, "end stands alone");
        if (line.tokens[0] == "records")
        {
            ScriptField field;
            // On return the index is on the records block's end, and continue lets the loop step
            // past it. Without it that end line would be read as a field.
            if (!ParseRecords(index, &field))
                return false;
            action->fields.push_back(std::move(field));
            continue;
        }
        if (!ParseFields(line, 0, &action->fields))
            return false;
    }
    return Fail(head.number, "'send' has no 'end'");
}

// Reads a match from one line. For match players 0 1 games 3, the player loop stops at token 4,
// the count is token 5, and option pairs would start at token 6.
bool Parser::ParseMatch(const Line& line, ScriptMatch* match)
{
    const std::vector<std::string>& t = line.tokens;
    const char* usage = "match takes players <ids 0-3>, games <odd 1-9>, then optionally level <1-255>, host <id>, "
                        "hp <each player's hit points>, type <0|1|2> and, for type 2, partner <hit points> for each "
                        "guardian slot";
    size_t at = 1;
    if (at >= t.size() || t[at] != "players")
        return Fail(line.number, usage);
    bool teams[2] = { false, false };
    for (++at; at < t.size() && t[at] != "games"; ++at)
    {
        int64_t id = 0;
        if (!ParseNumber(line, t[at], 0, 3, &id))
            return false;
        for (int16_t taken : match->players)
        {
            if (taken == id)
                return Fail(line.number, "player " + t[at] + " is named twice");
        }
        if (match->players.size() >= ScriptMatch::kMaxPlayers)
            return Fail(line.number, usage);
        match->players.push_back(int16_t(id));
        // Even ids play team 0 and odd ids team 1. This is noted here and judged at the end,
        // because a type option further on can lift the need for both teams.
        teams[id % 2] = true;
    }
    int64_t value = 0;
    // The second test covers two cases: the word games never came, or it came without a number.
    if (match->players.empty() || at + 1 >= t.size())
        return Fail(line.number, usage);
    if (!ParseNumber(line, t[at + 1], 1, ScriptMatch::kMaxGames, &value))
        return false;
    // Best of an odd count: one team always wins.
    if (value % 2 == 0)
        return Fail(line.number, "games takes an odd count: the match is best of it");
    match->games = int(value);
    // The first player named is the host unless a host option says otherwise.
    match->host = match->players.front();
    for (at += 2; at < t.size(); at += 2)
    {
        const std::string& word = t[at];
        if ((word != "level" && word != "host" && word != "hp" && word != "type" && word != "partner") ||
            at + 1 >= t.size())
            return Fail(line.number, usage);
        if (word == "level")
        {
            if (!ParseNumber(line, t[at + 1], 1, 255, &value))
                return false;
            match->level = int(value);
        }
        else if (word == "type")
        {
            if (!ParseNumber(line, t[at + 1], ScriptMatch::kBasic, ScriptMatch::kGuardian, &value))
                return false;
            match->matchType = int(value);
        }
        else if (word == "hp")
        {
            if (!ParseNumber(line, t[at + 1], 1, ScriptMatch::kMaxHitPoints, &value))
                return false;
            match->hitPoints = int(value);
        }
        else if (word == "partner")
        {
            if (!ParseNumber(line, t[at + 1], 1, ScriptMatch::kMaxHitPoints, &value))
                return false;
            // Partner is the one option that adds up: each use fills the next guardian slot in the
            // order written. Of the other options, a repeated one keeps its last value.
            if (match->partnerHitPoints.size() >= ScriptMatch::kMaxPartners)
                return Fail(line.number, "a guardian room has three slots: at most three partners");
            match->partnerHitPoints.push_back(int(value));
        }
        else
        {
            if (!ParseNumber(line, t[at + 1], 0, 3, &value))
                return false;
            // The players are complete by now, since they come before games, so the host can be
            // checked on the spot.
            if (std::find(match->players.begin(), match->players.end(), int16_t(value)) == match->players.end())
                return Fail(line.number, "the host " + t[at + 1] + " is not one of the players");
            match->host = int16_t(value);
        }
    }
    // The checks that depend on the type wait until here because options come in any order:
    // partner may stand before type.
    const bool guardian = match->matchType == ScriptMatch::kGuardian;
    // A guardian battle's players all play team 0: the partners are the other side.
    if (guardian && match->partnerHitPoints.empty())
        return Fail(line.number, "a guardian battle (type 2) needs a partner to play against");
    if (!guardian && !match->partnerHitPoints.empty())
        return Fail(line.number, "only a guardian battle (type 2) has partners");
    if (!guardian && (!teams[0] || !teams[1]))
        return Fail(line.number, "a match needs players of both teams (even and odd ids)");
    return true;
}

// Reads a counted list: the count's width on the head line, then one record line for each entry,
// then end. Signed and unsigned names mean the same width, as only the width is kept.
bool Parser::ParseRecords(size_t* index, ScriptField* field)
{
    const Line& head = m_lines[*index];
    field->kind = ScriptField::Records;
    const std::string width = head.tokens.size() == 2 ? head.tokens[1] : "";
    if (width == "i8" || width == "u8")
        field->countKind = ScriptField::Int8;
    else if (width == "i16" || width == "u16")
        field->countKind = ScriptField::Int16;
    else if (width == "i32" || width == "u32")
        field->countKind = ScriptField::Int32;
    else
        return Fail(head.number, "records takes the width of its count: i8, i16 or i32");
    for (++*index; *index < m_lines.size(); ++*index)
    {
        const Line& line = m_lines[*index];
        if (line.tokens[0] == "end")
            return line.tokens.size() == 1 || Fail(line.number, "end stands alone");
        if (line.tokens[0] != "record")
            return Fail(line.number, "expected record or end, not '" + line.tokens[0] + "'");
        // Added before its fields are read, so they go straight into it. A record line without
        // fields is a valid empty record.
        field->records.emplace_back();
        // Starts at token 1 to skip the word record. Records do not nest: ParseField knows no such
        // type and reports an error.
        if (!ParseFields(line, 1, &field->records.back()))
            return false;
    }
    return Fail(head.number, "'records' has no 'end'");
}

bool Parser::ParseFields(const Line& line, size_t first, std::vector<ScriptField>* fields)
{
    // No step in the loop head: ParseField moves the position itself, by two tokens for most types
    // and by three for echo.
    for (size_t at = first; at < line.tokens.size();)
    {
        ScriptField field;
        if (!ParseField(line, &at, &field))
            return false;
        fields->push_back(std::move(field));
    }
    return true;
}

// Reads a GUID in braces into 16 bytes. The first three groups are copied as they lie in memory,
// so on a little-endian machine 01020304 becomes 04 03 02 01, while the last eight bytes keep the
// order written.
bool ParseGuid(const std::string& text, std::vector<uint8_t>* bytes)
{
    unsigned long data1 = 0;
    unsigned data2 = 0, data3 = 0;
    unsigned tail[8] = {};
    char extra = 0;
    const int read =
        std::sscanf(text.c_str(), "{%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%c", &data1, &data2, &data3, &tail[0],
                    &tail[1], &tail[2], &tail[3], &tail[4], &tail[5], &tail[6], &tail[7], &extra);
    // Eleven values are wanted; a twelfth would be a character after the closing brace. The length
    // check is needed because sscanf also takes groups with fewer digits than their width: a full
    // GUID in braces has 38 characters.
    if (read != 11 || text.size() != 38)
        return false;
    const uint32_t first = uint32_t(data1);
    const uint16_t second = uint16_t(data2), third = uint16_t(data3);
    bytes->assign(reinterpret_cast<const uint8_t*>(&first), reinterpret_cast<const uint8_t*>(&first) + 4);
    bytes->insert(bytes->end(), reinterpret_cast<const uint8_t*>(&second),
                  reinterpret_cast<const uint8_t*>(&second) + 2);
    bytes->insert(bytes->end(), reinterpret_cast<const uint8_t*>(&third), reinterpret_cast<const uint8_t*>(&third) + 2);
    for (unsigned value : tail)
        bytes->push_back(uint8_t(value));
    return true;
}

// Appends one byte for each pair of digits: 0aff adds 0x0A and 0xFF. Empty text and an odd number
// of digits are refused. On failure the bytes added before the bad pair remain, so the caller must
// drop them.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        bytes->push_back(uint8_t(std::strtoul(pair.c_str(), &end, 16)));
        if (*end != 0)
            return false;
    }
    return true;
}

// An empty text is two quote characters and counts as quoted. The size test keeps a lone quote
// from serving as both the opening and the closing one.
bool IsQuoted(const std::string& token)
{
    return token.size() >= 2 && token.front() == '"' && token.back() == '"';
}

// Converts UTF-8 in two calls: the first, without a buffer, returns the number of units, the
// second writes them. An empty input returns early, because MultiByteToWideChar treats a length of
// 0 as an error.
std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    // A failed count gives an empty string rather than an error, which the name checks in
    // ParseCharacter then refuse.
    std::wstring wide(size_t(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], units);
    return wide;
}

// Reads one field and moves the position past it. The type and its value are taken up front, and
// echo takes one more token. Which server a port field means is only noted here and checked at the
// end.
bool Parser::ParseField(const Line& line, size_t* at, ScriptField* field)
{
    const std::string type = line.tokens[*at];
    if (*at + 1 >= line.tokens.size())
        return Fail(line.number, "field '" + type + "' has no value");
    const std::string value = line.tokens[*at + 1];
    *at += 2;
    struct Width
    {
        const char* name;
        ScriptField::Kind kind;
        int64_t low;
        int64_t high;
    };
    // The kind keeps only the width; the sign lives in the range. So i8 takes -1 and u8 takes 255,
    // and both become an Int8 field.
    static const Width widths[] = {
        { "i8", ScriptField::Int8, -128, 127 },
        { "u8", ScriptField::Int8, 0, 255 },
        { "i16", ScriptField::Int16, -32768, 32767 },
        { "u16", ScriptField::Int16, 0, 65535 },
        { "i32", ScriptField::Int32, INT32_MIN, INT32_MAX },
        { "u32", ScriptField::Int32, 0, UINT32_MAX },
        { "i64", ScriptField::Int64, INT64_MIN, INT64_MAX },
    };
    for (const Width& width : widths)
    {
        if (type != width.name)
            continue;
        field->kind = width.kind;
        return ParseNumber(line, value, width.low, width.high, &field->number);
    }
    if (type == "text" || type == "str")
    {
        if (!IsQuoted(value))
            return Fail(line.number, type + " takes a quoted text");
        const std::string inner = value.substr(1, value.size() - 2);
        field->kind = type == "text" ? ScriptField::Text : ScriptField::NarrowText;
        // Both forms are filled for either type, and the kind tells which one was asked for.
        field->text = Widen(inner);
        field->narrow = inner;
        return true;
    }
    if (type == "guid")
    {
        field->kind = ScriptField::Bytes;
        return ParseGuid(value, &field->bytes) || Fail(line.number, "bad guid '" + value + "'");
    }
    if (type == "bytes")
    {
        field->kind = ScriptField::Bytes;
        return ParseHexBytes(value, &field->bytes) || Fail(line.number, "bad hex bytes '" + value + "'");
    }
    if (type == "echo")
    {
        // The position already stands after the width, so this asks for the third token, the
        // offset.
        if (*at >= line.tokens.size())
            return Fail(line.number, "echo takes a width and an offset");
        const std::string width = value;
        field->kind = ScriptField::Echo;
        if (width == "i8" || width == "u8")
            field->countKind = ScriptField::Int8;
        else if (width == "i16" || width == "u16")
            field->countKind = ScriptField::Int16;
        else if (width == "i32" || width == "u32")
            field->countKind = ScriptField::Int32;
        else if (width == "rest")
            field->countKind = ScriptField::Bytes;
        else if (width == "u16f32")
        {
            field->countKind = ScriptField::Int16;
            field->echoAsFloat = true;
        }
        else
            return Fail(line.number, "echo takes the width i8, i16, i32, u16f32 or rest");
        // The offset is held within the largest packet body. How long the request's body really is
        // cannot be known while parsing.
        return ParseNumber(line, line.tokens[(*at)++], 0, kPacketMaxBodySize - 1, &field->number);
    }
    if (type == "port")
    {
        field->kind = ScriptField::Port;
        field->serverName = value;
        // Stored without the \x01, so the name must be that of a declared server; a kind word
        // alone does not do.
        m_portNames.push_back({ line.number, value });
        return true;
    }
    return Fail(line.number, "unknown field type '" + type + "'");
}

// Parses a whole token as a number within low..high and writes the value only on success. Base 0
// lets the prefix choose: 0x10 is 16, and a leading zero means octal, so 010 is 8. A quoted number
// is refused.
bool Parser::ParseNumber(const Line& line, const std::string& token, int64_t low, int64_t high, int64_t* value)
{
    if (token.empty() || IsQuoted(token))
        return Fail(line.number, "'" + token + "' is not a number");
    char* end = nullptr;
    // The strto functions set errno on overflow but do not clear it, so an older ERANGE would make
    // a good number fail.
    errno = 0;
    int64_t parsed = 0;
    if (token[0] == '-')
    {
        parsed = std::strtoll(token.c_str(), &end, 0);
    }
    else
    {
        // Unsigned parsing takes hex masks up to the full u32 range.
        const unsigned long long unsignedValue = std::strtoull(token.c_str(), &end, 0);
        // Anything above INT64_MAX would turn negative in the cast below and could slip into a
        // range that allows negative numbers, so it is treated as an overflow.
        if (unsignedValue > static_cast<unsigned long long>(INT64_MAX))
            errno = ERANGE;
        parsed = int64_t(unsignedValue);
    }
    // Catches a token without digits, one with characters left over such as 12x, and one too large
    // for 64 bits.
    if (end == token.c_str() || *end != 0 || errno == ERANGE)
        return Fail(line.number, "'" + token + "' is not a number");
    if (parsed < low || parsed > high)
        return Fail(line.number, "'" + token + "' is outside " + std::to_string(low) + ".." + std::to_string(high));
    *value = parsed;
    return true;
}

// Runs after the last statement, when the servers are complete. A handler may name a server or one
// of the four kinds, even one the script has no server of; a port field must name a server.
bool Parser::CheckNames()
{
    if (m_script->m_servers.empty())
        return Fail(m_lines.empty() ? 1 : m_lines.back().number, "the script names no server");
    for (const std::pair<int, std::string>& use : m_portNames)
    {
        const bool handler = !use.second.empty() && use.second[0] == '\x01';
        const std::string name = handler ? use.second.substr(1) : use.second;
        const bool kind = handler && (name == "login" || name == "game" || name == "relay" || name == "udp");
        if (!kind && !m_script->FindServer(name))
            return Fail(use.first, "no server is named '" + name + "'");
    }
    return true;
}
}

// Resets the object first, so nothing of an earlier script remains. The error text is written only
// on failure, and a failed parse leaves the statements read so far in place, so the result counts
// only when this returns true.
bool DevScript::Parse(const std::string& text, std::string* error)
{
    *this = DevScript();
    Parser parser(this, error);
    return parser.Run(text);
}

// A file that cannot be opened leaves the object as it was, since Parse, which resets it, is not
// reached.
bool DevScript::Load(const std::string& path, std::string* error)
{
    // Binary mode passes the bytes on as they are; the tokenizer deals with carriage returns.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        *error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), error);
}

// Returns null when no server has the name. The pointer leads into m_servers, so it holds only
// until that vector grows or the script is parsed again.
const ScriptServer* DevScript::FindServer(const std::string& name) const
{
    for (const ScriptServer& server : m_servers)
    {
        if (server.name == name)
            return &server;
    }
    return nullptr;
}

// Searches the protocol's table from the start and takes the first exact match. When nothing
// matches, command is left untouched.
bool FindCommandNumber(const std::string& name, int16_t* command)
{
    for (const GameProtocol::CommandName& entry : GameProtocol::kCommandNames)
    {
        if (name == entry.name)
        {
            *command = entry.command;
            return true;
        }
    }
    return false;
}

// A command missing from the table comes back as its decimal number, so the caller gets something
// to print in either case.
std::string GetCommandName(int16_t command)
{
    for (const GameProtocol::CommandName& entry : GameProtocol::kCommandNames)
    {
        if (entry.command == command)
            return entry.name;
    }
    return std::to_string(command);
}

// Tells whether a request meets the condition. Without a condition it does, and a mark is tested
// alone, without looking at the body. Otherwise a text or a number is read from the body at the
// offset, low byte first, and a body too short for it does not match.
bool ScriptCondition::Matches(const std::vector<uint8_t>& body, const std::set<std::string>& marks) const
{
    if (!present)
        return true;
    if (!mark.empty())
        return marks.count(mark) != 0;
    if (kind == ScriptField::Text)
    {
        for (size_t unit = 0;; ++unit)
        {
            const size_t at = offset + unit * 2;
            // Also ends the loop when the body stops before a terminator, so a text cut off at the
            // end of the body does not match.
            if (at + 1 >= body.size())
                return false;
            const wchar_t read = wchar_t(body[at] | (body[at + 1] << 8));
            // Past its last unit the wanted text supplies a terminator, so the match is exact. For
            // AB at offset 4, bytes 4 to 9 must be 41 00 42 00 00 00; a body with ABC fails at the
            // third unit.
            const wchar_t wanted = unit < text.size() ? text[unit] : L'\0';
            if (read != wanted)
                return false;
            if (read == L'\0')
                return true;
        }
    }
    const size_t width = kind == ScriptField::Int8 ? 1 : (kind == ScriptField::Int16 ? 2 : 4);
    if (offset + width > body.size())
        return false;
    uint32_t raw = 0;
    // Puts the bytes together low byte first: 34 12 gives 0x1234.
    for (size_t byte = 0; byte < width; ++byte)
        raw |= uint32_t(body[offset + byte]) << (8 * byte);
    int64_t read = 0;
    // The casts bring back the sign for the width: a byte FF reads as -1, while raw stays 255.
    if (width == 1)
        read = int8_t(raw);
    else if (width == 2)
        read = int16_t(raw);
    else
        read = int32_t(raw);
    // A number written unsigned (u8 255) matches its signed reading too.
    return read == number || int64_t(raw) == number;
}

// Reads the type, offset and value at tokens 4 to 6, so the caller must have checked that the line
// has 7 tokens. An unknown type or an unquoted text returns false without a message; the caller
// supplies it.
bool Parser::ParseCondition(const Line& head, ScriptCondition* condition)
{
    const std::string& type = head.tokens[4];
    int64_t offset = 0;
    if (!ParseNumber(head, head.tokens[5], 0, 8184, &offset))
        return false;
    condition->offset = size_t(offset);
    condition->present = true;
    const std::string& value = head.tokens[6];
    if (type == "text")
    {
        if (!IsQuoted(value))
            return false;
        condition->kind = ScriptField::Text;
        condition->text = Widen(value.substr(1, value.size() - 2));
        return true;
    }
    if (type == "i8")
        condition->kind = ScriptField::Int8;
    else if (type == "i16")
        condition->kind = ScriptField::Int16;
    else if (type == "i32")
        condition->kind = ScriptField::Int32;
    else
        return false;
    // The range is that of i32 for all three widths, which lets an i8 condition be written as 255
    // as well as -1.
    return ParseNumber(head, value, INT32_MIN, INT32_MAX, &condition->number);
}
