#pragma once

#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/actors/CPlayerResTable.h"
#include "client/actors/MotionManager.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/RecordingStageHost.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/RecordingMainSession.h"

#include <cstdlib>
#include <string>
#include <vector>

// The match's one sound sink while it lives: "15" a sound played, "0.5 15" one delayed by half a
// second ("+15" when looped), "-15" one stopped.
class RecordingMatchSound : public IMatchSound
{
public:
    RecordingMatchSound() : m_previous(SetMatchSound(this)) {}
    ~RecordingMatchSound() override { SetMatchSound(m_previous); }
    RecordingMatchSound(const RecordingMatchSound&) = delete;
    RecordingMatchSound& operator=(const RecordingMatchSound&) = delete;

    void PlayEffectSound(int index, bool loop) override
    {
        entries.push_back((loop ? "+" : "") + std::to_string(index));
    }
    void PlayEffectSoundDelayed(float delaySeconds, int index, bool loop) override
    {
        entries.push_back(MatchLogNumber(delaySeconds) + " " + (loop ? "+" : "") + std::to_string(index));
    }
    void StopEffectSound(int index) override { entries.push_back("-" + std::to_string(index)); }

    std::vector<std::string> entries;

private:
    IMatchSound* m_previous;
};

// The stage manager as the match sees it: notifications, boxes and the kind of the current stage are those of
// the stage-manager double the data models see, and changes of stage are recorded.
class RecordingMatchStageHost : public IMatchStageHost
{
public:
    explicit RecordingMatchStageHost(RecordingStageHost* stage) : m_stage(stage), m_previous(SetMatchStageHost(this)) {}
    ~RecordingMatchStageHost() override { SetMatchStageHost(m_previous); }
    RecordingMatchStageHost(const RecordingMatchStageHost&) = delete;
    RecordingMatchStageHost& operator=(const RecordingMatchStageHost&) = delete;

    void OnNotify(int code, void* object, int value) override { m_stage->OnNotify(code, object, value); }
    SceneKind GetCurrentScene() const override { return m_stage->GetCurrentScene(); }
    void ShowMessageBox(const wchar_t* text, int mode, int notifyCode) override
    {
        m_stage->ShowMessageBox(text, mode, notifyCode, 0);
    }
    void ChangeScene(SceneKind scene) override { sceneChanges.push_back(scene); }

    std::vector<SceneKind> sceneChanges;

private:
    RecordingStageHost* m_stage;
    IMatchStageHost* m_previous;
};

// The room a match is played in, for the guard's life: game type, guardian mode (match type),
// court, match rule, object detail and OptimizeLoading; the values before come back after.
class ScopedMatchRoom
{
public:
    ScopedMatchRoom(int gameType, int guardianMode, int court = 0, int matchRule = 0, int graphicObject = 2,
                    int optimizeLoading = 1)
        : m_gameType(g_clientContext.GetGameMode()), m_guardianMode(g_clientContext.GetMatchType()),
          m_court(g_clientContext.GetCourt()), m_matchRule(g_clientContext.GetMatchRule()),
          m_graphicObject(g_clientContext.GetOptions().m_graphicObject),
          m_optimizeLoading(g_clientConfig.m_optimizeLoading)
    {
        Apply(gameType, guardianMode, court, matchRule, graphicObject, optimizeLoading);
    }
    ~ScopedMatchRoom() { Apply(m_gameType, m_guardianMode, m_court, m_matchRule, m_graphicObject, m_optimizeLoading); }
    ScopedMatchRoom(const ScopedMatchRoom&) = delete;
    ScopedMatchRoom& operator=(const ScopedMatchRoom&) = delete;

    static void Apply(int gameType, int guardianMode, int court, int matchRule, int graphicObject, int optimizeLoading)
    {
        g_clientContext.SetGameMode(gameType);
        g_clientContext.SetMatchType(guardianMode);
        g_clientContext.SetCourt(court);
        g_clientContext.SetMatchRule(matchRule);
        g_clientContext.GetOptions().m_graphicObject = graphicObject;
        g_clientConfig.m_optimizeLoading = optimizeLoading;
    }

private:
    int m_gameType;
    int m_guardianMode;
    int m_court;
    int m_matchRule;
    int m_graphicObject;
    int m_optimizeLoading;
};

// The room's player count (singles 2, doubles 4), put back when the guard goes.
class ScopedPlayerCount
{
public:
    explicit ScopedPlayerCount(int count) : m_previous(g_clientContext.GetPlayerCount())
    {
        g_clientContext.SetPlayerCount(count);
    }
    ~ScopedPlayerCount() { g_clientContext.SetPlayerCount(m_previous); }
    ScopedPlayerCount(const ScopedPlayerCount&) = delete;
    ScopedPlayerCount& operator=(const ScopedPlayerCount&) = delete;

private:
    int m_previous;
};

// The player models and their motion lists read from the current tree (its folder and data key
// the caller's) as the match's loading reads them, both emptied again when the guard goes: a
// player made while it lives gets its model with the animations of its set, so the motions it
// is asked to play start on the model (without it a player has no model and its current motion
// stays -1).
class ScopedPlayerModels
{
public:
    ScopedPlayerModels()
    {
        Empty();
        CPlayerResTable::GetInstance()->Load();
    }
    ~ScopedPlayerModels() { Empty(); }
    ScopedPlayerModels(const ScopedPlayerModels&) = delete;
    ScopedPlayerModels& operator=(const ScopedPlayerModels&) = delete;

    bool IsLoaded() const { return CPlayerResTable::GetInstance()->GetEntryCount() > 0; }

private:
    static void Empty()
    {
        CPlayerResTable::GetInstance()->Clear();
        MotionManager::GetInstance()->Reset();
    }
};

// Everything a match or map test stands on, handed down while it lives (header only; link gmock,
// the configuration and the match libraries): the recording engine, the sound sink, the stage
// manager (notifications, boxes, current stage; as the match sees it, its changes of stage too),
// the main session (sends recorded; mode 0 so
// requests go out), a manual clock for the code that is handed one, and std::srand with the
// test's seed. Frame times are passed to the code under test by the test itself; clock.AdvanceMs
// moves the ticks the code reads.
struct MatchTestBed
{
    explicit MatchTestBed(unsigned seed = 1)
    {
        std::srand(seed);
        session.mode = 0;
    }

    RecordingMatchEngine engine;
    RecordingMatchSound sound;
    RecordingStageHost stage;
    ScopedStageHost stageHanded{ &stage };
    RecordingMatchStageHost matchStage{ &stage };
    RecordingMainSession session;
    ScopedHandDown<IMainSession, SetMainSession> sessionHanded{ &session };
    ManualClock clock;
};
