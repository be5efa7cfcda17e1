#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The development server misbehaving on cue, for the fault tests: a connection closed, or
// silenced (what it sends is read and logged, nothing is sent to it any more, its socket stays
// open), or the matches' UDP proxies made to drop every datagram. A fault happens when a
// connection of the named server sends the named request (in place of the request's answer), or
// when a line naming it appears in the cue file the test appends to.
//
//     --fault "close game kBuyProducts"   (a server's name or kind: login, game, relay)
//     --fault "silence login kLogin"
//     --cue cues.txt                      lines: "close game", "silence login", "close relay",
//                                         "silence proxy"
struct DevFault
{
    enum Action
    {
        Close,
        Silence,
    };

    Action action = Close;
    // A server's name, or the kind that names all its servers ("login", "game", "relay"); or
    // "proxy" (cues only): the matches' UDP proxies.
    std::string server;
    // The request that sets it off; 0 for a cue.
    int16_t command = 0;

    bool Names(const std::string& serverName, const std::string& kindName) const
    {
        return server == serverName || server == kindName;
    }
    // "close game", "silence login on kLogin".
    std::string Describe() const;
};

class DevFaults
{
public:
    // Polled at most this often.
    static constexpr uint32_t kCuePollMs = 50;

    // "<close|silence> <server> <command>"; false with the reason.
    bool AddRequestFault(const std::string& text, std::string* error);
    void SetCuePath(const std::string& path) { m_cuePath = path; }
    bool Empty() const { return m_requestFaults.empty() && m_cuePath.empty(); }

    // The fault a request sets off on a connection of that server, or null.
    const DevFault* FindRequestFault(const std::string& serverName, const std::string& kindName, int16_t command) const;

    // The cue file's complete lines added since the last look, each once (a line it cannot read
    // comes back in unreadable, for the transcript); nothing until kCuePollMs passed.
    std::vector<DevFault> TakeCues(uint32_t now, std::vector<std::string>* unreadable);

    void Silence(int connection) { m_silenced.insert(connection); }
    bool IsSilenced(int connection) const { return m_silenced.count(connection) != 0; }
    void Forget(int connection) { m_silenced.erase(connection); }

    // One line of a fault: "<close|silence> <server>" and, when withCommand, "<command>".
    static bool Parse(const std::string& text, bool withCommand, DevFault* fault, std::string* error);

private:
    std::vector<DevFault> m_requestFaults;
    std::string m_cuePath;
    // How much of the cue file was read; its lines are taken whole.
    size_t m_cueRead = 0;
    uint32_t m_lastPoll = 0;
    bool m_polled = false;
    std::set<int> m_silenced;
};
