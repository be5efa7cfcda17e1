#pragma once

#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/stages/match/CGameStage.h"

#include <cstdint>

class CTennisPlayer;
class KepGuiControl;
class TennisGameMgr;

// Stage 14, the quest room: a match played on this client alone against computer players, from
// the tutorial's free play (game type 5) or the quest map (4). It keeps the in-game screen's
// scene, chat and frame, ignores every server packet and runs the rules itself: it makes the
// players from the match setup, keeps the point and game score (rule 0: four points and two
// ahead a game, two games the match, one game each the final game), places everybody for each
// point or guardian round, ends the match and leaves to the screen it came from. The referee
// tells it who won each point. The challenge (stage 18) is the same screen with its own
// differences (CChallengeStage).
class CQuestRoomStage : public CGameStage, public ILocalMatchScreen
{
public:
    enum
    {
        IdBack = 0,
        StageTutorial = 11,
        StageQuestMap = 13,
        StageSingleMode = 17,
        GameTypeQuestMap = 4,
        GameTypeTutorial = 5,
        TeamA = 0,
        TeamB = 1,
        NoWinner = -1,
        NoPlayer = -1,
        GamesToWin = 2,
    };
    static constexpr float NextPointMs = 2500.0f;
    static constexpr float GameScoreMs = 1500.0f;
    static constexpr float ScoreClearMs = 3500.0f;
    static constexpr float NextGuardianRoundMs = 1500.0f;
    static constexpr float ResultMs = 3000.0f;
    static constexpr float LeaveMs = 3000.0f;

    // The role slots of a point.
    enum Role
    {
        RoleServer = 0,
        RoleServerPartner,
        RoleReceiver,
        RoleReceiverPartner,
        RoleCount,
    };

    CQuestRoomStage();

    void OnCommand(int id) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    bool FrameMove(float elapsed) override;
    // Every server packet is ignored: this client alone plays the match.
    bool OnPacket(CReceivePacket* packet) override;

    // ILocalMatchScreen: the referee's point for team 0 or 1 (others are ignored), a hit-point
    // change of a match player (unknown ids ignored), and the serve gauge, shown while points are
    // played.
    void ScoreLocalPoint(int team) override;
    void ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z) override;
    bool IsServeGaugeShown() const override { return m_pointPlay != 0; }

    // The point's court position (x, z) of a role, by whether team A's ends flag equals its serve
    // flag and by the court half.
    static void GetRolePosition(bool endsEqualServe, int courtHalf, int role, float* x, float* z);
    // A guardian battle's start position (x, z) and facing z of a player id 0-3.
    static void GetGuardianStartPosition(int playerId, float* x, float* z, float* facingZ);

    bool IsMatchOver() const { return m_matchOver != 0; }
    int GetWinner() const { return m_winner; }
    int GetGames(int team) const { return team == TeamA ? m_gamesA : m_gamesB; }
    int GetPoints(int team) const { return team == TeamA ? m_pointsA : m_pointsB; }
    bool IsTeamAServing() const { return m_teamAServes != 0; }
    bool GetEnds() const { return m_ends != 0; }
    int GetCourtHalf() const { return m_courtHalf; }
    bool IsFinalGame() const { return m_finalGame != 0; }
    int GetRolePlayer(int role) const { return m_roles[role]; }
    int GetHittingTeam() const { return m_hittingTeam; }
    bool IsPointPlaying() const { return m_pointPlay != 0; }
    bool IsGameWon() const { return m_gameWon != 0; }
    bool IsResultPrepared() const { return m_resultPrepared != 0; }
    bool IsGuardianRoundWaiting() const { return m_guardianWaiting != 0; }
    bool IsBackShown() const;
    // The screen's own clock (ms), the sum of its frames since it opened.
    float GetClock() const { return m_clockMs; }

protected:
    enum Kind
    {
        KindQuestRoom,
        KindChallenge,
    };
    explicit CQuestRoomStage(Kind kind);

    // The class's change of stage after the match (-1: none).
    int GetLeaveStage() const;

private:
    void ResetLocalMatch();
    void MakePlayers(TennisGameMgr* match);
    CTennisPlayer* MakeComputerPlayer(TennisGameMgr* match, int id, int side);
    void AssignServeRoles();
    void RotateReceivers();
    void PlacePlayersForPoint();
    void PlaceGuardianStart();
    void PlaceGuardianRound(int slot, int value);
    void UpdatePoints(TennisGameMgr* match);
    void UpdateGuardianRounds(TennisGameMgr* match);
    void CheckKnockOut(TennisGameMgr* match);
    void PrepareResult();
    void EndMatch(int winner);
    // Whether ball 0 has come to rest since the round was placed (see the .cpp).
    bool IsRoundOver(TennisGameMgr* match);
    void StartRound();

    Kind m_kind;
    KepGuiControl* m_back;
    int32_t m_hittingTeam;
    uint8_t m_matchOver;
    float m_matchOverMs;
    uint8_t m_resultPrepared;
    float m_resultMs;
    uint8_t m_ballStopped;
    float m_ballStoppedMs;
    uint8_t m_pointPlay;
    uint8_t m_gameWon;
    uint8_t m_gameScoreShown;
    float m_gameScoreMs;
    float m_gameWonMs;
    uint8_t m_teamAServes;
    uint8_t m_ends;
    uint8_t m_courtHalf;
    int32_t m_roles[RoleCount];
    int32_t m_gamesA;
    int32_t m_gamesB;
    int32_t m_pointsA;
    int32_t m_pointsB;
    uint8_t m_finalGame;
    uint8_t m_guardianWaiting;
    float m_guardianWaitingMs;
    int32_t m_winner;
    float m_clockMs;
    // The round's end as this client's match shows it: ball 0 went into play since the round was
    // placed, or the referee decided it.
    bool m_ballWasInPlay;
    bool m_roundDecided;
    // The change of stage after the match was asked for.
    bool m_left;
};
