#pragma once

#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/minigame/server/IMiniGameReceiver.h"
#include "client/config/CClientContext.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The frame time of every simulation test: a power of two, so the timers sum exactly.
const float kFrame = 1.0f / 16.0f;
const char* const kMiniGameKey = "Mini-game tests";

// Seeds the C library's generator and puts it back to its start-up seed on every way out.
class ScopedRandSeed
{
public:
    explicit ScopedRandSeed(unsigned seed) { std::srand(seed); }
    ~ScopedRandSeed() { std::srand(1); }
    ScopedRandSeed(const ScopedRandSeed&) = delete;
    ScopedRandSeed& operator=(const ScopedRandSeed&) = delete;
};

// One answer of the local server as it reached the receiver: its entry, command and body bytes.
struct RecordedAnswer
{
    bool tree;
    int16_t command;
    std::string body;
    CSendPacket packet;
};

// The hex of a body: "00 00 04".
inline std::string HexOf(const std::string& bytes)
{
    std::string text;
    char byte[4];
    for (unsigned char value : bytes)
    {
        snprintf(byte, sizeof byte, text.empty() ? "%02x" : " %02x", value);
        text += byte;
    }
    return text;
}

// The receiver tests hand FakeServer: every answer kept in order, bytes and all.
class RecordingMiniGameReceiver : public IMiniGameReceiver
{
public:
    void OnFishingAnswer(const CSendPacket& answer) override { Record(false, answer); }
    void OnTreeAnswer(const CSendPacket& answer) override { Record(true, answer); }

    std::vector<RecordedAnswer> answers;

    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const RecordedAnswer& answer : answers)
            commands.push_back(answer.command);
        return commands;
    }
    // "11507 00 00 04" for each answer of that command, in order.
    std::vector<std::string> Bytes(int command) const
    {
        std::vector<std::string> found;
        for (const RecordedAnswer& answer : answers)
        {
            if (answer.command == command)
                found.push_back(std::to_string(command) + " " + HexOf(answer.body));
        }
        return found;
    }
    const RecordedAnswer* Last(int command) const
    {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it)
        {
            if (it->command == command)
                return &*it;
        }
        return nullptr;
    }

private:
    void Record(bool tree, const CSendPacket& answer)
    {
        const char* body = reinterpret_cast<const char*>(answer.GetBuffer() + kPacketHeaderSize);
        answers.push_back(
            RecordedAnswer{ tree, answer.GetCommand(), std::string(body, size_t(answer.GetBodySize())), answer });
    }
};

// The server new for the test and again on every way out, with the recorder handed to it.
struct ScopedFakeServer
{
    ScopedFakeServer() : previous(Server()->SetReceiver(&receiver)) {}
    ~ScopedFakeServer() { Server()->SetReceiver(previous); }
    static FakeServer* Server() { return FakeServer::GetInstance(); }
    static void Reset() { FakeServer::GetInstance()->ResetForTests(); }

    ScopedReset reset{ &ScopedFakeServer::Reset };
    RecordingMiniGameReceiver receiver;
    IMiniGameReceiver* previous;
};

// Settings a test starts from: fish that never move about by themselves, a bait that waits
// long, a sure bite. Tests change what they look at.
inline std::map<std::string, std::string> QuietSettings()
{
    return {
        { "Maximum_Fish_Count", "INT 4" },
        { "Maximum_Fish_Spawn_Count", "INT 1" },
        { "Minimum_Spawn_Time", "FLOAT 1.0" },
        { "Maximum_Spawn_Time", "FLOAT 1.0" },
        { "Maximum_Fishing_Time", "FLOAT 60.0" },
        { "Maximum_Spawn_Height", "FLOAT -3.0" },
        { "Maximum_Spawn_Depth", "FLOAT 0.0" },
        { "Fade_In_Time", "FLOAT 1.0" },
        { "Idle_Time", "FLOAT 0.5" },
        { "Normal_Movement_Speed_1", "FLOAT 2.0" },
        { "Normal_Movement_Speed_2", "FLOAT 4.0" },
        { "Movement_Probability_1", "INT 0" },
        { "Movement_Probability_2", "INT 0" },
        { "Random_Position_Radius", "FLOAT 5.0" },
        { "Bait_Detection_Radius", "FLOAT 12.0" },
        { "Fish_Frightened_Radius", "FLOAT 8.0" },
        { "Fish_Length", "FLOAT 2.0" },
        { "Bait_Too_Close_Radius", "FLOAT 2.0" },
        { "Attack_Radius", "FLOAT 1.0" },
        { "Attack_Movement_Speed", "FLOAT 8.0" },
        { "Normal_Turning_Speed", "FLOAT 3.0" },
        { "Scared_Movement_Speed", "FLOAT 10.0" },
        { "Disengage_Turning_Speed", "FLOAT 6.0" },
        { "Disengage_Movement_Speed", "FLOAT 5.0" },
        { "Bite_Attempt_Interval", "FLOAT 0.5" },
        { "Bite_Success_Probability", "INT 100" },
        { "Struggle_Time", "FLOAT 5.0" },
        { "Minimum_FruitSpawn_Time", "FLOAT 1.0" },
        { "Maximum_FruitSpawn_Time", "FLOAT 1.0" },
        { "Maximum_Fruits_Per_Tree", "INT 1" },
    };
}

// The settings file's text: one Global element per key, "TYPE value".
inline std::string SettingsXml(const std::map<std::string, std::string>& settings)
{
    std::string text = "<Tables>\n";
    for (const auto& setting : settings)
    {
        const size_t space = setting.second.find(' ');
        text += "<Global Settings=\"" + setting.first + "\" Type=\"" + setting.second.substr(0, space) + "\" Value=\"" +
                setting.second.substr(space + 1) + "\"/>\n";
    }
    return text + "</Tables>\n";
}

// A spawn file's text: "[Default]", then each section as given ("Fish_Spawn 10 30").
inline std::string SpawnIni(const std::vector<std::string>& sections)
{
    std::string text = "[Default]\r\n";
    for (const std::string& section : sections)
    {
        char name[32] = {};
        int column = -1, row = -1;
        const int read = sscanf(section.c_str(), "%31s %d %d", name, &column, &row);
        text += std::string("[") + name + "]\r\n";
        if (read >= 2)
            text += "Pos_X = " + std::to_string(column) + "\r\n";
        if (read >= 3)
            text += "Pos_Y = " + std::to_string(row) + "\r\n";
    }
    return text;
}

const char* const kTestItemTable =
    "<Tables><Level Group=\"A\" Range=\"0\"/><Level Group=\"B\" Range=\"5\"/><Level Group=\"C\" Range=\"10\"/>"
    "<Level Group=\"D\" Range=\"20\"/><Level Group=\"E\" Range=\"30\"/>"
    "<Item Level=\"B\" Group=\"B\" Probability=\"100\" ItemIndex=\"9002\"/></Tables>";

// The room's game type for the guard's life, with what setting it resets put back after.
class ScopedGameType
{
public:
    explicit ScopedGameType(int gameType)
        : m_gameType(g_clientContext.GetGameMode()), m_matchType(g_clientContext.GetMatchType()),
          m_court(g_clientContext.GetCourt()), m_matchRule(g_clientContext.GetMatchRule())
    {
        g_clientContext.SetGameMode(gameType);
    }
    ~ScopedGameType()
    {
        g_clientContext.SetGameMode(m_gameType);
        g_clientContext.SetMatchType(m_matchType);
        g_clientContext.SetCourt(m_court);
        g_clientContext.SetMatchRule(m_matchRule);
    }
    ScopedGameType(const ScopedGameType&) = delete;
    ScopedGameType& operator=(const ScopedGameType&) = delete;

private:
    int m_gameType;
    int m_matchType;
    int m_court;
    int m_matchRule;
};

// An installation in a temporary folder, current while it lives, with the game type set: the
// settings, the spawn file and the reward tables written encrypted where Initialize reads them.
class MiniGameTree
{
public:
    explicit MiniGameTree(int gameType = FakeServer::kQuestMapGameType) : m_gameType(gameType) {}

    void WriteSettings(const std::map<std::string, std::string>& settings) const
    {
        Write("Res/Script/ETC/FishingSettings.set", SettingsXml(settings));
    }
    void WriteSpawns(const std::vector<std::string>& sections) const
    {
        Write("Res/MapSet/Test.set", SpawnIni(sections));
    }
    void WriteItemTable(const std::string& xml = kTestItemTable) const { Write("Res/Script/ETC/FishingItem.set", xml); }
    void Write(const std::string& path, const std::string& plain) const
    {
        m_folder.WriteFile(path, EncryptSetFile(plain, kMiniGameKey));
    }
    // The usual tree: the settings changed by overrides, the spawn sections, the item table.
    void WriteAll(const std::map<std::string, std::string>& overrides, const std::vector<std::string>& spawns) const
    {
        std::map<std::string, std::string> settings = QuietSettings();
        for (const auto& setting : overrides)
            settings[setting.first] = setting.second;
        WriteSettings(settings);
        WriteSpawns(spawns);
        WriteItemTable();
    }

private:
    ScopedGameType m_gameType;
    TempDirectory m_folder;
    ScopedCurrentDirectory m_cwd{ m_folder.Path() };
    ScopedDataKey m_key{ kMiniGameKey };
};

// Frames of kFrame until done answers true, at most limit seconds; true when it did.
inline bool RunUntil(const std::function<bool()>& done, float limit)
{
    for (float elapsed = 0.0f; elapsed <= limit; elapsed += kFrame)
    {
        if (done())
            return true;
        FakeServer::GetInstance()->Update(kFrame);
    }
    return done();
}

inline void RunFor(float seconds)
{
    for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
        FakeServer::GetInstance()->Update(kFrame);
}

// A request as the player's actions build it.
inline CSendPacket Request(int16_t command)
{
    return CSendPacket(command);
}

inline CSendPacket BaitRequest(float x, float y, float z)
{
    CSendPacket request(GameProtocol::kCreateBait);
    AddFloat(&request, x);
    AddFloat(&request, y);
    AddFloat(&request, z);
    return request;
}

inline CSendPacket ShakeRequest(uint16_t column, uint16_t row)
{
    CSendPacket request(GameProtocol::kShakeTree);
    request.AddShort(static_cast<int16_t>(column));
    request.AddShort(static_cast<int16_t>(row));
    return request;
}

// The first seed after start whose first draw mod 101 is roll.
inline unsigned SeedRolling(int roll, unsigned start = 1)
{
    for (unsigned seed = start;; ++seed)
    {
        std::srand(seed);
        if (std::rand() % 101 == roll)
            return seed;
    }
}
