#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ClientDriver;
class ClientRoad;

// What a running client holds, for runs that look for what only grows: the process's figures as
// read from outside through its handle, and the counts of its last "resources: ..." line (the
// engine's files, textures, meshes, ..., the GUI's fonts and the sound manager's sounds, traced at
// every stage switch by a client started with ClientRoad::UseResourceCounts).
struct ClientFigures
{
    // K32GetProcessMemoryInfo's PrivateUsage and WorkingSetSize. Wine answers the working set
    // (VmRSS) and 0 for the private bytes of another process: these are then the process's
    // anonymous resident memory and swap (RssAnon + VmSwap of /proc/<pid>/status), and
    // privateFromProc says so.
    uint64_t privateBytes = 0;
    uint64_t workingSet = 0;
    bool privateFromProc = false;
    // GetProcessHandleCount. Wine answers 0 (a stub): the count of the process's entries in the
    // system's handle table (NtQuerySystemInformation's extended handle list, which Wine keeps
    // truthfully) instead, and handlesFromTable says so.
    DWORD handles = 0;
    bool handlesFromTable = false;
    // GetGuiResources's GDI and USER objects (Wine answers 0 to both: a stub; nothing else counts
    // them there).
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    // The counts by name, in the line's order.
    std::vector<std::pair<std::string, long>> resources;

    // The count of that name (-1 when the line has none).
    long Resource(const std::string& name) const;
    // One line: "private 123.4 MiB, working set ..., handles N, GDI N, USER N; files N loaded N ...".
    std::string Describe() const;
};

// The figures of the client now; false (and why in error) when the process could not be read or
// no resources line was traced.
bool ReadClientFigures(const ClientDriver& client, ClientFigures* figures, std::string* error);

// The counts of the last "resources: ..." line of a client's trace; empty when there is none.
std::vector<std::pair<std::string, long>> LastResourceCounts(const std::string& trace);

// One match of the made room (ClientRoad::MakeGameRoom, the default script): the scripted user's
// ready mark awaited, btStart, the one game played to the own result and the ranking, the result's
// detail, and the server's way back to the room.
bool PlayRoomMatch(ClientRoad& road);

// The walks after the matches, from the lobby and back to it, false (with the step in error) at the
// first step that failed. The town: the chat room "Town square" (its floor walked, a line said)
// and the house room "Ria's house" (its floor walked). The shop: a product bought, the pocket
// entered and the product worn.
bool WalkTown(ClientRoad& road, std::string* error);
bool WalkShop(ClientRoad& road, std::string* error);

// Each figure at the two readings and its growth per match between them, one a line; matches is
// how many were played between the readings.
std::string DescribeGrowth(const ClientFigures& from, const ClientFigures& to, int matches);
