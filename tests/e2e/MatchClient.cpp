// One player of the end-to-end match: the client over its own copy of the sample installation,
// steered by steps read from the standard input, one a line. Each step done prints
// "done <step>"; a step that fails prints "failed <step>: <why>", saves FOLDER/failed.bmp and ends
// the program with 1 (the client closed). Every step is bounded by the road's own limits or the
// one it names.
//   MatchClient.exe FOLDER LOGIN_PORT
// Steps:
//   layout classic|new         UseNewGUI of the copy's settings, before start
//   start                      the client, until the login screen shows
//   login <user> <password>    until the character selection shows
//   connect                    its first character, until the main menu shows
//   lobby                      until the lobby shows
//   pet-lobby                  the pet lobby (btPet), until it shows
//   make <room name>           a game room made from the lobby, until it shows
//   make-singles <room name>   the same, a basic room of two players (classic layout)
//   make-battle <room name>    the same, a battle room of two players (classic layout)
//   make-doubles <room name>   the same, a basic room of four players (classic layout)
//   make-pet <room name>       the same from the pet lobby, a basic pet room (classic layout)
//   join <row>                 the lobby's row (0-5) joined, until the game room shows
//   press-start                the game room's start (the master) or ready (the others) button
//   line <ms> <text>           until the client traced a line holding the text
//   room-shows <ms>            until the game room's backdrop shows (its fade in over)
//   detail-shows               until the result's detail shows, past the finishing order
//   shot <name>                the client area to FOLDER/<name>.bmp
//   close                      the window closed as a user would, the client waited for
#include "tests/support/screens/ClientRoad.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
// No step waits longer than this for its line.
const DWORD kLongestLine = 600000;

bool RunStep(ClientRoad& road, const std::string& folder, const std::string& line, std::string* why)
{
    std::istringstream words(line);
    std::string step;
    words >> step;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
    bool done = false;
    if (step == "layout")
        done = (rest == "classic" || rest == "new") && road.UseNewGui(rest == "new");
    else if (step == "start")
        done = road.StartClient() && road.ReachLogin(60000);
    else if (step == "login")
    {
        std::istringstream pair(rest);
        std::string user;
        std::string password;
        pair >> user >> password;
        done = !user.empty() && road.LogIn(user, password);
    }
    else if (step == "connect")
        done = road.Connect();
    else if (step == "lobby")
        done = road.EnterLobby();
    else if (step == "pet-lobby")
        done = road.EnterPetLobby();
    else if (step == "make" || step == "make-singles" || step == "make-battle" || step == "make-doubles" ||
             step == "make-pet")
        done = !rest.empty() && road.MakeGameRoom(rest, step == "make"           ? ClientRoad::kRoomAsOffered
                                                        : step == "make-singles" ? ClientRoad::kSinglesBasic
                                                        : step == "make-battle"  ? ClientRoad::kSinglesBattle
                                                        : step == "make-doubles" ? ClientRoad::kDoublesBasic
                                                                                 : ClientRoad::kPetBasic);
    else if (step == "join")
        done = !rest.empty() && road.JoinListedRoom(std::atoi(rest.c_str()));
    else if (step == "press-start")
    {
        road.ClickRoomStart();
        done = true;
    }
    else if (step == "line")
    {
        std::istringstream parts(rest);
        unsigned long limit = 0;
        parts >> limit;
        std::string text;
        std::getline(parts, text);
        if (!text.empty() && text[0] == ' ')
            text.erase(0, 1);
        if (limit == 0 || limit > kLongestLine || text.empty())
        {
            *why = "line takes a limit of 1 to " + std::to_string(kLongestLine) + " ms and a text";
            return false;
        }
        done = road.Client().WaitForLine(text, DWORD(limit));
        if (!done)
            *why = "no line \"" + text + "\" within " + std::to_string(limit) + " ms";
        return done;
    }
    else if (step == "room-shows")
    {
        const unsigned long limit = std::strtoul(rest.c_str(), nullptr, 10);
        if (limit == 0 || limit > kLongestLine)
        {
            *why = "room-shows takes a limit of 1 to " + std::to_string(kLongestLine) + " ms";
            return false;
        }
        const DWORD start = GetTickCount();
        while (!(done = road.ShowsGameRoom()) && GetTickCount() - start < limit)
            Sleep(100);
        if (!done)
            *why = "the game room's backdrop did not show within " + rest + " ms";
        return done;
    }
    else if (step == "detail-shows")
    {
        done = road.ReachMatchDetail();
        if (!done)
            *why = "the result's detail did not show";
        return done;
    }
    else if (step == "shot")
        done = !rest.empty() && road.SaveShot(folder + "/" + rest + ".bmp");
    else if (step == "close")
        done = road.Client().Close() != 99;
    else
    {
        *why = "unknown step";
        return false;
    }
    if (!done)
        *why = road.Failure().empty() ? "the step did not finish" : road.Failure();
    return done;
}
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: MatchClient.exe FOLDER LOGIN_PORT\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int port = std::atoi(argv[2]);
    // The installation's folder is made here; one left by an earlier run is written over.
    CreateDirectoryA(folder.c_str(), nullptr);
    ClientRoad road;
    if (port <= 0 || port > 65535 || !road.PrepareInstallation(folder, uint16_t(port), true))
    {
        std::printf("failed prepare: %s\n", road.Failure().c_str());
        return 1;
    }
    std::printf("done prepare\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::string why;
        if (!RunStep(road, folder, line, &why))
        {
            std::printf("failed %s: %s\n", line.c_str(), why.c_str());
            std::fflush(stdout);
            road.SaveShot(folder + "/failed.bmp");
            if (!road.Client().HasExited())
                road.Client().Close();
            return 1;
        }
        std::printf("done %s\n", line.c_str());
        std::fflush(stdout);
    }
    return 0;
}
