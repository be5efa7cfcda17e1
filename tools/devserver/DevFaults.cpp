/*
 * Turns short texts into faults and hands them out by two routes. Request faults name a command,
 * are kept in a list and are looked up by server and command. Cues name none and come from lines
 * appended to a file, which TakeCues reads again at each poll. Both routes go through Parse, and
 * carrying a fault out is left to the caller.
 */
#include "tools/devserver/DevFaults.h"

#include "tools/devserver/DevScript.h"

#include <cstdio>
#include <sstream>

std::string DevFault::Describe() const
{
    std::string text = std::string(action == Close ? "close " : "silence ") + server;
    if (command != 0)
        text += " on " + GetCommandName(command);
    return text;
}

// Writes *fault only on success and *error only on failure, so error must not be null.
bool DevFaults::Parse(const std::string& text, bool withCommand, DevFault* fault, std::string* error)
{
    std::istringstream words(text);
    std::string action;
    std::string server;
    std::string command;
    std::string more;
    // Missing words leave their strings empty, and a fourth word lands in more, so the check below
    // catches both too few and too many.
    words >> action >> server >> command >> more;
    const std::string form = withCommand ? "\"<close|silence> <server> <command>\"" : "\"<close|silence> <server>\"";
    if (server.empty() || (withCommand ? command.empty() || !more.empty() : !command.empty()) ||
        (action != "close" && action != "silence"))
    {
        *error = "a fault is " + form + ", not \"" + text + "\"";
        return false;
    }
    DevFault read;
    read.action = action == "close" ? DevFault::Close : DevFault::Silence;
    read.server = server;
    if (server == "proxy" && (withCommand || read.action != DevFault::Silence))
    {
        *error = "the proxies can only be silenced, and only on cue: \"" + text + "\"";
        return false;
    }
    if (withCommand && !FindCommandNumber(command, &read.command))
    {
        *error = "unknown command " + command + " in \"" + text + "\"";
        return false;
    }
    *fault = read;
    return true;
}

bool DevFaults::AddRequestFault(const std::string& text, std::string* error)
{
    DevFault fault;
    if (!Parse(text, true, &fault, error))
        return false;
    m_requestFaults.push_back(fault);
    return true;
}

// The first match in the order added wins. The pointer is into m_requestFaults, so a later
// AddRequestFault can invalidate it.
const DevFault* DevFaults::FindRequestFault(const std::string& serverName, const std::string& kindName,
                                            int16_t command) const
{
    for (const DevFault& fault : m_requestFaults)
    {
        if (fault.command == command && fault.Names(serverName, kindName))
            return &fault;
    }
    return nullptr;
}

std::vector<DevFault> DevFaults::TakeCues(uint32_t now, std::vector<std::string>* unreadable)
{
    std::vector<DevFault> cues;
    // m_polled lets the first call through whatever the tick. The unsigned difference stays right
    // when the tick wraps: after a poll at 1000, 1049 is turned away and 1050 reads.
    if (m_cuePath.empty() || (m_polled && now - m_lastPoll < kCuePollMs))
        return cues;
    m_polled = true;
    m_lastPoll = now;
    FILE* file = std::fopen(m_cuePath.c_str(), "rb");
    if (file == nullptr)
        return cues;
    std::string text;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, read);
    std::fclose(file);
    // A file written anew starts over.
    if (text.size() < m_cueRead)
        m_cueRead = 0;
    for (;;)
    {
        const size_t end = text.find('\n', m_cueRead);
        // A line still being written waits for its newline: with "close game\nsil", m_cueRead
        // stops at 11 and "sil" is read again next time.
        if (end == std::string::npos)
            break;
        std::string line = text.substr(m_cueRead, end - m_cueRead);
        m_cueRead = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        DevFault fault;
        std::string error;
        if (Parse(line, false, &fault, &error))
            cues.push_back(fault);
        else if (unreadable != nullptr)
            unreadable->push_back(error);
    }
    return cues;
}
