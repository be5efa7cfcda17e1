// The AIs' decision time a frame, over the headless computer-against-computer games of the AI
// match test (game type 4, the quest-room driver, the recording engine, a 1/60 s step): the
// singles game of two players, then the doubles game of four, each
//   1. AI: microseconds of each AI update (TennisAIBase::Update of every player), mean and worst;
//   2. replayed: the same frames with the input records the AIs wrote replayed in their place,
//      mean and worst microseconds of writing a record;
//   and the AIs' share of a 16.7 ms frame (every player's mean update). Run from the sample tree
//   the match tests read (its scripts loose), with the game's DLLs on the path:
//   cd build/x86_64/tests/fixtures/tennis/Sample &&
//     WINEPATH='Z:\...\build\x86_64\bin' ../../../../../../tools/wine-run ../../../../bin/AIDecisionBench.exe [seed]
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/ai/TennisAIPetBasic.h"
#include "client/Tennis/ai/TennisAIPetDouble.h"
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

// A player's control in the bench: an AI timed, each record it writes kept by frame; or,
// given the records, those records written in its place, timed the same way. It stands as the
// player's AI; the state handlers are the wrapped AI's business, which the AI manager resets and
// tells of each round's end itself.
class TimedControl : public PassiveAI
{
public:
    TimedControl(std::unique_ptr<TennisAIBase> decider, Timing* timing, std::vector<MatchInputRecord>* records,
                 bool replay)
        : PassiveAI(nullptr, kLevel), m_decider(std::move(decider)), m_timing(timing), m_records(records),
          m_replay(replay)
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

// The player's control handed to a timed one: a fresh AI of the game's kind at level 13 that it
// runs, or the records it replays. The player's own AI goes first, so the doubles partners find
// each other's new ones.
void TakeOver(CTennisPlayer* player, bool doubles, Timing* timing, std::vector<MatchInputRecord>* records, bool replay)
{
    player->SetAI(nullptr);
    std::unique_ptr<TennisAIBase> decider;
    if (!replay)
    {
        if (doubles)
            decider.reset(new TennisAIPetDouble(player, kLevel));
        else
            decider.reset(new TennisAIPetBasic(player, kLevel));
        decider->SetEnabled(true);
    }
    player->SetAI(std::unique_ptr<TennisAIBase>(new TimedControl(std::move(decider), timing, records, replay)));
}

// One game; the frames it took, -1 when it cannot begin.
int PlayGame(unsigned seed, bool doubles, bool replay, Timing* timing, std::vector<MatchInputRecord> (&records)[4],
             int frames)
{
    HeadlessAIGame game(seed, kLevel, kLevel, doubles);
    std::string error;
    if (!game.Open(&error))
    {
        std::fprintf(stderr, "AIDecisionBench: %s\n", error.c_str());
        return -1;
    }
    for (size_t index = 0; index < game.players.size(); ++index)
        TakeOver(game.players[index], doubles, timing, &records[index], replay);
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
    for (bool doubles : { false, true })
    {
        std::vector<MatchInputRecord> records[4];
        Timing ai;
        const int frames = PlayGame(seed, doubles, false, &ai, records, 0);
        Timing replayed;
        if (frames < 0 || PlayGame(seed, doubles, true, &replayed, records, frames) < 0)
            return 1;
        const int players = doubles ? 4 : 2;
        std::printf("%s, seed %u, levels 13 and 13: %d frames, %ld AI updates\n", doubles ? "doubles" : "singles", seed,
                    frames, ai.updates);
        std::printf("AI update            mean %8.2f us   worst %8.2f us\n", ai.MeanUs(), ai.worstUs);
        std::printf("replayed records     mean %8.2f us   worst %8.2f us\n", replayed.MeanUs(), replayed.worstUs);
        std::printf("AI share of a 16.7 ms frame (%d players)   %6.3f %%\n", players,
                    100.0 * players * ai.MeanUs() / kFrameBudgetUs);
    }
    KepSetDataKey(nullptr);
    return 0;
}
