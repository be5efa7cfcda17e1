#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/match/IMatchStageHost.h"

#include <cstdio>

// The score of a local match as the quest-room and challenge screens keep it under match rule 0:
// four points and two ahead win a game, two games the match; the serving team changes with each
// game. Points past four stay counted, so the HUD shows deuces and advantages from them.
class LocalMatchScore
{
public:
    static constexpr int kGamePoints = 4;
    static constexpr int kMatchGames = 2;

    enum Outcome
    {
        kIgnored,
        kPoint,
        kGame,
        kMatch,
    };

    // A point to team 0 or 1: what it won. A team outside 0..1, or a point after the match, is
    // ignored.
    Outcome AddPoint(int team)
    {
        if (team < 0 || team > 1 || IsOver())
            return kIgnored;
        ++m_points[team];
        if (m_points[team] < kGamePoints || m_points[team] - m_points[1 - team] < 2)
            return kPoint;
        m_points[0] = m_points[1] = 0;
        ++m_games[team];
        m_servingTeam = 1 - m_servingTeam;
        return IsOver() ? kMatch : kGame;
    }

    bool IsOver() const { return m_games[0] >= kMatchGames || m_games[1] >= kMatchGames; }
    int GetPoints(int team) const { return m_points[team & 1]; }
    int GetGames(int team) const { return m_games[team & 1]; }
    int GetServingTeam() const { return m_servingTeam; }

private:
    int m_points[2] = { 0, 0 };
    int m_games[2] = { 0, 0 };
    int m_servingTeam = 0;
};

// The challenge screen (18) as a local match of tools/view-match sees it, handed down as the
// match's local-match screen and stage manager while it lives: it keeps the score, sets it on the
// match with the score setters as the in-game screen does on the server's point and game results,
// ends the point's rally at the game's end with the match's point end, and tells its owner when a
// point is decided. Under the guardian rules a hit applied decides the point. Boxes and changes of
// stage are printed (header only; link the match library).
class LocalChallengeScreen : public ILocalMatchScreen, public IMatchStageHost
{
public:
    // The match is only used from the first point on: it may be built after this screen.
    explicit LocalChallengeScreen(TennisGameMgr* match)
        : m_match(match), m_previousScreen(SetLocalMatchScreen(this)), m_previousHost(SetMatchStageHost(this))
    {
    }
    ~LocalChallengeScreen() override
    {
        SetMatchStageHost(m_previousHost);
        SetLocalMatchScreen(m_previousScreen);
    }
    LocalChallengeScreen(const LocalChallengeScreen&) = delete;
    LocalChallengeScreen& operator=(const LocalChallengeScreen&) = delete;

    // ILocalMatchScreen
    void ScoreLocalPoint(int team) override
    {
        const LocalMatchScore::Outcome outcome = m_score.AddPoint(team);
        if (outcome == LocalMatchScore::kIgnored)
            return;
        m_decided = true;
        if (outcome == LocalMatchScore::kPoint)
        {
            m_match->SetScore(m_score.GetPoints(0), m_score.GetPoints(1), true);
            return;
        }
        m_match->SetScore(0, 0, false);
        m_match->SetGameScore(m_score.GetGames(0), m_score.GetGames(1), true);
        m_match->OnPointEnd(team);
    }
    void ApplyLocalHit(int, int, int, int, float, float) override { m_decided = true; }
    bool IsServeGaugeShown() const override { return true; }

    // IMatchStageHost
    void OnNotify(int, void*, int) override {}
    SceneKind GetCurrentScene() const override { return SceneKind::Challenge; }
    void ShowMessageBox(const wchar_t* text, int, int) override
    {
        std::fprintf(stderr, "local match: box %ls\n", text);
    }
    void ChangeScene(SceneKind scene) override
    {
        std::fprintf(stderr, "local match: scene %d asked\n", static_cast<int>(scene));
    }

    // True once for each point decided since the last call.
    bool TakeDecided()
    {
        const bool decided = m_decided;
        m_decided = false;
        return decided;
    }
    const LocalMatchScore& GetScore() const { return m_score; }

private:
    TennisGameMgr* m_match;
    ILocalMatchScreen* m_previousScreen;
    IMatchStageHost* m_previousHost;
    LocalMatchScore m_score;
    bool m_decided = false;
};
