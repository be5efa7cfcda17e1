#pragma once

#include "client/MapMgr/QuestMapReceiver.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/MapMgr/minigame/MiniGameFixtures.h"
#include "tests/MapMgr/minigame/taiko/TaikoFixtures.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"

#include <string>
#include <vector>

// The local server's answers kept as the recorder does and passed on to the map mode's managers
// as client/app's receiver passes them.
class ForwardingMiniGameReceiver : public RecordingMiniGameReceiver
{
public:
    void OnTreeAnswer(const CSendPacket& answer) override
    {
        RecordingMiniGameReceiver::OnTreeAnswer(answer);
        m_managers.OnTreeAnswer(answer);
    }

private:
    QuestMapReceiver m_managers;
};

// An 11306, 11325 or 11330 as a server builds it.
inline CSendPacket TreeAnswer(int16_t command, uint16_t roomPosition, uint16_t col, uint16_t row, uint16_t last)
{
    CSendPacket answer(command);
    answer.AddShort(static_cast<int16_t>(roomPosition));
    answer.AddShort(static_cast<int16_t>(col));
    answer.AddShort(static_cast<int16_t>(row));
    if (command == GameProtocol::kShakeTreeReply)
        answer.AddByte(static_cast<uint8_t>(last));
    else
        answer.AddShort(static_cast<int16_t>(last));
    return answer;
}

// The five songs of the shake tests: two notes each and the end at 1.5 s. By default any play
// succeeds (a song fails from 101 % misses), so a song played without a press scores 0.
inline std::vector<SongNote> ShakeSongs(bool withEnd = true)
{
    std::vector<SongNote> notes;
    for (int song = 0; song < 5; ++song)
    {
        notes.push_back({ song, "0.5", "Note_1", "C", "Basic" });
        notes.push_back({ song, "1.0", "Note_2", "D", "Basic" });
        if (withEnd)
            notes.push_back({ song, "1.5", "none", "none", "End" });
    }
    return notes;
}

// What a shake bed is made with.
struct ShakeOptions
{
    bool localServer = true;
    bool treeHasFruit = true;
    std::vector<SongNote> songs = ShakeSongs();
    std::map<std::string, std::string> taiko = { { "Number_of_Songs", "INT 5" }, { "Miss_To_Fail", "INT 101" } };
};

// The quest map on the recording engine: the town map with the local player (room position 1)
// on (4, 8), a fruit tree on (4, 6) for the gatherer and for the local server, the songs, and the
// gatherer set up; the local server runs unless told not to and answers through the managers.
// Frames are kFrame long: the map manager, the local server and the gatherer in the stage's order.
struct ShakeBed
{
    using Options = ShakeOptions;

    explicit ShakeBed(const Options& options = Options())
    {
        // The gatherer's tree draw and the local server's interval come from this seed.
        std::srand(7);
        files.WriteAll({ { "Minimum_FruitSpawn_Time", "FLOAT 1.0" }, { "Maximum_FruitSpawn_Time", "FLOAT 1.0" } },
                       { "Tree_Spawn 4 6" });
        files.Write("Res/Script/ETC/TaikoInfo.set", TaikoXml(options.songs, options.taiko));
        previousReceiver = FakeServer::GetInstance()->SetReceiver(&receiver);
        if (options.localServer)
            FakeServer::GetInstance()->Initialize();
        GathererMgr::GetInstance()->Initialize(&map.bed.engine, MapMgr::GetInstance());
        GathererMgr::GetInstance()->CreateTree(0, 4, 6);
        local = map.Make(MapObject::KindStartPoint, 1, 4, 8);
        // A second for the local server's tree to grow its fruit.
        if (options.treeHasFruit)
            RunServer(1.0f);
    }
    ~ShakeBed() { FakeServer::GetInstance()->SetReceiver(previousReceiver); }

    void RunServer(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
            FakeServer::GetInstance()->Update(kFrame);
    }
    void Frame()
    {
        MapMgr::GetInstance()->Update(kFrame);
        FakeServer::GetInstance()->Update(kFrame);
        GathererMgr::GetInstance()->Update(kFrame);
    }
    // Frames until done answers true, at most limit seconds; the seconds it took, or -1.
    float FramesUntil(const std::function<bool()>& done, float limit)
    {
        for (float elapsed = 0.0f; elapsed <= limit; elapsed += kFrame)
        {
            if (done())
                return elapsed;
            Frame();
        }
        return -1.0f;
    }
    void Frames(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
            Frame();
    }

    PlayerTreeShakeAction* Action() { return local->GetTreeShakeAction(); }
    TaikoMgr* Taiko() { return GathererMgr::GetInstance()->GetTaikoMgr(); }
    // The mini-game requests that went to the game server: "11305 04 00 06 00".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> sent;
        for (const RecordingMainSession::Sent& packet : map.bed.session.sent)
        {
            if (packet.command == GameProtocol::kShakeTree || packet.command == GameProtocol::kEndShake ||
                packet.command == GameProtocol::kTreeResult)
                sent.push_back(std::to_string(packet.command) + " " +
                               HexOf(std::string(packet.body.begin(), packet.body.end())));
        }
        return sent;
    }
    // The motions of the steps the local player sent (6309), in order.
    std::vector<int> Motions() const
    {
        std::vector<int> motions;
        for (const std::vector<uint8_t>& step : map.StepsSent())
            motions.push_back(step[6]);
        return motions;
    }

    MapCharacterBed map;
    // Before the engine goes: the models are the engine's.
    ScopedReset gatherer{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    MiniGameTree files;
    ScopedReset server{ [] { FakeServer::GetInstance()->ResetForTests(); } };
    ForwardingMiniGameReceiver receiver;
    IMiniGameReceiver* previousReceiver = nullptr;
    RecordingMessageBoxHost boxes;
    ScopedMessageBoxHost boxHanded{ &boxes };
    ScopedRandSeed seedBack{ 7 };
    MapCharacter* local = nullptr;
};
