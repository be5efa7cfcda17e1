#pragma once

#include "client/config/ClientLinks.h"
#include "client/Tennis/IMatchSound.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/RecordingMainSession.h"
#include "tests/support/handdown/RecordingStageHost.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cstdlib>
#include <string>
#include <vector>

// The match's one sound sink while it lives: "15" a sound played, "0.5 15" one delayed by half a
// second ("+15" when looped).
class RecordingMatchSound : public IMatchSound
{
public:
    RecordingMatchSound() : m_previous(SetMatchSound(this)) {}
    ~RecordingMatchSound() override { SetMatchSound(m_previous); }
    RecordingMatchSound(const RecordingMatchSound&) = delete;
    RecordingMatchSound& operator=(const RecordingMatchSound&) = delete;

    void PlayEffectSound(int index, bool loop) override { entries.push_back((loop ? "+" : "") + std::to_string(index)); }
    void PlayEffectSoundDelayed(float delaySeconds, int index, bool loop) override
    {
        entries.push_back(MatchLogNumber(delaySeconds) + " " + (loop ? "+" : "") + std::to_string(index));
    }

    std::vector<std::string> entries;

private:
    IMatchSound* m_previous;
};

// Everything a match or map test stands on, handed down while it lives (header only; link gmock,
// the configuration and the match libraries): the recording engine, the sound sink, the stage
// manager (notifications, boxes, current stage), the main session (sends recorded; mode 0 so
// requests go out), a manual clock for the code that is handed one, and std::srand with the
// test's seed. Frame times are passed to the code under test by the test itself; clock.AdvanceMs
// moves the ticks the code reads.
struct MatchTestBed
{
    explicit MatchTestBed(unsigned seed = 1) { std::srand(seed); session.mode = 0; }

    RecordingMatchEngine engine;
    RecordingMatchSound sound;
    RecordingStageHost stage;
    ScopedStageHost stageHanded{&stage};
    RecordingMainSession session;
    ScopedHandDown<IMainSession, SetMainSession> sessionHanded{&session};
    ManualClock clock;
};
