#pragma once

#include "tools/devserver/DevScript.h"

#include <cstdint>
#include <string>
#include <vector>

class CSendPacket;

// The match's bodies as the wire carries them, little-endian.
#pragma pack(push, 1)
// 6207, from the host's referee.
struct MatchPointWire
{
    uint16_t winningTeam;
    uint8_t reason;
    uint8_t scorer;
};
// One entry of 6206.
struct MatchPlacementWire
{
    int16_t playerId;
    float x;
    float z;
    uint8_t roundRole;
};
// 6208.
struct MatchPointResultWire
{
    int16_t winningTeam;
    uint8_t gameEnded;
    uint8_t pointsA;
    uint8_t pointsB;
};
// 6210.
struct MatchGameScoreWire
{
    uint8_t gamesA;
    uint8_t gamesB;
};
// 6214, one member's own result.
struct MatchOwnResultWire
{
    uint8_t result;
    uint8_t newLevel;
    int32_t baseExp;
    int32_t baseGold;
    int32_t bonusExp;
    int32_t bonusGold;
    int32_t totalExp;
    int32_t totalGold;
    uint8_t pointA;
    uint8_t pointB;
    int32_t playSeconds;
    int32_t moreValues[4];
    uint8_t petLevel;
    int32_t petExpGain;
    int32_t petStomachCost;
    int32_t petEnergyCost;
};
// One row of 6216 (behind its u8 count).
struct MatchRankRowWire
{
    int16_t playerId;
    int16_t kept;
    int32_t experience;
    int32_t gold;
    int32_t bonusFlags;
};
#pragma pack(pop)
static_assert(sizeof(MatchPointWire) == 4, "6207 body");
static_assert(sizeof(MatchPlacementWire) == 11, "6206 entry");
static_assert(sizeof(MatchPointResultWire) == 5, "6208 body");
static_assert(sizeof(MatchGameScoreWire) == 2, "6210 body");
static_assert(sizeof(MatchOwnResultWire) == 61, "6214 body");
static_assert(sizeof(MatchRankRowWire) == 16, "6216 row");

// How a match reaches its members: the server's connections, by id.
class IDevMatchLink
{
public:
    virtual ~IDevMatchLink() = default;
    virtual void SendToConnection(int connection, CSendPacket* packet) = 0;
    virtual void Note(const std::string& text) = 0;
};

// The development server's match of a room, what a real server counts: the members' ready
// (6109) gives the teams (6202) and the intro (6112); their intro's end (6113), or a time limit,
// the first point's placement (6206); each point the host's referee reports (6207) goes to the
// room scored (6208, with 6210 when it wins a game) and, a moment later, the next placement; the
// last game ends it: 6212, each member's result (6214), the ranking (6216) and, later, the way
// back to the room (6016). Positions are those of the court's point table: team A (even ids) on
// the near end (z < 0), the host's team serving the first game and the serve passing by game,
// the court half changing every point. When no member plays the host, nobody judges the points:
// the server gives each to the serving team a while after its placement, so the match still
// ends. Times are the server's clock in milliseconds.
class DevMatch
{
public:
    static constexpr uint32_t kIntroLimitMs = 15000;
    static constexpr uint32_t kNextPointMs = 2000;
    static constexpr uint32_t kBackToRoomMs = 10000;
    static constexpr uint32_t kStandInPointMs = 6000;
    static constexpr int kGamePoints = 4;
    static constexpr int kGameLead = 2;
    // The team of the hidden boss that battle rooms' matches carry (player 4): a point it wins
    // scores for neither team of the room, and is played again.
    static constexpr int kBossTeam = 2;

    // The member on connection plays the first of the players.
    DevMatch(const ScriptMatch& settings, int connection);

    const ScriptMatch& GetSettings() const { return m_settings; }
    // Another member's line while the match gathers: it plays the first of its players, its
    // result keeps the line's level. False
    // when the match no longer gathers, has other players or that player already has a member.
    bool Join(const ScriptMatch& settings, int connection);
    bool HasMember(int connection) const;
    // Over: back in the room, or without members.
    bool IsOver() const { return m_phase == kOver; }

    // A packet of a member (others are not the match's).
    void OnPacket(int connection, int16_t command, const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link);
    // The member's connection closed. Without its host no point is scored again: the members
    // left go back to the room.
    void OnLeft(int connection, uint32_t now, IDevMatchLink* link);
    // What is due by now: the intro's time limit, the next placement, the way back to the room.
    void Update(uint32_t now, IDevMatchLink* link);

private:
    enum Phase
    {
        kGathering,
        kIntro,
        kPointInPlay,
        kBetweenPoints,
        kResults,
        kOver,
    };

    struct Member
    {
        int connection;
        int16_t playerId;
        // The level its result keeps, from its own line.
        int level;
        bool ready;
        bool introOver;
    };

    void CheckAllReady(uint32_t now, IDevMatchLink* link);
    void CheckIntroOver(uint32_t now, IDevMatchLink* link);
    void OnPoint(const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link);
    void ScorePoint(int team, uint32_t now, IDevMatchLink* link);
    void ReplayPoint(uint32_t now, IDevMatchLink* link);
    int GetServingTeam() const;
    void PlaceNextPoint(uint32_t now, IDevMatchLink* link);
    void EndMatch(uint32_t now, IDevMatchLink* link);
    void BackToRoom(IDevMatchLink* link);
    void SendToRoom(CSendPacket* packet, IDevMatchLink* link);
    Member* FindMember(int connection);
    std::vector<int16_t> TeamPlayers(int team) const;
    static int TeamOf(int16_t playerId) { return playerId % 2; }

    ScriptMatch m_settings;
    // -1 while no member plays the host.
    int m_hostConnection;
    std::vector<Member> m_members;
    Phase m_phase;
    uint32_t m_phaseStart;
    uint32_t m_firstPlacement;
    int m_points[2];
    int m_games[2];
    int m_gamesPlayed;
    int m_pointsInGame;
    // 1 or 0: the right or left service half; 1 at each game's start.
    int m_courtHalf;
    int m_winner;
};
