/*
 * Runs the development server from the command line: it takes defaults, lets the arguments replace
 * them, loads the script, starts the server and serves until it ends by itself. The exit code is 2
 * for bad arguments, 1 when the script or a server fails to start, and 0 after a run. Progress
 * goes to stdout, where a waiting program can read it, and errors go to stderr.
 */
#include "tools/devserver/DevScript.h"
#include "tools/devserver/DevServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const char kUsage[] =
    "usage: DevServer [--script FILE] [--config Save/Config.ini] [--transcript FILE] [--idle MS] [--lifetime MS]\n"
    "                 [--hostile COMMAND:SEED:MS:COUNT ...]\n"
    "                 [--fault \"<close|silence> <server> <command>\"]... [--cue FILE]\n"
    "  --hostile: once a game connection sends COMMAND, COUNT packets of garbage over MS to it\n"
    "  (a burst made again, packet for packet, from its SEED; the transcript notes each one)\n";

// Lets the default script be found beside the program, whatever the working directory is.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported as MAX_PATH long, so that length counts as a
    // failure too.
    if (length == 0 || length >= MAX_PATH)
        return ".";
    std::string text(path, length);
    const size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

// Accepts 1 to 86400000 (one day) and writes the value only on success. 0 is refused because in
// the options it stands for the script's own limit.
bool ReadMilliseconds(const char* text, uint32_t* value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // Trailing text such as "500ms" stops at the "m" and is refused. Empty text parses as 0, and
    // "-1" wraps to a huge number, so both fail the range.
    if (*end != 0 || parsed == 0 || parsed > 86400000ul)
        return false;
    *value = uint32_t(parsed);
    return true;
}

bool ReadArguments(int argc, char** argv, std::string* scriptPath, DevServerOptions* options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        // Each option takes a value, so a name in last place is an error.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        // The idle and lifetime branches parse inside their conditions: a bad number makes the
        // condition false, matches no later name and ends in the final return false. Fault and
        // hostile options add up when repeated; for the others the last one wins.
        if (name == "--script")
            *scriptPath = value;
        else if (name == "--config")
            options->configPath = value;
        else if (name == "--transcript")
            options->transcriptPath = value;
        else if (name == "--fault")
            options->faults.push_back(value);
        else if (name == "--cue")
            options->cuePath = value;
        else if (name == "--idle" && ReadMilliseconds(value, &options->idleLimit))
            continue;
        else if (name == "--lifetime" && ReadMilliseconds(value, &options->lifetimeLimit))
            continue;
        else if (name == "--hostile")
        {
            DevHostileSettings burst;
            std::string error;
            if (!burst.Parse(value, &error))
            {
                fprintf(stderr, "devserver: %s\n", error.c_str());
                return false;
            }
            options->hostile.push_back(burst);
        }
        else
            return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    std::string scriptPath = ProgramFolder() + "/DevServer.script";
    DevServerOptions options;
    options.transcriptPath = "devserver-transcript.txt";
    if (!ReadArguments(argc, argv, &scriptPath, &options))
    {
        fputs(kUsage, stderr);
        return 2;
    }
    DevScript script;
    std::string error;
    if (!script.Load(scriptPath, &error))
    {
        fprintf(stderr, "devserver: %s: %s\n", scriptPath.c_str(), error.c_str());
        return 1;
    }
    DevServer server;
    if (!server.Start(script, options, &error))
    {
        fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    // Tests read these lines to learn the ports they asked to be free.
    for (const ScriptServer& entry : script.m_servers)
        printf("devserver: port %s %u\n", entry.name.c_str(), unsigned(server.GetPort(entry.name)));
    printf("devserver: transcript %s\n", options.transcriptPath.c_str());
    printf("devserver: ready\n");
    // Output to a pipe is buffered, and Run does not return until the server ends, so without this
    // flush a waiting reader would not see the ports.
    fflush(stdout);
    const std::string reason = server.Run();
    printf("devserver: ended (%s)\n", reason.c_str());
    fflush(stdout);
    return 0;
}
