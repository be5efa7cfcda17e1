#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IDevMatchLink;

// One burst of garbage: it starts on the first game connection that sends the trigger command,
// lasts the given time and sends at most count packets, spread evenly over it.
struct DevHostileSettings
{
    int16_t trigger = 0;
    uint32_t seed = 0;
    uint32_t milliseconds = 0;
    uint32_t count = 0;

    // "<command>:<seed>:<milliseconds>:<count>", the command by its name in the shared protocol
    // header or by number; false with the reason.
    bool Parse(const std::string& text, std::string* error);
};

struct DevHostilePacket
{
    int16_t command = 0;
    std::vector<uint8_t> body;
    // What was done to the command's well-formed body, one step a line.
    std::string steps;
};

// The hostile mode's packets. Packet n of a seed depends on the seed, n and the well-formed
// bodies alone, so a burst is sent again, packet for packet, from its seed: each command the
// client handles from a game server with its body cut, lengthened, with counts and indexes out
// of range or its texts without an end (the mutation harness's mutator), or whole but out of
// place (a match packet in the lobby), and commands the client does not know.
class DevHostile
{
public:
    // bodies: a well-formed body of each command, as the script sends it; a command without one
    // starts from zeros.
    DevHostile(uint32_t seed, const std::map<int16_t, std::vector<uint8_t>>& bodies);

    DevHostilePacket Make(uint64_t index) const;

    // Each burst ends with a command of its own the client does not know, which it traces as it
    // drops it: the sign that it has read the whole burst. Burst n of a run ends with 32767 - n;
    // the garbage's unknown commands lie below kFirstEndMark.
    static constexpr int16_t kFirstEndMark = 32700;
    static int16_t EndMark(size_t burst) { return int16_t(32767 - int(burst % (32767 - kFirstEndMark + 1))); }

    // The commands the client takes from a game server: every row of its command table and the
    // main session's own, less the answers to the session's steps (login, character login,
    // logout, the disconnect reason), which end or restart the session when they come.
    static const std::vector<int16_t>& GetCommands();

private:
    uint32_t m_seed;
    std::map<int16_t, std::vector<uint8_t>> m_bodies;
};

// The server's bursts: each settings' burst starts once, on the connection whose request is its
// trigger, and sends through the link, noting each packet's seed, number and steps in the
// transcript before it, and the burst's end ("hostile burst <seed> ended"), after which it sends
// its end mark (DevHostile::EndMark of its place among the bursts).
class DevHostileRun
{
public:
    DevHostileRun(const std::vector<DevHostileSettings>& bursts, const std::map<int16_t, std::vector<uint8_t>>& bodies);

    void OnRequest(int connection, int16_t command, uint32_t now, IDevMatchLink* link);
    void Update(uint32_t now, IDevMatchLink* link);

private:
    struct Burst
    {
        DevHostileSettings settings;
        DevHostile packets;
        int connection = 0;
        bool started = false;
        bool ended = false;
        uint32_t startedAt = 0;
        uint32_t sent = 0;
    };

    std::vector<Burst> m_bursts;
};
