#pragma once

#include "tools/devserver/DevScript.h"

#include <cstdint>
#include <map>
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
// One entry of 6218, the line-up.
struct MatchLineUpWire
{
    int16_t playerId;
    float x;
    float z;
};
// 6220, a battle's round: the guardian serves for team from the slot's place behind it.
struct MatchGuardianRoundWire
{
    uint8_t team;
    uint8_t slot;
    uint8_t serveValue;
};
// 6221, a hit-point change a client reports.
struct MatchHitPointChangeWire
{
    int16_t playerId;
    int16_t change;
    int16_t source;
    uint8_t cause;
    float x;
    float z;
};
// 6222, the change as the server applies it.
struct MatchHitPointResultWire
{
    int16_t playerId;
    int16_t hitPoints;
    int16_t extra;
    uint8_t cause;
    float x;
    float z;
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
// One of 7505's four reward cards: a shop product (kind 0) or a material item (kind 1).
struct MatchGuardianRewardWire
{
    uint8_t kind;
    int32_t itemIndex;
    int32_t count;
};
// 7507, a player's pick revealed to every member.
struct MatchGuardianChoiceWire
{
    int8_t roomSlot;
    int8_t cardIndex;
    MatchGuardianRewardWire reward;
};
// One owned item of 7508, as every item list of the server carries it.
struct MatchOwnedItemWire
{
    int32_t uid;
    uint8_t category;
    int32_t itemIndex;
    uint8_t useType;
    int32_t count;
    uint32_t expiryLow;
    uint32_t expiryHigh;
};
#pragma pack(pop)
static_assert(sizeof(MatchPointWire) == 4, "6207 body");
static_assert(sizeof(MatchPlacementWire) == 11, "6206 entry");
static_assert(sizeof(MatchPointResultWire) == 5, "6208 body");
static_assert(sizeof(MatchLineUpWire) == 10, "6218 entry");
static_assert(sizeof(MatchGuardianRoundWire) == 3, "6220 body");
static_assert(sizeof(MatchHitPointChangeWire) == 15, "6221 body");
static_assert(sizeof(MatchHitPointResultWire) == 15, "6222 body");
static_assert(sizeof(MatchGameScoreWire) == 2, "6210 body");
static_assert(sizeof(MatchOwnResultWire) == 61, "6214 body");
static_assert(sizeof(MatchRankRowWire) == 16, "6216 row");
static_assert(sizeof(MatchGuardianRewardWire) == 9, "7505 card");
static_assert(sizeof(MatchGuardianChoiceWire) == 11, "7507 body");
static_assert(sizeof(MatchOwnedItemWire) == 22, "7508 item");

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
// the court half changing every point. In doubles a team's first player (0 or 1) serves all its
// team's games, and the other team's players receive in turn, its first one at each game's start. When no member plays the host, nobody judges the points:
// the server gives each to the serving team a while after its placement, so the match still
// ends. A battle (match type 1) is scored the same, but its points are guardian rounds: the
// clients' hidden guardian serves for the serving team, so each point lines the players up at the
// ends (6218) and starts the round (6220) where a basic match places them (6206), whose round
// start would have the guardian serve for nobody's team. The hit points are the match's: each
// change a member reports (6221) goes to every member applied (6222), and a team whose players
// are all knocked out loses the match. A guardian battle (match type 2) is played in guardian
// rounds too, but nothing is scored: every player is on team 0, against the computer partners the
// room's guardian slots made (team 1, ids 10 to 12, with the hit points the room gave them), the
// guardian serving for each side in turn; a round's end (the host's 6207) is shown (6208) and the
// next round comes 1.5 s later, until a side is knocked out. Its winners then each pick one of
// four reward cards (7505; a pick 7506 is revealed to every member by 7507 and the item handed to
// the picker by 7508). Times are the server's clock in milliseconds.
class DevMatch
{
public:
    static constexpr uint32_t kIntroLimitMs = 15000;
    static constexpr uint32_t kNextPointMs = 2000;
    static constexpr uint32_t kNextGuardianRoundMs = 1500;
    static constexpr uint32_t kBackToRoomMs = 10000;
    static constexpr uint32_t kStandInPointMs = 6000;
    static constexpr int kGamePoints = 4;
    static constexpr int kGameLead = 2;
    // A guardian round's line-up slot is 0-2, its serve value 0-99 (where the serve aims).
    static constexpr int kGuardianSlots = 3;
    static constexpr int kServeValues = 100;
    // What a lost guardian round costs each loser when no client hosts (the referee's least).
    static constexpr int kStandInDamage = 20;
    static constexpr int kRewardCards = 4;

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
    // Whether the connection's hit-point changes (6221) are the match's to answer.
    bool TakesHitPoints(int connection) const { return HasMember(connection) && m_phase != kOver; }
    int GetHitPoints(int16_t playerId) const;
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
        bool pickedReward;
    };

    void CheckAllReady(uint32_t now, IDevMatchLink* link);
    void CheckIntroOver(uint32_t now, IDevMatchLink* link);
    void OnPoint(const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link);
    void OnHitPointChange(const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link);
    void ScorePoint(int team, uint32_t now, IDevMatchLink* link);
    int GetServingTeam() const;
    // Battles and guardian battles: their points are guardian rounds, their hit points count.
    bool PlaysGuardianRounds() const { return m_settings.matchType != ScriptMatch::kBasic; }
    bool IsGuardianBattle() const { return m_settings.matchType == ScriptMatch::kGuardian; }
    bool IsKnockedOut(int team) const;
    // Sets the player's hit points (within 0 and its most), answers every member, and ends a
    // battle that knocked a team out.
    void ApplyHitPoints(const MatchHitPointChangeWire& change, uint32_t now, IDevMatchLink* link);
    int GetMostHitPoints(int16_t playerId) const;
    void PlaceNextPoint(uint32_t now, IDevMatchLink* link);
    void PlaceGuardianRound(IDevMatchLink* link);
    void EndGuardianRound(int team, uint32_t now, IDevMatchLink* link);
    // A guardian battle without a host: the serving side wins the round and each loser takes the
    // referee's least damage, so the battle still ends.
    void StandInGuardianRound(uint32_t now, IDevMatchLink* link);
    int NextRandom(int range);
    void EndMatch(uint32_t now, IDevMatchLink* link);
    void OfferGuardianRewards(IDevMatchLink* link);
    void OnGuardianPick(Member* member, const std::vector<uint8_t>& body, IDevMatchLink* link);
    void BackToRoom(IDevMatchLink* link);
    void SendToRoom(CSendPacket* packet, IDevMatchLink* link);
    Member* FindMember(int connection);
    // The team's players, with the computer partners of a guardian battle.
    std::vector<int16_t> TeamPlayers(int team) const;
    int TeamOf(int16_t playerId) const;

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
    // Battles: each player's hit points by id, and the rounds' slots and serve values, the same
    // every run.
    std::map<int16_t, int> m_hitPoints;
    uint32_t m_random;
    // Guardian battles: the rounds placed (the guardian serves for team 0 first, then each side in
    // turn), and the reward cards picked.
    int m_guardianRounds;
    bool m_rewardsOffered;
    bool m_cardTaken[kRewardCards];
};
