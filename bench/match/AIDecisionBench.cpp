// The singles AI's decision time a frame, over the headless computer-against-computer game of
// the AI match test (game type 4, the quest-room driver, the recording engine, a 1/60 s step):
//   1. AI: microseconds of each AI update (TennisAIBase::Update of both players), mean and worst;
//   2. replayed: the same frames with the input records the AIs wrote replayed in their place,
//      mean and worst microseconds of writing a record;
//   and the AIs' share of a 16.7 ms frame (both players' mean updates). Run from the sample tree
//   the match tests read (its scripts loose), with the game's DLLs on the path:
//   cd build/x86_64/tests/fixtures/tennis/Sample &&
//     WINEPATH='Z:\...\build\x86_64\bin' ../../../../../../tools/wine-run ../../../../bin/AIDecisionBench.exe [seed]
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/ai/TennisAIPetBasic.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/match/HeadlessAIGame.h"
#include "tests/support/match/PassiveAI.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kLevel = 13;
const float kFrameBudgetUs = 1000000.0f / 60.0f;
// The game ends well before this; the bench stops here if it does not.
const int kFrameLimit = 60 * 60 * 20;

double NowUs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Timing
{
    double totalUs = 0.0;
    double worstUs = 0.0;
    long updates = 0;

    void Add(double us)
    {
        totalUs += us;
        worstUs = std::max(worstUs, us);
        ++updates;
    }
    double MeanUs() const { return updates > 0 ? totalUs / static_cast<double>(updates) : 0.0; }
};

// A player's control in the bench: a singles AI timed, each record it writes kept by frame; or,
// given the records, those records written in its place, timed the same way. It stands as the
// player's AI; the state handlers are the wrapped AI's business, which the AI manager resets and
// tells of each round's end itself.
class TimedControl : public PassiveAI
{
public:
    TimedControl(std::unique_ptr<TennisAIBase> decider, Timing* timing, std::vector<MatchInputRecord>* records, bool replay)
        : PassiveAI(nullptr, kLevel), m_decider(std::move(decider)), m_timing(timing), m_records(records), m_replay(replay)
    {
        SetEnabled(true);
    }

    void Update(MatchInputRecord* input, float seconds) override
    {
        const double start = NowUs();
        if (!m_replay)
            m_decider->Update(input, seconds);
        else if (m_frame < m_records->size())
            *input = (*m_records)[m_frame];
        m_timing->Add(NowUs() - start);
        if (!m_replay)
            m_records->push_back(*input);
        ++m_frame;
    }


private:
    std::unique_ptr<TennisAIBase> m_decider;
    Timing* m_timing;
    std::vector<MatchInputRecord>* m_records;
    bool m_replay;
    size_t m_frame = 0;
};

// The player's control handed to a timed one: a fresh singles AI at level 13 that it runs, or the
// records it replays. The player's own AI goes.
void TakeOver(CTennisPlayer* player, Timing* timing, std::vector<MatchInputRecord>* records, bool replay)
{
    std::unique_ptr<TennisAIBase> decider;
    if (!replay)
    {
        decider.reset(new TennisAIPetBasic(player, kLevel));
        decider->SetEnabled(true);
    }
    player->SetAI(std::unique_ptr<TennisAIBase>(new TimedControl(std::move(decider), timing, records, replay)));
}

// One game; the frames it took, -1 when it cannot begin.
int PlayGame(unsigned seed, bool replay, Timing* timing, std::vector<MatchInputRecord> (&records)[2], int frames)
{
    HeadlessAIGame game(seed, kLevel, kLevel);
    std::string error;
    if (!game.Open(&error))
    {
        std::fprintf(stderr, "AIDecisionBench: %s\n", error.c_str());
        return -1;
    }
    TakeOver(game.local, timing, &records[0], replay);
    TakeOver(game.opponent, timing, &records[1], replay);
    const int limit = replay ? frames : kFrameLimit;
    while (game.frames < limit && (replay || !game.IsGameWon()))
        game.Step();
    return game.frames;
}

bool UseInstallationKey()
{
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    if (!config || !config->SelectSection("Default") || config->FindValue("DataKey") == nullptr)
        return false;
    KepSetDataKey(config->FindValue("DataKey"));
    return true;
}

}

int main(int argc, char** argv)
{
    const unsigned seed = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 17;
    if (!UseInstallationKey())
    {
        std::fprintf(stderr, "AIDecisionBench: Save/Config.ini gives no DataKey\n");
        return 1;
    }
    std::vector<MatchInputRecord> records[2];
    Timing ai;
    const int frames = PlayGame(seed, false, &ai, records, 0);
    Timing replayed;
    if (frames < 0 || PlayGame(seed, true, &replayed, records, frames) < 0)
        return 1;
    KepSetDataKey(nullptr);
    std::printf("seed %u, levels 13 and 13: %d frames, %ld AI updates\n", seed, frames, ai.updates);
    std::printf("AI update            mean %8.2f us   worst %8.2f us\n", ai.MeanUs(), ai.worstUs);
    std::printf("replayed records     mean %8.2f us   worst %8.2f us\n", replayed.MeanUs(), replayed.worstUs);
    std::printf("AI share of a 16.7 ms frame (two players)   %6.3f %%\n", 100.0 * 2.0 * ai.MeanUs() / kFrameBudgetUs);
    return 0;
}
