#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/config/CClientContext.h"

#include <d3dx9math.h>

#include <vector>

// The quest-room screen's local singles match as the match sees it (ILocalMatchScreen, handed
// down while it lives): it places the two players for every point, keeps the score as the screen
// does (a game needs more than 3 points and a 2-point lead, the serve passes with it, 2 games win
// the match, at one game each the serve changes after every odd point), tells the match a game's
// end (OnPointEnd) and shows the games. Team A is player 0 (team 0), team B player 1 (team 1);
// in doubles players 2 and 3 are their partners, the first of each team always serving and
// receiving, the server's partner near the net and the receiver's on the baseline's other half.
// The next point is placed 2.5 s after the referee scored one; the screen waits for ball 0 to
// leave play, which nothing does between a judged point and the next round. The players are the
// caller's; the room's player count (2, or 4 in doubles) holds while the driver lives, as the
// screen sets it before the match begins (header only; link the match library).
class QuestRoomDriver : public ILocalMatchScreen
{
public:
    static constexpr float kNextPointDelayMs = 2500.0f;
    static constexpr float kGameScoreDelayMs = 1500.0f;
    static constexpr float kScoreClearDelayMs = 3500.0f;
    static constexpr int kGamesToWin = 2;

    // A point played: the team that won it, the milliseconds from its placing to its score and
    // the shots ball 0 took, the serve included.
    struct Point
    {
        int winner;
        float ms;
        int shots;
    };

    explicit QuestRoomDriver(TennisGameMgr* match, int playerCount = 2)
        : m_match(match), m_previousScreen(SetLocalMatchScreen(this)),
          m_previousPlayerCount(g_clientContext.GetPlayerCount()), m_playerCount(playerCount)
    {
        g_clientContext.SetPlayerCount(playerCount);
    }
    ~QuestRoomDriver() override
    {
        g_clientContext.SetPlayerCount(m_previousPlayerCount);
        SetLocalMatchScreen(m_previousScreen);
    }
    QuestRoomDriver(const QuestRoomDriver&) = delete;
    QuestRoomDriver& operator=(const QuestRoomDriver&) = delete;

    // The end of the screen's opening, once the match has begun: the teams, team A serving from
    // the near end, the first point placed.
    void Begin()
    {
        for (int id = 0; id < m_playerCount; ++id)
        {
            if (CTennisPlayer* player = m_match->FindPlayerById(id))
                m_match->SetPlayerTeam(player->GetTeam(), id);
        }
        m_teamAServes = true;
        m_ends = true;
        m_courtHalf = 1;
        m_match->ResetHudScore();
        PlacePlayers();
    }

    // One frame after the match's: the next point when it is due, the games shown after a game.
    void Update(float elapsedMs)
    {
        if (m_matchOver)
            return;
        if (m_pointPlaying)
            m_pointMs += elapsedMs;
        if (m_gameWonMs >= 0.0f)
        {
            m_gameWonMs += elapsedMs;
            if (m_gameWonMs > kGameScoreDelayMs)
            {
                m_gameWonMs = -1.0f;
                m_match->SetGameScore(m_gamesA, m_gamesB, true);
                m_scoreShownMs = 0.0f;
            }
            return;
        }
        if (m_scoreShownMs >= 0.0f)
        {
            m_scoreShownMs += elapsedMs;
            if (m_scoreShownMs > kScoreClearDelayMs)
            {
                m_scoreShownMs = -1.0f;
                m_match->ResetHudScore();
                PlacePlayers();
            }
            return;
        }
        if (m_sinceScoreMs >= 0.0f)
        {
            m_sinceScoreMs += elapsedMs;
            if (m_sinceScoreMs > kNextPointDelayMs)
                PlacePlayers();
        }
    }

    // The referee's point: the score, the serve, a game's and the match's end.
    void ScoreLocalPoint(int team) override
    {
        if (team != 0 && team != 1)
            return;
        const CTennisBall* ball = m_match->GetBall(0);
        m_points.push_back(Point{ team, m_pointMs, ball != nullptr ? ball->GetShotCount() : 0 });
        m_pointPlaying = false;
        m_sinceScoreMs = 0.0f;
        int& won = team == 0 ? m_pointsA : m_pointsB;
        const int lost = team == 0 ? m_pointsB : m_pointsA;
        ++won;
        m_courtHalf = 1 - m_courtHalf;
        if (m_finalGame && m_courtHalf == 0)
            m_teamAServes = !m_teamAServes;
        if (won > 3 && won - lost >= 2)
            WinGame(team);
        if (m_pointsA == 0 && m_pointsB == 0)
            m_match->SetScore(0, 0, false);
        else
            m_match->SetScoreAnimated(m_pointsA, m_pointsB, true, 0.0f);
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            m_match->GetPlayer(index)->StopShotStreak();
            m_match->GetPlayer(index)->PollSwingMotion();
        }
    }
    // A basic match deals no damage.
    void ApplyLocalHit(int, int, int, int, float, float) override {}
    bool IsServeGaugeShown() const override { return true; }

    const std::vector<Point>& GetPoints() const { return m_points; }
    int GetGames(int team) const { return team == 0 ? m_gamesA : m_gamesB; }
    int GetPointScore(int team) const { return team == 0 ? m_pointsA : m_pointsB; }
    // Milliseconds the point being played has run (0 between points).
    float GetPointMs() const { return m_pointPlaying ? m_pointMs : 0.0f; }
    int GetPointsPlaced() const { return m_placed; }
    bool IsMatchOver() const { return m_matchOver; }
    int GetWinner() const { return m_winner; }

private:
    void WinGame(int team)
    {
        ++(team == 0 ? m_gamesA : m_gamesB);
        m_pointsA = m_pointsB = 0;
        m_courtHalf = 1;
        m_teamAServes = !m_teamAServes;
        // Only a game won by team A changes the ends (kept: the screen's rule).
        if (!m_finalGame && team == 0)
            m_ends = !m_ends;
        m_gameWonMs = 0.0f;
        m_sinceScoreMs = -1.0f;
        m_match->OnPointEnd(team);
        if (m_gamesA >= kGamesToWin || m_gamesB >= kGamesToWin)
        {
            m_matchOver = true;
            m_winner = m_gamesA >= kGamesToWin ? 0 : 1;
        }
        else if (m_gamesA == kGamesToWin - 1 && m_gamesB == kGamesToWin - 1)
            m_finalGame = true;
    }

    // The point's places by role: the server behind its baseline in the court half, the receiver
    // diagonally across; z above 0 is court side 0 facing -z.
    void PlacePlayers()
    {
        m_sinceScoreMs = -1.0f;
        CTennisPlayer* server = m_match->FindPlayerById(m_teamAServes ? 0 : 1);
        CTennisPlayer* receiver = m_match->FindPlayerById(m_teamAServes ? 1 : 0);
        const float endSign = m_ends == m_teamAServes ? 1.0f : -1.0f;
        const float halfSign = m_courtHalf == 1 ? 1.0f : -1.0f;
        const D3DXVECTOR3 serverAt(20.0f * halfSign * endSign, 0.0f, -125.0f * endSign);
        const D3DXVECTOR3 receiverAt(-serverAt.x, 0.0f, -serverAt.z);
        Place(server, serverAt, 1);
        Place(receiver, receiverAt, 3);
        if (m_playerCount == 4)
        {
            Place(m_match->FindPlayerById(m_teamAServes ? 2 : 3), D3DXVECTOR3(-serverAt.x, 0.0f, serverAt.z * 0.4f), 2);
            Place(m_match->FindPlayerById(m_teamAServes ? 3 : 2), D3DXVECTOR3(serverAt.x, 0.0f, receiverAt.z), 4);
        }
        m_match->NotifyAIEndOfRound();
        m_match->BeginRoundPlay();
        m_pointMs = 0.0f;
        m_pointPlaying = true;
        ++m_placed;
    }

    // role: 1 the server, 3 the receiver, 2 and 4 their partners.
    void Place(CTennisPlayer* player, const D3DXVECTOR3& at, int role)
    {
        if (player == nullptr)
            return;
        const bool serving = role == 1;
        const bool farSide = at.z > 0.0f;
        player->SetPosition(at);
        player->SetCourtSide(farSide ? 0 : 1);
        player->SetDirection(D3DXVECTOR3(0.0f, 0.0f, farSide ? -1.0f : 1.0f));
        player->SetRoundRole(role);
        // After the place and side: the serve's side is taken from them.
        player->SetPlayState(serving ? 0 : 1);
        if (serving && player == m_match->GetLocalPlayer())
            m_match->StartHudCountdown(true);
    }

    TennisGameMgr* m_match;
    ILocalMatchScreen* m_previousScreen;
    int m_previousPlayerCount;
    int m_playerCount;
    bool m_teamAServes = true;
    bool m_ends = true;
    int m_courtHalf = 1;
    int m_pointsA = 0;
    int m_pointsB = 0;
    int m_gamesA = 0;
    int m_gamesB = 0;
    bool m_finalGame = false;
    bool m_matchOver = false;
    int m_winner = -1;
    bool m_pointPlaying = false;
    float m_pointMs = 0.0f;
    float m_sinceScoreMs = -1.0f;
    float m_gameWonMs = -1.0f;
    float m_scoreShownMs = -1.0f;
    int m_placed = 0;
    std::vector<Point> m_points;
};
