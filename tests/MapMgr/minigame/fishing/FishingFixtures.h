#pragma once

#include "client/MapMgr/QuestMapReceiver.h"
#include "client/MapMgr/chars/FishingRodModel.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"
#include "tests/MapMgr/minigame/MiniGameFixtures.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/match/EffectSoundLog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The fishing bar's groups for the fishing tests: A needs no hit (one fill), B one hit in three
// fills, C two hits in three; every zone covers the whole bar, so every press is a hit. Fills take
// two seconds.
inline std::string FishingBarIni(int successA = 0)
{
    std::string text = "[Default]\r\nGroupA_SuccessAttempt = " + std::to_string(successA) +
                       "\r\nGroupA_MaxAttempt = 1\r\nGroupA_BarSpeed = 2.0\r\n"
                       "GroupB_SuccessAttempt = 1\r\nGroupB_MaxAttempt = 3\r\nGroupB_BarSpeed = 2.0\r\n"
                       "GroupC_SuccessAttempt = 2\r\nGroupC_MaxAttempt = 3\r\nGroupC_BarSpeed = 2.0\r\n";
    for (const char* group : { "Group A", "Group B", "Group C" })
        text += std::string("[") + group + "]\r\nStartZone = 0\r\nZoneSize = 100\r\n";
    return text;
}

// A reward table whose one row for level 1 gives the bite that group letter (another letter: -1).
inline std::string FishingItemTable(const char* group)
{
    return std::string(
               "<Tables><Level Group=\"A\" Range=\"5\"/><Level Group=\"B\" Range=\"10\"/>"
               "<Level Group=\"C\" Range=\"20\"/><Level Group=\"D\" Range=\"30\"/><Level Group=\"E\" Range=\"40\"/>"
               "<Item Level=\"A\" Group=\"") +
           group + "\" Probability=\"100\" ItemIndex=\"9001\"/></Tables>";
}

// The local server's answers kept in order and passed on to the map mode's managers as client/app's
// receiver passes them, each with the frame it came in.
class FishingReceiver : public RecordingMiniGameReceiver
{
public:
    void OnFishingAnswer(const CSendPacket& answer) override
    {
        RecordingMiniGameReceiver::OnFishingAnswer(answer);
        frames.push_back(*frame);
        m_managers.OnFishingAnswer(answer);
    }
    void OnTreeAnswer(const CSendPacket& answer) override
    {
        RecordingMiniGameReceiver::OnTreeAnswer(answer);
        frames.push_back(*frame);
        m_managers.OnTreeAnswer(answer);
    }

    const int* frame = nullptr;
    std::vector<int> frames;

private:
    QuestMapReceiver m_managers;
};

// What a fishing bed is made with.
struct FishingOptions
{
    bool localServer = true;
    std::map<std::string, std::string> settings;
    std::vector<std::string> spawns = { "Fish_Spawn 4 2" };
    std::string itemTable = FishingItemTable("B");
    std::string bar = FishingBarIni();
};

// The quest map on the recording engine: the town map with the local player (room position 1) on
// (4, 8) facing north, so its cast lands on cell (4, 4) at (20, -3, -20); one fish spawner of the
// local server on (4, 2), 10 units beyond; the managers set up in the stage's order, the local
// server running unless told not to and answering through the managers. The settings are the
// quiet ones (fish never wander, every bite attempt succeeds) changed by the options. Frames are
// kFrame long: the map manager, the local server, the fishing manager and the gatherer in the
// stage's order. The rod's tip stands 8 above the character's racket bone.
struct FishingBed
{
    using Options = FishingOptions;
    static constexpr int kRodTipBone = 39;

    explicit FishingBed(const Options& options = Options())
    {
        std::srand(11);
        files.WriteAll(options.settings, options.spawns);
        files.WriteItemTable(options.itemTable);
        files.Write("Res/Script/ETC/FishingBar.set", options.bar);
        receiver.frame = &frame;
        previousReceiver = FakeServer::GetInstance()->SetReceiver(&receiver);
        map.bed.engine.objectBones["Res/MapRes/EventRes/Mesh00/FishRod_A.dat"] = { { "Bone39", kRodTipBone } };
        if (options.localServer)
            FakeServer::GetInstance()->Initialize();
        GathererMgr::GetInstance()->Initialize(&map.bed.engine, MapMgr::GetInstance());
        ClientFishingMgr::GetInstance()->Initialize(MapMgr::GetInstance());
        local = map.Make(MapObject::KindStartPoint, 1, 4, 8);
        if (local != nullptr && local->GetHeldItem() != nullptr && local->GetHeldItem()->GetModel() != nullptr)
            static_cast<RecordingKepObject*>(local->GetHeldItem()->GetModel())->bonePositions[kRodTipBone] =
                D3DXVECTOR3(0.0f, 8.0f, 0.0f);
    }
    ~FishingBed() { FakeServer::GetInstance()->SetReceiver(previousReceiver); }

    void Frame()
    {
        ++frame;
        MapMgr::GetInstance()->Update(kFrame);
        FakeServer::GetInstance()->Update(kFrame);
        ClientFishingMgr::GetInstance()->Update(kFrame);
        GathererMgr::GetInstance()->Update(kFrame);
        FlushRequests();
    }
    void Frames(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
            Frame();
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

    PlayerFishingAction* Action() { return local->GetFishingAction(); }
    FishingBar* Bar() { return GathererMgr::GetInstance()->GetFishingBar(); }
    // The fishing key at the spot north of the player.
    void Press() { Action()->StartTowards(D3DXVECTOR3(20.0f, 0.0f, -20.0f)); }
    // The player stands idle long enough for the action to take a press, then presses.
    void StartFishing()
    {
        Frames(PlayerFishingAction::kRetryDelay + kFrame);
        Press();
    }
    bool Free() const
    {
        return local->GetFishingAction()->GetState() == PlayerFishingAction::INACTIVE &&
               !local->GetFishingAction()->IsBusy() && local->GetBusyAction() == 0;
    }

    // The fishing requests that went to the game server, in order: "11208 00 00 a0 41 ...".
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> sent;
        for (const Timed& request : m_requests)
            sent.push_back(request.text);
        return sent;
    }
    std::vector<int> RequestCommands() const
    {
        std::vector<int> commands;
        for (const Timed& request : m_requests)
            commands.push_back(request.command);
        return commands;
    }
    // Requests and the local server's answers by frame, each frame's requests first (an answer
    // given inside a request's handling follows it): "> 11205", "< 11206 01 00 00".
    std::vector<std::string> Timeline() const
    {
        std::vector<std::pair<std::pair<int, int>, std::string>> lines;
        for (size_t index = 0; index < m_requests.size(); ++index)
            lines.push_back({ { m_requests[index].frame, 0 }, "> " + m_requests[index].text });
        for (size_t index = 0; index < receiver.answers.size(); ++index)
        {
            const RecordedAnswer& answer = receiver.answers[index];
            lines.push_back(
                { { receiver.frames[index], 1 }, "< " + std::to_string(answer.command) + " " + HexOf(answer.body) });
        }
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> timeline;
        for (const auto& line : lines)
            timeline.push_back(line.second);
        return timeline;
    }
    // The motions of the steps the local player sent (6309), in order.
    std::vector<int> Motions() const
    {
        std::vector<int> motions;
        for (const std::vector<uint8_t>& step : map.StepsSent())
            motions.push_back(step[6]);
        return motions;
    }
    // The effect sounds played (delayed ones once they play).
    std::vector<int> Sounds() const { return sounds.Played(); }

    EffectSoundLog sounds{ 300 };
    MapCharacterBed map;
    // Before the engine goes: the models are the engine's.
    ScopedReset fishing{ [] { ClientFishingMgr::GetInstance()->ResetForTests(); } };
    ScopedReset gatherer{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    MiniGameTree files;
    ScopedReset server{ [] { FakeServer::GetInstance()->ResetForTests(); } };
    FishingReceiver receiver;
    IMiniGameReceiver* previousReceiver = nullptr;
    RecordingMessageBoxHost boxes;
    ScopedMessageBoxHost boxHanded{ &boxes };
    RecordingMapEffects effects;
    ScopedRandSeed seedBack{ 11 };
    MapCharacter* local = nullptr;
    int frame = 0;

private:
    struct Timed
    {
        int frame;
        int command;
        std::string text;
    };

    void FlushRequests()
    {
        const auto& sent = map.bed.session.sent;
        for (; m_seen < sent.size(); ++m_seen)
        {
            const int command = sent[m_seen].command;
            if (command < 11000 || command > 11999)
                continue;
            const std::string body(sent[m_seen].body.begin(), sent[m_seen].body.end());
            m_requests.push_back({ frame, command, std::to_string(command) + (body.empty() ? "" : " " + HexOf(body)) });
        }
    }

    size_t m_seen = 0;
    std::vector<Timed> m_requests;
};
