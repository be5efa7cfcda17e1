/*
 * Runs the skills cast during a match, from the cast to the damage request and on to the reaction
 * of the player struck. A cast becomes a SkillCast holding timed projectiles. Update advances it,
 * tests its projectiles against the players and drops it once they are done. Hits go out through
 * SendPlayerDamage, which asks the server online and the local match screen offline, and a new hit
 * point total is shown by ApplyPlayerDamage. Clients draw positions and delays from the cast's
 * seed, so the order of the random draws matters. Frame time is scaled to zero while a cut-scene
 * runs, which holds the casts in place.
 */
#include "client/Tennis/skills/CBattleSkillMgr.h"

#include "client/Tennis/court/GroundDrawing.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/match/ILocalMatchScreen.h"
#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/match/IMatchMaps.h"
#include "client/Tennis/match/IMatchSound.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/skills/SkillCast.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

const float kPi = 3.14159265f;
// Stands in for the player's own hit radius when a cast is tested as an area blast.
const float kAreaReach = 5.0f;
const float kMarkerSize = 12.0f;
// A homing projectile lingers this long after its play time before it finishes.
const float kHomingEndLinger = 0.5f;

// The branches of UpdateCast turn on these values. Homing projectiles are steered, scatter and
// each-opponent ones strike inside a time window, an area cast ends as soon as it has started, and
// an instant one takes effect inside CastSkill.
enum
{
    kShotInstant = 0,
    kShotScatter = 2,
    kShotHoming = 3,
    kShotArea = 4,
    kShotEachOpponent = 5,
};

// Numbers for PlayEffect of the match and of the player.
enum
{
    kEffectMark = 17,
    kEffectBattleFire = 24,
    kEffectItemTouch = 26,
    kEffectMissText = 28,
    kEffectGuardText = 40,
    kEffectShieldGuard = 41,
};

// Numbers for PlayGuardianEffect, a separate numbering from the one above and from the item
// numbers: item 7 plays effect 4, for instance.
enum
{
    kGuardianDrug = 0,
    kGuardianHoming = 2,
    kGuardianFireBall = 4,
    kGuardianShieldAttack = 7,
    kGuardianFlash = 8,
    kGuardianSpiderDust = 9,
    kGuardianHealing = 16,
    kGuardianShieldGroup = 17,
    kGuardianResurrection = 19,
};

const int kMotionHitVoice = 117;

void PlaySound(int index)
{
    GetMatchSound()->PlayEffectSound(index, false);
}

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector comes back unchanged instead of being divided by zero, so callers that need a real
// direction test the length first.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = Length(v);
    return length > 0.0f ? v / length : v;
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Rodrigues' rotation of v about the unit axis.
D3DXVECTOR3 Rotate(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

// Two kinds matter in this code: 5 is the shield and 8 is petrification, as HitAmount reads them.
bool HasCondition(const CTennisPlayer* player, int kind)
{
    return player->HasCondition(kind);
}

} // namespace

CBattleSkillMgr::CBattleSkillMgr(IMatch* match) : m_match(match)
{
}

// ReleaseCast asks the match for its engine, so the match must outlive this object.
CBattleSkillMgr::~CBattleSkillMgr()
{
    for (auto& cast : m_casts)
        ReleaseCast(cast.get());
    ClearCourtObjects();
}

// The list keeps ownership. The pointer is good only until the cast finishes in Update or the list
// is cleared.
const SkillCast* CBattleSkillMgr::GetCast(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_casts.size()))
        return nullptr;
    return m_casts[static_cast<size_t>(index)].get();
}

// Game types 0 to 2 go through the server; any other value is played locally.
bool CBattleSkillMgr::IsOnline() const
{
    const int gameType = IMatch::GetGameType();
    return gameType >= 0 && gameType <= 2;
}

// A local game counts as hosted here. Online, a client without a game session is not the host.
bool CBattleSkillMgr::IsHost() const
{
    if (!IsOnline())
        return true;
    CGameNet* session = GetGameNet();
    return session != nullptr && session->IsHost();
}

void CBattleSkillMgr::ResetForMatch()
{
    Clear();
}

void CBattleSkillMgr::ReleaseAll()
{
    RemoveBlastedDrops();
    Clear();
}

// Effects and emitters are stopped before the casts are destroyed, because the handles needed to
// stop them live in the projectiles. The counters restart along with the emptied lists.
void CBattleSkillMgr::Clear()
{
    for (auto& cast : m_casts)
        ReleaseCast(cast.get());
    m_casts.clear();
    ClearCourtObjects();
    m_objectCounter = 0;
    m_areaCounter = 0;
}

// Leaves the SkillCast itself to its owner but strips it of projectiles, so a second call finds
// nothing to do.
void CBattleSkillMgr::ReleaseCast(SkillCast* cast)
{
    IKepEngine* engine = m_match->GetEngine();
    for (auto& projectile : cast->projectiles)
    {
        projectile->effectCues.clear();
        for (int handle : projectile->effectHandles)
        {
            if (engine != nullptr)
                engine->StopEffect(handle);
        }
        projectile->effectHandles.clear();
        for (auto& cue : projectile->particleCues)
        {
            if (cue.emitter == nullptr)
                continue;
            // The emitter is not deleted here: it is stopped and told to destroy itself, and
            // clearing the cues then drops the projectile's pointer to it.
            cue.emitter->Stop();
            cue.emitter->SetSelfDestruct();
        }
        projectile->particleCues.clear();
    }
    cast->projectiles.clear();
}

// The frame step. Player contacts come first, then the casts, then the blasts, area skills and
// zones, all on the same scaled time.
void CBattleSkillMgr::Update(float seconds)
{
    const bool movieRunning = !m_match->GetMovies()->IsIdle();
    // Scaling the time instead of returning early keeps the steps below running during a cut-scene
    // while ages and delays stand still.
    m_timeScale = movieRunning ? 0.0f : 1.0f;
    if (IKepEngine* engine = m_match->GetEngine())
        engine->SetEffectGroupRunning(0, !movieRunning);
    const float t = seconds * m_timeScale;
    UpdatePlayerContacts(t);
    // The index moves on only when the cast stays. Erasing shifts the next cast into this slot,
    // and stepping past it would skip that cast for a frame.
    for (size_t index = 0; index < m_casts.size();)
    {
        SkillCast* cast = m_casts[index].get();
        const bool finished = UpdateCast(cast, t);
        if (!finished)
        {
            RunHitTests(cast);
            CheckProjectileDropTriggers(*cast);
        }
        // Added after the cast was updated, so the first update sees an elapsed time of 0 and cues
        // with no time and no delay fire at once.
        cast->elapsed += t;
        if (finished)
        {
            ReleaseCast(cast);
            m_casts.erase(m_casts.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        ++index;
    }
    RemoveBlastedDrops();
    UpdateBlasts(t);
    UpdateAreaSkills(t);
    UpdateZones(t);
}

// Decides whether this client tests a player against drops and blasts. Offline it tests them all.
// Online it takes its own player, a partner-controlled teammate and, on the host in guardian mode
// 2, the guardian partner.
bool CBattleSkillMgr::IsTestedHere(const CTennisPlayer* player) const
{
    if (!IsOnline())
        return true;
    const CTennisPlayer* local = m_match->GetLocalPlayer();
    if (player == local)
        return true;
    if (local != nullptr && player->GetControlType() == CTennisPlayer::kPartner &&
        player->GetTeam() == local->GetTeam())
        return true;
    return IMatch::GetGuardianMode() == 2 && player->IsGuardianPartner() && IsHost();
}

void CBattleSkillMgr::UpdatePlayerContacts(float seconds)
{
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player == nullptr || !IsTestedHere(player))
            continue;
        CheckBlastHits(player);
        CheckDropTriggers(player);
    }
    AnimateDrops(seconds);
}

// Pairs the cast with the players in list order. Authority says whether this client may send the
// damage; a client without it still runs the test, so that its own projectiles stop and show their
// effects.
void CBattleSkillMgr::RunHitTests(SkillCast* cast)
{
    const CTennisPlayer* caster = m_match->FindPlayerById(cast->casterId);
    if (caster == nullptr)
        return;
    const bool local = !IsOnline();
    const int count = m_match->GetPlayerCount();
    for (int index = 0; index < count; ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player == nullptr)
            continue;
        // Explosion 2 is the area blast: it uses the fixed reach and does not leave out the dead
        // or spectators. Online, authority covers only opponents of the caster that are simulated
        // here.
        if (cast->explosion == 2)
        {
            const bool authority =
                (player->GetTeam() != caster->GetTeam() && m_match->IsSimulatedLocally(player)) || local;
            // The last argument marks the final slot of the list. CheckHomingHit marks a blast as
            // spent only in that call, so players after the first one in reach are still tested.
            CheckCastHits(cast, player, authority, false, index == count - 1);
        }
        else if (!player->IsDead() && !player->IsSpectator())
        {
            // A single-target test uses the player's own hit radius and passes over the dead and
            // spectators.
            CheckCastHits(cast, player, m_match->IsSimulatedLocally(player), true, false);
        }
    }
}

void CBattleSkillMgr::ShakeOnce(const SkillCast& cast, SkillProjectile* projectile)
{
    if (projectile->shaken)
        return;
    // Set before the duration is looked at, so a cast whose shake is shorter than 0.1 is not
    // considered again.
    projectile->shaken = true;
    if (cast.shakeDuration >= 0.1f)
        m_match->ShakeCamera(cast.shakeAmplitude, cast.shakeDuration);
}

// Returns true when the cast can be dropped: its projectiles have all finished, or its caster or
// target can't be found. Without any projectiles it is finished at once.
bool CBattleSkillMgr::UpdateCast(SkillCast* cast, float seconds)
{
    CTennisPlayer* caster = m_match->FindPlayerById(cast->casterId);
    // The target id must name a player of the match even for skills that don't aim at one, or the
    // cast ends on its first update.
    if (caster == nullptr || m_match->FindPlayerById(cast->targetId) == nullptr)
        return true;
    IKepEngine* engine = m_match->GetEngine();
    bool allFinished = true;
    for (size_t index = 0; index < cast->projectiles.size(); ++index)
    {
        SkillProjectile* projectile = cast->projectiles[index].get();
        if (projectile->finished)
            continue;
        // Age counts from the projectile's own start, while the cast's elapsed time counts from
        // the cast. The two differ by the start delay.
        if (projectile->started)
            projectile->age += seconds;
        // With a window start of 1.0 and a length of 0.5, the projectile can strike at ages 1.0 to
        // 1.5. Homing projectiles can strike at any age; instant and area ones have no window, so
        // the hit tests pass over them.
        if (cast->shotType == kShotScatter || cast->shotType == kShotEachOpponent)
            projectile->inWindow =
                projectile->age >= cast->windowStart && projectile->age <= cast->windowStart + cast->windowLength;
        else
            projectile->inWindow = cast->shotType == kShotHoming;
        if (cast->elapsed >= projectile->startDelay)
        {
            if (cast->shotType == kShotHoming)
                Steer(*cast, static_cast<int>(index), projectile, seconds);
            projectile->started = true;
            // Homing casts are left out here because they shake the camera on a hit, and only for
            // the local player.
            if (cast->shotType != kShotHoming && !projectile->shaken && projectile->age >= cast->shakeStart)
                ShakeOnce(*cast, projectile);
        }
        for (auto& cue : projectile->effectCues)
        {
            // Cue times count from the projectile's start: a cue at 0.5 on a projectile delayed by
            // 2.0 fires on the first frame where the cast's elapsed time has reached 2.5.
            if (cue.fired || cue.time + projectile->startDelay > cast->elapsed)
                continue;
            cue.fired = true;
            const D3DXVECTOR3& facing = caster->GetDirection();
            int handle = 0;
            // Only the flying kinds show their effect; the others speak through the caster's.
            if (engine != nullptr && (cast->shotType == kShotScatter || cast->shotType == kShotEachOpponent))
                engine->PlayEffect(cue.effect, 1.0f, &projectile->position, &facing, nullptr, &handle, 0);
            else if (engine != nullptr && cast->shotType == kShotHoming)
                engine->PlayEffect(cue.effect, 1.0f, &projectile->position, &facing, &projectile->world, &handle, 0);
            // Handles are kept so that ReleaseCast can stop effects still playing when the cast
            // ends. Zero means there is nothing to stop.
            if (handle != 0)
                projectile->effectHandles.push_back(handle);
            // Outside the branches above, so the sound is heard for the kinds that show no effect
            // here too.
            if (cast->shotSound > 0)
                PlaySound(cast->shotSound);
        }
        for (auto& cue : projectile->particleCues)
        {
            if (cue.emitter == nullptr)
                continue;
            // A running emitter is moved along with its projectile; one not yet started waits for
            // its cue time, counted as for the effects.
            if (cue.started)
            {
                cue.emitter->SetPosition(&projectile->position, false);
            }
            else if (cue.time + projectile->startDelay <= cast->elapsed)
            {
                cue.started = true;
                cue.emitter->PlayAt(&projectile->position, false);
                if (cast->shotSound > 0)
                    PlaySound(cast->shotSound);
            }
        }
        if (cast->shotType == kShotHoming)
        {
            // A projectile that ran out of time without a hit stops and shows its end effect once.
            // With a play time of 3.0 it finishes at age 3.5, while one that has hit finishes on
            // the next update.
            if (projectile->age >= cast->playTime && !projectile->hasHit && !projectile->endEffectPlayed)
            {
                projectile->endEffectPlayed = true;
                projectile->moving = false;
                m_match->PlayEffect(kEffectItemTouch, 1.0f, &projectile->position, &projectile->direction, nullptr);
            }
            projectile->finished = projectile->hasHit || projectile->age >= cast->playTime + kHomingEndLinger;
        }
        else if (cast->shotType == kShotArea)
        {
            // Nothing flies here. The lasting part is the area skill that CastSkill adds, so the
            // cast can go once its projectiles have started.
            projectile->finished = projectile->started;
        }
        else
        {
            // A hit does not shorten these kinds: a spent projectile plays on to the end of its
            // time.
            projectile->finished = projectile->age >= cast->playTime;
        }
        if (!projectile->finished)
            allFinished = false;
    }
    return allFinished;
}

// Moves one homing projectile by one frame: launch on the first call, then turn towards the aim,
// advance and level out.
void CBattleSkillMgr::Steer(const SkillCast& cast, int index, SkillProjectile* projectile, float seconds)
{
    if (!projectile->moving)
        return;
    const CTennisPlayer* caster = m_match->FindPlayerById(cast.casterId);
    if (!projectile->launched)
    {
        projectile->launched = true;
        const float facingZ = caster != nullptr ? caster->GetDirection().z : 1.0f;
        projectile->position = caster != nullptr ? caster->GetPosition() : D3DXVECTOR3(0, 0, 0);
        projectile->position.y = kFlightHeight;
        // Starts 10 units in front of the caster along the court, at flight height.
        projectile->position.z += facingZ * 10.0f;
        std::srand(static_cast<unsigned>(cast.seed + 3 * index));
        // Later projectiles of a cast fly faster, which spreads them out: with a homing speed of
        // 100 the first three fly at 100, 135 and 170.
        projectile->speed = static_cast<float>(index) * 35.0f + cast.homingSpeed;
        projectile->direction = LaunchDirection(cast.projectileCount, index, facingZ);
    }
    // A cast with an aim point flies to that fixed spot. Otherwise the target's present position
    // is read again on each call, so the projectile follows a moving player.
    D3DXVECTOR3 aim = cast.aimPoint;
    if (!cast.hasAimPoint)
    {
        const CTennisPlayer* target = m_match->FindPlayerById(cast.targetId);
        aim = target != nullptr ? target->GetPosition() : projectile->position;
        aim.y = kFlightHeight;
    }
    const D3DXVECTOR3 toAim = aim - projectile->position;
    // The turn rate is in degrees per second: a rate of 90 over a frame of 0.02 allows a turn of
    // 1.8 degrees. A projectile already at its aim has no direction to turn to and keeps its own.
    if (Length(toAim) > 0.0f)
        projectile->direction = TurnToward(projectile->direction, Normalised(toAim), seconds * cast.turnRate);
    projectile->position += projectile->direction * projectile->speed * seconds;
    // Flight height is a ceiling. Launch directions point upwards from that very height, so the
    // climb is cut off here and the projectile goes on level.
    if (projectile->position.y > kFlightHeight)
    {
        D3DXVECTOR3 level = projectile->direction;
        level.y = 0.0f;
        // A purely vertical direction has no level part to normalise and is left as it is.
        if (Length(level) > 0.0f)
            projectile->direction = Normalised(level);
        projectile->position.y = kFlightHeight;
    }
    // The homing effect is played with a pointer to this matrix, so it must carry the new position
    // after each move.
    D3DXMatrixIdentity(&projectile->world);
    projectile->world._41 = projectile->position.x;
    projectile->world._42 = projectile->position.y;
    projectile->world._43 = projectile->position.z;
}

// Tests one player against the cast's projectiles. Those not yet started, outside their window or
// already spent are passed over.
void CBattleSkillMgr::CheckCastHits(SkillCast* cast, CTennisPlayer* player, bool authority, bool singleTarget,
                                    bool last)
{
    // Casts with almost no strike radius do no damage by touch.
    if (cast->strikeRadius < 0.1f)
        return;
    // A hit radius of 3 and a strike radius of 8 give a reach of 11; in an area test the fixed 5
    // replaces the 3.
    const float reach = (singleTarget ? player->GetHitRadius() : kAreaReach) + cast->strikeRadius;
    for (auto& owned : cast->projectiles)
    {
        SkillProjectile* projectile = owned.get();
        if (!projectile->started || !projectile->inWindow || projectile->hasHit)
            continue;
        if (cast->shotType == kShotHoming)
        {
            // False means that both caster and target are gone, so testing the other projectiles
            // is pointless.
            if (!CheckHomingHit(cast, projectile, player, authority, singleTarget, last, reach))
                return;
            continue;
        }
        const D3DXVECTOR3 offset = player->GetPosition() - projectile->position;
        if (Length(offset) > reach)
            continue;
        if (authority)
        {
            D3DXVECTOR3 away(offset.x, 0.0f, offset.z);
            // A player exactly at the centre gives no direction to be thrown in, so one is made
            // from the player's facing with its z reversed.
            if (Length(away) <= 0.0f)
                away = D3DXVECTOR3(player->GetDirection().x, 0.0f, -player->GetDirection().z);
            away = Normalised(away);
            SendPlayerDamage(player->GetId(), HitAmount(*cast, player), cast->casterId, cast->item, away.x, away.z);
        }
        // Set with or without authority. These kinds are spent on the first player found in reach,
        // in list order.
        projectile->hasHit = true;
    }
}

// Judges one homing projectile against one player. The result tells the caller whether to go on
// with the other projectiles, not whether there was a hit.
bool CBattleSkillMgr::CheckHomingHit(SkillCast* cast, SkillProjectile* projectile, CTennisPlayer* player,
                                     bool authority, bool singleTarget, bool last, float reach)
{
    const CTennisPlayer* caster = m_match->FindPlayerById(cast->casterId);
    const CTennisPlayer* target = m_match->FindPlayerById(cast->targetId);
    if (caster == nullptr && target == nullptr)
    {
        projectile->hasHit = true;
        return false;
    }
    const int casterTeam = caster != nullptr ? caster->GetTeam() : -1;
    const int targetTeam = target != nullptr ? target->GetTeam() : -1;
    // Aimed at a point, the projectile may strike anyone, the caster's team included. Aimed at a
    // player, it ignores the caster's team and the target's teammates: in doubles it passes the
    // target's partner by.
    const bool eligible =
        cast->hasAimPoint || (player->GetTeam() != casterTeam && (player->GetTeam() != targetTeam || player == target));
    if (!eligible)
        return true;
    // With an aim point the distance is measured to that point and not to the player, so the blast
    // goes off on arrival, wherever the player stands.
    D3DXVECTOR3 point = cast->aimPoint;
    if (!cast->hasAimPoint)
    {
        point = player->GetPosition();
        // Raised to flight height so that the difference in height does not count against a
        // projectile flying at that level.
        point.y = kFlightHeight;
    }
    if (Length(point - projectile->position) > reach)
        return true;
    // Explosion 1 sends no damage itself: it leaves a drop object where the projectile is.
    if (cast->explosion == 1)
    {
        SpawnDropObject(0, projectile->position);
    }
    else if ((!singleTarget || player == target) && authority)
    {
        // In special mode item 10 spares the caster's own team: no damage is sent, though the
        // effects below still play.
        const bool ownTeamFlash =
            cast->item == 10 && g_clientContext.IsSpecialMode() && player->GetTeam() == casterTeam;
        if (!ownTeamFlash)
            SendPlayerDamage(player->GetId(), HitAmount(*cast, player), cast->casterId, cast->item,
                             projectile->direction.x, projectile->direction.z);
        if (player == m_match->GetLocalPlayer())
            ShakeOnce(*cast, projectile);
    }
    for (auto& cue : projectile->particleCues)
    {
        if (cue.emitter != nullptr)
            cue.emitter->SetStopAtCurrentTime(true);
    }
    PlayHomingHitEffects(*cast, projectile, player, target);
    projectile->moving = false;
    // A single-target hit spends the projectile at once. An area blast waits for the final player,
    // so the earlier ones in the list don't use it up.
    if (singleTarget || last)
        projectile->hasHit = true;
    return true;
}

// Shows the hit on this client only; it runs with or without authority and changes no hit points.
void CBattleSkillMgr::PlayHomingHitEffects(const SkillCast& cast, const SkillProjectile* projectile,
                                           CTennisPlayer* player, const CTennisPlayer* target)
{
    const D3DXVECTOR3& facing = player->GetDirection();
    if (cast.item == 7)
        m_match->PlayGuardianEffect(kGuardianFireBall, 1.3f, &player->GetPosition(), &facing, nullptr, nullptr);
    else if (cast.item == 5)
        m_match->PlayGuardianEffect(kGuardianHoming, 1.3f, &player->GetPosition(), &facing, nullptr, nullptr);
    else if (cast.item == 10)
        m_match->PlayGuardianEffect(kGuardianFlash, 1.3f, &cast.aimPoint, &facing, nullptr, nullptr);
    else if (cast.item == 11)
    {
        // Item 11 leaves its dust on the ground below the projectile, not at the player.
        const D3DXVECTOR3 ground(projectile->position.x, 0.0f, projectile->position.z);
        m_match->PlayGuardianEffect(kGuardianSpiderDust, 1.3f, &ground, &facing, nullptr, nullptr);
    }
    if (cast.item != 10)
    {
        if (!HasCondition(player, 5))
            player->PlayMotionVoice(kMotionHitVoice, false);
        if (cast.hitSound >= 0)
            PlaySound(cast.hitSound);
        return;
    }
    if (target != nullptr && player->GetTeam() == target->GetTeam() && !player->IsGuardian() &&
        !HasCondition(player, 5))
        player->PlayMotionVoice(kMotionHitVoice, false);
    // One blast of item 10 can pass through here for several players, so its sound is tied to the
    // local player and not repeated for the others.
    if (player == m_match->GetLocalPlayer() && cast.hitSound >= 0)
        PlaySound(cast.hitSound);
}

// Gathers the state of both sides and leaves the arithmetic to DamageValue. Stat 0 is strength and
// stat 1 stamina; a missing attacker counts as zero strength and zero hit points.
int CBattleSkillMgr::HitAmount(const SkillCast& cast, CTennisPlayer* player) const
{
    CTennisPlayer* attacker = m_match->FindPlayerById(cast.casterId);
    DamageInputs inputs{};
    inputs.dodged = player->RollChance();
    inputs.damage = cast.damage;
    inputs.damageRate = cast.damageRate;
    inputs.hasAttacker = attacker != nullptr;
    inputs.attackerStrength = attacker != nullptr ? attacker->GetStat(0) : 0;
    inputs.attackerMaxHitPoints = attacker != nullptr ? attacker->GetHitPointLimit() : 0;
    inputs.targetStamina = player->GetStat(1);
    inputs.targetShielded = HasCondition(player, 5);
    inputs.targetPetrified = HasCondition(player, 8);
    return DamageValue(inputs);
}

// Works out the change in hit points from its inputs alone; a negative result takes points away.
// The order of the tests matters: a dodge comes first, then petrification, then the shield.
int CBattleSkillMgr::DamageValue(const DamageInputs& inputs)
{
    if (inputs.dodged)
        return 0;
    int amount = 0;
    // Below 1, damage is a flat amount adjusted by stats. Damage -10 at rate 1 with strength 50
    // and stamina 50 gives 10 + 17 - 15, so -12. Stats count up to 100, and at least 1 point is
    // lost however high the stamina.
    if (inputs.damage < 1)
    {
        const int strength = std::min(inputs.attackerStrength, 100);
        const int stamina = std::min(inputs.targetStamina, 100);
        const int strengthPart =
            inputs.hasAttacker ? static_cast<int>(strength * 0.7f / 100.0f * 50.0f * inputs.damageRate) : 0;
        const int staminaPart = static_cast<int>(stamina / 100.0f * 30.0f);
        amount = -std::max(1, std::abs(inputs.damage) + strengthPart - staminaPart);
    }
    else
    {
        // From 1 upwards, damage only selects this branch and its size is not used. The change is
        // a share of the attacker's hit point limit: 200 at a rate of 0.25 gives 50, with the sign
        // of the rate.
        const float base = inputs.hasAttacker ? static_cast<float>(inputs.attackerMaxHitPoints) : 1.0f;
        amount = static_cast<int>(base * inputs.damageRate);
    }
    // Tested before the shield, so a player with both conditions loses nothing.
    if (inputs.targetPetrified)
        return 0;
    // The shield replaces whatever was worked out above with a loss of 1.
    if (inputs.targetShielded)
        return -1;
    return amount;
}

int CBattleSkillMgr::ProjectileCount(int item, int shotCount, int dexterity)
{
    // Dexterity up to 29 is band 0, the thirties, forties and fifties are 1 to 3, and 60 upwards
    // is 4. A dexterity of 45 gives item 5 three projectiles, item 2 seven and item 3 five.
    const int band = dexterity <= 29 ? 0 : (dexterity <= 39 ? 1 : (dexterity <= 49 ? 2 : (dexterity <= 59 ? 3 : 4)));
    int count = shotCount;
    if (item == 5)
        count = 1 + band;
    else if (item == 2)
        count = 5 + band;
    else if (item == 3)
        count = 3 + band;
    else if (item == 13)
        count = 0;
    // A count of 0 becomes 1, so item 13 and definitions without a shot count still get one
    // projectile to carry their cues.
    return count == 0 ? 1 : count;
}

// Fans the projectiles out around the caster's facing, whose sign turns the forward part for the
// other side of the court. A single projectile goes straight ahead and up.
D3DXVECTOR3 CBattleSkillMgr::LaunchDirection(int count, int index, float facingZ)
{
    const float f = facingZ;
    D3DXVECTOR3 direction(0.0f, 1.0f, f);
    if (count == 2)
        direction = index == 0 ? D3DXVECTOR3(-1, 1, 0.8f * f) : D3DXVECTOR3(1, 1, 0.8f * f);
    else if (count == 3)
    {
        const D3DXVECTOR3 rows[] = { { -1, 1, 0.5f * f }, { 0, 1, f }, { 1, 1, 0.5f * f } };
        direction = rows[std::min(std::max(index, 0), 2)];
    }
    else if (count == 4)
    {
        const D3DXVECTOR3 rows[] = { { -1, 1, 0 }, { -1, 1, 0.6f * f }, { 1, 1, 0.6f * f }, { 1, 1, 0 } };
        direction = rows[std::min(std::max(index, 0), 3)];
    }
    else if (count >= 5)
    {
        const D3DXVECTOR3 rows[] = { { -1, 1, 0 }, { -1, 1, 0.5f * f }, { 1, 1, f }, { 1, 1, 0.5f * f }, { 1, 1, 0 } };
        // The index is held to the table, so in a cast of seven the last three share the final
        // direction.
        direction = rows[std::min(std::max(index, 0), 4)];
    }
    return Normalised(direction);
}

// Both directions must be unit vectors, since the dot product is read as a cosine.
D3DXVECTOR3 CBattleSkillMgr::TurnToward(const D3DXVECTOR3& current, const D3DXVECTOR3& desired, float maxDegrees)
{
    // Rounding can push the dot product past 1, where acos answers NaN on some clients only.
    const float dot = std::min(1.0f, std::max(-1.0f, Dot(current, desired)));
    const float angle = std::acos(dot) * 180.0f / kPi;
    // Within the limit the wanted direction itself is returned, so the turn can't overshoot and
    // swing back and forth.
    if (angle <= maxDegrees)
        return desired;
    // Turning by a positive angle about this cross product leads from the current direction
    // towards the wanted one.
    D3DXVECTOR3 axis = Cross(current, desired);
    if (Length(axis) < 1e-5f)
    {
        // Straight ahead or straight behind: turn about the vertical as seen from the flight, or
        // about x when flying vertically, the same on every client.
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        axis = up - current * Dot(current, up);
        if (Length(axis) < 1e-5f)
            axis = Cross(current, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    }
    return Normalised(Rotate(current, Normalised(axis), maxDegrees * kPi / 180.0f));
}

// The order and widths are the wire format: three shorts, one byte and two raw floats, 15 bytes in
// all. Values are narrowed without a check, so the amount must fit a signed short and the cause a
// byte.
void CBattleSkillMgr::BuildHitPointRequest(CSendPacket* packet, int playerId, int amount, int source, int cause,
                                           float x, float z)
{
    packet->AddShort(static_cast<int16_t>(playerId));
    packet->AddShort(static_cast<int16_t>(amount));
    packet->AddShort(static_cast<int16_t>(source));
    packet->AddByte(static_cast<uint8_t>(cause));
    packet->AddData(&x, sizeof(x));
    packet->AddData(&z, sizeof(z));
}

// Sends a hit point change on its way but alters no player itself. The two floats are the
// direction that PlayReaction may later throw the player in.
void CBattleSkillMgr::SendPlayerDamage(int playerId, int amount, int source, int item, float x, float z)
{
    // Causes are one above the item numbers: item 5 arrives in PlayReaction as cause 6.
    const int cause = item + 1;
    if (!IsOnline())
    {
        if (ILocalMatchScreen* screen = GetLocalMatchScreen())
            screen->ApplyLocalHit(playerId, amount, source, cause, x, z);
        return;
    }
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    // In the other session modes the request is dropped without notice.
    if (mode != 0 && mode != 2)
        return;
    CSendPacket packet(GameProtocol::kHitPointChange);
    BuildHitPointRequest(&packet, playerId, amount, source, cause, x, z);
    session->SendTCP(&packet);
}

// Entry point for a cast that names its caster by id. The held item is used up before the kNoItem
// test, so a cast of nothing still consumes it.
void CBattleSkillMgr::OnCastSkill(int caster, int target, int item, int seed, float x, float y, float z)
{
    CTennisPlayer* player = m_match->FindPlayerById(caster);
    if (player == nullptr)
        return;
    player->ConsumeCastItem();
    if (item == kNoItem)
        return;
    // Cut down to whole seconds; BuildProjectiles draws the start delays from this span.
    const int spread = static_cast<int>(m_match->GetFieldItems()->GetRandMaxTime(item));
    CastSkill(caster, target, item, seed, spread, D3DXVECTOR3(x, y, z));
}

// The order of this list matters: in an each-opponent cast, projectile n stands on opponent n.
std::vector<CTennisPlayer*> CBattleSkillMgr::ListOpponents(const CTennisPlayer* caster) const
{
    std::vector<CTennisPlayer*> opponents;
    for (int index = 0; index < m_match->GetPlayerCount(); ++index)
    {
        CTennisPlayer* player = m_match->GetPlayer(index);
        if (player != nullptr && !player->IsGuardian() && !player->IsDead() && !player->IsSpectator() &&
            player->GetTeam() != caster->GetTeam())
            opponents.push_back(player);
    }
    return opponents;
}

// Builds the cast, then starts whatever goes with it: zone, support effects, area skill or instant
// effect. An unknown caster or item leaves everything as it was.
void CBattleSkillMgr::CastSkill(int casterId, int targetId, int item, int seed, int delaySpread,
                                const D3DXVECTOR3& point)
{
    CTennisPlayer* caster = m_match->FindPlayerById(casterId);
    const FieldItemDefinition* definition = m_match->GetFieldItems()->GetDefinition(item);
    if (caster == nullptr || definition == nullptr)
        return;
    std::unique_ptr<SkillCast> cast = MakeCast(*definition, casterId, targetId, item, seed, delaySpread);
    // Only these two targeting kinds use the point; for the others it is ignored.
    if (definition->m_targeting == 12 || definition->m_targeting == 13)
    {
        cast->aimPoint = point;
        cast->hasAimPoint = true;
    }
    const std::vector<CTennisPlayer*> opponents = ListOpponents(caster);
    // Must be set before BuildProjectiles, which loops up to it. With no opponents left an
    // each-opponent cast gets none and ends on its next update.
    cast->projectileCount = cast->shotType == kShotEachOpponent
                                ? static_cast<int>(opponents.size())
                                : ProjectileCount(item, static_cast<int>(definition->m_shotCount), caster->GetStat(2));
    BuildProjectiles(*definition, caster, opponents, cast.get());
    const CTennisPlayer* local = m_match->GetLocalPlayer();
    cast->ownPartner = local != nullptr && caster->GetControlType() == CTennisPlayer::kPartner &&
                       caster->GetTeam() == local->GetTeam();
    // Moving the unique_ptr into the list moves the pointer and not the cast, so this reference
    // still holds after the push.
    const SkillCast& added = *cast;
    m_casts.push_back(std::move(cast));
    if (definition->m_targeting == 14)
        AddZone(caster->GetPosition(), casterId, item, definition->m_radius,
                static_cast<int32_t>(definition->m_property), definition->m_damageRate);
    PlaySupportEffects(item, caster);
    // Only the host gives out area ids and places the skill here. It then tells its peers, with
    // id, caster and item as one byte apiece.
    if (added.shotType == kShotArea && IsHost())
    {
        const uint8_t areaId = NextId(&m_areaCounter);
        AddAreaSkill(areaId, casterId, item, false);
        CSendPacket packet(GameProtocol::kAreaSkillPlaced);
        for (int value : { static_cast<int>(areaId), casterId, item })
            packet.AddByte(static_cast<uint8_t>(value));
        SendToPeers(&packet);
    }
    if (added.shotType == kShotInstant)
        ApplyInstantEffect(added, caster);
}

// Copies what the running cast needs, so later steps don't go back to the definition. The aim
// point, projectile count and partner flag are left for CastSkill to fill in.
std::unique_ptr<SkillCast> CBattleSkillMgr::MakeCast(const FieldItemDefinition& definition, int casterId, int targetId,
                                                     int item, int seed, int delaySpread)
{
    std::unique_ptr<SkillCast> cast(new SkillCast());
    cast->casterId = casterId;
    cast->targetId = targetId;
    cast->item = item;
    cast->seed = seed;
    cast->delaySpread = delaySpread;
    cast->playTime = definition.m_playTime;
    // The three numbers are the start and length of the strike window and the strike radius.
    cast->windowStart = definition.m_damageInfo[0];
    cast->windowLength = definition.m_damageInfo[1];
    cast->strikeRadius = definition.m_damageInfo[2];
    // Start, duration and amplitude of the camera shake, in that order.
    cast->shakeStart = definition.m_vibration[0];
    cast->shakeDuration = definition.m_vibration[1];
    cast->shakeAmplitude = definition.m_vibration[2];
    cast->homingSpeed = definition.m_shotSpeed;
    cast->turnRate = definition.m_shotRot;
    cast->property = static_cast<int32_t>(definition.m_property);
    cast->shotType = static_cast<int32_t>(definition.m_shotType);
    cast->explosion = static_cast<int32_t>(definition.m_explosion);
    cast->damage = definition.m_damage;
    cast->damageRate = definition.m_damageRate;
    cast->targeting = static_cast<int32_t>(definition.m_targeting);
    cast->shotSound = definition.m_soundShotId;
    cast->hitSound = definition.m_soundHitId;
    return cast;
}

// The draws run in a fixed order, x, z, then delay, for one projectile after another. An extra
// draw in between would shift the later ones and put clients out of step.
void CBattleSkillMgr::BuildProjectiles(const FieldItemDefinition& definition, const CTennisPlayer* caster,
                                       const std::vector<CTennisPlayer*>& opponents, SkillCast* cast)
{
    const bool positiveSide = caster->GetPosition().z > 0.0f;
    // Every client draws the same numbers from the cast's seed.
    std::srand(static_cast<unsigned>(cast->seed));
    const FieldItemEffect* effect = ChooseEffect(definition, cast->item);
    IKepEngine* engine = m_match->GetEngine();
    for (int index = 0; index < cast->projectileCount; ++index)
    {
        std::unique_ptr<SkillProjectile> projectile(new SkillProjectile());
        D3DXMatrixIdentity(&projectile->world);
        if (cast->shotType == kShotScatter || cast->shotType == kShotArea)
        {
            // Ten steps of 12 units, from -60 to 48: a draw of 7 gives 24.
            projectile->position.x = static_cast<float>(std::rand() % 10) / 10.0f * 120.0f - 60.0f;
            const float row = static_cast<float>(std::rand() % 10) / 10.0f * 120.0f;
            // Scatter falls on the opponents' half, an area skill on the caster's own.
            const bool negativeHalf = (cast->shotType == kShotScatter) == positiveSide;
            // The row is 0 to 108, which puts z between -130 and -22 on one half or between 10 and
            // 118 on the other.
            projectile->position.z = row + (negativeHalf ? -130.0f : 10.0f);
        }
        else if (cast->shotType == kShotEachOpponent && index < static_cast<int>(opponents.size()))
        {
            // Taken once, at the cast. The strike falls where the opponent stood then, so moving
            // away in time avoids it.
            projectile->position = opponents[static_cast<size_t>(index)]->GetPosition();
        }
        // A spread of 3 gives delays from 0 to 2.9 in tenths. A spread of 0 must skip the draw, as
        // the remainder would divide by zero.
        if (cast->delaySpread != 0)
            projectile->startDelay = static_cast<float>(std::rand() % (cast->delaySpread * 10)) / 10.0f;
        if (effect != nullptr)
            projectile->effectCues.push_back({ false, effect->m_time, effect->m_effect });
        for (const FieldItemParticle& particle : definition.m_particles)
        {
            IKepEffParticleObj* emitter = nullptr;
            if (engine != nullptr)
                engine->CreateKepParticleFromFile(particle.m_path, &emitter);
            // The cue is added even when no emitter was made; the loops over these cues test for
            // null.
            projectile->particleCues.push_back({ false, particle.m_time, emitter });
        }
        cast->projectiles.push_back(std::move(projectile));
    }
}

// The result points into the definition and is not owned by the caller. Null means that the
// projectiles get no effect cue.
const FieldItemEffect* CBattleSkillMgr::ChooseEffect(const FieldItemDefinition& definition, int item)
{
    const std::vector<FieldItemEffect>& effects = definition.m_effects;
    if (effects.empty())
        return nullptr;
    // Items 2 and 3 have a second look for court 4, and none there without it.
    if ((item == 2 || item == 3) && g_clientContext.GetCourt() == 4)
        return effects.size() == 2 ? &effects[1] : nullptr;
    return &effects[0];
}

// Sight and sound only, run before any test of who owns the cast; the hit points are left to
// ApplyInstantEffect or the zone.
void CBattleSkillMgr::PlaySupportEffects(int item, CTennisPlayer* caster)
{
    if (item == 19)
    {
        caster->PlayGuardianEffect(kGuardianShieldGroup, 1.0f);
        PlaySound(330);
    }
    else if (item == 20)
    {
        PlaySound(329);
    }
    else if (item >= 15 && item <= 18)
    {
        caster->PlayGuardianEffect(kGuardianHealing, 1.0f);
        PlaySound(331);
    }
}

// The property chooses who is affected: 0 and 4 the caster, 1 the caster or, in doubles, the
// teammates, and 3 the opponents.
void CBattleSkillMgr::ApplyInstantEffect(const SkillCast& cast, CTennisPlayer* caster)
{
    const CTennisPlayer* local = m_match->GetLocalPlayer();
    // Online, a client speaks only for its own player and partner; otherwise clients showing the
    // same cast would each send the change.
    if (IsOnline() && caster != local && !cast.ownPartner)
        return;
    // CastSkill has already laid a zone for this targeting kind, so applying the change here as
    // well would count it twice.
    const bool zoneDoesIt = cast.targeting == 14 && caster == local;
    const int casterId = caster->GetId();
    switch (cast.property)
    {
    case 0:
        // A share of the caster's own limit: 200 at a rate of 0.25 gives 50.
        if (!zoneDoesIt)
            SendPlayerDamage(casterId, static_cast<int>(caster->GetHitPointLimit() * cast.damageRate), kGuardianId,
                             cast.item, 0.0f, 0.0f);
        break;
    case 1:
        if (zoneDoesIt)
            break;
        // In singles there is no teammate, so the caster gets the flat amount. In doubles the
        // teammates get a share of their own limit and the caster nothing.
        if (!g_clientContext.IsDoublesMatch())
        {
            SendPlayerDamage(casterId, cast.damage, kGuardianId, cast.item, 0.0f, 0.0f);
            break;
        }
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* mate = m_match->GetPlayer(index);
            if (mate == nullptr || mate == caster || mate->IsGuardian() || mate->GetTeam() != caster->GetTeam())
                continue;
            SendPlayerDamage(mate->GetId(), static_cast<int>(mate->GetHitPointLimit() * cast.damageRate), casterId,
                             cast.item, 0.0f, 0.0f);
        }
        break;
    case 3:
        // The flat amount goes out as it is, without HitAmount, so dodging, stats and the shield
        // play no part in this request.
        for (int index = 0; index < m_match->GetPlayerCount(); ++index)
        {
            CTennisPlayer* other = m_match->GetPlayer(index);
            if (other != nullptr && !other->IsGuardian() && other->GetTeam() != caster->GetTeam())
                SendPlayerDamage(other->GetId(), cast.damage, casterId, cast.item, 0.0f, 0.0f);
        }
        break;
    case 4:
        if (!zoneDoesIt)
            SendPlayerDamage(casterId, cast.damage, kGuardianId, cast.item, 0.0f, 0.0f);
        break;
    default:
        break;
    }
}

// Takes the new hit point total, not a difference, and works out the change by comparing before
// and after. A cause below 0 is ignored.
void CBattleSkillMgr::ApplyPlayerDamage(CTennisPlayer* player, int cause, float x, float z, int hitPoints, int extra)
{
    if (player == nullptr || cause < 0)
        return;
    // Cause 5 revives. On a living player it only shows a miss; a dead one must be revived here,
    // before the test below turns the dead away.
    if (cause == 5)
    {
        if (!player->IsDead())
        {
            player->PlayEffect(kEffectMissText, 1.0f, true);
            player->PlayGuardianEffect(kGuardianResurrection, 1.0f);
            PlaySound(218);
            return;
        }
        player->SetDead(false);
    }
    if (player->IsDead())
        return;
    const int old = player->GetHitPoints();
    player->SetHitPoints(hitPoints);
    // Read back instead of using the argument, so the number shown matches what the player now
    // holds: 80 before and 65 after shows -15.
    const int now = player->GetHitPoints();
    // No change below the limit means that the hit was guarded. At the limit it may as well be
    // healing with nothing to heal, so the normal reaction plays.
    if (now == old && now != player->GetHitPointLimit())
    {
        PlayGuard(player, cause);
        return;
    }
    const D3DXVECTOR3 head = player->GetHeadScreenPosition();
    GetMatchMaps()->AddFloatingNumber(-1, head.x, head.y, now - old, false);
    PlayReaction(player, cause, x, z, extra);
    if (now < old && HasCondition(player, 5))
    {
        player->PlayGuardianEffect(kGuardianShieldAttack, 1.3f);
        PlaySound(229);
    }
    // Comes after the reaction, which reads the new total itself to see whether the player still
    // stands.
    if (now <= 0)
    {
        player->SetDead(true);
        if (player == m_match->GetLocalPlayer())
            m_match->PlayDeathCamera(player);
    }
}

// Shows a hit that took nothing, and brings the player out of a dive and back to normal animation
// speed.
void CBattleSkillMgr::PlayGuard(CTennisPlayer* player, int cause)
{
    if (cause == 0)
        player->PlayEffect(kEffectBattleFire, 1.3f, false);
    player->PlayEffect(kEffectShieldGuard, 1.3f, true);
    player->PlayEffect(kEffectGuardText, 1.3f, true);
    player->PollSwingMotion();
    player->SetAnimationSpeed(1.0f);
    player->EndDive();
    PlaySound(229);
}

void CBattleSkillMgr::PlayDamageMotion(CTennisPlayer* player)
{
    // A swing under way is not interrupted, and its animation speed is left alone.
    if (player->IsSwinging())
        return;
    if (!HasCondition(player, 5))
        player->PlayMotion("MT_DamageAni", 0.0f, 50, 0);
    player->SetAnimationSpeed(1.0f);
}

// Plays what a cause looks and sounds like and sets the conditions it brings. The cause is the
// item number plus one. The extra value is handed on to ApplySkillEffect untouched.
void CBattleSkillMgr::PlayReaction(CTennisPlayer* player, int cause, float x, float z, int extra)
{
    const bool shielded = HasCondition(player, 5);
    // The new total is already set when this runs, so a player brought to 0 is not thrown about.
    const bool standing = player->GetHitPoints() > 0;
    switch (cause)
    {
    case 0:
        player->PlayEffect(kEffectBattleFire, 1.3f, false);
        PlayDamageMotion(player);
        PlaySound(151);
        break;
    case 1:
    case 2:
    case 16:
    case 17:
    case 18:
    case 19:
        player->PlayGuardianEffect(kGuardianDrug, 1.3f);
        PlaySound(190);
        break;
    case 3:
    case 4:
    case 12:
    case 13:
        PlayDamageMotion(player);
        break;
    case 5:
        player->PlayGuardianEffect(kGuardianResurrection, 1.3f);
        PlaySound(218);
        break;
    case 6:
        if (!shielded)
            PlayDamageMotion(player);
        if (!shielded && standing)
            player->StartSwingAt(2, D3DXVECTOR3(x, 0.0f, z));
        break;
    case 7:
        if (!shielded)
            player->ApplySkillEffect(1, 0, extra);
        break;
    case 8:
    case 21:
        if (!shielded && standing)
            player->StartSwingAt(1, D3DXVECTOR3(x, 0.0f, z));
        break;
    case 9:
        player->ApplySkillEffect(2, 0, extra);
        break;
    case 10:
    case 20:
        // The shield also breaks a petrified player's stone.
        player->RemoveCondition(8);
        player->ApplySkillEffect(5, 0, extra);
        break;
    case 11:
        player->ApplySkillEffect(6, 0, extra);
        break;
    case 14:
        // The direction passed in is not used. The player is pushed away from a point on the
        // centre line, 60 units into their own half: at x 0 and z 90 they go away from the net, at
        // z 30 towards it.
        if (!shielded && standing)
        {
            const D3DXVECTOR3& at = player->GetPosition();
            const D3DXVECTOR3 from(0.0f, 0.0f, at.z > 0.0f ? 60.0f : -60.0f);
            const D3DXVECTOR3 away = Normalised(D3DXVECTOR3(at.x - from.x, 0.0f, at.z - from.z));
            player->StartSwingAt(1, away);
            PlaySound(325);
        }
        break;
    case 15:
        if (!shielded)
        {
            // One percent of the limit, at least 1 point: a limit of 250 loses 2 per tick, and a
            // limit of 50 loses 1 instead of 0.
            const int tick = -std::max(1, static_cast<int>(player->GetHitPointLimit() * 0.01f));
            player->ApplySkillEffect(8, tick, extra);
        }
        break;
    case kCauseConditionTick:
        PlaySound(221);
        break;
    default:
        break;
    }
}

// Draws a mark on the court below homing projectiles in flight, and none for those that wait, have
// hit or have finished.
void CBattleSkillMgr::DrawCastMarkers()
{
    IKepEngine* engine = m_match->GetEngine();
    if (engine == nullptr)
        return;
    for (const auto& cast : m_casts)
    {
        if (cast->shotType != kShotHoming)
            continue;
        for (const auto& projectile : cast->projectiles)
        {
            if (!projectile->started || projectile->hasHit || projectile->finished || projectile->position.y <= 0.0f)
                continue;
            // The mark keeps a fixed height of 0.5, whatever the height of the projectile above
            // it.
            const D3DXVECTOR3 at(projectile->position.x, 0.5f, projectile->position.z);
            DrawGroundQuad(engine, at, kMarkerSize, 0xFFFFFFFF);
        }
    }
}
