/*
 * Runs the server's side of one match for the connections that joined it: it gathers them, plays
 * the intro, places the points, keeps the score and the hit points, pays out and sends everybody
 * back to the room. Packets enter through OnPacket, time through Update and departures through
 * OnLeft, and these three move m_phase from gathering over intro, point in play and between points
 * to results and over. m_phaseStart is the clock for whichever phase is running. The host's client
 * reports who won a point; while no host is connected, Update decides the points instead. A match
 * ends by games won in ScorePoint or by a knocked-out team in ApplyHitPoints, and both go through
 * EndMatch.
 */
#include "tools/devserver/DevMatch.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cstring>

using namespace GameProtocol;

namespace
{
// A place on the court's floor; the sign of z tells which end it belongs to.
struct CourtSpot
{
    float x;
    float z;
};

// By [team A serves ? 0 : 1][court half 1 ? 0 : 1][server, server's partner, receiver, receiver's
// partner]. Team A keeps the near end (z < 0) all match.
const CourtSpot kPointSpots[2][2][4] = {
    { { { 20, -125 }, { -20, -65 }, { -20, 125 }, { 20, 65 } },
      { { -20, -125 }, { 20, -65 }, { 20, 125 }, { -20, 65 } } },
    { { { -20, 125 }, { 20, 65 }, { 20, -125 }, { -20, -65 } },
      { { 20, 125 }, { -20, 65 }, { -20, -125 }, { 20, -65 } } },
};

// The role sent with a placement is this plus the slot 0 to 3, so the roles run from 1 for the
// server to 4 for the receiver's partner.
const uint8_t kServerRole = 1;
// The referee's source of a point's damage when nobody scored it.
const int16_t kNoScorer = 4;

// Where a battle's players stand for each guardian round, by id: team A (even ids) at the near
// end, as in a basic match.
const CourtSpot kBattleSpots[4] = { { -20, -125 }, { -20, 125 }, { 20, -125 }, { 20, 125 } };
// A guardian battle's: the players all at the near end, ids 0 and 2 back, 1 and 3 forward; the
// partners of slots 0 to 2 at the far end, in the order the match places them at its entrance.
const CourtSpot kGuardianBattleSpots[4] = { { -20, -125 }, { -20, -65 }, { 20, -125 }, { 20, -65 } };
// PlaceGuardianRound indexes this by slot without a check, so the settings must not list more than
// kMaxPartners partners.
const CourtSpot kPartnerSpots[ScriptMatch::kMaxPartners] = { { 0, 125 }, { -30, 125 }, { 30, 125 } };

// The guardian battle's reward cards, card by card: material items of the sample's table (the
// trout, the herb, the ore, the button) in small stacks.
const MatchGuardianRewardWire kRewardCardItems[DevMatch::kRewardCards] = {
    { 1, 9001, 3 }, { 1, 9002, 5 }, { 1, 9003, 2 }, { 1, 9004, 1 }
};
// With the offered status the cards follow in the packet; with the other the status stands alone.
const uint8_t kRewardStatusOffered = 0;
const uint8_t kRewardStatusNone = 1;
// A reward handed as an owned material item counted in pieces; its uid is the card's.
const uint8_t kMaterialCategory = 8;
const uint8_t kCountUseType = 2;
// A card's number is added to this: card 3 is handed out with uid 750803.
const int32_t kRewardUidBase = 750800;
// Any fixed start: the rounds differ from one another, not from run to run.
const uint32_t kRandomSeed = 6220;

// What a match pays: the winners' and the losers' EXP and gold.
struct Reward
{
    int32_t baseExp;
    int32_t baseGold;
    int32_t bonusExp;
    int32_t bonusGold;
    int32_t specialExp;
    int32_t specialGold;
};
// In total a winner gets 100 + 20 + 10 = 130 EXP and 50 + 10 + 5 = 65 gold, a loser 40 EXP and 20
// gold.
const Reward kWinnerReward = { 100, 50, 20, 10, 10, 5 };
const Reward kLoserReward = { 40, 20, 0, 0, 0, 0 };

// Used for the transcript alone: 3:3 and 5:5 get the mark, 2:2 does not.
const char* DeuceMark(int pointsA, int pointsB)
{
    return pointsA == pointsB && pointsA >= 3 ? " (deuce)" : "";
}
}

// The first id in the settings' players is the one this connection plays, so the list must not be
// empty. If that is not the host, the host connection stays -1 until Join brings the host in.
DevMatch::DevMatch(const ScriptMatch& settings, int connection)
    : m_settings(settings), m_hostConnection(settings.host == settings.players.front() ? connection : -1),
      m_phase(kGathering), m_phaseStart(0), m_firstPlacement(0), m_points{ 0, 0 }, m_games{ 0, 0 }, m_gamesPlayed(0),
      m_pointsInGame(0), m_courtHalf(1), m_winner(-1), m_random(kRandomSeed), m_guardianRounds(0),
      m_rewardsOffered(false), m_cardTaken{}
{
    m_members.push_back({ connection, settings.players.front(), settings.level, false, false, false });
    for (int16_t id : settings.players)
        m_hitPoints[id] = settings.hitPoints;
    // Partners get ids counted up from kFirstPartnerId by slot, the same numbering that
    // TeamPlayers and GetMostHitPoints use.
    for (size_t slot = 0; slot < settings.partnerHitPoints.size(); ++slot)
        m_hitPoints[int16_t(ScriptMatch::kFirstPartnerId + slot)] = settings.partnerHitPoints[slot];
}

// Adds a second or later client to a match that is still gathering. It must describe the same
// match and bring a player nobody plays yet; on false nothing has changed.
bool DevMatch::Join(const ScriptMatch& settings, int connection)
{
    if (m_phase != kGathering || settings.games != m_settings.games || settings.matchType != m_settings.matchType ||
        settings.partnerHitPoints != m_settings.partnerHitPoints || HasMember(connection))
        return false;
    std::vector<int16_t> mine = m_settings.players;
    std::vector<int16_t> theirs = settings.players;
    if (mine.size() != theirs.size())
        return false;
    // The lists are compared as sets, because each client's list begins with its own player. Equal
    // sizes and each id found make them the same as long as no list repeats an id.
    for (int16_t id : theirs)
    {
        bool found = false;
        for (int16_t own : mine)
            found = found || own == id;
        if (!found)
            return false;
    }
    for (const Member& member : m_members)
    {
        if (member.playerId == theirs.front())
            return false;
    }
    m_members.push_back({ connection, theirs.front(), settings.level, false, false, false });
    // From here on the points come from this client's reports, and Update no longer stands in.
    if (theirs.front() == m_settings.host)
        m_hostConnection = connection;
    return true;
}

bool DevMatch::HasMember(int connection) const
{
    for (const Member& member : m_members)
    {
        if (member.connection == connection)
            return true;
    }
    return false;
}

// The pointer leads into m_members, so it is good only until Join or OnLeft changes that list.
DevMatch::Member* DevMatch::FindMember(int connection)
{
    for (Member& member : m_members)
    {
        if (member.connection == connection)
            return &member;
    }
    return nullptr;
}

// Sorts a member's packet by command and phase. What comes from a stranger, or a ready, intro or
// pick command in the wrong phase, is dropped without an answer.
void DevMatch::OnPacket(int connection, int16_t command, const std::vector<uint8_t>& body, uint32_t now,
                        IDevMatchLink* link)
{
    Member* member = FindMember(connection);
    if (member == nullptr)
        return;
    if (command == kMatchReady && m_phase == kGathering)
    {
        member->ready = true;
        CheckAllReady(now, link);
    }
    else if (command == kMatchIntroDone && m_phase == kIntro)
    {
        member->introOver = true;
        CheckIntroOver(now, link);
    }
    else if (command == kMatchPoint)
    {
        // Only the host's referee judges; a report outside a point in play is late or repeated.
        if (connection != m_hostConnection || m_phase != kPointInPlay)
        {
            link->Note("match: a point report from a member not hosting or outside a point, ignored");
            return;
        }
        OnPoint(body, now, link);
    }
    else if (command == kHitPointChange && m_phase != kOver)
    {
        // Taken from any member, not just the host, and in any phase before the match is over.
        OnHitPointChange(body, now, link);
    }
    else if (command == kGuardianPick && m_phase == kResults)
    {
        OnGuardianPick(member, body, link);
    }
}

// An id without an entry counts as having the settings' starting hit points.
int DevMatch::GetHitPoints(int16_t playerId) const
{
    const auto known = m_hitPoints.find(playerId);
    return known != m_hitPoints.end() ? known->second : m_settings.hitPoints;
}

// The upper bound for healing: a partner's own starting value in a guardian battle, the players'
// common one otherwise. For an id below the first partner's the slot wraps to a huge number, but
// the id test keeps it from being used.
int DevMatch::GetMostHitPoints(int16_t playerId) const
{
    const size_t slot = size_t(playerId - ScriptMatch::kFirstPartnerId);
    if (IsGuardianBattle() && playerId >= ScriptMatch::kFirstPartnerId && slot < m_settings.partnerHitPoints.size())
        return m_settings.partnerHitPoints[slot];
    return m_settings.hitPoints;
}

// The member is removed before anything is sent, so the messages below go to those who remain.
void DevMatch::OnLeft(int connection, uint32_t now, IDevMatchLink* link)
{
    for (size_t i = 0; i < m_members.size(); ++i)
    {
        if (m_members[i].connection == connection)
        {
            m_members.erase(m_members.begin() + long(i));
            break;
        }
    }
    if (m_phase == kOver)
        return;
    // Nobody is left to tell, so the match closes without the packet that BackToRoom would send.
    if (m_members.empty())
    {
        m_phase = kOver;
        return;
    }
    if (connection == m_hostConnection)
    {
        link->Note("match: its host left, the members go back to the room");
        BackToRoom(link);
        return;
    }
    // The one who left may have been the last the others were waiting for, so the test is made
    // again at once; no further packet might come to trigger it.
    if (m_phase == kGathering)
        CheckAllReady(now, link);
    else if (m_phase == kIntro)
        CheckIntroOver(now, link);
}

void DevMatch::Update(uint32_t now, IDevMatchLink* link)
{
    switch (m_phase)
    {
    case kIntro:
        CheckIntroOver(now, link);
        break;
    case kPointInPlay:
        // Stands in only while no host is connected, and gives each point kStandInPointMs before
        // deciding it.
        if (m_hostConnection >= 0 || now - m_phaseStart < kStandInPointMs)
            break;
        if (IsGuardianBattle())
            StandInGuardianRound(now, link);
        else
            ScorePoint(GetServingTeam(), now, link);
        // The serving team wins each point decided here, and so its own service games. Over three
        // games without a host the host's team serves the first and third and wins 2:1.
        break;
    case kBetweenPoints:
        if (now - m_phaseStart >= (IsGuardianBattle() ? kNextGuardianRoundMs : kNextPointMs))
            PlaceNextPoint(now, link);
        break;
    case kResults:
        if (now - m_phaseStart >= kBackToRoomMs)
            BackToRoom(link);
        break;
    default:
        break;
    }
}

// Starts the intro once the joined members are ready. Ids in the settings that no connection plays
// are not waited for, so a single client can start a match listed for four.
void DevMatch::CheckAllReady(uint32_t now, IDevMatchLink* link)
{
    for (const Member& member : m_members)
    {
        if (!member.ready)
            return;
    }
    // The teams go out before the intro, as a count followed by that many ids.
    CSendPacket teams(kMatchTeams);
    teams.AddShort(int16_t(m_settings.players.size()));
    for (int16_t id : m_settings.players)
        teams.AddShort(id);
    SendToRoom(&teams, link);
    CSendPacket intro(kMatchIntro);
    SendToRoom(&intro, link);
    m_phase = kIntro;
    m_phaseStart = now;
}

// Reached from a member's packet, from Update's tick and from a departure. The tick is what makes
// the time limit work when a client stays silent.
void DevMatch::CheckIntroOver(uint32_t now, IDevMatchLink* link)
{
    bool allOver = true;
    for (const Member& member : m_members)
        allOver = allOver && member.introOver;
    if (!allOver && now - m_phaseStart < kIntroLimitMs)
        return;
    if (!allOver)
        link->Note("match: the intro's time is up");
    // EndMatch measures the play time from here, so the intro does not count.
    m_firstPlacement = now;
    PlaceNextPoint(now, link);
}

// Collects a team's ids in the settings' order, with a guardian battle's partners after them by
// slot. Callers that need a fixed order sort the result.
std::vector<int16_t> DevMatch::TeamPlayers(int team) const
{
    std::vector<int16_t> players;
    for (int16_t id : m_settings.players)
    {
        if (TeamOf(id) == team)
            players.push_back(id);
    }
    for (size_t slot = 0; IsGuardianBattle() && slot < m_settings.partnerHitPoints.size(); ++slot)
    {
        const int16_t id = int16_t(ScriptMatch::kFirstPartnerId + slot);
        if (TeamOf(id) == team)
            players.push_back(id);
    }
    return players;
}

// In a guardian battle the room's players are team 0 and the partners team 1. Otherwise even ids
// are team 0 and odd ids team 1.
int DevMatch::TeamOf(int16_t playerId) const
{
    if (IsGuardianBattle())
        return playerId >= ScriptMatch::kFirstPartnerId ? 1 : 0;
    return playerId % 2;
}

// The host's team serves the first game and the teams change after each: with host 1, team 1
// serves game 0 and team 0 serves game 1.
int DevMatch::GetServingTeam() const
{
    return (TeamOf(m_settings.host) + m_gamesPlayed) % 2;
}

void DevMatch::PlaceNextPoint(uint32_t now, IDevMatchLink* link)
{
    // The phase and its clock are set before the branch, so a guardian round is timed like an
    // ordinary point.
    m_phase = kPointInPlay;
    m_phaseStart = now;
    if (PlaysGuardianRounds())
        return PlaceGuardianRound(link);
    const int servingTeam = GetServingTeam();
    std::vector<int16_t> serving = TeamPlayers(servingTeam);
    std::vector<int16_t> receiving = TeamPlayers(1 - servingTeam);
    // Each team's first player (0 or 1) serves every game of its team's; the receiving team's
    // players take turns to receive, point by point, its first one first in each game.
    std::sort(serving.begin(), serving.end());
    std::sort(receiving.begin(), receiving.end());
    const size_t server = 0;
    // With receivers 1 and 3, the points 0, 1, 2 of a game go to 1, 3, 1. The team's size is the
    // divisor, so both teams need at least one player here.
    const size_t receiver = size_t(m_pointsInGame) % receiving.size();
    // The half changes with each point and is back at 1 when a game starts, which moves server and
    // receiver to the other side together.
    const CourtSpot(&spots)[4] = kPointSpots[servingTeam == 0 ? 0 : 1][m_courtHalf == 1 ? 0 : 1];
    CSendPacket placement(kMatchRoundStart);
    placement.AddShort(int16_t(m_settings.players.size()));
    for (int16_t id : m_settings.players)
    {
        int slot = 0;
        if (TeamOf(id) == servingTeam)
            slot = id == serving[server] ? 0 : 1;
        else
            slot = id == receiving[receiver] ? 2 : 3;
        // In a match of two, slots 0 and 2 are used. On the first point with team 0 serving, id 0
        // stands at (20, -125) with role 1 and id 1 at (-20, 125) with role 3.
        const MatchPlacementWire entry = { id, spots[slot].x, spots[slot].z, uint8_t(kServerRole + slot) };
        placement.AddData(&entry, sizeof entry);
    }
    SendToRoom(&placement, link);
}

void DevMatch::PlaceGuardianRound(IDevMatchLink* link)
{
    // The players back at their ends first: the round places only the guardian, behind the
    // serving team's first player (in a guardian battle, behind the serving side).
    const bool guardianBattle = IsGuardianBattle();
    const size_t partners = guardianBattle ? m_settings.partnerHitPoints.size() : 0;
    CSendPacket lineUp(kMatchLineUp);
    // The count covers the players and the partners, and the two loops below must add exactly that
    // many entries.
    lineUp.AddShort(int16_t(m_settings.players.size() + partners));
    for (int16_t id : m_settings.players)
    {
        // Ids are 0-3: the script's lines and the rooms give no others.
        const CourtSpot& spot = guardianBattle ? kGuardianBattleSpots[id & 3] : kBattleSpots[id & 3];
        const MatchLineUpWire entry = { id, spot.x, spot.z };
        lineUp.AddData(&entry, sizeof entry);
    }
    for (size_t slot = 0; slot < partners; ++slot)
    {
        const MatchLineUpWire entry = { int16_t(ScriptMatch::kFirstPartnerId + slot), kPartnerSpots[slot].x,
                                        kPartnerSpots[slot].z };
        lineUp.AddData(&entry, sizeof entry);
    }
    SendToRoom(&lineUp, link);
    // The side is read before the round count goes up, so a guardian battle's rounds go to sides
    // 0, 1, 0 and so on. StandInGuardianRound subtracts one again to find the same side.
    const int team = guardianBattle ? m_guardianRounds % 2 : GetServingTeam();
    ++m_guardianRounds;
    // The values in the braces are worked out from left to right, so the slot takes the first
    // random number and the serve value the second.
    const MatchGuardianRoundWire round = { uint8_t(team), uint8_t(NextRandom(kGuardianSlots)),
                                           uint8_t(NextRandom(kServeValues)) };
    CSendPacket start(kMatchGuardianRound);
    start.AddData(&round, sizeof round);
    SendToRoom(&start, link);
}

// Closes a round without touching points or games. A guardian battle is decided by hit points
// alone, so there is no test for a winner here.
void DevMatch::EndGuardianRound(int team, uint32_t now, IDevMatchLink* link)
{
    link->Note("match: round " + std::to_string(m_guardianRounds) + " to team " + std::to_string(team));
    // Nothing is scored: the board stays cleared, the round's end shown to every member.
    const MatchPointResultWire result = { int16_t(team), 0, 0, 0 };
    CSendPacket ended(kMatchPointResult);
    ended.AddData(&result, sizeof result);
    SendToRoom(&ended, link);
    m_phase = kBetweenPoints;
    m_phaseStart = now;
}

void DevMatch::StandInGuardianRound(uint32_t now, IDevMatchLink* link)
{
    const int winner = (m_guardianRounds - 1) % 2;
    // The round is closed before the damage is dealt. In the other order a knock-out would set the
    // results phase and this call would then put the match back between points.
    EndGuardianRound(winner, now, link);
    for (int16_t id : TeamPlayers(1 - winner))
    {
        const MatchHitPointChangeWire change = { id, int16_t(-kStandInDamage), kNoScorer, 0, 0.0f, 0.0f };
        ApplyHitPoints(change, now, link);
        // The match has been decided by this hit, so the remaining players are spared further
        // damage and messages after the results.
        if (m_phase == kResults)
            return;
    }
}

// Steps a linear congruential generator, wrapping at 32 bits, and takes its upper half because the
// lower bits of such a generator repeat quickly. The range must be above 0; the result runs from 0
// to range - 1.
int DevMatch::NextRandom(int range)
{
    m_random = m_random * 1103515245u + 12345u;
    return int((m_random >> 16) % uint32_t(range));
}

void DevMatch::OnPoint(const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link)
{
    MatchPointWire point;
    // Longer bodies are accepted and their extra bytes left unread. The copy below avoids reading
    // the struct from a byte buffer that may not be aligned for it.
    if (body.size() < sizeof point)
    {
        link->Note("match: a short point report, ignored");
        return;
    }
    std::memcpy(&point, body.data(), sizeof point);
    // The team becomes an index into the two-entry scores in ScorePoint, so a number above 1 must
    // not get through.
    if (point.winningTeam > 1)
    {
        link->Note("match: a point report for team " + std::to_string(point.winningTeam) + ", ignored");
        return;
    }
    if (IsGuardianBattle())
        EndGuardianRound(point.winningTeam, now, link);
    else
        ScorePoint(point.winningTeam, now, link);
}

void DevMatch::OnHitPointChange(const std::vector<uint8_t>& body, uint32_t now, IDevMatchLink* link)
{
    MatchHitPointChangeWire change;
    if (body.size() < sizeof change)
    {
        link->Note("match: a short hit-point change, not answered");
        return;
    }
    std::memcpy(&change, body.data(), sizeof change);
    ApplyHitPoints(change, now, link);
}

// Sets a player's new hit points, tells the room, then looks for a knocked-out team. With a most
// of 100 and 30 left, a change of -50 gives 0 and one of +90 gives 100.
void DevMatch::ApplyHitPoints(const MatchHitPointChangeWire& change, uint32_t now, IDevMatchLink* link)
{
    // Never below 0, nor above what the player starts with, its most.
    const int hitPoints =
        std::min(GetMostHitPoints(change.playerId), std::max(0, GetHitPoints(change.playerId) + change.change));
    m_hitPoints[change.playerId] = hitPoints;
    // The extra field carries the source, as the petrification's damage needs it.
    const MatchHitPointResultWire result = { change.playerId, int16_t(hitPoints), change.source,
                                             change.cause,    change.x,           change.z };
    CSendPacket applied(kHitPointResult);
    applied.AddData(&result, sizeof result);
    SendToRoom(&applied, link);
    // Without guardian rounds the hit points are kept and shown but decide nothing. During the
    // results the change is still answered, yet must not run EndMatch a second time and pay twice.
    if (!PlaysGuardianRounds() || m_phase == kResults)
        return;
    for (int team = 0; team < 2; ++team)
    {
        if (!IsKnockedOut(team))
            continue;
        link->Note("match: team " + std::to_string(team) + " knocked out");
        m_winner = 1 - team;
        EndMatch(now, link);
        return;
    }
}

// A team is out when none of its players has hit points left.
bool DevMatch::IsKnockedOut(int team) const
{
    const std::vector<int16_t> players = TeamPlayers(team);
    for (int16_t id : players)
    {
        if (GetHitPoints(id) > 0)
            return false;
    }
    // A team without players is not out; otherwise the first hit-point change would end a match
    // that lists one side only.
    return !players.empty();
}

// Counts a point, closes the game and the match if it decided them, and sends the point's result
// before the game's score and the match's end.
void DevMatch::ScorePoint(int team, uint32_t now, IDevMatchLink* link)
{
    ++m_points[team];
    ++m_pointsInGame;
    // Switches between 1 and 0; a won game sets it back to 1 below.
    m_courtHalf = 1 - m_courtHalf;
    // Both conditions must hold: reaching kGamePoints with a lead smaller than kGameLead lets the
    // game go on.
    const bool gameWon = m_points[team] >= kGamePoints && m_points[team] - m_points[1 - team] >= kGameLead;
    // Noted before the board is cleared, so the transcript shows the score that won the game.
    link->Note("match: point to team " + std::to_string(team) + ", " + std::to_string(m_points[0]) + ":" +
               std::to_string(m_points[1]) + DeuceMark(m_points[0], m_points[1]));
    if (gameWon)
    {
        ++m_games[team];
        ++m_gamesPlayed;
        m_points[0] = m_points[1] = 0;
        m_pointsInGame = 0;
        m_courtHalf = 1;
    }
    // A won game shows the board cleared for the next one.
    const MatchPointResultWire result = { int16_t(team), uint8_t(gameWon ? 1 : 0), uint8_t(m_points[0]),
                                          uint8_t(m_points[1]) };
    CSendPacket scored(kMatchPointResult);
    scored.AddData(&result, sizeof result);
    SendToRoom(&scored, link);
    if (gameWon)
    {
        const MatchGameScoreWire games = { uint8_t(m_games[0]), uint8_t(m_games[1]) };
        CSendPacket gameScore(kMatchGameScore);
        gameScore.AddData(&games, sizeof games);
        SendToRoom(&gameScore, link);
        // More than half of the games wins: of 3 games 2 are needed, of 5 games 3, and a single
        // game needs 1.
        if (m_games[team] > m_settings.games / 2)
        {
            m_winner = team;
            EndMatch(now, link);
            // Going on from here would overwrite the results phase that EndMatch has just set.
            return;
        }
    }
    m_phase = kBetweenPoints;
    m_phaseStart = now;
}

// Sends the end, each member's own result and the ranking, in this order, then starts the results
// phase. The caller must have set m_winner first, as the pay and the ranking depend on it.
void DevMatch::EndMatch(uint32_t now, IDevMatchLink* link)
{
    CSendPacket over(kMatchOver);
    SendToRoom(&over, link);
    // Whole seconds, rounded down: 125900 ms count as 125.
    const int32_t playSeconds = int32_t((now - m_firstPlacement) / 1000);
    for (const Member& member : m_members)
    {
        const int team = TeamOf(member.playerId);
        const bool won = team == m_winner;
        const Reward& reward = won ? kWinnerReward : kLoserReward;
        MatchOwnResultWire own;
        // Clears the fields that are not filled below, so no leftover memory goes out with the
        // packet.
        std::memset(&own, 0, sizeof own);
        own.result = won ? 1 : 0;
        own.newLevel = uint8_t(member.level);
        own.baseExp = reward.baseExp;
        own.baseGold = reward.baseGold;
        own.bonusExp = reward.bonusExp;
        own.bonusGold = reward.bonusGold;
        own.totalExp = reward.baseExp + reward.bonusExp + reward.specialExp;
        own.totalGold = reward.baseGold + reward.bonusGold + reward.specialGold;
        // The member's own team comes first, so the two sides of a 2:1 match receive 2:1 and 1:2.
        own.pointA = uint8_t(m_games[team]);
        own.pointB = uint8_t(m_games[1 - team]);
        own.playSeconds = playSeconds;
        CSendPacket result(kMatchOwnResult);
        result.AddData(&own, sizeof own);
        link->SendToConnection(member.connection, &result);
    }
    // The finishing order: the winners, then the others, each in the line's order; the room's
    // players only (a guardian battle's partners are no room's).
    CSendPacket ranking(kGameResultRank);
    ranking.AddByte(uint8_t(m_settings.players.size()));
    // If team 1 won, the passes run 1, 0. Each player belongs to one of the two teams and so gets
    // one row, matching the count written above.
    for (int team : { m_winner, 1 - m_winner })
    {
        const Reward& reward = team == m_winner ? kWinnerReward : kLoserReward;
        for (int16_t id : m_settings.players)
        {
            if (TeamOf(id) != team)
                continue;
            const MatchRankRowWire row = { id, 0, reward.baseExp + reward.bonusExp + reward.specialExp,
                                           reward.baseGold + reward.bonusGold + reward.specialGold, 0 };
            ranking.AddData(&row, sizeof row);
        }
    }
    SendToRoom(&ranking, link);
    link->Note("match: won by team " + std::to_string(m_winner) + ", " + std::to_string(m_games[0]) + ":" +
               std::to_string(m_games[1]) + " in games");
    // The phase is set before the cards are offered, since OnPacket takes a pick only during the
    // results.
    m_phase = kResults;
    m_phaseStart = now;
    if (IsGuardianBattle())
        OfferGuardianRewards(link);
}

void DevMatch::OfferGuardianRewards(IDevMatchLink* link)
{
    // The cards are the winners': the players (team 0) beat the partners.
    m_rewardsOffered = m_winner == 0;
    // The room is told even when the players lost; the packet then holds the status and no cards.
    CSendPacket rewards(kGuardianRewards);
    rewards.AddByte(m_rewardsOffered ? kRewardStatusOffered : kRewardStatusNone);
    for (int card = 0; m_rewardsOffered && card < kRewardCards; ++card)
        rewards.AddData(&kRewardCardItems[card], sizeof kRewardCardItems[card]);
    SendToRoom(&rewards, link);
}

// Gives a member the card it asks for, if cards are on offer and it has not had one yet. The
// choice is shown to the whole room, while the item goes to the picker alone.
void DevMatch::OnGuardianPick(Member* member, const std::vector<uint8_t>& body, IDevMatchLink* link)
{
    if (!m_rewardsOffered || member->pickedReward)
    {
        link->Note("match: a reward pick with no card to take, ignored");
        return;
    }
    const int card = body.empty() ? -1 : body[0];
    // The range is tested before the card is used as an index; an empty body has become -1 and
    // fails here.
    if (card < 0 || card >= kRewardCards || m_cardTaken[card])
    {
        link->Note("match: a pick of a card not on offer, ignored");
        return;
    }
    // Two marks, two rules: a card goes to one member, and a member gets one card.
    m_cardTaken[card] = true;
    member->pickedReward = true;
    const MatchGuardianRewardWire& reward = kRewardCardItems[card];
    // The room slot of a member is its player id.
    const MatchGuardianChoiceWire choice = { int8_t(member->playerId), int8_t(card), reward };
    CSendPacket revealed(kGuardianChoice);
    revealed.AddData(&choice, sizeof choice);
    SendToRoom(&revealed, link);
    // Card 2 becomes uid 750802, item 9003, count 2, straight from the reward table.
    const MatchOwnedItemWire item = {
        kRewardUidBase + card, kMaterialCategory, reward.itemIndex, kCountUseType, reward.count, 0, 0
    };
    CSendPacket added(kGuardianItemsAdded);
    added.AddShort(0);
    added.AddShort(1);
    added.AddData(&item, sizeof item);
    link->SendToConnection(member->connection, &added);
    link->Note("match: player " + std::to_string(member->playerId) + " picks reward card " + std::to_string(card));
}

// The members stay listed, but in this last phase Update does nothing more and Join refuses
// newcomers.
void DevMatch::BackToRoom(IDevMatchLink* link)
{
    CSendPacket back(kRoomBack);
    SendToRoom(&back, link);
    m_phase = kOver;
}

// Sends the same packet to the connected members in the order they joined; listed players without
// a connection get nothing.
void DevMatch::SendToRoom(CSendPacket* packet, IDevMatchLink* link)
{
    for (const Member& member : m_members)
        link->SendToConnection(member.connection, packet);
}
