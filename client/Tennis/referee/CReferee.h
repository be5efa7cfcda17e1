#pragma once

#include "client/Tennis/match/IMatchReferee.h"
#include "client/Tennis/referee/CCourtZones.h"

#include <d3dx9math.h>

#include <cstdint>

class CSendPacket;
class CTennisPlayer;
class IMatch;

// What the point damage of a losing player is made of.
struct PointDamageInputs
{
    bool evaded;
    bool hitterFound;
    int hitterStat3;
    bool hitterIsGuardian;
    int loserMaxHitPoints;
    bool loserIsPartner;
    bool loserCondition5;
    bool loserCondition8;
};

// How every rally ends: the judgements of the ball's bounces (reported to the server as 6207
// and 6221, or scored on the local-match screen), the end of a point with its camera, the next
// round, the players by team and the tutorial's line-up. One per match, the manager's member.
class CReferee : public IMatchReferee
{
public:
    static constexpr int kTeamCount = 3;
    static constexpr int kTeamSlots = 4;
    static constexpr float kPointCameraDelayMs = 1500.0f;
    // The scorer value of the points that are not a second bounce.
    static constexpr int kNoScorer = 4;

    explicit CReferee(IMatch* match);
    ~CReferee() override;
    CReferee(const CReferee&) = delete;
    CReferee& operator=(const CReferee&) = delete;

    // Team lists.
    void AddPlayer(CTennisPlayer* player);
    void RemovePlayer(CTennisPlayer* player);
    void ClearTeams();
    void SyncTeams();
    CTennisPlayer* GetTeamPlayer(int team, int slot) const;
    int CountPlayers() const;
    void FollowLocalPlayer();

    // The judging step of the ball's frame under the normal and the guardian rules.
    void JudgeBall(const RefereeBallState& ball, RefereeFlags* flags) override;
    void JudgeGuardianBall(const RefereeBallState& ball, RefereeFlags* flags) override;

    // Judgements: true while play goes on, false once the point is decided.
    // The point to team: scored on the local-match screen or sent to the server; false when a
    // local screen is current but none was handed down (nothing scored).
    bool AwardPoint(int team, int reason, int scorer);
    void JudgeServeVolley(CTennisPlayer* hitter);
    bool JudgeReceiver(CTennisPlayer* hitter);
    bool JudgeLanding(const D3DXVECTOR3& bounce, CTennisPlayer* hitter);
    bool JudgeSecondBounce(CTennisPlayer* hitter);
    bool JudgeFirstLanding(const D3DXVECTOR3& bounce, CTennisPlayer* hitter);
    bool JudgeDoubleBounce(CTennisPlayer* hitter);

    int GetPointDamage(CTennisPlayer* loser);
    static int PointDamage(const PointDamageInputs& inputs);

    // The end of a point, its camera 1.5 s later, and the next round.
    void OnPointEnd(int team);
    void ShowPointCamera();
    static void PointCameraCallback(void* referee);
    void ResetRound();
    void SetTeamLocks(bool locked);
    void LineUpPlayers(int serving);
    void Update(float) {}

    int GetWinningTeam() const { return m_winningTeam; }
    bool IsPointCameraCancelled() const { return m_pointCameraCancelled; }

private:
    bool IsLocalScreen() const;
    void SendPoint(int team, int reason, int scorer);
    void SendDamage(int playerId, int change, int sourceId, const wchar_t* logLine);
    // partnersLose: ids 10 to 12 (the computer partners) are reported too, online only.
    void DamageLosers(int losingTeam, int sourceId, bool local, const wchar_t* logLine, bool partnersLose);
    bool SendToServer(CSendPacket* packet);

    IMatch* m_match;
    CTennisPlayer* m_teams[kTeamCount][kTeamSlots] = {};
    CCourtZones m_zones;
    int16_t m_winningTeam = 0;
    bool m_pointCameraCancelled = false;
};
